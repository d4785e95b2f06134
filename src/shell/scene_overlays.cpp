// What the world pass draws over the objects: their bounds boxes with the drop line to the
// ground, and the markers of the physics world's joints while the editors show them.

#include "shell/scene_overlays.h"

#include "physics/physics_world.h"
#include "platform/render_device.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "scene/bounds_box_hook.h"
#include "scene/camera.h"
#include "scene/scene_proxie.h"

#include <cmath>

namespace {

constexpr uint32_t kSelectedJointColour = 0xFFFF0000u;  // red
constexpr uint32_t kJointColour = 0xFF00FFFFu;          // cyan
constexpr float kPointSize = 0.1f;
constexpr float kArrowLength = 0.5f;
constexpr float kSquareSize = 0.05f;
constexpr int kCircleSegments = 12;

RenderDevice* device() { return g_d3d_app ? g_d3d_app->device : nullptr; }

// A joint's point from physics space into the scene, which the floating origin has moved.
Vector3 scene_point(float x, float y, float z) {
  const float* o = g_scene_proxie->origin_offset;
  return {x - o[0], y - o[1], z - o[2]};
}

// Faces the viewer: the camera's turn, placed at the point.
Matrix point_transform(const Vector3& point) {
  Matrix m = *g_scene_proxie->camera_world;
  matrix_set_row(m, 3, point);
  return m;
}

// Turns a marker's x axis (where the arrows point) onto the axis' largest component, compared
// in physics space; a tie faces the viewer.
Matrix axis_transform(const Vector3& axis, const Vector3& point) {
  float px = std::fabs(axis.x), py = std::fabs(axis.z), pz = std::fabs(axis.y);
  Matrix m;
  if (px > py && px > pz) m = matrix_rotation_z(kPi);
  else if (pz > px && pz > py) m = matrix_rotation_z(-kPi / 2);
  else if (py > px && py > pz) m = matrix_rotation_y(kPi / 2);
  else m = *g_scene_proxie->camera_world;
  matrix_set_row(m, 3, point);
  return m;
}

// A circle or spokes across the axis.
Matrix across_transform(const Vector3& axis, const Vector3& point) {
  return matrix_rotation_y(kPi / 2) * axis_transform(axis, point);
}

void draw_at(const Matrix& transform, float size, MarkerKind kind, uint32_t colour) {
  device()->set_transform(TS_WORLD, &transform.m[0][0]);
  draw_marker(0.0f, 0.0f, size, kind, colour);
}

// The markers of one joint, by its kind.
void draw_joint(const PhysicsWorld& physics, int joint, uint32_t colour) {
  Vector3 p;
  if (!physics.get_joint_anchor(joint, p.x, p.y, p.z)) return;
  p = scene_point(p.x, p.y, p.z);
  Vector3 axes[2] = {};
  int axis_count = physics.get_joint_axes(joint, axes);
  switch (physics.joint_kind(joint)) {
    case JointKind::ball:
      draw_at(point_transform(p), kPointSize, MARKER_CROSS, colour);
      draw_at(point_transform(p), kPointSize, MARKER_CIRCLE, colour);
      break;
    case JointKind::hinge:
    case JointKind::universal:
    case JointKind::hinge2:
      for (int i = 0; i < axis_count; ++i) {
        draw_at(axis_transform(axes[i], p), kArrowLength, MARKER_ARROW_ACROSS, colour);
        // A hinge2 marks only its second axis with a circle.
        bool circle = physics.joint_kind(joint) != JointKind::hinge2 || i == 1;
        if (circle) draw_at(across_transform(axes[i], p), kPointSize, MARKER_CIRCLE, colour);
      }
      break;
    case JointKind::slider:
      if (axis_count < 1) break;
      draw_at(axis_transform(axes[0], p), kArrowLength, MARKER_ARROW_ACROSS, colour);
      draw_at(across_transform(axes[0], p), kPointSize, MARKER_SPOKES, colour);
      break;
    case JointKind::fixed:
      draw_at(point_transform(p), kPointSize, MARKER_CROSS, colour);
      draw_at(point_transform(p), kSquareSize, MARKER_SQUARE, colour);
      break;
    default: break;
  }
}

}  // namespace

void draw_bounds_box(const Matrix& world, const Vector3& box_min, const Vector3& box_max,
                     uint32_t colour) {
  RenderDevice* d = device();
  if (!d || !g_painter) return;
  d->set_transform(TS_WORLD, &world.m[0][0]);
  d->set_render_state(RS_LIGHTING, 0);
  // The drop line ends on the ground, wherever the floating origin has put it.
  g_painter->draw_wire_box(box_min.x, box_min.y, box_min.z, box_max.x, box_max.y, box_max.z, colour,
                           g_scene_proxie->origin_offset[1]);
  d->set_render_state(RS_LIGHTING, 1);
}

void draw_marker(float x, float y, float size, MarkerKind kind, uint32_t colour) {
  if (!g_painter) return;
  GuiPainter& p = *g_painter;
  switch (kind) {
    case MARKER_CROSS: p.draw_cross_3d(x, y, 0.0f, size, colour); break;
    case MARKER_ARROW: p.draw_direction_arrow(x, y, size, 0.0f, colour); break;
    case MARKER_CIRCLE: p.draw_circle(x, y, size, colour, kCircleSegments, 0.0f, 1.0f); break;
    case MARKER_ARROW_ACROSS: p.draw_direction_arrow(x, y, size, kPi / 2, colour); break;
    case MARKER_SPOKES: p.draw_spokes(x, y, size, 2.0f * size, colour); break;
    case MARKER_SQUARE: p.frame_rect(x - size, y - size, x + size, y + size, colour); break;
    default: break;
  }
}

void draw_joints() {
  RenderDevice* d = device();
  if (!d || !g_physics || !g_painter) return;
  d->set_render_state(RS_LIGHTING, 0);
  d->set_render_state(RS_ZENABLE, 0);
  d->set_texture(0, nullptr);
  const PhysicsWorld& physics = *g_physics;
  for (int j = 0; j < physics.joint_count; ++j) {
    uint32_t colour = j == g_scene_proxie->selected_joint ? kSelectedJointColour : kJointColour;
    draw_joint(physics, j, colour);
  }
  d->set_transform(TS_WORLD, &g_scene_proxie->identity.m[0][0]);
  d->set_render_state(RS_ZENABLE, 1);
  d->set_render_state(RS_LIGHTING, 1);
}

void install_bounds_box_drawer() { g_bounds_box_drawer = draw_bounds_box; }

void remove_bounds_box_drawer() {
  if (g_bounds_box_drawer == draw_bounds_box) g_bounds_box_drawer = nullptr;
}
