// Loading a crowded situation parses each model file once: the robots' parts share their models,
// and the physics rebuild at the end of the load builds the robots again from what is loaded.

#include "physics/physics_world.h"
#include "scene/model_cache.h"
#include "shell/scene.h"
#include "support/bench_situations.h"
#include "support/bundled_world_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

struct ModelLoading : BundledWorldFixture {
  void SetUp() override { start(true); }
};

TEST_F(ModelLoading, TheTwelveRobotSituationParsesEachModelFileOnce) {
  data.write("situations/twelve.txt", twelve_robots_situation());
  std::map<std::string, int> before = model_parse_counts();
  scene().load_situation("situations\\twelve.txt");
  ASSERT_EQ(scene().robot_count, 12);
  std::map<std::string, int> after = model_parse_counts();
  int files = 0;
  for (const auto& [name, count] : after) {
    int parsed = count - before[name];
    if (parsed == 0) continue;
    ++files;
    EXPECT_EQ(parsed, 1) << name;
  }
  EXPECT_GE(files, 6);  // chassis, wheels, ball, sensor, propellers, rocket at least
}

TEST_F(ModelLoading, RebuildingThePhysicsWorldParsesNothing) {
  // One robot alone: nothing else holds its models while it is built again.
  data.write("situations/cart.txt", carts_in_a_line_situation(1));
  scene().load_situation("situations\\cart.txt");
  std::map<std::string, int> before = model_parse_counts();
  g_physics->rebuild(false);
  g_physics->rebuild(true);
  EXPECT_EQ(model_parse_counts(), before);
  EXPECT_EQ(scene().robot_count, 1);
}

}  // namespace
