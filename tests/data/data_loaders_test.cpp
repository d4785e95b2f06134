// The bundled data folder through the program's own readers: every model loads without a log
// line, every picture decodes, every robot and component builds with every line taking effect,
// and every program compiles cleanly and runs for a while without an error line.

#include "audio/sound_manager.h"
#include "physics/physics_world.h"
#include "physics/shape_rules.h"
#include "platform/image.h"
#include "platform/music_player.h"
#include "platform/paths.h"
#include "platform/sound_device.h"
#include "program/keywords.h"
#include "program/program.h"
#include "render/d3d_app.h"
#include "robot/component.h"
#include "robot/robot.h"
#include "robot/robot_snapshot.h"
#include "scene/hier.h"
#include "scene/mesh.h"
#include "scene/object_factories.h"
#include "scene/scene_proxie.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kData = QV_DATA;

// Scratch files the program writes into the data folder when it runs there; not bundled data.
bool written_by_the_program(const fs::path& path) {
  static const char* names[] = {"new_program.txt", "new_robot.cfg", "new_component.cfg"};
  for (const char* n : names)
    if (names_equal_nocase(path.filename().string(), n)) return true;
  return false;
}

std::vector<fs::path> files_under(const std::string& folder, const std::string& extension) {
  std::vector<fs::path> out;
  for (const auto& entry : fs::recursive_directory_iterator(kData / folder))
    if (entry.is_regular_file() && entry.path().extension() == extension &&
        !written_by_the_program(entry.path()))
      out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

// "parts\scenery\cone.x" for data/parts/scenery/cone.x.
std::string data_name(const fs::path& path) {
  std::string name = fs::relative(path, kData).string();
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The log, the shared state with an "objects" group and a physics world, on a copy of the data
// folder (the physics world writes its settings file there when it goes).
class DataWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(kData, copy.path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    app = std::make_unique<D3DApp>();
    app->log_written = true;  // no Logfile.txt in the data folder
    g_d3d_app = app.get();
    // A software sound device, so that robots load their sounds as they do in the program.
    sound = std::make_unique<SoundManager>();
    sound->device_factory = [](char* error, int size) {
      return open_loopback_sound_device(44100, error, size);
    };
    sound->music_factory = nullptr;
    g_sound = sound.get();
    ASSERT_TRUE(sound->init());
    proxie = std::make_unique<SceneProxie>();
    g_scene_proxie = proxie.get();
    physics = std::make_unique<PhysicsWorld>();
    g_physics = physics.get();
    physics->create();
    ASSERT_TRUE(create_group_object(&root, &objects, "objects"));
    objects->radius = 1e6f;
    proxie->objects = objects;
  }
  void TearDown() override {
    root.release();
    g_physics = nullptr;
    physics.reset();
    g_scene_proxie = nullptr;
    proxie.reset();
    sound->release();
    g_sound = nullptr;
    sound.reset();
    g_d3d_app = nullptr;
    app.reset();
  }

  // The log since the last call, one entry per line.
  std::vector<std::string> take_log() {
    std::string text(app->log_buffer(), app->log_length());
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = seen_; i < text.size(); ++i) {
      if (text[i] == '\n' || text[i] == '\r') {
        if (!line.empty()) lines.push_back(line);
        line.clear();
      } else {
        line += text[i];
      }
    }
    if (!line.empty()) lines.push_back(line);
    seen_ = text.size();
    return lines;
  }

  // A situation laid out as the situation reader does it: objects by their lines, robots built
  // and placed by their first part, then the physics world rebuilt from the scene.
  struct Layout {
    struct Placed {
      SceneObject* object;
      Vector3 start;
      std::string line;
    };
    std::vector<Placed> loose;
    std::vector<Robot*> robots;
    std::vector<std::string> robot_lines;
  };
  Layout lay_out(const fs::path& path) {
    Layout layout;
    std::istringstream in(read_all(path));
    for (std::string line; std::getline(in, line);) {
      if (line.find("//") != std::string::npos) continue;
      if (line.find('@') != std::string::npos) break;
      std::istringstream fields(line);
      if (line.find(".x") != std::string::npos) {
        std::string name;
        float v[11] = {0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0};
        fields >> name;
        for (float& x : v) fields >> x;
        bool fixed = name.find(".xf") != std::string::npos;
        if (fixed) name.replace(name.find(".xf"), 3, ".x");
        Mesh* mesh = nullptr;
        EXPECT_EQ(create_mesh(objects, &mesh), RESULT_OK);
        if (!mesh) continue;
        mesh->movable = !fixed;
        EXPECT_TRUE(mesh->load_file(("parts\\" + name).c_str())) << name;
        mesh->set_rotation_ypr(v[7], v[6], v[8]);
        mesh->scale_by(v[3], v[4], v[5]);
        mesh->set_position(v[0], v[1], v[2]);
        if (!fixed) layout.loose.push_back({mesh, mesh->world_position(), line});
      } else if (line.find("[robot]") != std::string::npos) {
        std::string key, name;
        float v[6] = {};
        fields >> key >> name;
        for (float& x : v) fields >> x;
        Robot* robot = nullptr;
        EXPECT_EQ(create_robot(objects, &robot), RESULT_OK);
        if (!robot) continue;
        robot->load(name.c_str());
        robot->set_rotation_ypr(v[4], v[3], v[5]);
        robot->set_position(v[0], v[1], v[2]);
        layout.robots.push_back(robot);
        layout.robot_lines.push_back(line);
      }
    }
    physics->clear();
    for (Robot* robot : layout.robots) {
      robot->build();
      robot->recentre();
      robot->push_part_poses();
    }
    for (int i = 0; i < objects->child_count; ++i) {
      SceneObject* child = objects->children[i];
      if (child->type_code == OBJ_MESH && !child->owner) physics->add_object(child);
    }
    take_log();
    return layout;
  }
  // An empty world again: the tree first, the physics tables point into it.
  void fresh_world() {
    root.release();
    physics->clear();
    ASSERT_TRUE(create_group_object(&root, &objects, "objects"));
    objects->radius = 1e6f;
    proxie->objects = objects;
  }

  TempDataFolder copy;  // the data root while the test runs
  std::unique_ptr<D3DApp> app;
  std::unique_ptr<SoundManager> sound;
  std::unique_ptr<SceneProxie> proxie;
  std::unique_ptr<PhysicsWorld> physics;
  SceneObject root;
  SceneObject* objects = nullptr;

 private:
  size_t seen_ = 0;
};

