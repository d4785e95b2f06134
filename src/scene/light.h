#pragma once
// A scene object that owns one device light: its position and direction follow the object's
// world matrix, its colours come through three factors, and its device index from a pool shared
// by the whole program. The scene's sun is one, turned into a directional light.

#include "platform/no_index.h"
#include "platform/render_device.h"
#include "platform/result_codes.h"
#include "scene/scene_object.h"

#include <cstdint>

constexpr int kLightIndexPoolSize = 1000;

// One byte per device light index, 1 = in use.
extern uint8_t g_light_index_pool[kLightIndexPoolSize];
extern bool g_light_index_pool_ready;

// The lowest free index, now in use; −1 when all are taken.
int alloc_light_index();
// Gives an index back; anything outside the pool is ignored.
void free_light_index(int index);

class Light : public SceneObject {
 public:
  Light();
  ~Light() override;

  // Diffuse, specular and ambient from one colour through the factors, alpha 1.
  void set_colour(float r, float g, float b);
  void set_diffuse(float r, float g, float b);
  void set_ambient(float r, float g, float b);
  // The range and the attenuation that falls to a tenth at it.
  void set_range(float range);

  // Releases the children, switches the device light off and gives the index back (once).
  void release() override;
  // Enables (or, when disabled, disables) the device light outside the translucent pass.
  void render() override;
  // Position and direction follow the world matrix and reach the device at once.
  void update_world_matrix() override;
  // A light is picked at the distance of its centre.
  bool ray_pick(const Vector3& direction, const Vector3& origin, SceneObject*& result,
                float& distance) override;

  float ambient_factor = 0.35f;
  float diffuse_factor = 1.0f;
  float specular_factor = 1.0f;
  DeviceLight light;
  int32_t light_index = kNoIndex;  // none: the pool was full, or the light was released
};

Result create_light(SceneObject* parent, Light** out);
