/*
 * Checks the smoke and spark emitters by their numbers, with no real drawing: a null render device
 * counts draws and bytes and records render states. Each test makes an emitter under a shared root
 * object, sets its fields, usually calls init, then steps it with update under frame and step
 * times set by hand. Smoke is checked for birth timing, drift, fading, picking and a bit-for-bit
 * match with a plain reference simulation. Sparks are checked for scatter, burst, cooling, size
 * limits and removal. Objects that ask to be removed are deleted by the root's update, so pointers
 * to them are dead after it.
 */
#include "platform/null_render_device.h"
#include "platform/random.h"
#include "scene/object_factories.h"
#include "scene/smoke.h"
#include "scene/sprinkle.h"
#include "scene_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

struct ParticlesTest : SceneFixture {
  NullRenderDevice* device = nullptr;
  SceneObject root;

  ParticlesTest() {
    device = new NullRenderDevice;
    app->device = device;  // the application deletes it
    // For smoke, frame_dt advances ages, drift and the birth timer, while step_dt turns the
    // emitter's displacement into a speed. Tests that change one must keep both in mind.
    proxie->frame_dt = 0.1f;
    proxie->step_dt = 0.1f;
  }
  // The destructor also runs when a failed ASSERT has left a test early, so emitters still under
  // root are released either way.
  ~ParticlesTest() override { root.release(); }

  // Returns the smoke before init, so that a test can still set count, size or drift, which init
  // and the first update work from.
  Smoke* make_smoke() {
    Smoke* smoke = nullptr;
    EXPECT_EQ(create_smoke(&root, &smoke), RESULT_OK);
    return smoke;
  }
  Sprinkle* make_sprinkle(int count) {
    Sprinkle* sprinkle = nullptr;
    EXPECT_EQ(create_sprinkle(&root, &sprinkle), RESULT_OK);
    sprinkle->count = count;
    return sprinkle;
  }
  // Relies on init placing unborn puffs at or below y = -1000. Unborn puffs drift like the others,
  // so the count holds only while the summed drift is too small to lift them past that mark.
  int births(const Smoke& smoke) const {
    int born = 0;
    for (int i = 0; i < smoke.count; ++i) born += smoke.puffs[i].offset.y > -1000.0f;
    return born;
  }
};

TEST_F(ParticlesTest, SmokeStartsWithItsDefaultsAndUnbornPuffs) {
  Smoke* smoke = make_smoke();
  EXPECT_EQ(smoke->type_code, OBJ_SMOKE);
  EXPECT_STREQ(smoke->name, "smoke");
  smoke->count = 300;
  smoke->init(nullptr);
  EXPECT_STREQ(smoke->name, "[Smoke]");
  EXPECT_EQ(smoke->count, 256);
  EXPECT_EQ(smoke->radius, 300.0f);  // the bounds were taken before the cut
  EXPECT_EQ(births(*smoke), 0);
  EXPECT_EQ(smoke->puffs[255].half_size, 2.0f);
  smoke->set_colour(200.9f, 10.2f, 0.5f);
  EXPECT_EQ(smoke->colour_r, 200);
  EXPECT_EQ(smoke->colour_g, 10);
  EXPECT_EQ(smoke->colour_b, 0);
}

