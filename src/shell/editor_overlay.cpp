// The scene editor's marks in the GUI pass: the plus sign at the centre of the view, the rubber
// band being dragged, and the name of the selected robot's highlighted input by its part.

#include "shell/shell_services.h"

#include "physics/physics_world.h"
#include "render/gui_painter.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "shell/scene.h"

#include <cstring>

namespace {

constexpr uint32_t kEditorMarkColour = 0xFFFFFF00u;  // yellow

// Window pixels into GUI space.
bool pixel_to_gui(float px, float py, float& x, float& y) {
  if (!g_scene_proxie->pixel_to_ndc(x, y, px, py)) return false;
  x *= g_painter->gui_half_width;
  y *= g_painter->gui_half_height;
  return true;
}

void draw_rubber_band(const InputControl& input) {
  float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
  if (!pixel_to_gui(static_cast<float>(input.press_x), static_cast<float>(input.press_y), x1, y1) ||
      !pixel_to_gui(static_cast<float>(input.cursor_x), static_cast<float>(input.cursor_y), x2, y2))
    return;
  g_painter->frame_rect(x1, y1, x2, y2, kEditorMarkColour);
}

// The part the input moves with: the second body of its joint.
const SceneObject* moved_part(const Robot& robot, int row) {
  int body = robot.inputs.body2[row];
  if (!g_physics || body < 0 || body >= g_physics->object_count) return nullptr;
  return g_physics->owners[body];
}

void draw_highlighted_input(const Robot& robot) {
  int row = robot.highlighted_input;
  if (row < 0 || row >= robot.input_count) return;
  const SceneObject* part = moved_part(robot, row);
  if (!part) return;
  const SceneProxie& shared = *g_scene_proxie;
  Vector4 p =
      vec3_transform(part->world_position(), *shared.camera_view * *shared.camera_projection);
  if (!(p.w > 0.0f)) return;  // behind the camera
  float x = p.x / p.w * g_painter->gui_half_width;
  float y = p.y / p.w * g_painter->gui_half_height;
  const char* name = robot.inputs.name[row];
  float width = 0.02f * static_cast<float>(std::strlen(name));
  g_painter->draw_tooltip(x, y - 0.12f, x + width, y - 0.05f, name);
}

}  // namespace

void ShellServices::editor_draw_overlay() {
  if (!g_scene || !g_painter) return;
  const SceneProxie& shared = *g_scene_proxie;
  if (shared.editor_mode != 0) {
    g_painter->draw_plus(0.0f, 0.0f, 0.1f, 0.125f, kEditorMarkColour);
    if (shared.rubber_band) draw_rubber_band(g_scene->input);
  }
  if (g_scene->selected_robot) draw_highlighted_input(*g_scene->selected_robot);
}