using DataModels = DataWorld;

// Each model loads by the loader its name asks for; the parts' names reach every shape rule.
TEST_F(DataModels, EveryModelLoadsWithoutALogLine) {
  std::vector<fs::path> files = files_under("parts", ".x");
  for (const fs::path& p : files_under("graphics", ".x")) files.push_back(p);
  std::set<int> shapes;  // kind * 10 + turn
  for (const fs::path& path : files) {
    const std::string name = data_name(path);
    SCOPED_TRACE(name);
    if (name.find("assembly") != std::string::npos) {
      Hier* hier = nullptr;
      ASSERT_EQ(create_hier(objects, &hier), RESULT_OK);
      EXPECT_TRUE(hier->load_file(name.c_str()));
      EXPECT_GT(hier->child_count, 0);
      destroy_hier(&hier);
    } else {
      // Animated models are read as plain meshes here: every frame's mesh, no keys.
      Mesh mesh;
      ASSERT_TRUE(mesh.load_file(name.c_str()));
      EXPECT_GT(mesh.material_count, 0u);
      if (name.rfind("parts\\", 0) == 0 && name.find("anim") == std::string::npos) {
        ShapeChoice shape = choose_shape(mesh);
        shapes.insert(static_cast<int>(shape.kind) * 10 + shape.turn);
      }
    }
    std::vector<std::string> log = take_log();
    EXPECT_TRUE(log.empty()) << log.front();
  }
  const int wanted[] = {static_cast<int>(ShapeKind::box) * 10,
                        static_cast<int>(ShapeKind::sphere) * 10,
                        static_cast<int>(ShapeKind::cylinder) * 10,
                        static_cast<int>(ShapeKind::capsule) * 10,
                        static_cast<int>(ShapeKind::axis_cylinder) * 10 + 1,
                        static_cast<int>(ShapeKind::axis_cylinder) * 10 + 2,
                        static_cast<int>(ShapeKind::axis_cylinder) * 10 + 3,
                        static_cast<int>(ShapeKind::trimesh) * 10};
  for (int shape : wanted) EXPECT_TRUE(shapes.count(shape)) << "no part of shape " << shape;
}

