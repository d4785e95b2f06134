// The overlays of the world pass drawn by the OpenGL device: a marker of each joint kind in its
// colour where the joint is, also after the floating origin moved, and the bounds box of a
// selected object.

#include "physics/physics_world.h"
#include "platform/image.h"
#include "render/d3d_app.h"
#include "scene/mesh.h"
#include "scene/object_factories.h"
#include "scene/scene_proxie.h"
#include "shell/scene.h"
#include "support/gl_world_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct SceneOverlays : GlWorldFixture {
  void SetUp() override {
    start(200, 150);
    g_scene_proxie->num_birds = 0;
    scene().populate();
    Camera& camera = scene().camera;
    camera.set_position(0.0f, 3.0f, -8.0f);
    camera.pitch = camera.yaw = 0.0f;
    scene().input.view_pitch = scene().input.view_yaw = 0.0f;
    camera.frame_move(0.0f, 0.0f);
  }
  // A small box body at (x, y, z) in scene space.
  int body_at(float x, float y, float z) {
    int i = g_physics->add_box(0.2f, 0.2f, 0.2f, 1.0f, nullptr);
    g_physics->set_pose(matrix_translation(x, y, z), i);
    return i;
  }
  void pixel_of(const Vector3& p, int& x, int& y) {
    const Camera& camera = scene().camera;
    Vector3 s = vec3_transform_coord(p, camera.inverse_world * camera.projection);
    x = static_cast<int>((s.x * 0.5f + 0.5f) * static_cast<float>(width));
    y = static_cast<int>((0.5f - s.y * 0.5f) * static_cast<float>(height));
  }
  // Pixels of colour within radius of (cx, cy), each channel within 40 of it.
  int count_near(int cx, int cy, int radius, Rgb colour) {
    int n = 0;
    for (int y = std::max(0, cy - radius); y <= std::min(height - 1, cy + radius); ++y) {
      for (int x = std::max(0, cx - radius); x <= std::min(width - 1, cx + radius); ++x) {
        Rgb c = at(x, y);
        n += std::abs(c.r - colour.r) < 40 && std::abs(c.g - colour.g) < 40 &&
             std::abs(c.b - colour.b) < 40;
      }
    }
    return n;
  }
  void render() {
    scene().render();
    read();
  }
};

constexpr Rgb kRed = {255, 0, 0};
constexpr Rgb kCyan = {0, 255, 255};
constexpr Rgb kYellow = {255, 255, 0};

TEST_F(SceneOverlays, EveryJointKindIsMarkedCyanAndTheSelectedOneRed) {
  const char* kinds[] = {"ball", "hinge", "slider", "universal", "hinge2", "fixed"};
  Vector3 anchors[6];
  for (int k = 0; k < 6; ++k) {
    float x = -3.75f + 1.5f * static_cast<float>(k);
    int a = body_at(x - 0.3f, 3.0f, 0.0f);
    int b = body_at(x, 3.0f, 0.0f);  // sliders and fixed joints are marked at their second body
    ASSERT_EQ(g_physics->create_joint(a, b, x, 3.0f, 0.0f, kinds[k], "x"), k) << kinds[k];
    ASSERT_TRUE(g_physics->get_joint_anchor(k, anchors[k].x, anchors[k].y, anchors[k].z));
  }
  SceneProxie& shared = *g_scene_proxie;
  render();
  for (int k = 0; k < 6; ++k) {
    int x = 0, y = 0;
    pixel_of(anchors[k], x, y);
    EXPECT_EQ(count_near(x, y, 6, kCyan) + count_near(x, y, 6, kRed), 0) << "hidden " << kinds[k];
  }

  shared.show_joints = 1;
  for (int selected = 0; selected < 6; ++selected) {
    shared.selected_joint = selected;
    render();
    if (std::getenv("QV_DUMP")) save_jpeg_file("/tmp/joints.jpg", pixels.data(), width, height);
    for (int k = 0; k < 6; ++k) {
      int x = 0, y = 0;
      pixel_of(anchors[k], x, y);
      bool red = k == selected;
      EXPECT_GT(count_near(x, y, 6, red ? kRed : kCyan), 0) << kinds[k] << " selected " << selected;
      EXPECT_EQ(count_near(x, y, 6, red ? kCyan : kRed), 0) << kinds[k] << " selected " << selected;
    }
  }

  // The floating origin moved the scene by 0.75 to the right: the markers move with it.
  shared.selected_joint = -1;
  shared.origin_offset[0] = -0.75f;
  render();
  int x = 0, y = 0, moved_x = 0;
  pixel_of(anchors[0], x, y);
  pixel_of(anchors[0] + Vector3{0.75f, 0.0f, 0.0f}, moved_x, y);
  EXPECT_GT(count_near(moved_x, y, 6, kCyan), 0);
  EXPECT_EQ(count_near(x, y, 3, kCyan), 0);
  shared.origin_offset[0] = 0.0f;
  shared.show_joints = 0;
}

TEST_F(SceneOverlays, ASelectedObjectShowsItsBoundsBoxInYellowAndAFixedOneInRed) {
  Mesh* crate = nullptr;
  ASSERT_EQ(create_mesh(scene().objects, &crate), RESULT_OK);
  ASSERT_TRUE(crate->load_file("parts\\box_crate.x"));
  crate->set_position(0.0f, 3.0f, 0.0f);
  crate->compute_bounds();
  crate->compute_radius();
  int x = 0, y = 0;
  // The near top corner, on the outline.
  Vector3 near_corner = {crate->own_max.x, crate->own_max.y, crate->own_min.z};
  Vector3 corner = vec3_transform_coord(near_corner, crate->world);
  render();  // the projection follows the viewport
  pixel_of(corner, x, y);
  EXPECT_EQ(count_near(x, y, 3, kYellow), 0);
  g_scene_proxie->editor_add_to_selection(crate);
  render();
  EXPECT_GT(count_near(x, y, 3, kYellow), 0);
  if (std::getenv("QV_DUMP")) save_jpeg_file("/tmp/box.jpg", pixels.data(), width, height);
  crate->movable = false;
  render();
  EXPECT_GT(count_near(x, y, 3, kRed), 0);
  // The drop line runs from the box's origin down to the ground.
  int gx = 0, gy = 0;
  pixel_of({0.0f, 0.5f, 0.0f}, gx, gy);
  EXPECT_GT(count_near(gx, gy, 2, kRed), 0);
}

}  // namespace
