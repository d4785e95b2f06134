/*
 * Checks scene lights against a device whose stored light records can be read back. Each test
 * starts with an emptied global index pool, creates lights under a common root and compares a
 * light's own record with the device's record at the same index. Transform changes hand the record
 * over at once, while switching on or off waits for a render outside the translucent pass.
 * Releasing a light returns its index for reuse, so the order of creation and release decides the
 * expected numbers.
 */
#include "scene/light.h"

#include "platform/null_render_device.h"
#include "scene/object_factories.h"
#include "scene_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Lets a test read back what reached the device.
struct ProbeDevice : NullRenderDevice {
  // Returns a reference into the device's array, so a test that keeps it also sees later changes.
  // The index is not checked here, so the -1 of a light without an index must not be passed.
  const DeviceLight& light_at(int index) const { return lights_[index]; }
};

struct LightTest : SceneFixture {
  ProbeDevice* device = nullptr;
  SceneObject root;

  LightTest() {
    // The pool is global and outlives a test. Without this clearing, the tests that expect the
    // indices 0, 1 and 2 would depend on what ran before.
    std::memset(g_light_index_pool, 0, sizeof g_light_index_pool);
    g_light_index_pool_ready = true;
    device = new ProbeDevice;
    app->device = device;  // the application deletes it
  }
  // This body runs before the base fixture is destroyed, so the lights under root are released
  // while the fixture still stands.
  ~LightTest() override { root.release(); }

  Light* make(SceneObject* parent = nullptr) {
    Light* light = nullptr;
    EXPECT_EQ(create_light(parent ? parent : &root, &light), RESULT_OK);
    return light;
  }
};

TEST_F(LightTest, ConstructionSetsAWhitePointLightWithItsBox) {
  Light* light = make();
  EXPECT_EQ(light->type_code, OBJ_LIGHT);
  EXPECT_STREQ(light->name, "[Light]");
  EXPECT_EQ(light->light.type, LIGHT_POINT);
  EXPECT_EQ(light->light.diffuse.r, 1.0f);
  EXPECT_EQ(light->light.specular.g, 1.0f);
  EXPECT_NEAR(light->light.ambient.b, 0.35f, 1e-6f);
  EXPECT_EQ(light->light.ambient.a, 1.0f);
  EXPECT_EQ(light->light.range, 1000.0f);
  // The pick test rests on this radius: a ray passing 1 from the centre hits and one passing 6
  // misses.
  EXPECT_EQ(light->radius, 5.0f);
  EXPECT_EQ(light->bounds_max.y, 5.0f);
  EXPECT_EQ(light->own_radius, 0.0f);
  EXPECT_TRUE(light->owned);
}

TEST_F(LightTest, ReleasedIndicesAreReusedAndASecondReleaseGivesNothingBack) {
  Light* first = make();
  EXPECT_EQ(first->light_index, 0);
  EXPECT_EQ(make()->light_index, 1);
  destroy_object(first);
  Light* again = make();
  // Index 1 is still taken and 0 is free again, so the freed index is used before the untouched 2.
  EXPECT_EQ(again->light_index, 0);

  // A released light that lives on and is released again must not free index 0 a second time.
  Light* loose = new Light;
  EXPECT_EQ(loose->light_index, 2);
  loose->release();
  // The -1 marks that no index is held, which is what makes a further release harmless.
  EXPECT_EQ(loose->light_index, -1);
  Light* third = make();
  EXPECT_EQ(third->light_index, 2);
  delete loose;  // its destructor releases once more
  // Index 2 belongs to third now. If deleting loose had freed it, the next light would share it
  // instead of getting 3.
  EXPECT_EQ(g_light_index_pool[2], 1);
  EXPECT_EQ(make()->light_index, 3);
}

TEST_F(LightTest, AFullPoolGivesMinusOneAndTheLightLeavesTheDeviceAlone) {
  // Nonzero means in use. With only entry 999 cleared, the first light takes it and the second
  // finds none.
  std::memset(g_light_index_pool, 1, sizeof g_light_index_pool);
  g_light_index_pool[999] = 0;
  EXPECT_EQ(make()->light_index, 999);
  Light* extra = make();
  EXPECT_EQ(extra->light_index, -1);
  EXPECT_NE(std::strstr(app->log_buffer(), "light indices are in use"), nullptr);
  // Without an index the light's own record must still be kept up to date.
  extra->set_position(1, 2, 3);
  extra->render();
  EXPECT_EQ(extra->light.position[1], 2.0f);
  destroy_object(extra);
  EXPECT_EQ(g_light_index_pool[0], 1);  // nobody's index was given back
  free_light_index(-1);
  free_light_index(kLightIndexPoolSize);  // ignored, no write outside the pool
}