TEST(DataPictures, EveryPictureDecodes) {
  std::vector<fs::path> files = files_under("graphics", ".jpg");
  for (const char* folder : {"parts"})
    for (const fs::path& p : files_under(folder, ".jpg")) files.push_back(p);
  for (const fs::path& p : files_under("graphics", ".dds")) files.push_back(p);
  for (const fs::path& path : files) {
    Image image;
    ASSERT_TRUE(load_image_file(path, image)) << data_name(path);
    EXPECT_GT(image.width, 0) << data_name(path);
    if (path.filename() == "refmap.dds") {
      EXPECT_EQ(image.faces, 6);
    }
  }
  // The sprites fade out: opaque in the middle, transparent in the corner.
  for (const char* sprite : {"smoke.dds", "sun.dds", "led.dds"}) {
    Image image;
    ASSERT_TRUE(load_image_file(kData / "graphics" / sprite, image));
    const std::vector<uint32_t>& px = image.plane(0, 0);
    uint32_t centre = px[(image.height / 2) * image.width + image.width / 2] >> 24;
    uint32_t corner = px[0] >> 24;
    EXPECT_GT(centre, 128u) << sprite;
    EXPECT_LT(corner, 16u) << sprite;
  }
  // Sky faces are square and of one size, so the six meet at the edges.
  for (const char* sky : {"clearsky", "sunset"}) {
    int side = 0;
    for (const char* face : {"posx", "negx", "posy", "negy", "posz", "negz"}) {
      Image image;
      ASSERT_TRUE(load_image_file(kData / "graphics" / sky / (std::string(face) + ".jpg"), image));
      EXPECT_EQ(image.width, image.height) << sky << face;
      if (side == 0) side = image.width;
      EXPECT_EQ(image.width, side) << sky << face;
    }
  }
}

using DataSounds = DataWorld;

// Every sound loads into a buffer of the device: mono, 16 bits at 22050 samples a second, the
// rate at which a looping robot sound plays at its natural pitch.
TEST_F(DataSounds, EveryWaveLoads) {
  int count = 0;
  for (const fs::path& path : files_under("sounds", ".wav")) {
    const std::string name = data_name(path);
    SoundBuffer* buffer = nullptr;
    ASSERT_TRUE(sound->load_wave(name.c_str(), &buffer)) << name;
    ASSERT_NE(buffer, nullptr) << name;
    EXPECT_GT(buffer->size_bytes(), 1000u) << name;
    EXPECT_EQ(buffer->format().samples_per_sec, 22050u) << name;
    EXPECT_EQ(buffer->format().channels, 1) << name;
    EXPECT_EQ(buffer->format().bits_per_sample, 16) << name;
    sound->release_buffer(buffer);
    ++count;
  }
  EXPECT_GE(count, 16);
  std::vector<std::string> log = take_log();
  EXPECT_TRUE(log.empty()) << log.front();
}

using DataRobots = DataWorld;

// Every robot and every component builds with each of its lines taking effect (the component
// reader logs every line it drops); together they use every kind of input, output and light.
TEST_F(DataRobots, EveryRobotAndComponentBuildsCleanly) {
  std::vector<std::string> names;
  for (const fs::path& p : files_under("robots", ".cfg")) names.push_back(p.filename().string());
  for (const fs::path& p : files_under("components", ".cfg")) names.push_back(p.stem().string());
  std::set<int> inputs, outputs, actuators;
  std::set<uint32_t> colours;
  bool several_components = false;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    Robot* robot = nullptr;
    ASSERT_EQ(create_robot(objects, &robot), RESULT_OK);
    robot->load(name.c_str());
    for (const std::string& line : take_log()) {
      // Animated parts wait for their model class; everything else must load.
      if (line.find("animated part") != std::string::npos) continue;
      ADD_FAILURE() << line;
    }
    ASSERT_GT(robot->component_count, 0);
    several_components = several_components || robot->component_count > 1;
    for (int c = 0; c < robot->component_count; ++c) EXPECT_GT(robot->components[c]->part_count, 0);
    for (int i = 0; i < robot->input_count; ++i) inputs.insert(robot->inputs.kind[i]);
    for (int i = 0; i < robot->output_count; ++i) outputs.insert(robot->outputs.kind[i]);
    for (int i = 0; i < robot->light_count; ++i) colours.insert(robot->lights.color[i]);
    for (int i = 0; i < robot->actuator_count; ++i) actuators.insert(robot->actuators.kind[i]);
    EXPECT_GE(robot->sound_count, 3 + robot->input_count);
    // A fresh world for the next one: the tree first, the physics tables point into it.
    root.release();
    physics->clear();
    ASSERT_TRUE(create_group_object(&root, &objects, "objects"));
    objects->radius = 1e6f;
    proxie->objects = objects;
  }
  EXPECT_TRUE(several_components);
  EXPECT_EQ(inputs.size(), 4u);
  EXPECT_EQ(outputs.size(), 7u);
  EXPECT_EQ(colours.size(), 7u);
  for (int kind : {ACTUATOR_PROP_LEFT, ACTUATOR_PROP_RIGHT, ACTUATOR_ROCKET})
    EXPECT_TRUE(actuators.count(kind)) << "no actuator of kind " << kind;
}

