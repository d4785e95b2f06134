// Lasers with a test clock: the beam stops at the first thing it meets, robots explode once
// when their damage passes the limit and never exceed the cap, other objects explode after 3 s
// under the same beam.

#include "robot_world.h"

#include "scene/smoke.h"
#include "scene/sprinkle.h"

#include <cstring>
#include <string>

namespace {

class Laser : public RobotWorld {
 protected:
  void SetUp() override {
    RobotWorld::SetUp();
    proxie->frame_dt = 0.125f;  // exact in binary, so damage sums have no rounding
    proxie->now_ms = 0;
    shooter = load_robot("grabber");
    ASSERT_NE(shooter, nullptr);
    move_robot(shooter, 0.0f, 0.0f, -6.0f);  // six behind the origin, facing +z
    gun = output_row(shooter, "gun");
    ASSERT_GE(gun, 0);
    ASSERT_NEAR(shooter->outputs.part[gun]->world_position().z, -6.0f, 1e-4);
  }
  static int output_row(const Robot* robot, const char* name) {
    for (int i = 0; i < robot->output_count; ++i)
      if (std::strcmp(robot->outputs.name[i], name) == 0) return i;
    return -1;
  }
  void move_robot(Robot* robot, float dx, float dy, float dz) {
    for (int c = 0; c < robot->component_count; ++c) {
      Component& component = *robot->components[c];
      for (int i = 0; i < component.part_count; ++i) {
        component.parts[i]->move_by(dx, dy, dz);
        physics->push_pose(component.part_body[i]);
      }
    }
  }
  void set_gun(float v) { shooter->program->set_variable(shooter->outputs.variable[gun], v); }
  // One laser update at time t; true when it announced an explosion.
  bool fire_at(int t) {
    proxie->now_ms = t;
    proxie->status_text[0] = 0;
    shooter->update_laser(gun);
    return std::strstr(proxie->status_text, "exploded") != nullptr;
  }
  int smoke_count() const {
    int n = 0;
    for (int i = 0; i < objects->child_count; ++i)
      n += objects->children[i]->type_code == OBJ_SMOKE;
    return n;
  }

