#pragma once
// The application object: owns the world and runs its lifecycle, the frame tick and the
// simulation step.

#include "platform/platform.h"

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Creates the devices and shared resources; false when the device cannot be created.
  bool startup(Platform& platform);
  // Releases everything at the end of the main loop.
  void shutdown();

  // One frame's update, before rendering.
  void tick();
  // One simulation step; tick runs it sim_rate times.
  void step();
  // Draws one frame (or resets the device and draws nothing).
  void render();

  // Every window message passes here first.
  void on_message(const Event& event);
  // The window changed size; returns whether the device was reset.
  bool on_resize();
  // Commits the frame's deferred 3-D listener settings.
  void commit_sound();
  // Silences the interface sounds and every object's sounds.
  void stop_sounds();

  // The two view angles; the joystick's hat turns them.
  float view_pitch = 0.0f;
  float view_yaw = 0.0f;

  int camera_mode = 1;  // 0 chase, 1 free, 2 mounted, 3 attached by a situation
  long long steps_run = 0;   // simulation steps that advanced the world (pause excluded)
  long long frames_drawn = 0;

 private:
  Platform* platform_ = nullptr;
  bool started_ = false;
};

extern Scene* g_scene;