// The interval is half the size divided by the larger of drift speed and emitter speed: (2 / 2) /
// 10 = 0.1 at rest, (2 / 2) / 100 = 0.01 for the fast emitter. The speeds are not added, so 5
// against a drift of 10 changes nothing. The sub-step counts fit one more than the whole intervals
// in the frame: 0.02 / 0.01 gives 2 + 1 = 3.
TEST_F(ParticlesTest, SmokeIntervalFollowsTheEmitterSpeed) {
  struct Case {
    float speed, size, interval;
    int sub_steps_in_20ms;
  } cases[] = {
      {0.0f, 2.0f, 0.1f, 1},     // drift 10: ten births a second
      {100.0f, 2.0f, 0.01f, 3},  // fast emitter
      {5.0f, 2.0f, 0.1f, 1},     // slower than the drift
      {0.0f, 0.0f, 0.0f, 21},    // no size: bounded sub-steps all the same
  };
  for (const Case& c : cases) {
    Smoke* smoke = make_smoke();
    smoke->size = c.size;
    smoke->init(nullptr);
    // update divides the displacement by step_dt, so this product gives the emitter exactly
    // c.speed.
    smoke->displacement = {0.0f, 0.0f, c.speed * proxie->step_dt};
    smoke->update();
    EXPECT_NEAR(smoke->interval, c.interval, 1e-6f) << c.speed;
    EXPECT_EQ(Smoke::sub_steps(0.02f, smoke->interval), c.sub_steps_in_20ms) << c.speed;
    destroy_object(smoke);
  }
  // An interval of zero counts as 1/1024 s here: 0.25 × 1024 + 1 = 257. The total stops at 1024,
  // and a frame time that is not a number still gives one sub-step.
  EXPECT_EQ(Smoke::sub_steps(0.25f, 0.0f), 257);
  EXPECT_EQ(Smoke::sub_steps(1e6f, 0.0f), 1024);
  EXPECT_EQ(Smoke::sub_steps(std::nanf(""), 0.1f), 1);
}

// With size 0 the interval is 0, so the timer passes it in every sub-step and all slots fill. The
// test guards the divisions by speed and interval that could otherwise spread infinities into the
// puffs.
TEST_F(ParticlesTest, SmokeOfSizeZeroStaysFinite) {
  Smoke* smoke = make_smoke();
  smoke->size = 0.0f;
  smoke->drift = {0.0f, 0.0f, 0.0f};
  smoke->init(nullptr);
  for (int i = 0; i < 20; ++i) smoke->update();
  for (int i = 0; i < smoke->count; ++i) {
    ASSERT_TRUE(std::isfinite(smoke->puffs[i].age));
    ASSERT_TRUE(std::isfinite(smoke->puffs[i].half_size));
  }
  EXPECT_EQ(births(*smoke), smoke->count);
}

TEST_F(ParticlesTest, SmokeIsBornOncePerPassedIntervalAndAgesAndDrifts) {
  proxie->frame_dt = 0.25f;
  Smoke* smoke = make_smoke();
  smoke->drift = {0.0f, 2.0f, 0.0f};  // interval (2 / 2) / 2 = 0.5, one sub-step of 0.25
  smoke->start_age = 0.125f;
  smoke->init(nullptr);
  // The timer reads 0.25, 0.5, 0.75: 0.5 does not pass the interval, 0.75 does. A birth sets it
  // back to 0 and drops the excess, so births come every third update and not every second.
  int expected[] = {0, 0, 1, 1, 1, 2, 2, 2, 3};  // the timer must pass the interval
  for (int born : expected) {
    smoke->update();
    EXPECT_EQ(births(*smoke), born);
  }
  // Newest first: born with the start age, the interval and the size, then aged and moved.
  const SmokePuff& newest = smoke->puffs[0];
  // A birth comes after the ageing in its sub-step, so the newest puff still has its exact
  // starting values.
  EXPECT_EQ(newest.age, 0.125f);
  EXPECT_EQ(newest.life, 0.5f);
  EXPECT_EQ(newest.half_size, 2.0f);
  for (float v : {newest.offset.x, newest.offset.y, newest.offset.z}) EXPECT_LE(std::fabs(v), 1.0f);
  const SmokePuff& oldest = smoke->puffs[2];
  // Born in the third update, this puff has aged through six more: 0.125 + 1.5 = 1.625, and its
  // half size is 2 + 0.75 = 2.75. These fractions are exact in binary, which allows EXPECT_EQ on
  // floats.
  EXPECT_EQ(oldest.age, 0.125f + 6 * 0.25f);
  EXPECT_EQ(oldest.half_size, 2.0f + 6 * 0.25f * 0.5f);

  // The offset moves with the drift less the emitter's own motion.
  Vector3 before = smoke->puffs[1].offset;
  smoke->displacement = {0.0f, 0.0f, 0.1f};  // 1 unit a second forward
  // This tenth update only brings the timer to 0.25, so no birth shifts the slots and puffs[1] is
  // still the same puff. It moves 2 × 0.25 up and 1 × 0.25 back.
  smoke->update();
  Vector3 moved = smoke->puffs[1].offset - before;
  EXPECT_NEAR(moved.y, 0.5f, 1e-6f);
  EXPECT_NEAR(moved.z, -0.25f, 1e-6f);
}

