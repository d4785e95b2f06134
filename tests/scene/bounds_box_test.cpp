// Which box, in which colour, the bounds display hands to the drawing layer.

#include "scene/bounds_box_hook.h"
#include "scene/scene_object.h"
#include "scene_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The matrix is kept by address, so a test can tell which node was drawn by comparing it with that
// node's world member. The pointer is good only while the node lives; the corners and colour are
// copies.
struct DrawnBox {
  const Matrix* world;
  Vector3 box_min, box_max;
  uint32_t colour;
};
std::vector<DrawnBox> g_drawn;

void record_box(const Matrix& world, const Vector3& box_min, const Vector3& box_max,
                uint32_t colour) {
  g_drawn.push_back({&world, box_min, box_max, colour});
}

class BoundsBox : public SceneFixture {
 protected:
  // The drawer is a plain function pointer without a context argument, so records go to a global
  // list. That list outlives each test and is emptied here before the hook is set.
  BoundsBox() {
    g_drawn.clear();
    g_bounds_box_drawer = record_box;
  }
  ~BoundsBox() override { g_bounds_box_drawer = nullptr; }
};

TEST_F(BoundsBox, MeshesShowTheirOwnBoxOthersTheCombinedOneInTheirColour) {
  SceneObject group, mesh_like;
  mesh_like.type_code = OBJ_MESH;
  mesh_like.own_min = {-1, -1, -1};
  mesh_like.own_max = {1, 1, 1};
  // Set far from own_min on purpose: a first record with -1 shows that the mesh's own box was
  // taken, and -9 would show the combined one. The group is set up the other way round, -5 against
  // -2.
  mesh_like.bounds_min = {-9, -9, -9};
  mesh_like.movable = false;
  group.own_min = {-5, -5, -5};
  group.bounds_min = {-2, -2, -2};
  group.bounds_max = {3, 3, 3};
  group.add_child(&mesh_like);
  group.display_bounds();
  group.render();
  ASSERT_EQ(g_drawn.size(), 2u);  // children first, then the group
  EXPECT_EQ(g_drawn[0].world, &mesh_like.world);
  EXPECT_EQ(g_drawn[0].box_min, (Vector3{-1, -1, -1}));
  EXPECT_EQ(g_drawn[0].colour, kFixedBoxColour);
  EXPECT_EQ(g_drawn[1].world, &group.world);
  EXPECT_EQ(g_drawn[1].box_min, (Vector3{-2, -2, -2}));
  EXPECT_EQ(g_drawn[1].box_max, (Vector3{3, 3, 3}));
  EXPECT_EQ(g_drawn[1].colour, kMovableBoxColour);
  // Unlinked while both locals exist, since mesh_like is destroyed before group.
  group.remove_child(&mesh_like);
}

// Each obstacle is lifted before the next is set, so one at a time holds back the drawing. The
// last render draws one box, which shows that the empty lists before it came from the obstacles.
TEST_F(BoundsBox, NothingIsDrawnWithCullingOffHiddenOrDisabled) {
  SceneObject o;
  o.render();
  EXPECT_TRUE(g_drawn.empty());  // show_bounds clear
  o.display_bounds();
  app->culling_off = 1;
  o.render();
  EXPECT_TRUE(g_drawn.empty());
  app->culling_off = 0;
  o.enabled = false;
  o.render();
  EXPECT_TRUE(g_drawn.empty());
  o.enabled = true;
  o.render();
  EXPECT_EQ(g_drawn.size(), 1u);
}

}  // namespace
