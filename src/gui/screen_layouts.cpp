// The nine arrangements of the robot panels, chosen by number or stepped through.

#include "gui/gui_manager.h"

#include "render/gui_painter.h"
#include "scene/scene_proxie.h"

// A panel's place in a layout: closed, where it places itself, or at a rectangle given in
// fractions of the GUI's half extents.
enum PanelPlace { CLOSED, OWN_PLACE, AT_RECT };

struct PanelLayout {
  PanelPlace place;
  float x1, y1, x2, y2;  // multiples of hw, hh; y2 of -0.002 is an absolute offset
};

namespace {

struct ScreenLayout {
  PanelLayout axes, structure, program, data, log;
  bool console;
};

constexpr PanelLayout kClosed = {CLOSED, 0, 0, 0, 0};
constexpr PanelLayout kOwn = {OWN_PLACE, 0, 0, 0, 0};
constexpr PanelLayout kTopHalf = {AT_RECT, -1, 0, -0.5f, 1};
constexpr PanelLayout kBottomHalf = {AT_RECT, -1, -1, -0.5f, 0};
constexpr PanelLayout kFull = {AT_RECT, -1, -1, -0.5f, 1};
constexpr PanelLayout kWideTop = {AT_RECT, -1, 0, -0.25f, 1};
constexpr PanelLayout kWideBottom = {AT_RECT, -1, -1, -0.25f, 0};

constexpr ScreenLayout kLayouts[kScreenLayouts] = {
    {kClosed, kClosed, kClosed, kClosed, kClosed, true},
    {kOwn, kOwn, kClosed, kClosed, kClosed, true},
    {kClosed, kClosed, kTopHalf, kBottomHalf, kClosed, true},
    {kClosed, kClosed, kTopHalf, kClosed, kBottomHalf, false},
    {kClosed, kClosed, kFull, kClosed, kClosed, true},
    {kClosed, kClosed, kClosed, kFull, kClosed, true},
    {kClosed, kClosed, kClosed, kClosed, kFull, false},
    {kClosed, kClosed, kWideTop, kWideBottom, kClosed, false},
    {kClosed, kClosed, kWideTop, kClosed, kWideBottom, false},
};

}  // namespace

void GuiManager::place_panel(ScreenId id, const PanelLayout& layout) {
  if (layout.place == CLOSED) {
    close_screen(id);
    return;
  }
  if (layout.place == OWN_PLACE) {
    open_screen(id, DIALOG_DEFAULT);
    return;
  }
  float hw = g_painter ? g_painter->gui_half_width : 1.0f;
  float hh = g_painter ? g_painter->gui_half_height : 1.0f;
  // A lower panel ends just under the middle so that its frame does not overlap the upper one.
  float y2 = layout.y2 == 0 ? -0.002f : layout.y2 * hh;
  open_dialog(screen_procedure(id), DIALOG_AT_RECT, layout.x1 * hw, layout.y1 * hh, layout.x2 * hw,
              y2);
}

void GuiManager::apply_screen_layout(int n) {
  SceneProxie& shared = *g_scene_proxie;
  if (shared.editor_mode) {
    shared.play_sound(0, false);
    toggle_dialog(screen_procedure(ScreenId::tools));
    close_screen(ScreenId::scene_edit);
  }
  shared.screen_layout = n < 0 ? (shared.screen_layout + 1) % kScreenLayouts
                               : (n < kScreenLayouts ? n : kScreenLayouts - 1);
  const ScreenLayout& layout = kLayouts[shared.screen_layout];
  place_panel(ScreenId::robot_axes, layout.axes);
  place_panel(ScreenId::robot_structure, layout.structure);
  place_panel(ScreenId::robot_program, layout.program);
  place_panel(ScreenId::data, layout.data);
  place_panel(ScreenId::robot_log, layout.log);
  shared.console_visible = layout.console ? 1 : 0;
}
