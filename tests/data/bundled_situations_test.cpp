// Each bundled situation run as a user runs it, without a window: loaded by the situation
// reader, F5, then the simulated time its description needs, frame by frame through the
// program's own tick. The outcome its description promises must hold at an even, an uneven and
// a slow frame rhythm, with every robot where its line puts it and in view at the start, and no
// contact solver failure.

#include "platform/headless_platform.h"
#include "platform/null_render_device.h"
#include "platform/virtual_keys.h"
#include "program/program.h"
#include "render/d3d_app.h"
#include "robot/component.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "shell/app.h"
#include "shell/scene.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

Vector3 position_of(const SceneObject* object) { return object->world_position(); }

// How far a body's up axis leans from the vertical: 1 upright, −1 upside down.
float uprightness(const SceneObject* object) {
  return vec3_normalize(matrix_row(object->world, 1)).y;
}

float horizontal_distance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Where a [robot] line of the situation puts the robot's first part, and its heading.
struct Placement {
  Vector3 at;
  float yaw;
};

std::vector<Placement> placements_in(const std::string& situation) {
  std::ifstream in(fs::path(QV_DATA) / "situations" / situation);
  std::vector<Placement> out;
  for (std::string line; std::getline(in, line) && line.rfind('@', 0) != 0;) {
    std::istringstream fields(line);
    std::string key, name;
    float pitch = 0.0f;
    Placement p{};
    if (fields >> key >> name >> p.at.x >> p.at.y >> p.at.z >> pitch >> p.yaw && key == "[robot]")
      out.push_back(p);
  }
  return out;
}

// The program of a bundled situation, started on a copy of the data folder.
class SituationRun {
 public:
  // frame_ms: the lengths of successive frames, repeated.
  SituationRun(const std::string& name, std::vector<int> frame_ms)
      : frame_ms_(std::move(frame_ms)) {
    fs::copy(fs::path(QV_DATA), data_.path(), fs::copy_options::recursive);
    app_ = std::make_unique<App>(platform_);
    app_->d3d_app->system_factory = make_null_render_system;
    started_ = app_->scene->startup(platform_);
    if (started_) scene().load_situation(("situations\\" + name).c_str());
  }
  ~SituationRun() {
    if (started_) scene().shutdown();
  }

  bool started() const { return started_; }
  Scene& scene() { return *app_->scene; }

  void press(int key) {
    Event down;
    down.kind = EventKind::key_down;
    down.key = key;
    window_procedure(down);
  }

  // One frame of the main loop's update; returns the simulated seconds since F5.
  float tick() {
    platform_.advance(frame_ms_[frame_++ % frame_ms_.size()]);
    scene().tick();
    simulated_ += app_->scene_proxie->frame_dt * app_->scene_proxie->sim_rate;
    return simulated_;
  }

  // The first robot made from the robot file name.
  Robot* robot(const char* file_name) {
    for (int i = 0; i < scene().robot_count; ++i)
      if (std::strcmp(scene().robots[i]->file_name, file_name) == 0) return scene().robots[i];
    return nullptr;
  }
  static SceneObject* body(Robot* robot) { return robot->components[0]->parts[0]; }

  // The n-th free-standing model of the situation named model ("parts\wall.x").
  SceneObject* loose(const char* model, int n = 0) {
    SceneObject* objects = scene().objects;
    for (int i = 0; i < objects->child_count; ++i) {
      SceneObject* o = objects->children[i];
      if (o->type_code == OBJ_MESH && !o->owner && std::strcmp(o->name, model) == 0 && n-- == 0)
        return o;
    }
    return nullptr;
  }

  // The angle between the camera's line of sight and the line from the camera to point.
  float off_sight(Vector3 point) {
    const Matrix& w = scene().camera.world;
    Vector3 to = vec3_normalize(point - matrix_row(w, 3));
    return std::acos(std::clamp(vec3_dot(to, vec3_normalize(matrix_row(w, 2))), -1.0f, 1.0f));
  }

  std::string log() const {
    return std::string(app_->d3d_app->log_buffer(), app_->d3d_app->log_length());
  }
  // Whether a line of the message log, where programs print, holds text.
  bool program_said(const char* text) const {
    const SceneProxie& shared = *app_->scene_proxie;
    for (int i = 0; i < shared.log_count && i < kLogLines; ++i)
      if (std::strstr(shared.log_lines[i], text)) return true;
    return false;
  }