// Every bundled robot and component written back, as a robot file and merged into one
// component file, builds into the same tables again.
TEST_F(DataRobots, EveryRobotAndComponentRoundTripsThroughTheWriters) {
  std::vector<std::string> names;
  for (const fs::path& p : files_under("robots", ".cfg")) names.push_back(p.filename().string());
  for (const fs::path& p : files_under("components", ".cfg")) names.push_back(p.stem().string());
  for (const std::string& name : names) {
    const bool robot_file = name.find(".cfg") != std::string::npos;
    for (bool merged : {false, true}) {
      if (!robot_file && !merged) continue;
      SCOPED_TRACE(name + (merged ? " merged" : " as a robot file"));
      Robot* robot = nullptr;
      ASSERT_EQ(create_robot(objects, &robot), RESULT_OK);
      robot->load(name.c_str());
      RobotSnapshot before = take_snapshot(*robot);
      ASSERT_FALSE(before.parts.empty());
      ASSERT_TRUE(merged ? robot->save_component_file("written")
                         : robot->save_file("written", kNoIndex));
      Robot* again = nullptr;
      ASSERT_EQ(create_robot(objects, &again), RESULT_OK);
      again->load(merged ? "written" : "written.cfg");
      expect_same_robot(before, take_snapshot(*again));
      for (const std::string& line : take_log()) {
        if (line.find("animated part") != std::string::npos) continue;
        ADD_FAILURE() << line;
      }
      fresh_world();
    }
  }
}

// Every robot, left alone for two seconds, rests on its wheels or feet: nothing sinks into the
// ground, tips over or jumps away (parts placed into each other would).
TEST_F(DataRobots, EveryRobotStandsStillWhenLeftAlone) {
  for (const fs::path& path : files_under("robots", ".cfg")) {
    const std::string name = path.filename().string();
    SCOPED_TRACE(name);
    Robot* robot = nullptr;
    ASSERT_EQ(create_robot(objects, &robot), RESULT_OK);
    robot->load(name.c_str());
    take_log();
    ASSERT_GT(robot->component_count, 0);
    ASSERT_GT(robot->components[0]->part_count, 0);
    SceneObject* body = robot->components[0]->parts[0];
    Vector3 start = body->world_position();
    std::vector<Vector3> part_start;
    for (int c = 0; c < robot->component_count; ++c)
      for (int i = 0; i < robot->components[c]->part_count; ++i)
        part_start.push_back(robot->components[c]->parts[i]->world_position());
    for (int step = 0; step < 100; ++step) physics->step(0.02f);
    Vector3 end = body->world_position();
    EXPECT_LT(std::hypot(end.x - start.x, end.z - start.z), 0.3f);
    EXPECT_NEAR(end.y, start.y, 0.15f);
    Vector3 up{body->world.m[1][0], body->world.m[1][1], body->world.m[1][2]};
    EXPECT_GT(up.y / vec3_length(up), 0.95f);
    size_t k = 0;
    for (int c = 0; c < robot->component_count; ++c) {
      for (int i = 0; i < robot->components[c]->part_count; ++i, ++k) {
        Vector3 at = robot->components[c]->parts[i]->world_position();
        EXPECT_GT(at.y, 0.0f) << "component " << c << " part " << i;
        EXPECT_LT(vec3_length(at - part_start[k]), 0.15f) << "component " << c << " part " << i;
      }
    }
    root.release();
    physics->clear();
    ASSERT_TRUE(create_group_object(&root, &objects, "objects"));
    objects->radius = 1e6f;
    proxie->objects = objects;
  }
}

