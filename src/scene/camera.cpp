/*
 * Moves the camera once a frame and derives the view matrices that the rest of the scene reads
 * through pointers in the shared state. Input only adds to the speeds or changes the field of
 * view; frame_move then damps the speeds, eases the angles and moves the camera as mounted,
 * chasing or free. The origin shift comes first and the matrices come after the height limit, so
 * they describe the final place. set_projection hands the result to the device and relies on
 * inverse_world being current.
 */
#include "scene/camera.h"

#include "platform/platform.h"
#include "platform/virtual_keys.h"
#include "render/d3d_app.h"
#include "scene/plane_matrices.h"
#include "scene/scene_proxie.h"
#include "scene/shared_state.h"
#include "scene/view_matrices.h"

#include <algorithm>
#include <cmath>

// Moves a full turn from a to b, so their sum is kept: a = 3.5, b = -0.2 become about -2.783 and
// 6.083. When a is the way from b to some angle, a then takes the shorter way round.
void wrap_angle_pair(float& a, float& b) {
  if (a > kPi) {
    b += kTwoPi;
    a -= kTwoPi;
  } else if (a < -kPi) {
    b -= kTwoPi;
    a += kTwoPi;
  }
}

// One step of ±2π into [−π, π].
static float wrap_angle(float a) {
  if (a > kPi) return a - kTwoPi;
  if (a < -kPi) return a + kTwoPi;
  return a;
}

// The root is never negative, so the result stays within ±π/2, and a vertical f needs no division
// by zero.
static float elevation_of(const Vector3& f) {
  return std::atan2(f.y, std::sqrt(f.x * f.x + f.z * f.z));
}
static float heading_of(const Vector3& f) { return std::atan2(f.x, f.z); }

Camera::Camera() {
  type_code = OBJ_CAMERA;
  set_name("camera");
  SceneProxie& shared = scene_shared_state();
  // The shared state gets addresses, not values: readers see each change at once, and the camera
  // must stay at its address while published.
  shared.camera_zoom = &aspect;
  shared.camera_fov = &fov;
  shared.camera_pitch = &pitch;
  shared.camera_yaw = &yaw;
  shared.camera_view = &inverse_world;
  shared.camera_projection = &projection;
  shared.camera_world = &world;
  shared.camera_world_rotation = &world_rotation;
  shared.camera_pitch_matrix = &pitch_matrix;
  shared.camera_heading_matrix = &heading_matrix;
  shared.camera_billboard = &billboard;
}

Camera::~Camera() {
  // The shared state may outlive the camera; leave it nothing that dangles.
  SceneProxie& shared = scene_shared_state();
  // Another camera may have published itself since; its pointers must then stay.
  if (shared.camera_world == &world) shared.unpublish_camera();
}

void Camera::frame_move(float target_pitch, float target_yaw) {
  shift_origin_by_cells();
  for (float& s : speed) s *= 0.9f;
  ease_angles(target_pitch, target_yaw);
  set_ground_flags();
  if (is_mounted()) move_mounted();
  else if (target) move_chasing();
  else move_free();
  keep_above_ground();
  update_view_matrices();
  update();  // displacement for the sound listener
}

void Camera::shift_origin_by_cells() {
  SceneProxie& shared = scene_shared_state();
  Vector3 p = world_position();
  // Truncation toward zero keeps the camera within one cell of the origin on either side.
  Vector3 cell = {std::trunc(p.x / cell_size), std::trunc(p.y / cell_size),
                  std::trunc(p.z / cell_size)};
  if (cell == Vector3{}) {
    // origin_shift describes this frame's shift alone, so the last one must not linger.
    shared.origin_shift[0] = shared.origin_shift[1] = shared.origin_shift[2] = 0.0f;
    shared.origin_unmoved = 1;
    return;
  }
  shared.origin_unmoved = 0;
  Vector3 shift = cell * cell_size;
  shared.origin_shift[0] = shift.x;
  shared.origin_shift[1] = shift.y;
  shared.origin_shift[2] = shift.z;
  shared.shift_origin(shift.x, shift.y, shift.z);
}

void Camera::ease_angles(float target_pitch, float target_yaw) {
  // A quarter of the shorter way each call: yaw 3.0 with target -3.0 differs by -6, wrapped to
  // 0.283, so yaw becomes about 3.071.
  pitch = wrap_angle(pitch + 0.25f * wrap_angle(target_pitch - pitch));
  yaw = wrap_angle(yaw + 0.25f * wrap_angle(target_yaw - yaw));
  if (std::fabs(pitch) < 0.001f) pitch = 0.0f;
  if (std::fabs(yaw) < 0.001f) yaw = 0.0f;
}

void Camera::set_ground_flags() {
  if (!g_d3d_app) return;
  D3DApp& app = *g_d3d_app;
  // With a complete sky box the ground is drawn only while the camera moves; chasing and mounted
  // moves set the flag back to 1 afterwards, so this must run before them.
  if (app.sky_box_complete) {
    bool moving =
        std::fabs(speed[0]) > 0.01f || std::fabs(speed[1]) > 0.01f || std::fabs(speed[2]) > 0.01f;
    app.draw_ground = moving ? 1 : 0;
  } else {
    app.draw_ground = 1;
  }
  app.reflection_pass = app.use_reflection && !app.sky_box_complete ? 1 : 0;
}

void Camera::move_free() {
  set_rotation_ypr(-yaw, -pitch, 0.0f);
  translate_local(speed[0], speed[1], speed[2]);
}