  Robot* shooter = nullptr;
  int gun = -1;
};

TEST_F(Laser, OffCastsNoRay) {
  add_loose_box(0.0f, 0.5f, 0.0f, 1.0f);
  shooter->outputs.laser_distance[gun] = 7.0f;
  set_gun(0.0f);
  fire_at(0);
  EXPECT_FLOAT_EQ(shooter->outputs.laser_distance[gun], 7.0f);
  EXPECT_EQ(shooter->laser_target, nullptr);
  EXPECT_EQ(smoke_count(), 0);
  EXPECT_FLOAT_EQ(shooter->sounds.value[shooter->component_sound_count + 1], 0.0f);
}

TEST_F(Laser, BeamStopsAtTheFirstThingItMeets) {
  Mesh* far_crate = add_loose_box(0.0f, 0.5f, 4.0f, 1.0f);
  Mesh* near_crate = add_loose_box(0.0f, 0.5f, -1.0f, 1.0f);
  set_gun(1.0f);
  fire_at(0);
  EXPECT_EQ(shooter->laser_target, near_crate);
  EXPECT_NE(shooter->laser_target, far_crate);
  EXPECT_NEAR(shooter->outputs.laser_distance[gun], 4.5f, 1e-4);
  EXPECT_FLOAT_EQ(shooter->sounds.value[shooter->component_sound_count + 1], 1.0f);
  // One spark at the end of the beam, moved rather than made again.
  ASSERT_EQ(smoke_count(), 1);
  EXPECT_NEAR(shooter->laser_spark->world_position().z, -1.5f, 1e-4);
  // A small white puff that the beam itself never meets.
  EXPECT_FALSE(shooter->laser_spark->pickable);
  EXPECT_FLOAT_EQ(shooter->laser_spark->size, 0.25f);
  EXPECT_EQ(shooter->laser_spark->count, 64);
  EXPECT_EQ(shooter->laser_spark->colour_r + shooter->laser_spark->colour_g +
                shooter->laser_spark->colour_b,
            765);
  fire_at(100);
  EXPECT_EQ(smoke_count(), 1);
  // Nothing ahead: the beam is as long as the far limit.
  destroy_object(near_crate);
  destroy_object(far_crate);
  fire_at(200);
  EXPECT_FLOAT_EQ(shooter->outputs.laser_distance[gun], 1024.0f);
}

TEST_F(Laser, ObjectExplodesAfterThreeSecondsOfTheSameBeam) {
  Mesh* crate = add_loose_box(0.0f, 0.5f, 0.0f, 1.0f);
  set_gun(1.0f);
  for (int t = 0; t <= 3000; t += 100) ASSERT_FALSE(fire_at(t)) << t;
  EXPECT_TRUE(crate->enabled);
  EXPECT_TRUE(fire_at(3100));
  EXPECT_STREQ(proxie->status_text, "box exploded");
  // The burst of sparks at the crate.
  auto* sparks = dynamic_cast<Sprinkle*>(proxie->current_object);
  ASSERT_NE(sparks, nullptr);
  EXPECT_EQ(sparks->count, 255);
  EXPECT_FLOAT_EQ(sparks->spread, 10.0f);
  EXPECT_NEAR(sparks->world_position().z, 0.0f, 1e-4);
  EXPECT_FALSE(crate->enabled);
  EXPECT_FLOAT_EQ(shooter->sounds.value[shooter->component_sound_count + 2], -1.0f);
  // Gone from the beam's way: no second explosion.
  for (int t = 3200; t <= 4000; t += 100) EXPECT_FALSE(fire_at(t)) << t;
}

TEST_F(Laser, SwitchingTargetsRestartsTheCount) {
  Mesh* crate = add_loose_box(0.0f, 0.5f, 0.0f, 1.0f);
  set_gun(1.0f);
  for (int t = 0; t <= 2000; t += 100) ASSERT_FALSE(fire_at(t));
  Mesh* shield = add_loose_box(0.0f, 0.5f, -3.0f, 1.0f);
  for (int t = 2100; t <= 4000; t += 100) ASSERT_FALSE(fire_at(t)) << t;
  EXPECT_EQ(shooter->laser_target, shield);
  destroy_object(shield);
  // Back on the first crate, whose count starts again.
  for (int t = 4100; t <= 7100; t += 100) ASSERT_FALSE(fire_at(t)) << t;
  EXPECT_TRUE(fire_at(7200));
  EXPECT_FALSE(crate->enabled);
}

TEST_F(Laser, RobotExplodesOnceWhenItsDamagePassesTheLimit) {
  struct Case {
    float start_damage;
    int hits_to_explode;  // each hit adds 2 x 0.125; 3 itself is not past the limit
  } const cases[] = {{0.0f, 13}, {4.95f, 1}};
  for (const Case& c : cases) {
    Robot* target = load_robot("cart");
    ASSERT_NE(target, nullptr);
    ASSERT_NEAR(target->components[0]->parts[0]->world_position().y,
                shooter->outputs.part[gun]->world_position().y, 1e-4);  // on the beam
    target->damage = c.start_damage;
    set_gun(1.0f);
    int explosions = 0, first = -1;
    for (int hit = 1; hit <= 30; ++hit) {
      if (fire_at(hit * 100)) {
        EXPECT_STREQ(proxie->status_text, "cart exploded");
        ++explosions;
        if (first < 0) first = hit;
      }
      ASSERT_LE(target->damage, 5.0f) << hit;
    }
    EXPECT_EQ(explosions, 1) << c.start_damage;
    EXPECT_EQ(first, c.hits_to_explode) << c.start_damage;
    EXPECT_FALSE(target->enabled);
    if (c.start_damage > 4.0f) {
      EXPECT_FLOAT_EQ(target->damage, 5.0f);
    }
    for (int k = 0; k < target->components[0]->part_count; ++k)
      EXPECT_FALSE(target->components[0]->parts[k]->enabled);
    destroy_object(target);
  }
}

}  // namespace

namespace {

TEST_F(Laser, DamageDecaysSoOneLaserGainsOneFrameEachUpdate) {
  Robot* target = load_robot("cart");
  ASSERT_NE(target, nullptr);
  set_gun(1.0f);
  for (int hit = 1; hit <= 4; ++hit) {
    fire_at(hit * 100);
    target->update_sensors();  // its own decay
  }
  EXPECT_FLOAT_EQ(target->damage, 4 * 0.125f);
  // Without the beam it falls back to 0 and no lower.
  set_gun(0.0f);
  for (int k = 0; k < 10; ++k) target->update_sensors();
  EXPECT_FLOAT_EQ(target->damage, 0.0f);
}

}  // namespace