// The inputs do what the component descriptions, the programs and the manual say they do.
TEST_F(DataRobots, InputsMoveTheRobotsAsDescribed) {
  struct Setting {
    const char* input;
    float value;
  };
  // The measure: a part's position or axes after the run, compared with the start.
  enum Measure { FORWARD_DISTANCE, HEADING, FORWARD_AXIS_X, FORWARD_AXIS_Y, PART_Z };
  struct Case {
    const char* robot;
    std::vector<Setting> settings;
    int part;  // row in component 0
    Measure measure;
    float at_least;  // signed: the change must be at least this far in its sign's direction
  } const cases[] = {
      {"cart.cfg", {{"left", 8}, {"right", 8}}, 0, FORWARD_DISTANCE, 1.0f},
      {"cart.cfg", {{"left", 8}, {"right", -8}}, 0, HEADING, 0.5f},
      {"car.cfg", {{"drive", 10}}, 0, FORWARD_DISTANCE, 1.0f},
      {"car.cfg", {{"drive", 10}, {"steer", 0.4f}}, 0, HEADING, 0.3f},
      {"turret.cfg", {{"turn", 1.0f}}, 1, FORWARD_AXIS_X, -0.5f},
      {"arm.cfg", {{"shoulder", 0.5f}}, 2, FORWARD_AXIS_Y, 0.3f},
      {"arm.cfg", {{"reach", 0.5f}}, 3, PART_Z, 0.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.robot) + " " + c.settings[0].input);
    Robot* robot = nullptr;
    ASSERT_EQ(create_robot(objects, &robot), RESULT_OK);
    robot->load(c.robot);
    take_log();
    for (const Setting& s : c.settings) {
      int rows = 0;
      for (int i = 0; i < robot->input_count; ++i) {
        if (std::strcmp(robot->inputs.name[i], s.input) == 0) {
          robot->set_input(i, s.value);
          ++rows;
        }
      }
      ASSERT_GT(rows, 0) << s.input;
    }
    SceneObject* part = robot->components[0]->parts[c.part];
    Vector3 start = part->world_position();
    for (int step = 0; step < 150; ++step) physics->step(0.02f);
    Vector3 end = part->world_position();
    const float* forward = part->world.m[2];
    float change = 0;
    switch (c.measure) {
      case FORWARD_DISTANCE: change = end.z - start.z; break;
      case HEADING: change = std::atan2(forward[0], forward[2]); break;
      case FORWARD_AXIS_X:
        change = forward[0] / vec3_length({forward[0], forward[1], forward[2]});
        break;
      case FORWARD_AXIS_Y:
        change = forward[1] / vec3_length({forward[0], forward[1], forward[2]});
        break;
      case PART_Z: change = end.z - start.z; break;
    }
    if (c.at_least > 0) {
      EXPECT_GT(change, c.at_least);
    } else {
      EXPECT_LT(change, c.at_least);
    }
    root.release();
    physics->clear();
    ASSERT_TRUE(create_group_object(&root, &objects, "objects"));
    objects->radius = 1e6f;
    proxie->objects = objects;
  }
}

// Every music track opens in the music player (on the silent audio driver).
TEST(DataMusic, EveryTrackOpens) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  char error[200] = {};
  std::unique_ptr<MusicPlayer> player(open_music_player(error, sizeof error));
  ASSERT_NE(player, nullptr) << error;
  int tracks = 0;
  for (const auto& entry : fs::directory_iterator(kData / "music")) {
    if (!entry.is_regular_file()) continue;
    std::string path = entry.path().string();
    EXPECT_TRUE(player->open(path.c_str())) << path;
    player->close();
    ++tracks;
  }
  EXPECT_GE(tracks, 3);
}

// Every situation, laid out as the situation reader does it (objects by their lines, robots
// built and placed by their first part, then the physics world rebuilt from the scene) and left
// alone for three seconds, stays put: nothing starts inside something else or falls over.
TEST_F(DataRobots, EverySituationRestsWhenLeftAlone) {
  for (const fs::path& path : files_under("situations", ".txt")) {
    SCOPED_TRACE(data_name(path));
    Layout layout = lay_out(path);
    std::vector<Vector3> robot_start;
    for (Robot* robot : layout.robots)
      robot_start.push_back(robot->components[0]->parts[0]->world_position());
    for (int step = 0; step < 150; ++step) physics->step(0.02f);
    for (const Layout::Placed& p : layout.loose) {
      Vector3 end = p.object->world_position();
      EXPECT_LT(vec3_length(end - p.start), 0.2f) << p.line;
    }
    for (size_t r = 0; r < layout.robots.size(); ++r) {
      Vector3 end = layout.robots[r]->components[0]->parts[0]->world_position();
      EXPECT_LT(vec3_length(end - robot_start[r]), 0.3f) << layout.robot_lines[r];
    }
    fresh_world();
  }
}

// A host with a clock for programs that run in these tests.
class ClockHost : public ProgramHost {
 public:
  uint32_t now_ms() override { return clock; }
  void log_message(const char* text) override { messages.emplace_back(text); }
  std::vector<std::string> messages;
  uint32_t clock = 1000;
};

