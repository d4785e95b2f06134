#pragma once
// A fresh set of the two hubs for scene tests, and small object kinds that record what the
// tree does to them.

#include "render/d3d_app.h"
#include "scene/ray_triangle.h"
#include "scene/scene_object.h"
#include "scene/scene_proxie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

class SceneFixture : public ::testing::Test {
 protected:
  SceneFixture() : proxie(std::make_unique<SceneProxie>()), app(std::make_unique<D3DApp>()) {
    app->log_written = true;  // no Logfile.txt from unit tests
    g_scene_proxie = proxie.get();
    g_d3d_app = app.get();
  }
  ~SceneFixture() override {
    // The body of a destructor runs before the members are destroyed, so the globals are cleared
    // while both hubs still exist.
    g_scene_proxie = nullptr;
    g_d3d_app = nullptr;
  }

  std::unique_ptr<SceneProxie> proxie;
  std::unique_ptr<D3DApp> app;
};

// Counts the calls that reach it and its destruction.
class CountingObject : public SceneObject {
 public:
  // The counter is not owned and must outlive the object, because the destructor writes to it.
  explicit CountingObject(int* destroyed = nullptr) : destroyed_(destroyed) {}
  ~CountingObject() override {
    if (destroyed_) ++*destroyed_;
  }
  void update() override {
    // A call on a disabled object is still passed on but not counted.
    if (enabled) ++updates;
    SceneObject::update();
  }
  void render() override {
    if (enabled) ++renders;
    SceneObject::render();
  }
  void release() override {
    ++releases;
    SceneObject::release();
  }
  void set_bump_reflect(float bump, float reflect) override {
    ++bump_calls;
    last_bump = bump;
    SceneObject::set_bump_reflect(bump, reflect);
  }
  bool hit_point(float x, float y, float z, SceneObject*& result) override {
    ++point_queries;
    return SceneObject::hit_point(x, y, z, result);
  }
  bool ray_pick(const Vector3& d, const Vector3& o, SceneObject*& result,
                float& distance) override {
    ++ray_queries;
    return SceneObject::ray_pick(d, o, result, distance);
  }

  int updates = 0;
  int renders = 0;
  int releases = 0;
  int bump_calls = 0;
  float last_bump = 0;
  int point_queries = 0;
  int ray_queries = 0;

 private:
  int* destroyed_;
};

// A leaf that answers every point and object query that reaches it.
class AnsweringLeaf : public SceneObject {
 public:
  bool hit_point(float, float, float, SceneObject*& result) override {
    result = this;
    return true;
  }
  bool hit_object(SceneObject*, SceneObject*& result) override {
    result = this;
    return true;
  }
};

// One triangle in model coordinates, answering ray and height queries the way meshes do.
class TriangleObject : public SceneObject {
 public:
  TriangleObject(const Vector3& a, const Vector3& b, const Vector3& c) : corners{a, b, c} {
    // The distance from the model origin to the farthest corner: lengths 1, 2 and 3 give 3, so a
    // sphere about the origin holds the whole triangle.
    own_radius = std::max({vec3_length(a), vec3_length(b), vec3_length(c)});
    radius = own_radius;
  }

  bool ray_pick(const Vector3& direction, const Vector3& origin, SceneObject*& result,
                float& distance) override {
    if (enabled && pickable) {
      Vector3 v = world_position() - origin;
      // For a unit direction the cross product's length is the distance from the sphere's centre
      // to the ray's line: centre (3,4,10) seen from the origin along z gives 5, a miss for radius
      // 4. This return also skips the base call.
      if (vec3_length(vec3_cross(v, direction)) > radius) return false;
      float t = 0;
      Vector3 a = vec3_transform_coord(corners[0], world);
      Vector3 b = vec3_transform_coord(corners[1], world);
      Vector3 c = vec3_transform_coord(corners[2], world);
      if (intersect_ray_triangle(origin, direction, a, b, c, t)) {
        // Hits ahead of the origin come back with negative t, so t = -7 means 7 units along the
        // ray.
        float d = -t;
        SceneProxie& shared = *g_scene_proxie;
        if (0 < d && d < shared.pick_distance) {
          shared.pick_distance = d;
          result = this;
        }
      }
    }
    return SceneObject::ray_pick(direction, origin, result, distance);
  }

  void probe_height(float x, float z, float& height, SceneObject*& result) override {
    if (enabled && pickable) {
      float t = 0;
      Vector3 a = vec3_transform_coord(corners[0], world);
      Vector3 b = vec3_transform_coord(corners[1], world);
      Vector3 c = vec3_transform_coord(corners[2], world);
      // The ray starts at y = 0 and points down, so with that same sign t is the height itself.
      // The height passed in is the floor to beat, and on a tie the earlier object stays.
      if (intersect_ray_triangle({x, 0, z}, {0, -1, 0}, a, b, c, t) && t > height) {
        height = t;
        result = this;
      }
    }
    SceneObject::probe_height(x, z, height, result);
  }

  Vector3 corners[3];
};