// The linear term is 10 / range: 10 / 50000 = 0.0002, 10 / 1000 = 0.01 and 10 / 10 = 1.
TEST_F(LightTest, RangeSetsTheAttenuation) {
  struct Case {
    float range, linear;
  } cases[] = {{50000.0f, 0.0002f}, {1000.0f, 0.01f}, {10.0f, 1.0f}};
  Light* light = make();
  for (const Case& c : cases) {
    light->set_range(c.range);
    EXPECT_EQ(light->light.range, c.range);
    EXPECT_EQ(light->light.attenuation0, 1.0f);
    EXPECT_NEAR(light->light.attenuation1, c.linear, 1e-9f) << c.range;
  }
}

TEST_F(LightTest, ColoursGoThroughTheFactors) {
  Light* light = make();
  // The factors are multiplied in when a colour is set, so they must be in place first. Diffuse
  // red becomes 0.8 × 0.5 = 0.4 and ambient green 0.4 × 0.25 = 0.1, while specular blue stays 0.2.
  light->diffuse_factor = 0.5f;
  light->ambient_factor = 0.25f;
  light->set_colour(0.8f, 0.4f, 0.2f);
  EXPECT_NEAR(light->light.diffuse.r, 0.4f, 1e-6f);
  EXPECT_NEAR(light->light.ambient.g, 0.1f, 1e-6f);
  EXPECT_NEAR(light->light.specular.b, 0.2f, 1e-6f);
  light->light.diffuse.a = 0.3f;
  light->set_diffuse(1.0f, 1.0f, 1.0f);
  EXPECT_EQ(light->light.diffuse.g, 0.5f);
  EXPECT_EQ(light->light.diffuse.a, 0.3f);  // alpha unchanged
  light->set_ambient(1.0f, 0.0f, 0.0f);
  EXPECT_EQ(light->light.ambient.r, 0.25f);
  EXPECT_EQ(light->light.ambient.g, 0.0f);
}

TEST_F(LightTest, TurningTheLightReachesTheDeviceAtOnce) {
  Light* light = make();
  // Writing the field sends nothing by itself; the device learns the type when the rotation hands
  // over the whole record.
  light->light.type = LIGHT_DIRECTIONAL;
  light->set_rotation_ypr(-2.0f, 0.5f, 0.0f);
  // The z axis of yaw −2, pitch 0.5: cos 0.5 · (sin −2, ·, cos −2) and −sin 0.5 up.
  const float want[3] = {0.877583f * std::sin(-2.0f), -0.479426f, 0.877583f * std::cos(-2.0f)};
  const DeviceLight& seen = device->light_at(light->light_index);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(light->light.direction[c], want[c], 1e-5f);
    EXPECT_NEAR(seen.direction[c], want[c], 1e-5f);
  }
  EXPECT_EQ(seen.type, LIGHT_DIRECTIONAL);
  light->set_position(4, 5, 6);
  EXPECT_EQ(device->light_at(light->light_index).position[2], 6.0f);
}

TEST_F(LightTest, RenderSwitchesTheDeviceLightByTheEnabledFlag) {
  Light* light = make();
  light->render();
  EXPECT_TRUE(device->light_enabled(light->light_index));

  proxie->render_pass = 2;  // the translucent pass leaves it as it is
  // Only the flag changes here. The device light stays on until a render in a pass that acts on
  // the flag.
  light->enabled = false;
  light->render();
  EXPECT_TRUE(device->light_enabled(light->light_index));

  proxie->render_pass = 1;
  light->render();
  EXPECT_FALSE(device->light_enabled(light->light_index));
  // Transform changes still hand the record over while it is switched off.
  light->set_colour(0.0f, 1.0f, 0.0f);
  light->set_position(7, 8, 9);
  EXPECT_EQ(device->light_at(light->light_index).diffuse.r, 0.0f);
  EXPECT_EQ(device->light_at(light->light_index).diffuse.g, 1.0f);

  // Read before the light is destroyed. The light is also switched on again first, so that finding
  // it off afterwards shows that destruction did it.
  int index = light->light_index;
  light->enabled = true;
  light->render();
  destroy_object(light);
  EXPECT_FALSE(device->light_enabled(index));
  EXPECT_EQ(g_light_index_pool[index], 0);
}

TEST_F(LightTest, IsPickedAtTheDistanceOfItsCentre) {
  Light* light = make();
  light->set_position(0, 0, 20);
  SceneObject* result = nullptr;
  float distance = 0;
  proxie->pick_distance = 1e6f;
  light->ray_pick({0, 0, 1}, {1, 0, 0}, result, distance);
  EXPECT_EQ(result, light);
  // The distance runs to the centre, not to where the ray enters the sphere: from (1, 0, 0) to (0,
  // 0, 20) it is √(1 + 400).
  EXPECT_NEAR(proxie->pick_distance, std::sqrt(401.0f), 1e-4f);

  // Passing farther than the radius misses.
  result = nullptr;
  proxie->pick_distance = 1e6f;
  EXPECT_FALSE(light->ray_pick({0, 0, 1}, {6, 0, 0}, result, distance));
  EXPECT_EQ(result, nullptr);
  // A nearer hit that is already recorded wins.
  proxie->pick_distance = 5.0f;
  light->ray_pick({0, 0, 1}, {1, 0, 0}, result, distance);
  EXPECT_EQ(result, nullptr);
}

}  // namespace