// The cart finds its way about the obstacle course with its own program: it keeps moving,
// never leaves the walled yard, and its sensor makes it turn.
TEST_F(DataRobots, CartDrivesAboutTheObstacleCourse) {
  Layout layout = lay_out(kData / "situations" / "obstacles.txt");
  ASSERT_EQ(layout.robots.size(), 1u);
  Robot* cart = layout.robots[0];
  std::string text = read_all(kData / "programs" / "cart.txt");
  ClockHost host;
  Program* program = cart->program;
  ASSERT_NE(program, nullptr);
  program->host = &host;
  program->clear();
  cart->bind_variables();
  program->set_source(text.c_str(), static_cast<int>(text.size()));
  program->compile();
  program->reset();
  SceneObject* chassis = cart->components[0]->parts[0];
  Vector3 last = chassis->world_position();
  float path = 0, window_start_path = 0;
  for (int step = 1; step <= 3000; ++step) {  // one minute
    host.clock += 20;
    physics->step(0.02f);
    cart->follow_root_body();
    cart->update_sensors();
    program->run_update();
    cart->read_program_outputs();
    Vector3 at = chassis->world_position();
    path += vec3_length(at - last);
    last = at;
    ASSERT_LT(std::fabs(at.x), 10.0f) << "left the yard at step " << step;
    ASSERT_LT(std::fabs(at.z), 10.0f) << "left the yard at step " << step;
    if (step % 500 == 0) {
      EXPECT_GT(path - window_start_path, 1.0f) << "stuck before step " << step;
      window_start_path = path;
    }
  }
  EXPECT_GT(path, 15.0f);
  bool turned = false;
  for (const std::string& m : host.messages)
    turned = turned || m.find("turns = ") != std::string::npos;
  EXPECT_TRUE(turned) << "the sensor never made it turn";
  program->host = null_program_host();
}

// The car drives its slalom over the three ramps of the ramp course with its own program and
// lands on its wheels.
TEST_F(DataRobots, CarDrivesTheRampCourse) {
  Layout layout = lay_out(kData / "situations" / "ramp.txt");
  ASSERT_EQ(layout.robots.size(), 1u);
  Robot* car = layout.robots[0];
  std::string text = read_all(kData / "programs" / "car.txt");
  ClockHost host;
  Program* program = car->program;
  ASSERT_NE(program, nullptr);
  program->host = &host;
  program->clear();
  car->bind_variables();
  program->set_source(text.c_str(), static_cast<int>(text.size()));
  program->compile();
  program->reset();
  SceneObject* chassis = car->components[0]->parts[0];
  float highest = 0;
  for (int step = 1; step <= 1000; ++step) {  // twenty seconds
    host.clock += 20;
    physics->step(0.02f);
    car->follow_root_body();
    car->update_sensors();
    program->run_update();
    car->read_program_outputs();
    highest = std::max(highest, chassis->world_position().y);
  }
  Vector3 at = chassis->world_position();
  EXPECT_GT(at.z, 60.0f) << "not over the three ramps";
  EXPECT_LT(std::fabs(at.x), 3.0f);
  EXPECT_GT(highest, 1.0f) << "never went up a ramp";
  const float* up = chassis->world.m[1];
  EXPECT_GT(up[1] / vec3_length({up[0], up[1], up[2]}), 0.9f) << "not on its wheels";
  program->host = null_program_host();
}

// Both robots of the first scene run their programs side by side for half a minute: each
// moves off and stays on its wheels.
TEST_F(DataRobots, FirstSceneRunsBothPrograms) {
  Layout layout = lay_out(kData / "situations" / "+default.txt");
  ASSERT_EQ(layout.robots.size(), 2u);
  ClockHost host;
  std::vector<Vector3> start;
  const char* programs[] = {"cart.txt", "car.txt"};
  for (size_t r = 0; r < layout.robots.size(); ++r) {
    Robot* robot = layout.robots[r];
    std::string text = read_all(kData / "programs" / programs[r]);
    robot->program->host = &host;
    robot->program->clear();
    robot->bind_variables();
    robot->program->set_source(text.c_str(), static_cast<int>(text.size()));
    robot->program->compile();
    robot->program->reset();
    start.push_back(robot->components[0]->parts[0]->world_position());
  }
  for (int step = 1; step <= 1500; ++step) {
    host.clock += 20;
    physics->step(0.02f);
    for (Robot* robot : layout.robots) {
      robot->follow_root_body();
      robot->update_sensors();
      robot->program->run_update();
      robot->read_program_outputs();
    }
  }
  for (size_t r = 0; r < layout.robots.size(); ++r) {
    SCOPED_TRACE(programs[r]);
    SceneObject* body = layout.robots[r]->components[0]->parts[0];
    EXPECT_GT(vec3_length(body->world_position() - start[r]), 3.0f);
    const float* up = body->world.m[1];
    EXPECT_GT(up[1] / vec3_length({up[0], up[1], up[2]}), 0.9f) << "not on its wheels";
    layout.robots[r]->program->host = null_program_host();
  }
}

