#pragma once
// A headless world for robot tests: the log, the shared state with an "objects" group, a real
// physics world, and a data folder holding the robot fixtures (models, components, robots).

#include "physics/axis_map.h"
#include "physics/physics_world.h"
#include "program/program.h"
#include "render/d3d_app.h"
#include "robot/component.h"
#include "robot/robot.h"
#include "robot/robot_services.h"
#include "scene/mesh.h"
#include "scene/object_factories.h"
#include "scene/scene_proxie.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

class RobotWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(QV_FIXTURES "/robot", data.path(),
                          std::filesystem::copy_options::recursive);
    d3d_app = std::make_unique<D3DApp>();
    d3d_app->log_written = true;  // no Logfile.txt from unit tests
    g_d3d_app = d3d_app.get();
    proxie = std::make_unique<SceneProxie>();
    g_scene_proxie = proxie.get();
    proxie->services = &services;
    physics = std::make_unique<PhysicsWorld>();
    g_physics = physics.get();
    physics->create();
    ASSERT_TRUE(create_group_object(&root, &objects, "objects"));
    objects->radius = 1e6f;
    proxie->objects = objects;
  }
  void TearDown() override {
    if (HasFailure()) std::printf("log:\n%s\n", log_text().c_str());
    root.release();  // robots and their parts first: the physics tables point at them
    g_physics = nullptr;
    physics.reset();
    g_scene_proxie = nullptr;
    proxie.reset();
    g_d3d_app = nullptr;
    d3d_app.reset();
  }

  Robot* load_robot(const char* name) {
    Robot* robot = nullptr;
    EXPECT_EQ(create_robot(objects, &robot), RESULT_OK);
    if (robot) robot->load(name);
    return robot;
  }
  // A loose model below "objects", with its physics object.
  Mesh* add_loose_box(float x, float y, float z, float scale) {
    Mesh* mesh = nullptr;
    EXPECT_EQ(create_mesh(objects, &mesh), RESULT_OK);
    EXPECT_TRUE(mesh->load_file("parts\\box.x"));
    mesh->scale_by(scale, scale, scale);
    mesh->set_position(x, y, z);
    physics->add_object(mesh);
    return mesh;
  }
  // Loads text as the robot's program (programs\p.txt) and runs it for up to 100 steps.
  void run(Robot* r, const std::string& text) {
    std::filesystem::create_directories(data.path() / "programs");
    std::ofstream(data.path() / "programs" / "p.txt", std::ios::binary) << text;
    r->load_program("p.txt");
    for (int i = 0; i < 100 && r->program->step(false); ++i) {
    }
  }
  float value(Robot* r, const char* name) {
    return r->program->get_variable(r->program->find_variable(name));
  }
  std::string log_text() const { return std::string(d3d_app->log_buffer(), d3d_app->log_length()); }

  TempDataFolder data;
  std::unique_ptr<D3DApp> d3d_app;
  std::unique_ptr<SceneProxie> proxie;
  RobotServices services;  // the hub's services up to the robot layer; outlives the hub
  std::unique_ptr<PhysicsWorld> physics;
  SceneObject root;
  SceneObject* objects = nullptr;
};