 private:
  TempDataFolder data_;
  HeadlessPlatform platform_;
  std::unique_ptr<App> app_;
  std::vector<int> frame_ms_;
  size_t frame_ = 0;
  float simulated_ = 0.0f;
  bool started_ = false;
};

// What one situation promises: watch sees every frame after F5 (t in simulated seconds), done
// checks the end. Each case makes fresh closures for each run.
struct Promise {
  std::function<void(SituationRun&, float)> watch = [](SituationRun&, float) {};
  std::function<void(SituationRun&)> done = [](SituationRun&) {};
};

struct Case {
  const char* situation;
  float seconds;
  std::function<Promise(SituationRun&)> promise;
};

// The car drives its slalom over the ramp of the first scene; the cart drives off.
Promise first_scene(SituationRun& run) {
  Robot* car = run.robot("car.cfg");
  Robot* cart = run.robot("cart.cfg");
  if (!car || !cart) {
    ADD_FAILURE() << "the first scene has a car and a cart";
    return {};
  }
  auto highest = std::make_shared<float>(0.0f);
  Vector3 cart_start = position_of(SituationRun::body(cart));
  Promise p;
  p.watch = [=](SituationRun&, float) {
    *highest = std::max(*highest, position_of(SituationRun::body(car)).y);
  };
  p.done = [=](SituationRun& r) {
    EXPECT_GT(*highest, 1.0f) << "the car never went up the ramp";
    EXPECT_GT(position_of(SituationRun::body(car)).z, 20.0f) << "the car is not over the ramp";
    EXPECT_GT(uprightness(SituationRun::body(car)), 0.9f);
    EXPECT_GT(horizontal_distance(position_of(SituationRun::body(cart)), cart_start), 5.0f);
    EXPECT_TRUE(r.program_said("turns = ")) << "the cart never turned away from anything";
  };
  return p;
}

// The car drives the three ramps and stops past the last; the chase camera keeps it in sight,
// looking down on it.
Promise ramp_course(SituationRun& run) {
  Robot* car = run.robot("car.cfg");
  if (!car) {
    ADD_FAILURE() << "the ramp course has a car";
    return {};
  }
  auto highest = std::make_shared<float>(0.0f);
  Promise p;
  p.watch = [=](SituationRun& r, float t) {
    Vector3 at = position_of(SituationRun::body(car));
    *highest = std::max(*highest, at.y);
    const Matrix& camera = r.scene().camera.world;
    if (t > 1.0f && std::fmod(t, 1.0f) < 0.03f) {
      EXPECT_LT(r.off_sight(at), 0.35f) << "the camera lost the car at " << t << " s";
      EXPECT_GT(camera.m[3][1], at.y) << "the camera is below the car at " << t << " s";
    }
  };
  p.done = [=](SituationRun& r) {
    Vector3 at = position_of(SituationRun::body(car));
    EXPECT_GT(at.z, 70.0f) << "not past the three ramps";
    EXPECT_LT(at.z, 76.0f) << "not stopped before the crates";
    EXPECT_LT(std::fabs(at.x), 3.0f);
    EXPECT_GT(*highest, 1.2f) << "never went up a ramp";
    EXPECT_GT(uprightness(SituationRun::body(car)), 0.9f);
    EXPECT_TRUE(r.program_said("Car: course finished"));
  };
  return p;
}

// The cart keeps driving about the walled yard without leaving it.
Promise obstacle_course(SituationRun& run) {
  Robot* cart = run.robot("cart.cfg");
  if (!cart) {
    ADD_FAILURE() << "the obstacle course has a cart";
    return {};
  }
  struct Track {
    Vector3 last;
    float path = 0.0f;
  };
  auto track = std::make_shared<Track>();
  track->last = position_of(SituationRun::body(cart));
  Promise p;
  p.watch = [=](SituationRun&, float t) {
    Vector3 at = position_of(SituationRun::body(cart));
    track->path += horizontal_distance(at, track->last);
    track->last = at;
    EXPECT_TRUE(std::fabs(at.x) < 10.0f && std::fabs(at.z) < 10.0f)
        << "left the yard at " << t << " s: " << at.x << ", " << at.z;
  };
  p.done = [=](SituationRun& r) {
    EXPECT_GT(track->path, 40.0f) << "the cart does not keep moving";
    EXPECT_TRUE(r.program_said("turns = ")) << "the sensor never made it turn";
  };
  return p;
}

