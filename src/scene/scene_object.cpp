#include "scene/scene_object.h"

#include "render/d3d_app.h"
#include "scene/bounds_box_hook.h"
#include "scene/frustum.h"
#include "scene/scene_proxie.h"
#include "scene/shared_state.h"

#include <algorithm>
#include <cstring>
#include <new>

SceneObject::SceneObject() {
  children = new (std::nothrow) SceneObject*[kChildBlock]();
  if (children) child_capacity = kChildBlock;
}

SceneObject::~SceneObject() {
  // Deleting an attached object would leave a dangling slot in its parent's list.
  detach_from_parent();
  SceneObject::release();
  delete[] children;
  // Nor may the editor keep pointing at it.
  if (g_scene_proxie) g_scene_proxie->editor_forget(this);
}

SceneObject* top_level_owner(SceneObject* object, const SceneObject* group) {
  if (!object) return nullptr;
  for (int depth = 0; object->owner && object->owner != object && depth < 64; ++depth)
    object = object->owner;
  for (SceneObject* up = object; up; up = up->parent) {
    if (up->parent == group) return up;
  }
  return object;
}

void SceneObject::release() {
  for (int i = 0; i < child_count; ++i) {
    SceneObject* child = children[i];
    children[i] = nullptr;
    child->release();
    // The link would dangle once this object goes, and a deleted child must not detach itself
    // from a list that is being emptied.
    child->parent = nullptr;
    child->index_in_parent = kNoIndex;
    if (child->owned) delete child;
    else if (g_scene_proxie) g_scene_proxie->editor_forget(child);  // out of the world all the same
  }
  child_count = 0;
  publish_spheres_upward();
}

// Distance visibility: the world position against the camera's, within the smaller of the
// object's own limit and the view distance, and only when the parent is visible too.
bool SceneObject::test_distance_visibility() {
  if (!enabled) {
    visible = false;
    return false;
  }
  const SceneProxie& shared = scene_shared_state();
  camera_distance = vec3_length(world_position() - matrix_row(*shared.camera_world, 3));
  if (scene_culling_off()) {
    visible = true;
  } else {
    float limit = std::min(view_limit, shared.view_distance);
    visible = camera_distance - radius < limit;
    if (parent) visible = visible && parent->visible;
  }
  return true;
}

void SceneObject::render() {
  if (!test_distance_visibility()) return;
  for (int i = 0; i < child_count; ++i) children[i]->render();
  if (show_bounds && !scene_culling_off() && g_bounds_box_drawer) {
    // A mesh shows its model's box; everything else the box of its whole subtree.
    bool own = type_code == OBJ_MESH;
    g_bounds_box_drawer(world, own ? own_min : bounds_min, own ? own_max : bounds_max,
                        movable ? kMovableBoxColour : kFixedBoxColour);
  }
}

void SceneObject::update_world_matrix() {
  if (!enabled) return;
  world = parent ? local * parent->world : local;
  publish_sphere();
  for (int i = 0; i < child_count; ++i) children[i]->update_world_matrix();
  inverse_stale = true;
}

void SceneObject::update_visibility() {
  if (!test_distance_visibility()) return;
  for (int i = 0; i < child_count; ++i) children[i]->update_visibility();
}

bool SceneObject::is_visible() {
  const SceneProxie& shared = scene_shared_state();
  camera_distance = vec3_length(world_position() - matrix_row(*shared.camera_world, 3));
  float limit = std::min(view_limit, shared.view_distance);
  visible = camera_distance - radius < limit && is_in_view(*this);
  return visible;
}

void SceneObject::render_shadow() {
  if (!enabled) return;
  for (int i = 0; i < child_count; ++i) children[i]->render_shadow();
}

void SceneObject::discard_child(SceneObject* child) {
  remove_child(child);
  child->release();
  if (child->owned) delete child;
  else if (g_scene_proxie) g_scene_proxie->editor_forget(child);  // out of the world all the same
}

void SceneObject::update() {
  if (!enabled) return;
  if (moving) {
    float t = scene_shared_state().step_dt;
    local = matrix_translation(velocity.x * t, velocity.y * t, velocity.z * t) * local;
    update_world_matrix();
  }
  track_displacement();
  int i = 0;
  while (i < child_count) {
    SceneObject* child = children[i];
    if (child->remove_me) {
      discard_child(child);  // the ones behind it move up into slot i
      continue;
    }
    child->update();
    // Advance only past the child just updated: if it left the list, slot i holds the next one.
    if (i < child_count && children[i] == child) ++i;
  }
}

