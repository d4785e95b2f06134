#pragma once
// A bird: an animated model flying straight ahead at a fixed speed on a ring around the camera.
// It is put back on the ring when it gets too far away and calls (a 3-D sound) when it comes
// close. The scene makes num_birds of them; each loads graphics\<name>.x and sounds\<name>.wav.

#include "scene/anim.h"

class SoundBuffer;

class Animal : public Anim {
 public:
  Animal();
  ~Animal() override;

  // The model and call of the bird name; plays its animation on its own. Returns whether the
  // call loaded (false without a sound device); the bird flies either way.
  bool load(const char* bird_name);
  // The call at the effects volume, heard from the bird's radius on; false without a device.
  bool load_sound(const char* path);
  // Puts the bird at a random place on the ring around the camera, heading roughly toward it.
  void respawn();

  // Flies; back on the ring when farther than far_distance, calls when nearer than
  // near_distance, and the call follows the bird in the listener's space.
  void update() override;
  void release() override;
  void set_sound_volume() override;
  void stop_sounds() override;

  SoundBuffer* sound_buffer = nullptr;  // owned; also holds the call's 3-D settings
  // Heights are absolute (scene y plus the world-origin offset).
  float min_height = 10.0f;
  float max_height = 20.0f;
  float near_distance = 25.0f;
  float far_distance = 150.0f;
};