TEST_F(ParticlesTest, NewPuffsTakeTheirOffsetFromTheSharedRandomSequence) {
  proxie->frame_dt = 0.25f;
  Smoke* smoke = make_smoke();
  smoke->drift = {0.0f, 0.0f, 0.0f};  // d = 1: interval 1, so the fifth update gives birth
  smoke->init(nullptr);
  for (int i = 0; i < 4; ++i) smoke->update();
  uint32_t state = qv_rand_state();
  // Repeats the generator's step on a local copy of the state, so predicting the draws does not
  // use them up.
  auto next = [&state] {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  };
  // The first draw goes to z, the second to y and the third to x. Declarators are evaluated left
  // to right, so this order is certain. A draw of 0 maps to +1 and 32767 to -1, half the size of 2
  // either way.
  int r3 = next(), r2 = next(), r1 = next();
  smoke->update();
  ASSERT_EQ(births(*smoke), 1);
  EXPECT_FLOAT_EQ(smoke->puffs[0].offset.x, 1.0f - 2.0f * r1 / 32767.0f);
  EXPECT_FLOAT_EQ(smoke->puffs[0].offset.y, 1.0f - 2.0f * r2 / 32767.0f);
  EXPECT_FLOAT_EQ(smoke->puffs[0].offset.z, 1.0f - 2.0f * r3 / 32767.0f);
}

// The sub-steps as they are defined, one after another: every puff ages and drifts, then a birth
// moves them all down a slot and draws the newest. Replays the draws from the given state.
void reference_sub_steps(const Smoke& smoke, SmokePuff (&puffs)[kSmokePuffs], float& timer,
                         uint32_t rand_state, float frame_dt, float step_dt) {
  // Rewinds the shared generator and leaves it advanced by this function's own draws; the caller
  // compares that end state with the one update left.
  qv_set_rand_state(rand_state);
  int n = Smoke::sub_steps(frame_dt, smoke.interval);
  float h = frame_dt / static_cast<float>(n);
  // The result is compared by bits, so the order of these operations matters: dividing by step_dt
  // instead of multiplying by its reciprocal could round differently.
  Vector3 motion = (smoke.drift - smoke.displacement * (1.0f / step_dt)) * h;
  for (int step = 0; step < n; ++step) {
    for (int i = 0; i < smoke.count; ++i) {
      puffs[i].age += h;
      puffs[i].offset += motion;
      if (smoke.emitting) puffs[i].half_size += h * smoke.growth;
    }
    timer += h;
    if (timer > smoke.interval && smoke.emitting) {
      // Copies from the oldest slot down, so each puff is read before it is overwritten. The
      // oldest drops out; with a count of 1 the loop does nothing and the birth replaces the only
      // puff.
      for (int i = smoke.count - 1; i > 0; --i) puffs[i] = puffs[i - 1];
      int r3 = qv_rand(), r2 = qv_rand(), r1 = qv_rand();
      auto spread = [&](int r) { return smoke.size / 2.0f * (1.0f - 2.0f * r / kRandMax); };
      puffs[0] = {
          smoke.size, smoke.start_age, smoke.interval, {spread(r1), spread(r2), spread(r3)}};
      timer = 0.0f;
    }
  }
}

