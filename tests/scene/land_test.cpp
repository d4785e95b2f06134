// The ground's mesh around the camera: where its fine and coarse triangles lie, when it is
// rebuilt, its vertex cap, and when it draws.

#include "platform/null_render_device.h"
#include "scene/land.h"

#include "scene/scene_fixture.h"

#include <cmath>

namespace {

class LandTest : public SceneFixture {
 protected:
  LandTest() {
    device = new NullRenderDevice;
    app->device = device;  // the application deletes it
    proxie->camera_world = &camera;
    land.create_buffers();
  }
  ~LandTest() override { land.release(); }

  // The camera at (x, y, z) in the world, looking along +z.
  void place_camera(float x, float y, float z) {
    camera = matrix_identity();
    camera.m[3][0] = x;
    camera.m[3][1] = y;
    camera.m[3][2] = z;
  }

  const LandVertex* vertices() const {
    return reinterpret_cast<const LandVertex*>(land.vertex_buffer->data());
  }
  const uint16_t* indices() const {
    return reinterpret_cast<const uint16_t*>(land.index_buffer->data());
  }

  // The longest edge of the triangles that have a corner within reach of (x, z).
  float longest_edge_near(float x, float z, float reach) const {
    float longest = 0.0f;
    for (int t = 0; t + 2 < land.index_count; t += 3) {
      bool near = false;
      for (int k = 0; k < 3; ++k) {
        const float* p = vertices()[indices()[t + k]].position;
        near = near || std::hypot(p[0] - x, p[2] - z) <= reach;
      }
      if (!near) continue;
      for (int k = 0; k < 3; ++k) {
        const float* a = vertices()[indices()[t + k]].position;
        const float* b = vertices()[indices()[t + (k + 1) % 3]].position;
        longest = std::max(longest, std::hypot(a[0] - b[0], a[2] - b[2]));
      }
    }
    return longest;
  }

  NullRenderDevice* device = nullptr;
  Matrix camera = matrix_identity();
  Land land;
};

TEST_F(LandTest, BuildsFineTrianglesAtTheCameraAndCoarseOnesToTheEdge) {
  ASSERT_GT(land.vertex_count, 5);
  EXPECT_EQ(land.index_count % 3, 0);
  // Every split adds one vertex and one triangle to the first four.
  EXPECT_EQ(land.index_count / 3, land.vertex_count - 1);
  float lo = 0, hi = 0;
  for (int i = 0; i < land.vertex_count; ++i) {
    const LandVertex& v = vertices()[i];
    lo = std::min(lo, v.position[0]);
    hi = std::max(hi, v.position[0]);
    EXPECT_EQ(v.position[1], 0.0f);
    EXPECT_EQ(v.normal[1], 1.0f);
    // The floor texture repeats every two cells.
    EXPECT_FLOAT_EQ(v.uv[0], v.position[0] / 20.0f);
  }
  EXPECT_FLOAT_EQ(lo, -20480.0f);
  EXPECT_FLOAT_EQ(hi, 20480.0f);
  float fine = longest_edge_near(0, 0, 1.0f);
  float coarse = longest_edge_near(20480.0f, 20480.0f, 1.0f);
  EXPECT_LE(fine, 30.0f);  // no edge of 1.5 cells or less is split: at most twice that near
  EXPECT_GT(coarse, 100.0f * fine);
  EXPECT_NEAR(land.look_ahead, 25.56f, 0.01f);
}

TEST_F(LandTest, RebuildsOnlyWhenTheCentreMovesMoreThanTwoCells) {
  struct Case {
    float x, y, z;  // camera position in cells
    bool rebuilt;
  };
  const Case cases[] = {
      {2, 2, 2, false}, {-2, -2, -2, false}, {3, 0, 0, true},
      {0, 3, 0, true},  {0, 0, -3, true},    {7, 0, -5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "camera at cells " << c.x << ", " << c.y << ", " << c.z);
    place_camera(0, 0, 0);
    land.follow_camera();  // back to the build at the origin
    land.centre_x = land.centre_y = land.centre_z = 0;
    land.rebuild();
    // Looking along +z, 25.6 cells ahead gives 25 % 2 = 1 more cell of z.
    place_camera(c.x * 10.0f, c.y * 10.0f, (c.z - 1.0f) * 10.0f);
    land.follow_camera();
    bool rebuilt = land.built_x != 0 || land.built_y != 0 || land.built_z != 0;
    EXPECT_EQ(rebuilt, c.rebuilt);
    if (rebuilt) {
      EXPECT_EQ(land.built_x % 2, 0);
      EXPECT_EQ(land.built_y % 2, 0);
      EXPECT_EQ(land.built_z % 2, 0);
      EXPECT_EQ(land.built_x, static_cast<int>(c.x) - static_cast<int>(c.x) % 2);
    }
  }
}

TEST_F(LandTest, ACameraHigherUpGetsCoarserTriangles) {
  int low = land.vertex_count;
  float fine = longest_edge_near(0, 0, 1.0f);
  place_camera(0, 30.0f, 0);
  land.follow_camera();
  EXPECT_EQ(land.built_y, 2);  // three cells up, snapped toward zero
  // Near the camera the shortest edge still decides at that height; far out nothing gets finer.
  EXPECT_LE(land.vertex_count, low);
  place_camera(0, 500.0f, 0);
  land.follow_camera();
  EXPECT_EQ(land.built_y, 50);
  EXPECT_LT(land.vertex_count, low);
  EXPECT_GT(longest_edge_near(0, 0, 1.0f), fine);
}

TEST_F(LandTest, NoBuildHasMoreThan6400Vertices) {
  for (float factor : {0.05f, 0.001f}) {
    land.lod_factor = factor;
    land.rebuild();
    EXPECT_EQ(land.vertex_count, kLandVertices);
    EXPECT_EQ(land.index_count / 3, kLandVertices - 1);
    for (int i = 0; i < land.index_count; ++i) ASSERT_LT(indices()[i], kLandVertices);
  }
}

TEST_F(LandTest, DrawsOnlyWhileTheCameraLetsTheGroundShowAndNotInTheTranslucentPass) {
  struct Case {
    bool draw_ground;
    int render_pass;
    int draws;
  };
  const Case cases[] = {{true, 0, 1}, {true, 1, 1}, {true, 2, 0}, {false, 0, 0}, {false, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "draw_ground " << c.draw_ground << " pass " << c.render_pass);
    app->draw_ground = c.draw_ground;
    proxie->render_pass = c.render_pass;
    device->begin_scene();
    int before = device->draws;
    land.render();
    EXPECT_EQ(device->draws - before, c.draws);
    before = device->draws;
    land.render_fixed();
    EXPECT_EQ(device->draws - before, c.draw_ground ? 1 : 0);
    device->end_scene();
  }
  proxie->render_pass = 0;
}

}  // namespace
