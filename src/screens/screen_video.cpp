// Video properties: the full-screen mode, the depth-buffer precision and whether the program
// renders inside a window. The device work is left to the GUI's deferred commands.

#include "screens/screens.h"

#include "render/d3d_app.h"
#include "render/gui_command.h"
#include "screens/screen_helpers.h"
#include "screens/settings_dialog.h"

#include <cstdio>
#include <initializer_list>

namespace {

enum VideoSlot { SLOT_MODES = 0, SLOT_DEPTH, SLOT_WINDOWED, SLOT_CANCEL, SLOT_ACCEPT };

constexpr int kModesPerFormat = 64;
constexpr float kTabX[8] = {-0.75f, -0.45f, -0.4f, -0.1f, -0.05f, 0.25f, 0.3f, 0.6f};

// Remembered when the dialog is built, for the Accept decision.
struct VideoChoices {
  DisplayMode modes16[kModesPerFormat] = {};
  DisplayMode modes32[kModesPerFormat] = {};
  int count16 = 0;
  int count32 = 0;
  int start_choice = kNoIndex;  // the list index of the mode current at opening
  bool windowed_at_open = false;
  bool depth_at_open = false;
};

VideoChoices g_choices;

int bits_of(PixelFormat format) {
  bool wide = format == FMT_R8G8B8 || format == FMT_A8R8G8B8 || format == FMT_X8R8G8B8;
  return wide ? 32 : 16;
}

bool same_mode(const DisplayMode& a, const DisplayMode& b) {
  return a.width == b.width && a.height == b.height && a.format == b.format &&
         a.refresh_rate == b.refresh_rate;
}

// The 16-bit modes, then the 32-bit ones; the current one selected (the last that matches).
void fill_modes(Window& list) {
  VideoChoices& c = g_choices;
  c.count16 = c.count32 = 0;
  c.start_choice = kNoIndex;
  RenderSystem* system = g_d3d_app->d3d;
  if (!system) return;
  DisplayMode current = system->current_display_mode();
  c.count16 = system->display_modes(FMT_R5G6B5, c.modes16, kModesPerFormat);
  c.count32 = system->display_modes(FMT_X8R8G8B8, c.modes32, kModesPerFormat);
  for (int i = 0; i < c.count16 + c.count32; ++i) {
    const DisplayMode& mode = i < c.count16 ? c.modes16[i] : c.modes32[i - c.count16];
    char text[64];
    std::snprintf(text, sizeof text, "%d x %d x %d x %d hz", mode.width, mode.height,
                  bits_of(mode.format), mode.refresh_rate);
    list.list_add(text);
    if (same_mode(mode, current)) c.start_choice = i;
  }
  if (c.start_choice >= 0) list.list_select_index(c.start_choice);
}

void build(Window& w) {
  begin_settings_dialog(w, -0.8f, -1.0f, 0.8f, 1.08f, "Video properties");
  add_control(w, -0.5f, 0.8f, 0.5f, 0.88f, CTRL_CAPTION, "Full Screen Modes");
  Window& modes = add_framed_child(w, -0.5f, 0.25f, 0.5f, 0.8f, FRAME_LIST);
  w.slots[SLOT_MODES].window = &modes;
  D3DApp& app = *g_d3d_app;
  w.slots[SLOT_DEPTH].control = &add_check_box(w, -0.5f, -0.45f, 0.5f, -0.35f,
                                               "Use 24 bit depth buffer", app.use_24bit_depth > 0);
  w.slots[SLOT_WINDOWED].control =
      &add_check_box(w, -0.5f, -0.6f, 0.5f, -0.5f, "Render Inside window", app.windowed > 0);
  w.slots[SLOT_CANCEL].control = &add_control(w, 0.1f, -0.82f, 0.6f, -0.7f, CTRL_BUTTON, "Cancel");
  w.slots[SLOT_ACCEPT].control = &add_control(w, -0.5f, -0.82f, 0.0f, -0.7f, CTRL_BUTTON, "Accept");
  // Shown as offered; what the quality choice should control is open, so nothing applies it.
  add_control(w, -0.5f, 0.1f, 0.5f, 0.18f, CTRL_CAPTION, "Graphic Quality");
  Window& quality = add_framed_child(w, -0.5f, -0.3f, 0.5f, 0.1f, FRAME_LIST);
  for (const char* item : {"Best Quality", "Best Speed", "Set Defaults"}) quality.list_add(item);
  quality.list_select_index(0);
  add_settings_tabs(w, kTabX, -1.1f, -1.0f, true);
  fill_modes(modes);
  g_choices.windowed_at_open = app.windowed > 0;
  g_choices.depth_at_open = app.use_24bit_depth > 0;
}

// The window resizes for a new mode while it stays a window with the same depth buffer;
// anything else that changed resets the device.
void accept(Window& w) {
  w.visible = 0;
  D3DApp& app = *g_d3d_app;
  const VideoChoices& c = g_choices;
  bool depth = w.slots[SLOT_DEPTH].control->state != 0;
  bool windowed = w.slots[SLOT_WINDOWED].control->state != 0;
  app.use_24bit_depth = depth ? 1 : 0;
  app.windowed = windowed ? 1 : 0;
  int m = w.slots[SLOT_MODES].window->list_selected_index();
  if (m >= 0 && m < c.count16) app.display_mode = c.modes16[m];
  else if (m >= c.count16 && m < c.count16 + c.count32) app.display_mode = c.modes32[m - c.count16];
  if (windowed && c.windowed_at_open && depth == c.depth_at_open)
    post_gui_command(GUI_CMD_PLACE_WINDOW);
  else if (windowed != c.windowed_at_open || depth != c.depth_at_open || m != c.start_choice)
    post_gui_command(GUI_CMD_APPLY_DISPLAY_MODE);
}

void on_click(Window& w) {
  if (follow_settings_tab(w)) return;
  Control* control = clicked_control(w);
  if (!control) return;
  if (control == w.slots[SLOT_CANCEL].control) w.visible = 0;
  else if (control == w.slots[SLOT_ACCEPT].control) accept(w);
}

}  // namespace

int screen_video_properties(Window* window, int message) {
  Window& w = *window;
  switch (message) {
    // Opened again, it shows the settings as they are now: the decision compares with them.
    case GM_CREATE:
    case GM_REOPEN: build(w); break;
    case GM_CLICK: on_click(w); break;
    default: break;
  }
  return 0;
}