TEST_F(ParticlesTest, EveryUpdateLeavesThePuffsBitForBitAsSubStepsOneAfterAnotherDo) {
  struct Case {
    int count;
    float frame_dt, drift_y, speed, growth;
    bool emitting;
    float size = 2.0f;
  } cases[] = {
      {25, 0.02f, 10.0f, 0.0f, 0.5f, true},    // one sub-step, a birth every fifth update
      {25, 0.02f, 300.0f, 3.0f, 0.5f, true},   // several sub-steps, births in most of them
      {1, 0.02f, 300.0f, 0.0f, 0.5f, true},    // the newest is also the oldest
      {2, 0.03f, 90.0f, 40.0f, -0.25f, true},  // shrinking puffs, a fast emitter
      {256, 0.02f, 150.0f, 0.0f, 0.5f, true},  // every slot
      {25, 0.02f, 300.0f, 0.0f, 0.5f, false},  // no births, no growth
      // Lives and half sizes of -0 stay -0: what does not change gets no addition that flips it.
      {25, 0.02f, 300.0f, 0.0f, -0.0f, false, -0.0f},
  };
  for (const Case& c : cases) {
    proxie->frame_dt = c.frame_dt;
    proxie->step_dt = c.frame_dt;
    Smoke* smoke = make_smoke();
    smoke->count = c.count;
    smoke->drift = {0.0f, c.drift_y, 0.0f};
    smoke->growth = c.growth;
    smoke->start_age = 0.375f;
    smoke->size = c.size;
    smoke->init(nullptr);
    smoke->displacement = {0.0f, 0.0f, c.speed * c.frame_dt};
    int births_seen = 0;
    for (int update = 0; update < 60; ++update) {
      // The two cases that do not emit still do so for their first 30 updates; the other 30 then
      // have born puffs that drift and age without births or growth.
      smoke->emitting = c.emitting || update < 30;  // the last case has puffs to age
      SmokePuff expected[kSmokePuffs];
      // The copy must precede update, but the reference runs after it, because it reads the
      // interval that update works out from the current displacement.
      std::memcpy(expected, smoke->puffs, sizeof expected);
      float timer = smoke->spawn_timer;
      uint32_t before = qv_rand_state();
      smoke->update();
      uint32_t after = qv_rand_state();
      // Births are what draw random numbers, so a changed state marks an update with at least one
      // birth. This counts such updates, not puffs.
      births_seen += after != before;
      reference_sub_steps(*smoke, expected, timer, before, c.frame_dt, c.frame_dt);
      // Compares bytes because == would treat 0 and -0 as equal, and the last case depends on
      // telling them apart.
      ASSERT_EQ(std::memcmp(expected, smoke->puffs, sizeof expected), 0)
          << "count " << c.count << " update " << update;
      ASSERT_EQ(timer, smoke->spawn_timer) << "count " << c.count << " update " << update;
      ASSERT_EQ(qv_rand_state(), after) << "count " << c.count << " update " << update;
    }
    EXPECT_GT(births_seen, 5) << "count " << c.count;
    destroy_object(smoke);
  }
}

