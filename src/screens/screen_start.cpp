// The start screen: the background picture, five buttons down the left, the version text, and
// the framed picture of the autosaved scene that fades in while the mouse rests on Start.

#include "screens/screen_controls.h"
#include "screens/screens.h"

#include "gui/gui_manager.h"
#include "platform/resource_ids.h"
#include "render/d3d_app.h"
#include "render/gui_command.h"
#include "render/gui_painter.h"
#include "scene/scene_proxie.h"
#include "shell/scene.h"
#include "shell/string_table.h"

#include <algorithm>

// Shows the start panel, turns button clicks into other screens or the start of the simulation,
// and fades two pictures in and out frame by frame. Building puts the buttons and pictures into
// slots, which the click and fade handlers then use to find them. This value is the opacity shared
// by both pictures, from 0 to 255, and it carries over from one frame message to the next.
// Starting goes through leave_start_screen, which populates the scene before the autosaved
// situation is loaded.
float g_start_fade = 0.0f;

namespace {

enum StartSlot {
  SLOT_LOAD = 0,
  SLOT_START = 1,
  SLOT_SETTINGS = 2,
  SLOT_HELP = 3,
  SLOT_EXIT = 4,
  SLOT_FRAME = 5,
  SLOT_PREVIEW = 6,
};

// Each entry names its own slot, so the table's order doesn't matter to the click handler.
struct StartButton {
  StartSlot slot;
  const char* text;
  float bottom, top;  // in units of the half height
};

constexpr StartButton kButtons[] = {
    {SLOT_LOAD, "Load", 0.66f, 0.76f},         {SLOT_START, "Start", 0.54f, 0.64f},
    {SLOT_SETTINGS, "Settings", 0.42f, 0.52f}, {SLOT_HELP, "Help", 0.3f, 0.4f},
    {SLOT_EXIT, "Exit", 0.18f, 0.28f},
};

// Starts invisible, since fade decides on each frame whether the picture shows. Without a painter
// the control still exists, just with no texture.
Control& add_hidden_picture(Window& w, float x1, float y1, float x2, float y2, const char* path) {
  Control& picture = add_control(w, x1, y1, x2, y2, CTRL_PICTURE, "");
  picture.outlined = 0;
  picture.visible = 0;
  picture.faded = 1;
  if (g_painter) g_painter->reload_texture(path, &picture.image);
  return picture;
}

void build(Window& w) {
  w.clear();
  w.visible = 1;
  g_d3d_app->start_screen = 1;
  float W = g_painter ? g_painter->gui_half_width : 1.0f;
  float H = g_painter ? g_painter->gui_half_height : 1.0f;
  // Widths scale with the smaller half extent, so the panel is never wider than the screen: half
  // extents of 1.33 by 1 give s = 1, and 0.75 by 1 give 0.75.
  float s = std::min(W, H);
  w.build_frame(-s, -H, s, H, FRAME_PANEL);
  Control& body = *w.first_control(CTRL_BODY);
  body.bevelled = 0;
  body.point_filtered = 1;
  std::fill(body.fill_colour, body.fill_colour + 4, 255);
  if (g_painter) g_painter->load_texture_resource(kRcdataStartPicture, &body.image, false);
  // The frame's rectangle encloses the preview's on all four sides, so move or resize the two
  // together.
  w.slots[SLOT_FRAME].control =
      &add_hidden_picture(w, -0.25f * s, -0.25f * H, 0.9f * s, 0.85f * H, "graphics\\frame.jpg");
  w.slots[SLOT_PREVIEW].control = &add_hidden_picture(w, -0.17f * s, -0.155f * H, 0.82f * s,
                                                      0.75f * H, "situations\\+Default.jpg");
  Control& version =
      add_control(w, s - 0.5f, H - 0.18f, s, H - 0.1f, CTRL_LABEL, load_string(IDS_VERSION));
  std::fill(version.text_colour, version.text_colour + 4, 255);
  for (const StartButton& b : kButtons) {
    Control& button =
        add_control(w, -0.95f * s, b.bottom * H, -0.64f * s, b.top * H, CTRL_BUTTON, b.text);
    button.font_large = 1;
    button.middle = 1;
    button.centred = 0;
    w.slots[b.slot].control = &button;
  }
  // The fade runs from GM_FRAME messages, which this flag requests.
  w.wants_frame = 1;
}

// Start continues with the autosaved scene.
void start() {
  // Must come first: it populates the scene that load_situation then fills.
  leave_start_screen();
  g_scene_proxie->play_random_music();
  g_scene->load_situation(kAutosaveSituation);
}

void click(Window& w) {
  const Control* control = clicked_control(w);
  int slot = kNoIndex;
  for (const StartButton& b : kButtons)
    if (control && control == w.slots[b.slot].control) slot = b.slot;
  // Clicks that match none of the five buttons end here, before the click sound.
  if (slot < 0) return;
  g_scene_proxie->play_sound(0, false);
  GuiManager& root = *g_gui;
  switch (slot) {
    case SLOT_LOAD: root.open_screen(ScreenId::load_situation); break;
    case SLOT_START: start(); break;
    case SLOT_SETTINGS: root.open_screen(ScreenId::video); break;
    case SLOT_HELP: root.open_screen(ScreenId::keys); break;
    case SLOT_EXIT: root.open_screen(ScreenId::quit); break;
    default: break;
  }
}

// The preview fades in over about two seconds while the mouse rests on Start, out over one.
void fade(Window& w) {
  float dt = g_scene_proxie->frame_dt;
  const Control* start_button = w.slots[SLOT_START].control;
  int hovered = w.hovered_control;
  // hovered_control counts from 1, with 0 for none, so 3 means controls[2]. The upper bound keeps
  // a stale number from indexing past the current controls.
  bool on_start =
      hovered > 0 && hovered <= w.control_count && w.controls[hovered - 1] == start_button;
  // Steps scale with the frame time, so the speed doesn't depend on the frame rate: at dt = 0.05
  // the value rises by 6.4 or falls by 12.8. The limits keep it within 0 to 255.
  g_start_fade = on_start ? std::min(255.0f, g_start_fade + 128.0f * dt)
                          : std::max(0.0f, g_start_fade - 256.0f * dt);
  for (StartSlot slot : {SLOT_FRAME, SLOT_PREVIEW}) {
    Control& picture = *w.slots[slot].control;
    // Only the copy given to the picture is cut to a whole number; the running value keeps its
    // fraction, or short frames would add too little.
    picture.fill_colour[3] = static_cast<int>(g_start_fade);
    picture.visible = g_start_fade > 0.0f;
  }
}

}  // namespace

void leave_start_screen() {
  // Makes a repeated call harmless: once the flag is cleared, the scene is not populated a second
  // time.
  if (!g_d3d_app->start_screen) return;
  g_painter->pending_command = GUI_CMD_ENTER_SIMULATION;
  g_d3d_app->start_screen = 0;
  g_scene->populate();
}

int screen_start(Window* window, int message) {
  Window& w = *window;
  switch (message) {
    case GM_CREATE: build(w); break;
    case GM_CLICK: click(w); break;
    case GM_FRAME: fade(w); break;
    default: break;
  }
  return 0;
}