// The arm runs its pick-and-place program over the crate: the magnet comes down close to the
// crate, the base stays where it is, and the crate is not knocked away.
TEST_F(DataRobots, ArmRunsItsProgramOverTheCrate) {
  Layout layout = lay_out(kData / "situations" / "pickup.txt");
  ASSERT_EQ(layout.robots.size(), 1u);
  ASSERT_FALSE(layout.loose.empty());
  Robot* arm = layout.robots[0];
  SceneObject* crate = layout.loose[0].object;
  std::string text = read_all(kData / "programs" / "arm.txt");
  ClockHost host;
  arm->program->host = &host;
  arm->program->clear();
  arm->bind_variables();
  arm->program->set_source(text.c_str(), static_cast<int>(text.size()));
  arm->program->compile();
  arm->program->reset();
  SceneObject* base = arm->components[0]->parts[0];
  SceneObject* magnet = arm->components[0]->parts[4];
  Vector3 base_start = base->world_position(), crate_start = crate->world_position();
  float nearest = 1e9f;
  bool ended = false;
  for (int step = 1; step <= 1500 && !ended; ++step) {
    host.clock += 20;
    physics->step(0.02f);
    arm->follow_root_body();
    arm->update_sensors();
    ended = !arm->program->run_update();
    arm->read_program_outputs();
    nearest = std::min(nearest, vec3_length(magnet->world_position() - crate->world_position()));
  }
  EXPECT_TRUE(ended) << "the program did not come to its end";
  EXPECT_LT(nearest, 0.8f) << "the magnet never came near the crate";
  EXPECT_LT(vec3_length(base->world_position() - base_start), 0.1f);
  EXPECT_LT(vec3_length(crate->world_position() - crate_start), 0.5f);
  arm->program->host = null_program_host();
}

// A host that keeps the program's messages and lets its clock run.
class RecordingHost : public ProgramHost {
 public:
  uint32_t now_ms() override { return clock; }
  void log_message(const char* text) override { messages.emplace_back(text); }
  std::vector<std::string> messages;
  uint32_t clock = 1000;
};

TEST(DataPrograms, EveryProgramCompilesAndRunsWithoutAnErrorLine) {
  auto files = files_under("programs", ".txt");
  ASSERT_FALSE(files.empty());
  for (const fs::path& path : files) {
    SCOPED_TRACE(data_name(path));
    std::string text = read_all(path);
    auto program = std::make_unique<Program>();
    program->allocate_buffers();
    RecordingHost host;
    program->host = &host;
    program->clear();
    program->set_source(text.c_str(), static_cast<int>(text.size()));
    program->compile();
    EXPECT_EQ(program->output_length, 0) << program->output;
    for (const std::string& m : host.messages) ADD_FAILURE() << "compile: " << m;
    EXPECT_GT(program->line_count, 5);
    host.messages.clear();
    program->reset();
    // A minute of simulated time with no robot behind the variables.
    for (int step = 0; step < 3000; ++step) {
      host.clock += 20;
      if (!program->run_update()) break;
    }
    for (const std::string& m : host.messages) EXPECT_NE(m[0], '\x15') << "run: " << m.substr(1);
    program->release_buffers();
  }
}