TEST_F(ParticlesTest, PuffsFadeWithAgeAndFaintOnesAreNotDrawn) {
  Smoke* smoke = make_smoke();
  smoke->init(nullptr);
  smoke->count = 4;
  // Alpha falls in a straight line from the default 127 to 0 over count × life seconds, with life
  // taken as at most 1. Third case: 127 × (1 - 0.39 / 0.4) = 3.175. Fourth: 4 × 10 is capped to 4,
  // so 127 × (1 - 1 / 4) = 95.25.
  struct Case {
    float age, life, alpha;
  } cases[] = {
      {0.0f, 0.1f, 127.0f},   // life 4 × 0.1
      {0.2f, 0.1f, 63.5f},    // halfway
      {0.39f, 0.1f, 3.175f},  // too faint to draw
      {1.0f, 10.0f, 95.25f},  // life capped at count seconds
  };
  for (int i = 0; i < 4; ++i) {
    smoke->puffs[i].age = cases[i].age;
    smoke->puffs[i].life = cases[i].life;
    EXPECT_NEAR(smoke->puff_alpha(i), cases[i].alpha, 1e-3f) << i;
  }
  device->begin_scene();
  for (int pass : {0, 1, 2}) {
    proxie->render_pass = pass;
    int before = device->draws;
    long long bytes = device->counters.bytes;
    smoke->render();
    // Nothing in the opaque pass; otherwise the three visible puffs in one draw.
    EXPECT_EQ(device->draws - before, pass == 1 ? 0 : 1) << pass;
    // Each visible puff is two triangles of three vertices; the faint one is left out of the
    // upload as well as the picture.
    EXPECT_EQ(device->counters.bytes - bytes, pass == 1 ? 0 : 3 * 6 * sizeof(SmokeVertex)) << pass;
  }
  device->end_scene();
  EXPECT_EQ(device->render_state(RS_ZWRITEENABLE), 1u);
  EXPECT_EQ(device->render_state(RS_CULLMODE), static_cast<uint32_t>(app->cull_mode));
  EXPECT_EQ(device->render_state(RS_LIGHTING), 1u);
}

TEST_F(ParticlesTest, PuffColourIsTheSunTimesThePuffWithItsFadedAlpha) {
  Smoke* smoke = make_smoke();
  smoke->init(nullptr);
  smoke->count = 1;
  smoke->set_colour(255, 128, 64);
  smoke->alpha = 200;
  smoke->puffs[0].age = 0.05f;
  smoke->puffs[0].life = 0.1f;  // life 0.1: half faded
  proxie->sun_color = 0xFF80FF00u;
  device->begin_scene();
  smoke->render();
  device->end_scene();
  // The quad around the puff, in world space: top-left first, bottom-right fourth.
  Vector3 at = smoke->world_position() + smoke->puffs[0].offset;
  // Alpha is 200 × (1 - 0.05 / 0.1) = 100. Each colour channel is multiplied by the sun's and
  // divided by 255: red 255 × 128 / 255 = 128, green 128 × 255 / 255 = 128, blue 64 × 0 = 0.
  EXPECT_EQ(smoke->vertices[0].colour, (100u << 24) | (128u << 16) | (128u << 8) | 0u);
  EXPECT_FLOAT_EQ(smoke->vertices[0].x, at.x - 2.0f);
  EXPECT_FLOAT_EQ(smoke->vertices[0].y, at.y + 2.0f);
  EXPECT_FLOAT_EQ(smoke->vertices[3].x, at.x + 2.0f);
  EXPECT_FLOAT_EQ(smoke->vertices[3].y, at.y - 2.0f);
}

TEST_F(ParticlesTest, FadingSmokeRemovesItselfAfterItsPuffsLife) {
  Smoke* smoke = make_smoke();
  smoke->count = 64;
  smoke->fade_rate = 0.25f;
  smoke->init(nullptr);
  // interval 0.1: removed once start_age passes 6.4, after 256 updates of 0.1 s × 0.25.
  for (int i = 0; i < 250; ++i) root.update();
  // An ASSERT, because the next line reads through a pointer that is dead if the root has already
  // removed the smoke.
  ASSERT_EQ(root.child_count, 1);
  EXPECT_NEAR(smoke->start_age, 6.25f, 1e-3f);
  for (int i = 0; i < 10; ++i) root.update();
  EXPECT_EQ(root.child_count, 0);
}

// One visible update at this fade rate would raise start_age to 0.1, so a value of 0 shows that
// hiding stops the fading too. Sparks differ: a hidden burst goes on cooling.
TEST_F(ParticlesTest, HiddenSmokeDoesNotAge) {
  Smoke* smoke = make_smoke();
  smoke->fade_rate = 1.0f;
  smoke->init(nullptr);
  smoke->visible = false;
  smoke->update();
  EXPECT_EQ(smoke->start_age, 0.0f);
  EXPECT_EQ(births(*smoke), 0);
}