void Camera::move_chasing() {
  Vector3 f = matrix_row(target->world, 2);
  float a = elevation_of(f) - chase_pitch;
  float b = heading_of(f) - chase_yaw;
  wrap_angle_pair(a, chase_pitch);
  wrap_angle_pair(b, chase_yaw);
  float t = scene_shared_state().frame_dt;
  // Closes a share of the gap by frame time: 0.02 s takes 4 percent of it.
  chase_pitch += 2.0f * t * a;
  chase_yaw += 2.0f * t * b;
  set_rotation_ypr(chase_yaw + yaw, pitch - chase_pitch, 0.0f);
  chase_distance = std::max(min_chase_distance, chase_distance - speed[2]);
  // Steps back from the target along the camera's forward axis: a target at z = 50, forward +z and
  // a distance of 8 give z = 42.
  Vector3 behind = target->world_position() - matrix_row(world, 2) * chase_distance;
  set_position(behind.x, behind.y, behind.z);
  // The side, up and fourth speeds move the chased view node relative to its robot.
  target->translate_local(speed[0], speed[1], speed[3]);
  if (g_d3d_app) g_d3d_app->draw_ground = 1;
}

void Camera::move_mounted() {
  // Turns the speeds by local without adding its translation. Unlike in move_free, the move comes
  // before the new angles are set.
  Vector3 s = vec3_transform_normal({speed[0], speed[1], speed[2]}, local);
  translate_local(s.x, s.y, s.z);
  set_rotation_ypr(-yaw, -pitch, 0.0f);
  if (g_d3d_app) g_d3d_app->draw_ground = 1;
}

void Camera::keep_above_ground() {
  if (parent) return;
  // min_height is absolute, so the origin offset is added: y = -99 with offset 100 is height 1,
  // and a minimum of 2 lifts the camera by 1.
  float height = world.m[3][1] + scene_shared_state().origin_offset[1];
  if (height < min_height) move_by(0.0f, min_height - height, 0.0f);
}

void Camera::update_view_matrices() {
  matrix_inverse(inverse_world, nullptr, world);
  inverse_stale = false;
  Vector3 f = matrix_row(world, 2);
  forward_pitch = elevation_of(f);
  forward_heading = heading_of(f);
  pitch_matrix = matrix_rotation_x(-forward_pitch);
  heading_matrix = matrix_rotation_y(forward_heading);
  // Pitch applies first, then heading; both come from the forward axis alone, so roll is left out.
  billboard = pitch_matrix * heading_matrix;
  world_rotation = world;
  world_rotation.m[3][0] = world_rotation.m[3][1] = world_rotation.m[3][2] = 0.0f;
  world_rotation.m[3][3] = 1.0f;
}

Matrix Camera::view_transform(bool normal) {
  if (normal) return inverse_world;
  float h = scene_shared_state().origin_offset[1];
  // The mirror plane is scene y = -h, absolute height 0. With h = 5, a point at y = 1 goes to -11,
  // from height 6 to -6, before the view applies.
  return matrix_reflect({0.0f, 1.0f, 0.0f, h}) * inverse_world;
}

void Camera::set_projection(bool normal) {
  near_plane = 0.25f;
  RenderDevice* device = g_d3d_app ? g_d3d_app->device : nullptr;
  if (device) viewport = device->viewport();
  // A window without a client area gives no ratio; keep the last one.
  if (viewport.width > 0 && viewport.height > 0)
    aspect = static_cast<float>(viewport.width) / static_cast<float>(viewport.height);
  projection = matrix_perspective_fov_lh(fov, aspect, near_plane, scene_shared_state().far_plane);
  // Without a device the projection is still computed for its readers; only the upload is skipped.
  if (!device) return;
  Matrix view = view_transform(normal);
  device->set_transform(TS_VIEW, &view.m[0][0]);
  device->set_transform(TS_PROJECTION, &projection.m[0][0]);
}

void Camera::sync_chase_angles() {
  if (!target) return;
  Vector3 f = matrix_row(target->world, 2);
  // Taking the target's angles at once leaves no gap for move_chasing to ease, so the view does
  // not swing.
  chase_pitch = elevation_of(f);
  chase_yaw = heading_of(f);
}

void Camera::on_input(const Event& event) {
  SceneProxie& shared = scene_shared_state();
  float s = 2.0f * shared.frame_dt;
  if (event.kind == EventKind::mouse_wheel) {
    float w = static_cast<float>(event.wheel);
    // Positive speed[2] shortens chase_distance in move_chasing, so this wheel direction closes in
    // on the target.
    if (target) speed[2] += w * s * 0.02f;
    else fov = std::clamp(fov - 0.0005f * w, 0.1f * default_fov, default_fov);
    return;
  }
  if (event.kind != EventKind::key_down) return;
  bool chasing = is_chasing();
  switch (event.key) {
    case VK_HOME: speed[2] += s; break;
    case VK_END: speed[2] -= s; break;
    // While chasing, index 2 changes the distance, so these keys use index 3, which moves the
    // target along its own z axis.
    case VK_NUMPAD9: speed[chasing ? 3 : 2] += s; break;
    case VK_NUMPAD7: speed[chasing ? 3 : 2] -= s; break;
    case VK_NUMPAD3: speed[0] += s; break;
    case VK_NUMPAD1: speed[0] -= s; break;
    case VK_DECIMAL: speed[1] += s; break;
    case VK_NUMPAD0: speed[1] -= s; break;
    case 'Z':
    case 'X':
      if (event.shift) fov = default_fov;
      else if (event.key == 'Z') fov = std::max(0.01f, fov - 0.01f);
      else fov = std::min(2.0f, fov + 0.01f);
      // Half the default field of view shows as 2.00.
      shared.set_status("Zoom = %4.2f", default_fov / fov);
      break;
    default: break;
  }
}
