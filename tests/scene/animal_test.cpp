// Birds: put on their ring around the camera by the program's random sequence, put back when
// they fly too far, and playing their wings' animation on their own; without a sound device they
// fly and never call.

#include "scene/animal.h"

#include "model_fixture.h"
#include "platform/random.h"
#include "scene/object_factories.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

constexpr float kPi = 3.14159265f;

// The sequence's next numbers, worked out here from its state.
struct Sequence {
  uint32_t state = qv_rand_state();
  float next() {
    state = state * 214013u + 2531011u;
    return static_cast<float>((state >> 16) & 0x7FFF) / 32767.0f;
  }
};

class AnimalTest : public ModelFixture {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(data.path() / "graphics");
    std::filesystem::copy_file(QV_DATA "/graphics/animal.x", data.path() / "graphics" / "animal.x");
    proxie->camera_world = &camera;
  }
  void place_camera(float x, float y, float z) { camera = matrix_translation(x, y, z); }
  Matrix camera = matrix_identity();
};

TEST_F(AnimalTest, RespawnFollowsTheProgramsRandomSequence) {
  struct Case {
    const char* what;
    Vector3 camera;
    float offset_y;
  } const cases[] = {
      {"camera on the ground", {5, 0, -3}, 0},
      {"camera at an absolute height of 100", {0, 90, 0}, 10},
      {"shifted world", {1, 2, 3}, -4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    place_camera(c.camera.x, c.camera.y, c.camera.z);
    proxie->origin_offset[1] = c.offset_y;
    Animal bird;
    Sequence seq;
    float r = 25 + seq.next() * 125;
    float a = (1 - 2 * seq.next()) * kPi;
    float y = 10 + seq.next() * 10 - c.offset_y;
    if (y < c.camera.y) y = c.camera.y;
    else y = 10 + seq.next() * 10 - c.offset_y;
    float heading = a + (1 - 2 * seq.next()) - kPi;
    bird.respawn();
    EXPECT_EQ(qv_rand_state(), seq.state);
    Vector3 p = bird.world_position();
    EXPECT_NEAR(p.x, c.camera.x + r * std::sin(a), 1e-3f);
    EXPECT_NEAR(p.z, c.camera.z + r * std::cos(a), 1e-3f);
    EXPECT_NEAR(p.y, y, 1e-4f);
    EXPECT_NEAR(std::hypot(p.x - c.camera.x, p.z - c.camera.z), r, 1e-3f);
    EXPECT_FLOAT_EQ(bird.camera_distance, r);
    Vector3 forward = matrix_row(bird.local, 2);
    EXPECT_NEAR(forward.x, std::sin(heading), 1e-5f);
    EXPECT_NEAR(forward.z, std::cos(heading), 1e-5f);
    EXPECT_TRUE(bird.velocity == (Vector3{0, 0, 10}));
  }
}

TEST_F(AnimalTest, FarBirdIsPutBackOnTheRingAndFliesOn) {
  SceneObject root;
  Animal* bird = nullptr;
  ASSERT_EQ(create_object(&root, &bird), RESULT_OK);
  EXPECT_FALSE(bird->load("animal"));  // no sound device
  EXPECT_EQ(bird->sound_buffer, nullptr);
  EXPECT_EQ(bird->type_code, OBJ_ANIMAL);
  EXPECT_TRUE(bird->animating);
  ASSERT_NE(bird->element, nullptr) << log_text();
  place_camera(0, 15, 0);
  bird->set_position(160, 15, 0);
  bird->render();  // measures the distance to the camera
  EXPECT_FLOAT_EQ(bird->camera_distance, 160);
  bird->update();
  float d = vec3_length(bird->world_position() - Vector3{0, 15, 0});
  EXPECT_GE(d, 25.0f);
  EXPECT_LE(d, 150.0f);
  // The next step flies it 10 units a second along its heading, and its wings move.
  proxie->step_dt = 0.5f;
  proxie->frame_dt = 0.5f;
  Vector3 before = bird->world_position();
  Vector3 forward = vec3_normalize(matrix_row(bird->world, 2));
  float time_before = bird->anim_time;
  bird->render();
  bird->update();
  Vector3 moved = bird->world_position() - before;
  EXPECT_NEAR(vec3_dot(moved, forward), 5.0f, 1e-3f);
  EXPECT_NE(bird->anim_time, time_before);
}

}  // namespace
