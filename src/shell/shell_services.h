#pragma once
// The shell's side of the hub: what SceneProxie asks of the layers above it. App sets it on the
// hub at start-up.

#include "robot/robot_services.h"
#include "scene/scene_proxie.h"

class ShellServices : public RobotServices {
 public:
  bool nearest_robot(const Robot* robot, float& distance, float& bearing,
                     float& elevation) const override;
  void camera_look_at(const SceneObject* object) override;
  void on_object_removed(const SceneObject* object) override;
  void play_sound(int slot, bool plain) override;
  void play_sound_file(const char* path) override;
  void play_random_music() override;
  void listener_space(SceneObject& object, Vector3& position, Vector3& velocity) override;
  void move_world(float dx, float dy, float dz) override;
  void leave_simulation() override;
  void editor_draw_overlay() override;
  void open_program_editor() override;
  void set_screen_layout(int n) override;
};

// The one instance, stateless: everything it reaches is a global object.
SceneServices& shell_services();
