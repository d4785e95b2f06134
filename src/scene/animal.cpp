#include "scene/animal.h"

#include "platform/random.h"
#include "platform/sound_device.h"
#include "scene/scene_proxie.h"
#include "scene/shared_state.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kFlightSpeed = 10.0f;  // units a second along the bird's own forward axis

// The next number of the program's sequence as a share of its range, 0..1.
float random_share() { return static_cast<float>(qv_rand()) / kRandMax; }

}  // namespace

Animal::Animal() { type_code = OBJ_ANIMAL; }

Animal::~Animal() { Animal::release(); }

bool Animal::load(const char* bird_name) {
  set_name(bird_name);
  char path[kObjectNameChars];
  std::snprintf(path, sizeof path, "graphics\\%s.x", bird_name ? bird_name : "");
  Anim::load(path);
  std::snprintf(path, sizeof path, "sounds\\%s.wav", bird_name ? bird_name : "");
  animating = true;
  return load_sound(path);
}

bool Animal::load_sound(const char* path) {
  SceneProxie& shared = scene_shared_state();
  if (!shared.sound_ready()) return false;
  delete sound_buffer;
  sound_buffer = shared.load_effect_sound(path);  // a failure is logged by the loader
  if (!sound_buffer) return false;
  sound_buffer->set_min_distance(radius, true);
  return true;
}

// Five draws of the program's sequence in this order: the distance, the bearing from the
// camera, a height (drawn again when the bird would not fly below the camera), the heading.
void Animal::respawn() {
  const SceneProxie& shared = scene_shared_state();
  float r = near_distance + random_share() * (far_distance - near_distance);
  float a = (1.0f - 2.0f * random_share()) * kPi;
  Vector3 camera = matrix_row(*shared.camera_world, 3);
  float x = camera.x + r * std::sin(a);
  float z = camera.z + r * std::cos(a);
  float y = min_height + random_share() * (max_height - min_height) - shared.origin_offset[1];
  if (y < camera.y) {
    y = camera.y;
  } else {
    y = min_height + random_share() * (max_height - min_height) - shared.origin_offset[1];
  }
  set_rotation_ypr(a + (1.0f - 2.0f * random_share()) - kPi, 0.0f, 0.0f);
  set_velocity(0.0f, 0.0f, kFlightSpeed);
  set_position(x, y, z);
  camera_distance = r;
}

void Animal::update() {
  Anim::update();
  SceneProxie& shared = scene_shared_state();
  if (camera_distance > far_distance) respawn();
  if (camera_distance < near_distance) shared.play_effect_sound(sound_buffer);
  if (sound_buffer) {
    Vector3 position, velocity;
    shared.listener_space(*this, position, velocity);
    sound_buffer->set_position(position.x, position.y, position.z, true);
    sound_buffer->set_velocity(velocity.x, velocity.y, velocity.z, true);
  }
}

void Animal::release() {
  delete sound_buffer;
  sound_buffer = nullptr;
  Anim::release();
}

void Animal::set_sound_volume() {
  Anim::set_sound_volume();
  if (sound_buffer) sound_buffer->set_volume(scene_shared_state().effect_volume());
}

void Animal::stop_sounds() {
  Anim::stop_sounds();
  if (sound_buffer) sound_buffer->stop();
}
