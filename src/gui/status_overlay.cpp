/*
 * Draws the simulation's head-up texts: frame rate, a timed status line, indicators at the top
 * and, when shown, the console log. Each frame draw_status_overlay first takes a new status line,
 * then lets status_overlay_texts lay out the top texts, and sends everything to the painter as one
 * batch. The status line and its end time are globals, so the line stays up over later frames
 * until its time passes.
 */
#include "gui/status_overlay.h"

#include "audio/sound_manager.h"
#include "gui/gui_manager.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "scene/scene_proxie.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

char g_status_line[kStatusLineChars] = {};
int g_status_line_until = 0;

namespace {

constexpr float kLine = 0.08f;      // one line of the overlay, GUI units up
constexpr float kSlotWidth = 0.4f;  // an indicator's slot across

float half_width() { return g_painter ? g_painter->gui_half_width : 1.0f; }
float half_height() { return g_painter ? g_painter->gui_half_height : 1.0f; }

OverlayText& add_text(OverlayText (&out)[kOverlayTexts], int& n, float x1, float y1, float x2,
                      float y2, bool centred) {
  // n is not checked here, so kOverlayTexts must cover the fullest case: frame rate, status line
  // and three indicators, five in all.
  OverlayText& t = out[n++];
  t = {};
  t.x1 = x1;
  t.y1 = y1;
  t.x2 = x2;
  t.y2 = y2;
  t.centred = centred;
  return t;
}

// The indicators from the right of the top line leftwards, one slot each.
void add_indicators(OverlayText (&out)[kOverlayTexts], int& n) {
  const SceneProxie& shared = *g_scene_proxie;
  float w = half_width(), h = half_height();
  // With a half width of 1 the first slot spans -0.2 to 0.2 and the next -0.6 to -0.2. The slot
  // moves only when an indicator is added, so hidden ones leave no gap.
  float slot = w - 1.2f;
  auto indicator = [&](const char* format, int value) {
    OverlayText& t = add_text(out, n, slot, h - kLine, slot + kSlotWidth, h, true);
    std::snprintf(t.text, sizeof t.text, format, value);
    slot -= kSlotWidth;
  };
  // The rate is cut to a whole number: 2.5 shows as "x 2".
  if (shared.sim_rate > 1.0f) indicator("Sim Rate x %d", static_cast<int>(shared.sim_rate));
  bool joystick_on = g_d3d_app && g_d3d_app->use_joystick;
  bool sound_on = g_sound && g_sound->sound_on;
  if (!joystick_on && shared.show_indicators) indicator("Joystick", 0);
  if (!sound_on && shared.show_indicators) indicator("Sound", 0);
}

}  // namespace

void take_status_line() {
  SceneProxie& shared = *g_scene_proxie;
  bool console = shared.console_visible;
  // While the console is visible no buffer is passed, and the stored line and its end time stay as
  // they were.
  if (!shared.take_status(console ? nullptr : g_status_line, kStatusLineChars)) return;
  if (!console) g_status_line_until = shared.now_ms + kStatusShownMs;
  std::memset(shared.status_text, 0, sizeof shared.status_text);
}

int status_overlay_texts(OverlayText (&out)[kOverlayTexts]) {
  if (!g_scene_proxie) return 0;
  const SceneProxie& shared = *g_scene_proxie;
  float w = half_width(), h = half_height();
  int n = 0;
  OverlayText& rate = add_text(out, n, 0.05f - w, h - kLine, w, h, false);
  std::snprintf(rate.text, sizeof rate.text, "%d fps", shared.fps);
  if (shared.now_ms < g_status_line_until) {
    OverlayText& line = add_text(out, n, 0.05f - w, h - 2 * kLine, w, h - kLine, false);
    std::snprintf(line.text, sizeof line.text, "%s", g_status_line);
  }
  add_indicators(out, n);
  return n;
}

int console_line_count() {
  // A line is 0.08 high, so 25 fit per unit of half height, less two: a half height of 1 gives 23.
  // The result is kept between 0 and kLogLines.
  int lines = static_cast<int>(std::floor(25.0f * half_height() - 2.0f));
  return std::max(0, std::min(lines, kLogLines));
}

float console_left() {
  int widest = g_scene_proxie ? g_scene_proxie->log_width : 0;
  // The wider the log, the further left it starts: at a half width of 1 and a log_width of 50, x
  // is 0.8 - 0.8 = 0.
  return 0.8f * half_width() - 0.016f * static_cast<float>(widest);
}

void GuiManager::draw_status_overlay() {
  if (!g_scene_proxie || !g_painter) return;
  // Taken before the layout, so a new line already shows in this frame.
  take_status_line();
  GuiPainter& p = *g_painter;
  p.begin_text_batch(FONT_BOLD_10);
  OverlayText texts[kOverlayTexts];
  int n = status_overlay_texts(texts);
  for (int i = 0; i < n; ++i) {
    const OverlayText& t = texts[i];
    p.batch_text(t.x1, t.y1, t.x2, t.y2, t.text, 1.0f, 1.0f, 0.0f, 1.0f, true,
                 t.centred ? TEXT_CENTRE : TEXT_CENTRE_VERTICAL);
  }
  const SceneProxie& shared = *g_scene_proxie;
  if (shared.console_visible) {
    float x = console_left(), h = half_height();
    // Lines stack upwards, with log_lines[0] at the bottom.
    for (int i = 0; i < console_line_count(); ++i)
      p.batch_text_at(x, -0.95f * h + kLine * static_cast<float>(i), shared.log_lines[i],
                      kOverlayYellow, 1.0f, 1.0f, FONT_BOLD_10);
  }
  p.flush_text_batch(FONT_BOLD_10);
}