// The variables a robot gives its program, from its robot file and component files: inputs
// (an animated part's is named after its model and row), outputs, lights, component sounds, and
// the outputs every robot has.
std::set<std::string> robot_variable_names(const std::string& robot_file) {
  std::set<std::string> names = {"collision", "damage", "robot"};
  int inputs = 0;
  std::istringstream robot(read_all(kData / "robots" / robot_file));
  for (std::string line; std::getline(robot, line);) {
    if (line.find('@') != std::string::npos) break;
    if (line.find("//") != std::string::npos || line.find("[comp]") == std::string::npos) continue;
    std::istringstream fields(line);
    std::string key, component;
    fields >> key >> component;
    std::istringstream file(read_all(kData / "components" / (component + ".cfg")));
    for (std::string text; std::getline(file, text);) {
      if (text.find('@') != std::string::npos) break;
      if (text.find("//") != std::string::npos) continue;
      std::istringstream words(text);
      std::string word, name;
      words >> word >> name;
      if ((word == "[part]" || word == "[dummy]") && name.find("anim") != std::string::npos) {
        size_t underscore = name.find('_');
        names.insert((underscore == std::string::npos ? name : name.substr(underscore + 1)) +
                     std::to_string(inputs++));
      } else if (word == "[input]") {
        names.insert(name);
        ++inputs;
      } else if (word == "[output]" || word == "[light]" || word == "[sound]") {
        names.insert(name);
      }
    }
  }
  return names;
}

// Each robot's program talks to its robot by the right names: a variable the program only reads
// or only writes must be one of the robot's (anything else is a misspelt name). Labels, jump
// targets, property names after "." and variables handed to target by "#" are not counted, nor
// a variable that only keeps the result of a property that acts (ok = grab.attach).
TEST(DataPrograms, ProgramsUseTheirRobotsVariables) {
  int checked = 0;
  for (const fs::path& path : files_under("programs", ".txt")) {
    std::string robot_file = path.stem().string() + ".cfg";
    if (!fs::exists(kData / "robots" / robot_file)) continue;
    SCOPED_TRACE(data_name(path));
    std::set<std::string> robot_names = robot_variable_names(robot_file);
    std::string text = read_all(path);
    auto program = std::make_unique<Program>();
    program->allocate_buffers();
    program->clear();
    program->set_source(text.c_str(), static_cast<int>(text.size()));
    program->compile();
    std::vector<int> reads(kMaxVariables), writes(kMaxVariables), property_writes(kMaxVariables);
    std::vector<bool> by_reference(kMaxVariables);
    const Token* t = program->tokens;
    const int n = program->token_count;
    for (int i = 0; i < n; ++i) {
      if (t[i] < 1024 || t[i] >= 2048) continue;
      int v = t[i] - 1024;
      Token before = i > 0 ? t[i - 1] : 0, after = i + 1 < n ? t[i + 1] : 0;
      if (before == 0 && after == 0) continue;  // a label
      if (before == KW_GOTO || before == KW_CALL || before == KW_DOT) continue;
      if (before == KW_INDEX) {
        by_reference[v] = true;
      } else if (before == KW_FOR || after == KW_INC || after == KW_DEC ||
                 (after >= KW_ASSIGN && after <= KW_DIV_ASSIGN)) {
        ++writes[v];
        if (after == KW_ASSIGN && i + 5 < n && t[i + 3] == KW_DOT && t[i + 5] == 0)
          ++property_writes[v];
      } else {
        ++reads[v];
      }
    }
    for (int v = 0; v < program->variable_count; ++v) {
      std::string name = program->variable_names[v];
      if (by_reference[v] || robot_names.count(name)) continue;
      if (reads[v] && !writes[v]) ADD_FAILURE() << name << " is read but never set";
      if (writes[v] && !reads[v] && writes[v] != property_writes[v])
        ADD_FAILURE() << name << " is set but never read";
    }
    program->release_buffers();
    ++checked;
  }
  EXPECT_GE(checked, 6);
}

// The programs that tutorial scripts write into the robot compile cleanly as well; the script
// appends each line with a line feed and a carriage return.
TEST(DataPrograms, ScriptProgramsCompile) {
  int blocks = 0;
  for (const fs::path& path : files_under("scripts", ".txt")) {
    std::istringstream in(read_all(path));
    std::string line, text;
    bool inside = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!inside) {
        inside = line.find("[program]") != std::string::npos &&
                 line.find("[show_program]") == std::string::npos;
        text.clear();
        continue;
      }
      if (line.find("[end]") == std::string::npos) {
        text += line + "\n\r";
        continue;
      }
      inside = false;
      SCOPED_TRACE(data_name(path) + ": " + text.substr(0, 40));
      auto program = std::make_unique<Program>();
      program->allocate_buffers();
      RecordingHost host;
      program->host = &host;
      program->clear();
      program->set_source(text.c_str(), static_cast<int>(text.size()));
      program->compile();
      EXPECT_EQ(program->output_length, 0) << program->output;
      for (const std::string& m : host.messages) ADD_FAILURE() << m;
      program->release_buffers();
      ++blocks;
    }
  }
  EXPECT_GT(blocks, 0);
}

}  // namespace