TEST_F(ParticlesTest, SmokeIsPickedOnAPuffFacingTheCamera) {
  Smoke* smoke = make_smoke();
  smoke->init(nullptr);
  smoke->count = 1;
  smoke->set_position(0, 0, 20);
  smoke->puffs[0].offset = {0, 0, 0};
  SceneObject* result = nullptr;
  float distance = 0;
  proxie->pick_distance = 1e6f;
  // ray_pick takes the direction first and the origin second. The ray passes 1 unit beside the
  // puff's centre on both axes.
  smoke->ray_pick({0, 0, 1}, {1, 1, 0}, result, distance);  // within the 2-unit half size
  EXPECT_EQ(result, smoke);
  EXPECT_NEAR(proxie->pick_distance, 20.0f, 1e-4f);
  result = nullptr;
  // The first pick left 20 here as the nearest hit. Raising it again means the miss below comes
  // from the 2.5 units sideways and not from the distance limit.
  proxie->pick_distance = 1e6f;
  smoke->ray_pick({0, 0, 1}, {2.5f, 0, 0}, result, distance);
  EXPECT_EQ(result, nullptr);
}

TEST_F(ParticlesTest, HeatColoursCoolFromWhiteToDarkRed) {
  // With n = intensity - 64 × j, alpha and red are n, green is n - 128 and blue n - 256, each held
  // to 0..255. For 300 and j = 0 that gives 255, 255, 172, 44; for j = 3, n is 108 and green and
  // blue are 0.
  struct Case {
    float intensity;
    int j;
    uint32_t argb;
  } cases[] = {
      {768.0f, 0, 0xFFFFFFFFu}, {768.0f, 3, 0xFFFFFFFFu},
      {300.0f, 0, 0xFFFFAC2Cu},  // (255, 255, 172, 44)
      {300.0f, 3, 0x6C6C0000u},  // n = 108
      {300.9f, 1, 0xECEC6C00u},  // n = 236: truncated, no blue
      {10.0f, 1, 0x00000000u},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Sprinkle::heat_colour(c.intensity, c.j), c.argb) << c.intensity << " " << c.j;
}

TEST_F(ParticlesTest, SprinkleScattersThenBurstsFromTheCentre) {
  Sprinkle* sprinkle = make_sprinkle(255);
  sprinkle->spread = 3.0f;
  ASSERT_TRUE(sprinkle->init(nullptr));
  const SprinklePoint* p = sprinkle->points();
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < kSprinklePoints; ++i) {
    ASSERT_LE(std::fabs(p[i].x), 3.0f);
    ASSERT_LE(std::fabs(p[i].z), 3.0f);
    ASSERT_EQ(p[i].colour, 0xFFFFFFFFu);
  }
  sprinkle->burst();
  EXPECT_EQ(sprinkle->intensity, 768.0f);
  for (int i = 0; i < 255; ++i) {
    float s = vec3_length(sprinkle->velocities[i]);
    // burst gives each spark a random speed between one and two times the spread, here 3 to 6.
    ASSERT_GE(s, 3.0f - 1e-4f);
    ASSERT_LE(s, 6.0f + 1e-4f);
    ASSERT_EQ(p[i].x, 0.0f);
    ASSERT_EQ(p[i].colour, 0u);
  }
  EXPECT_EQ(vec3_length(sprinkle->velocities[255]), 0.0f);  // beyond the count: untouched

  Vector3 v = sprinkle->velocities[5];
  proxie->frame_dt = 0.25f;
  proxie->step_dt = 0.5f;
  sprinkle->update();  // k = 0.5
  EXPECT_EQ(sprinkle->intensity, 384.0f);
  EXPECT_NEAR(p[5].y, v.y * 0.5f * 0.5f, 1e-5f);
  // The index modulo 4 picks the heat step, so neighbouring sparks show four different
  // temperatures at the same intensity.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i].colour, Sprinkle::heat_colour(384.0f, i % 4));
}