// The arm lifts the crate, sets it down upright on the pad and comes home.
Promise pick_and_place(SituationRun& run) {
  Robot* arm = run.robot("arm.cfg");
  SceneObject* crate = run.loose("parts\\box_crate.x");
  SceneObject* pad = run.loose("parts\\box.x");
  if (!arm || !crate || !pad) {
    ADD_FAILURE() << "the pickup has an arm, a crate and a pad";
    return {};
  }
  auto highest = std::make_shared<float>(0.0f);
  Vector3 base_start = position_of(SituationRun::body(arm));
  Promise p;
  p.watch = [=](SituationRun&, float) { *highest = std::max(*highest, position_of(crate).y); };
  p.done = [=](SituationRun& r) {
    EXPECT_GT(*highest, 0.8f) << "the crate was never lifted";
    Vector3 at = position_of(crate), middle = position_of(pad);
    EXPECT_LT(std::fabs(at.x - middle.x), 0.5f) << "not on the pad: " << at.x << ", " << at.z;
    EXPECT_LT(std::fabs(at.z - middle.z), 0.5f) << "not on the pad: " << at.x << ", " << at.z;
    EXPECT_LT(at.y, 0.4f) << "not set down";
    EXPECT_GT(uprightness(crate), 0.98f) << "set down tilted";
    EXPECT_LT(horizontal_distance(position_of(SituationRun::body(arm)), base_start), 0.1f);
    EXPECT_TRUE(r.program_said("Arm: got it"));
    EXPECT_FALSE(arm->running) << "the program did not come to its end";
  };
  return p;
}

// The turret burns the wall away, then the cart behind it.
Promise battle(SituationRun& run) {
  Robot* turret = run.robot("turret.cfg");
  Robot* cart = run.robot("cart.cfg");
  SceneObject* wall = run.loose("parts\\wall.x");
  if (!turret || !cart || !wall) {
    ADD_FAILURE() << "the battle has a turret, a cart and a wall";
    return {};
  }
  auto wall_gone_at = std::make_shared<float>(-1.0f);
  Promise p;
  p.watch = [=](SituationRun&, float t) {
    if (!wall->enabled && *wall_gone_at < 0.0f) {
      *wall_gone_at = t;
      EXPECT_TRUE(cart->enabled) << "the cart went before the wall";
    }
  };
  p.done = [=](SituationRun&) {
    EXPECT_FALSE(wall->enabled) << "the wall is still there";
    EXPECT_GT(*wall_gone_at, 2.0f);
    EXPECT_FALSE(cart->enabled) << "the cart did not explode";
    EXPECT_TRUE(turret->enabled);
  };
  return p;
}

// The copter hovers five metres up, level, over its pad for half a minute and more, then lands
// on the pad.
Promise flight(SituationRun& run) {
  Robot* copter = run.robot("copter.cfg");
  if (!copter) {
    ADD_FAILURE() << "the flight has a copter";
    return {};
  }
  Vector3 pad = position_of(SituationRun::body(copter));
  Promise p;
  p.watch = [=](SituationRun&, float t) {
    if (t < 10.0f || t > 44.0f) return;
    SceneObject* body = SituationRun::body(copter);
    Vector3 at = position_of(body);
    EXPECT_NEAR(at.y, 5.0f, 0.5f) << "out of the hover at " << t << " s";
    EXPECT_GT(uprightness(body), 0.99f) << "not level at " << t << " s";
    EXPECT_LT(horizontal_distance(at, pad), 1.0f) << "drifted off at " << t << " s";
  };
  p.done = [=](SituationRun& r) {
    SceneObject* body = SituationRun::body(copter);
    EXPECT_LT(position_of(body).y, 0.3f) << "not down";
    EXPECT_LT(horizontal_distance(position_of(body), pad), 1.5f) << "not on the pad";
    EXPECT_GT(uprightness(body), 0.98f);
    EXPECT_TRUE(r.program_said("Copter: landed"));
  };
  return p;
}

