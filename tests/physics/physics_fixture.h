#pragma once
// A physics world of its own on a temporary data folder, with the log and shared state it
// writes to, and helpers that read ODE's double-precision state back as scene values.

#include "physics/axis_map.h"
#include "physics/physics_world.h"
#include "render/d3d_app.h"
#include "scene/scene_object.h"
#include "scene/scene_proxie.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    d3d_app = std::make_unique<D3DApp>();
    g_d3d_app = d3d_app.get();
    proxie = std::make_unique<SceneProxie>();
    g_scene_proxie = proxie.get();
    physics = std::make_unique<PhysicsWorld>();
    physics->create();
  }
  void TearDown() override {
    physics.reset();
    g_scene_proxie = nullptr;
    proxie.reset();
    g_d3d_app = nullptr;
    d3d_app.reset();
  }

  std::string log_text() const { return std::string(d3d_app->log_buffer(), d3d_app->log_length()); }

  // Physics position of object i as a scene point.
  Vector3 scene_position(int i) const {
    return physics_to_scene(dBodyGetPosition(physics->bodies[i]));
  }
  void place(int i, float x, float y, float z) const {
    dReal p[3];
    scene_to_physics(x, y, z, p);
    dBodySetPosition(physics->bodies[i], p[0], p[1], p[2]);
  }

  TempDataFolder data;
  std::unique_ptr<D3DApp> d3d_app;
  std::unique_ptr<SceneProxie> proxie;
  std::unique_ptr<PhysicsWorld> physics;
};

inline void expect_near3(const Vector3& a, const Vector3& b, float tolerance, const char* what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}