TEST_F(ParticlesTest, ASparkCountAbove512IsCutBeforeTheFirstBurst) {
  Sprinkle* sprinkle = make_sprinkle(5000);
  ASSERT_TRUE(sprinkle->init(nullptr));
  sprinkle->burst();
  EXPECT_EQ(sprinkle->count, 512);
  // Slot 511 is the last one kept, so a speed there shows that burst fills the whole shortened
  // range.
  EXPECT_GT(vec3_length(sprinkle->velocities[511]), 0.0f);
  sprinkle->count = 700;  // set again later: the update cuts it too
  sprinkle->update();
  EXPECT_EQ(sprinkle->count, 512);
}

// The counts fit an intensity multiplied by 1 - 2 × 0.02 = 0.96 per update and removal below 1:
// 768 × 0.96^162 is about 1.03, and one more update gives about 0.99.
TEST_F(ParticlesTest, BurstLasts163UpdatesAt20msAlsoWhenHidden) {
  proxie->frame_dt = 0.02f;
  proxie->step_dt = 0.02f;
  for (bool hidden : {false, true}) {
    Sprinkle* sprinkle = make_sprinkle(255);
    ASSERT_TRUE(sprinkle->init(nullptr));
    sprinkle->burst();
    sprinkle->visible = !hidden;
    // Updates the sparks directly, not through root, so they are only marked for removal and the
    // pointer stays valid for the checks.
    for (int i = 0; i < 162; ++i) sprinkle->update();
    EXPECT_FALSE(sprinkle->remove_me) << hidden;
    sprinkle->update();
    EXPECT_TRUE(sprinkle->remove_me) << hidden;
    root.update();  // the parent deletes it
    EXPECT_EQ(root.child_count, 0);
  }
}

TEST_F(ParticlesTest, SprinkleDrawsAdditivePointsAndRestoresTheStates) {
  Sprinkle* sprinkle = make_sprinkle(100);
  ASSERT_TRUE(sprinkle->init(nullptr));
  sprinkle->burst();
  // An unusual fog colour, so that the check at the end can tell a restored value from one render
  // left behind.
  app->fog_colour = 0xFF808080u;
  device->begin_scene();
  proxie->render_pass = 1;
  sprinkle->render();
  EXPECT_EQ(device->draws, 0);
  proxie->render_pass = 2;
  sprinkle->render();
  EXPECT_EQ(device->draws, 1);
  device->end_scene();
  EXPECT_EQ(device->misuses, 0);
  EXPECT_EQ(device->render_state(RS_POINTSPRITEENABLE), 0u);
  EXPECT_EQ(device->render_state(RS_DESTBLEND), static_cast<uint32_t>(BLEND_INVSRCALPHA));
  EXPECT_EQ(device->render_state(RS_FOGCOLOR), 0xFF808080u);
  // The point size follows the heat and the field of view.
  EXPECT_NEAR(bits_float(device->render_state(RS_POINTSIZE)), 768.0f * 0.2f * 0.005f / 0.785398f,
              1e-4f);
}

TEST_F(ParticlesTest, SprinkleWithoutADeviceHasNoBufferButStillCoolsAway) {
  // The application would delete its device later, so its pointer is cleared before the device is
  // deleted here.
  app->device = nullptr;
  delete device;
  device = nullptr;
  Sprinkle* sprinkle = make_sprinkle(10);
  EXPECT_FALSE(sprinkle->init(nullptr));
  sprinkle->burst();
  EXPECT_EQ(sprinkle->intensity, 768.0f);
  sprinkle->render();
  // The limit of 200 keeps the loop from running forever if the sparks never ask to be removed.
  for (int i = 0; i < 200 && !sprinkle->remove_me; ++i) sprinkle->update();
  EXPECT_TRUE(sprinkle->remove_me);
}

}  // namespace