// The rocket cart waits out its countdown, then drives off between the cones with its rocket
// burning.
Promise rocket(SituationRun& run) {
  Robot* cart = run.robot("rocket_cart.cfg");
  if (!cart) {
    ADD_FAILURE() << "the rocket situation has the rocket cart";
    return {};
  }
  auto lit = std::make_shared<bool>(false);
  Vector3 start = position_of(SituationRun::body(cart));
  Promise p;
  p.watch = [=](SituationRun&, float t) {
    Vector3 at = position_of(SituationRun::body(cart));
    if (t < 2.5f) {
      EXPECT_LT(horizontal_distance(at, start), 0.2f) << "moved in the countdown";
    }
    if (at.z < 32.0f) {
      EXPECT_LT(std::fabs(at.x), 1.5f) << "off the course at z " << at.z;
    }
    *lit = *lit || cart->program->get_variable(cart->program->find_variable("thrust")) > 0.0f;
  };
  p.done = [=](SituationRun&) {
    EXPECT_TRUE(*lit) << "the rocket never lit";
    EXPECT_GT(position_of(SituationRun::body(cart)).z, 32.0f) << "not past the cones";
    EXPECT_GT(uprightness(SituationRun::body(cart)), 0.95f);
  };
  return p;
}

const Case kCases[] = {
    {"+default.txt", 40.0f, first_scene},
    {"ramp.txt", 30.0f, ramp_course},
    {"obstacles.txt", 60.0f, obstacle_course},
    {"pickup.txt", 42.0f, pick_and_place},
    {"battle.txt", 30.0f, battle},
    {"flight.txt", 62.0f, flight},
    {"rocket.txt", 10.0f, rocket},
};

// An even 50 frames a second, the uneven rhythm of a busy display, and the slow, uneven one of
// a software renderer (about 20 frames a second). Programs run a line a frame, so at the slow
// rhythm the arm and the turret take longer: their runs leave room for it.
const std::vector<int> kRhythms[] = {{20}, {16, 17, 33, 16, 25, 17}, {50, 45, 66, 40}};

void PrintTo(const Case& c, std::ostream* out) { *out << c.situation; }

class BundledSituation : public ::testing::TestWithParam<Case> {};

TEST_P(BundledSituation, DoesWhatItsDescriptionSays) {
  const Case& c = GetParam();
  for (const std::vector<int>& rhythm : kRhythms) {
    SCOPED_TRACE(std::string(c.situation) + ", first frame " + std::to_string(rhythm[0]) + " ms");
    SituationRun run(c.situation, rhythm);
    ASSERT_TRUE(run.started());
    ASSERT_GT(run.scene().robot_count, 0);
    // Turned robots too start where their lines put them (the battle's cart faces along x).
    std::vector<Placement> placed = placements_in(c.situation);
    ASSERT_EQ(placed.size(), static_cast<size_t>(run.scene().robot_count));
    for (int i = 0; i < run.scene().robot_count; ++i) {
      const SceneObject* first = SituationRun::body(run.scene().robots[i]);
      EXPECT_LT(vec3_length(position_of(first) - placed[i].at), 0.005f)
          << run.scene().robots[i]->file_name << " does not start where its line puts it";
      EXPECT_NEAR(std::atan2(first->world.m[2][0], first->world.m[2][2]), placed[i].yaw, 0.01f)
          << run.scene().robots[i]->file_name;
    }
    run.tick();  // the camera takes its place
    for (int i = 0; i < run.scene().robot_count; ++i)
      EXPECT_LT(run.off_sight(position_of(SituationRun::body(run.scene().robots[i]))), 0.35f)
          << run.scene().robots[i]->file_name << " is not in view at the start";
    Promise promise = c.promise(run);
    const bool failed_before = ::testing::Test::HasFailure();
    run.press(VK_F5);
    for (float t = 0.0f; t < c.seconds;) {
      t = run.tick();
      promise.watch(run, t);
      if (!failed_before && ::testing::Test::HasFailure()) break;  // one report, not one a frame
    }
    promise.done(run);
    EXPECT_EQ(run.log().find("LCP"), std::string::npos) << run.log();
  }
}

INSTANTIATE_TEST_SUITE_P(Data, BundledSituation, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string out;
  for (const char* c = info.param.situation; *c && *c != '.'; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) out += *c;
  return out;
});

}  // namespace