void SceneObject::shift_origin(float dx, float dy, float dz) {
  for (int i = 0; i < child_count; ++i) children[i]->shift_origin(dx, dy, dz);
}

void SceneObject::display_bounds() {
  show_bounds = true;
  for (int i = 0; i < child_count; ++i) children[i]->display_bounds();
}

void SceneObject::hide_bounds() {
  show_bounds = false;
  for (int i = 0; i < child_count; ++i) children[i]->hide_bounds();
}

void SceneObject::set_bump_reflect_by_name(float bump, float reflect, const char* text) {
  if (!text) text = "";
  if (std::strstr(name, text)) set_bump_reflect(bump, reflect);
  for (int i = 0; i < child_count; ++i) children[i]->set_bump_reflect_by_name(bump, reflect, text);
}

void SceneObject::set_bump_reflect(float bump, float reflect) {
  for (int i = 0; i < child_count; ++i) children[i]->set_bump_reflect(bump, reflect);
}

void SceneObject::set_sound_volume() {
  for (int i = 0; i < child_count; ++i) children[i]->set_sound_volume();
}

void SceneObject::stop_sounds() {
  for (int i = 0; i < child_count; ++i) children[i]->stop_sounds();
}

void SceneObject::gather_parts() {
  for (int i = 0; i < child_count; ++i) children[i]->gather_parts();
}

void SceneObject::scatter_parts() {
  for (int i = 0; i < child_count; ++i) children[i]->scatter_parts();
}

static void log_line(const char* text) { app_log("%s", text); }

bool SceneObject::add_child(SceneObject* child) {
  if (!child) return false;
  // A node under itself would make every traversal endless.
  for (SceneObject* up = this; up; up = up->parent) {
    if (up == child) {
      log_line("scene_object: refused to attach an object below itself");
      return false;
    }
  }
  if (child->parent == this) {
    remove_child(child);  // re-adding moves it to the end
  } else if (child_count >= child_capacity) {
    int capacity = child_capacity + kChildBlock;
    SceneObject** grown = new (std::nothrow) SceneObject*[capacity]();
    if (!grown) {
      log_line("scene_object: out of memory for a child list");
      return false;
    }
    std::copy(children, children + child_count, grown);
    delete[] children;
    children = grown;
    child_capacity = capacity;
  }
  if (!child_spheres.reserve(child_capacity, child_count)) {
    log_line("scene_object: out of memory for a child list");
    return false;
  }
  if (child->parent) child->parent->remove_child(child);
  child->index_in_parent = child_count;
  children[child_count++] = child;
  child->parent = this;
  child->publish_sphere();   // a disabled parent does not pass its update on to the child
  publish_spheres_upward();  // a leaf's reach changes once it is a node, and so may the ancestors'
  update_world_matrix();
  return true;
}

void SceneObject::remove_child(SceneObject* child) {
  if (!child) return;
  int kept = 0;
  for (int i = 0; i < child_count; ++i) {
    if (children[i] == child) continue;
    if (kept != i) child_spheres.copy(i, kept);
    // release() empties its slots one by one while the children may still detach themselves.
    if (children[i]) children[i]->index_in_parent = kept;
    children[kept++] = children[i];
  }
  if (kept == child_count) return;
  std::fill(children + kept, children + child_count, nullptr);
  child_count = kept;
  child->parent = nullptr;
  child->index_in_parent = kNoIndex;
  publish_spheres_upward();  // the last child gone, a leaf may know its reach again
  child->update_world_matrix();
}

void SceneObject::detach_from_parent() {
  if (parent) parent->remove_child(this);
}

void SceneObject::set_position(float x, float y, float z) {
  matrix_set_row(local, 3, {x, y, z});
  update_world_matrix();
}

void SceneObject::move_by(float dx, float dy, float dz) {
  matrix_set_row(local, 3, local_position() + Vector3{dx, dy, dz});
  update_world_matrix();
}

void SceneObject::move_children_by(float dx, float dy, float dz) {
  for (int i = 0; i < child_count; ++i) children[i]->move_by(dx, dy, dz);
}

