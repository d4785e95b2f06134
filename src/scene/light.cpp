/*
 * Keeps one device light in step with a scene object. The setters and the matrix update fill a
 * DeviceLight record held by the object; render and update_world_matrix send it to the device
 * under the light's pool index, so a new colour or range reaches the device only at the next of
 * those calls. With no index or no device the record is still kept up and nothing is sent.
 */
#include "scene/light.h"

#include "render/d3d_app.h"
#include "scene/object_factories.h"
#include "scene/scene_proxie.h"
#include "scene/shared_state.h"

#include <cstring>

uint8_t g_light_index_pool[kLightIndexPoolSize] = {};
bool g_light_index_pool_ready = false;

// The scan starts at 0, so the first light after the pool is cleared gets index 0, the device
// light that Mesh's unshadowed lit path reads as the sun.
int alloc_light_index() {
  for (int i = 0; i < kLightIndexPoolSize; ++i) {
    if (g_light_index_pool[i] == 0) {
      g_light_index_pool[i] = 1;
      return i;
    }
  }
  app_log("light: all %d light indices are in use", kLightIndexPoolSize);
  return kNoIndex;
}

void free_light_index(int index) {
  if (index >= 0 && index < kLightIndexPoolSize) g_light_index_pool[index] = 0;
}

static RenderDevice* device() { return g_d3d_app ? g_d3d_app->device : nullptr; }

Result create_light(SceneObject* parent, Light** out) { return create_object(parent, out); }

Light::Light() {
  if (!g_light_index_pool_ready) {
    std::memset(g_light_index_pool, 0, sizeof g_light_index_pool);
    g_light_index_pool_ready = true;
  }
  type_code = OBJ_LIGHT;
  hit_reach = 0.0f;  // a light is hit at its centre
  set_name("light");
  light = DeviceLight{};
  light.type = LIGHT_POINT;
  light.direction[0] = light.direction[1] = light.direction[2] = 0.0f;
  set_colour(1.0f, 1.0f, 1.0f);
  set_range(1000.0f);
  light_index = alloc_light_index();
  set_name("[Light]");
  bounds_min = {-5.0f, -5.0f, -5.0f};
  bounds_max = {5.0f, 5.0f, 5.0f};
  set_radius(5.0f);
}

Light::~Light() { Light::release(); }

void Light::set_colour(float r, float g, float b) {
  light.diffuse = {r * diffuse_factor, g * diffuse_factor, b * diffuse_factor, 1.0f};
  light.specular = {r * specular_factor, g * specular_factor, b * specular_factor, 1.0f};
  light.ambient = {r * ambient_factor, g * ambient_factor, b * ambient_factor, 1.0f};
}

// Alpha stays as set_colour left it.
void Light::set_diffuse(float r, float g, float b) {
  light.diffuse.r = r * diffuse_factor;
  light.diffuse.g = g * diffuse_factor;
  light.diffuse.b = b * diffuse_factor;
}

void Light::set_ambient(float r, float g, float b) {
  light.ambient.r = r * ambient_factor;
  light.ambient.g = g * ambient_factor;
  light.ambient.b = b * ambient_factor;
}

void Light::set_range(float range) {
  light.range = range;
  light.attenuation0 = 1.0f;
  // The range must not be zero. For 1000 this is 0.01, so the divisor 1 + 0.01 · distance reaches
  // 11 at full range.
  light.attenuation1 = 10.0f / range;
}

void Light::release() {
  SceneObject::release();
  if (light_index < 0) return;
  if (RenderDevice* d = device()) d->light_enable(light_index, false);
  // The parent's release is followed by the destructor's: give the index back only once, so
  // that a light made in between cannot lose its index to this one.
  free_light_index(light_index);
  light_index = kNoIndex;
}

void Light::render() {
  SceneObject::render();
  if (scene_shared_state().render_pass == PASS_TRANSLUCENT || light_index == kNoIndex) return;
  RenderDevice* d = device();
  if (!d) return;
  if (enabled) {
    d->light_enable(light_index, true);
    d->set_light(light_index, light);
  } else {
    d->light_enable(light_index, false);
  }
}

void Light::update_world_matrix() {
  // The base goes first so that world is current when its rows are read: row 3 is the position,
  // row 2 the forward axis, not normalised here.
  SceneObject::update_world_matrix();
  // Whether enabled or not: a light switched off keeps following its node.
  for (int c = 0; c < 3; ++c) {
    light.position[c] = world.m[3][c];
    light.direction[c] = world.m[2][c];
  }
  if (light_index < 0) return;
  if (RenderDevice* d = device()) d->set_light(light_index, light);
}

bool Light::ray_pick(const Vector3& direction, const Vector3& origin, SceneObject*& result,
                     float& distance) {
  if (enabled && pickable) {
    Vector3 v = world_position() - origin;
    distance = vec3_length(v);
    // With a unit direction the cross product's length is the distance from the centre to the
    // ray's line: v = (3, 0, 10) against (0, 0, 1) gives 3. A miss returns before the children are
    // asked.
    if (vec3_length(vec3_cross(v, direction)) > radius) return false;
    SceneProxie& shared = scene_shared_state();
    if (0.0f < distance && distance < shared.pick_distance) {
      shared.pick_distance = distance;
      result = this;
    }
  }
  // A hit on the light itself shows only in result and pick_distance; the return value is the base
  // query's.
  return SceneObject::ray_pick(direction, origin, result, distance);
}
