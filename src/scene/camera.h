#pragma once
// The scene's one viewpoint. Once per frame it keeps the world near the origin by shifting it in
// whole cells, eases its look angles toward the steered ones, moves with its own decaying speeds
// in one of three ways (mounted on a robot's view node, chasing one, or free), keeps above the
// ground and computes the view, projection and sprite-facing matrices the drawing code reads.

#include "platform/render_device.h"
#include "scene/scene_object.h"

struct Event;

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

// One step of ±2π: when a > π, b += 2π and a −= 2π; otherwise when a < −π, b −= 2π and a += 2π.
void wrap_angle_pair(float& a, float& b);

class Camera : public SceneObject {
 public:
  // Publishes its fields in the shared state; the destructor takes them back.
  Camera();
  ~Camera() override;

  // The per-frame update with the view angles the user steers.
  void frame_move(float target_pitch, float target_yaw);
  // Computes aspect and projection from the viewport and hands view and projection to the
  // device; with normal false the view is mirrored in the ground plane (reflection pass).
  void set_projection(bool normal);
  // The view transform set_projection uses: the inverse world, mirrored in the ground plane
  // y = −origin_offset.y when normal is false.
  Matrix view_transform(bool normal);
  // Camera keys and the mouse wheel.
  void on_input(const Event& event);
  // A chasing camera starts behind the target's current heading.
  void sync_chase_angles();

  bool is_mounted() const { return parent != nullptr; }
  bool is_chasing() const { return parent == nullptr && target != nullptr; }

  Viewport viewport;
  Matrix projection = matrix_identity();
  Matrix world_rotation = matrix_identity();
  Matrix pitch_matrix = matrix_identity();
  Matrix heading_matrix = matrix_identity();
  Matrix billboard = matrix_identity();
  float cell_size = 100.0f;
  float pitch = 0.0f;
  float yaw = 0.0f;
  float forward_pitch = 0.0f;
  float forward_heading = 0.0f;
  float speed[4] = {};
  float near_plane = 0.25f;
  float aspect = 1.0f;
  float fov = 45.0f / 57.29578f;
  float default_fov = 45.0f / 57.29578f;
  float min_height = 1.5f;
  float min_chase_distance = 1.0f;
  float chase_distance = 10.0f;
  float chase_pitch = 0.0f;
  float chase_yaw = 0.0f;
  SceneObject* target = nullptr;

 private:
  void shift_origin_by_cells();
  void ease_angles(float target_pitch, float target_yaw);
  void set_ground_flags();
  void move_free();
  void move_chasing();
  void move_mounted();
  void keep_above_ground();
  void update_view_matrices();
};