void SceneObject::translate_local(float dx, float dy, float dz) {
  local = matrix_translation(dx, dy, dz) * local;
  update_world_matrix();
}

void SceneObject::rotate_ypr(float yaw, float pitch, float roll) {
  float position[4];
  std::copy(local.m[3], local.m[3] + 4, position);
  local = local * matrix_rotation_yaw_pitch_roll(yaw, pitch, roll);
  std::copy(position, position + 4, local.m[3]);
  update_world_matrix();
}

void SceneObject::set_rotation_ypr(float yaw, float pitch, float roll) {
  float lengths[3] = {1.0f, 1.0f, 1.0f};
  if (scaled)
    for (int r = 0; r < 3; ++r) lengths[r] = vec3_length(matrix_row(local, r));
  Matrix rotation = matrix_rotation_yaw_pitch_roll(yaw, pitch, roll);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) local.m[r][c] = rotation.m[r][c] * lengths[r];
  update_world_matrix();
}

void SceneObject::scale_by(float sx, float sy, float sz) {
  if (sx == 1.0f && sy == 1.0f && sz == 1.0f) return;
  local = matrix_scaling(sx, sy, sz) * local;
  scaled = true;
  update_world_matrix();
  compute_bounds();
  compute_radius();
}

void SceneObject::set_axis_scale(float sx, float sy, float sz) {
  const float lengths[3] = {sx, sy, sz};
  for (int r = 0; r < 3; ++r)
    matrix_set_row(local, r, vec3_normalize(matrix_row(local, r)) * lengths[r]);
  scaled = true;
  update_world_matrix();
}

void SceneObject::reset_transform() {
  local = matrix_identity();
  velocity = {};
  moving = false;
  scaled = false;
  enabled = true;
  update_world_matrix();
}

void SceneObject::look_at(const SceneObject& target) {
  Vector3 from = parent ? world_position() : local_position();
  Vector3 forward = vec3_normalize(target.world_position() - from);
  // A target on the object's own position gives no direction: keep the current turn.
  if (forward == Vector3{}) return;
  Vector3 right = vec3_normalize(vec3_cross({0.0f, 1.0f, 0.0f}, forward));
  // Straight above or below, "up" gives no right axis: take the world's x axis instead.
  if (right == Vector3{}) right = {1.0f, 0.0f, 0.0f};
  Vector3 up = vec3_normalize(vec3_cross(forward, right));
  if (parent) {
    Matrix parent_inverse;
    if (!matrix_inverse(parent_inverse, nullptr, parent->world)) return;
    matrix_set_row(world, 0, right);
    matrix_set_row(world, 1, up);
    matrix_set_row(world, 2, forward);
    local = world * parent_inverse;
  } else {
    matrix_set_row(local, 0, right);
    matrix_set_row(local, 1, up);
    matrix_set_row(local, 2, forward);
  }
  update_world_matrix();
}

void SceneObject::set_velocity(float vx, float vy, float vz) {
  velocity = {vx, vy, vz};
  moving = !(vx == 0.0f && vy == 0.0f && vz == 0.0f);
}

void SceneObject::track_displacement() {
  Vector3 position = world_position();
  if (scene_shared_state().origin_unmoved && tracking) displacement = position - previous_position;
  previous_position = position;
  tracking = true;
}

void SceneObject::save_pose() {
  const float* offset = scene_shared_state().origin_offset;
  saved_pose = local;
  for (int c = 0; c < 3; ++c) saved_pose.m[3][c] += offset[c];
}

void SceneObject::restore_pose() {
  const float* offset = scene_shared_state().origin_offset;
  local = saved_pose;
  for (int c = 0; c < 3; ++c) local.m[3][c] -= offset[c];
  update_world_matrix();
}

void SceneObject::set_name(const char* text) {
  size_t n = text ? strnlen(text, kObjectNameChars - 1) : 0;
  if (n) std::memcpy(name, text, n);
  name[n] = '\0';
}

const Matrix& SceneObject::inverse_world_matrix() {
  if (inverse_stale) {
    // A singular world (an axis scaled to zero) keeps the last inverse.
    matrix_inverse(inverse_world, nullptr, world);
    inverse_stale = false;
  }
  return inverse_world;
}
