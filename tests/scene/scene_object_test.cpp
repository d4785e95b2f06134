// The world tree: children, ownership, deferred removal, transforms and distance visibility.

#include "scene/object_factories.h"
#include "scene/scene_object.h"
#include "scene_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;

using Tree = SceneFixture;

// Copies just the first child_count slots, so a comparison checks both the order and the count.
std::vector<SceneObject*> child_list(const SceneObject& node) {
  return std::vector<SceneObject*>(node.children, node.children + node.child_count);
}

// Rows 0 to 2 hold the object's axes and row 3 its position; the fourth column is not compared.
void expect_row(const Matrix& m, int row, const Vector3& want) {
  EXPECT_NEAR(m.m[row][0], want.x, 1e-5f) << "row " << row;
  EXPECT_NEAR(m.m[row][1], want.y, 1e-5f) << "row " << row;
  EXPECT_NEAR(m.m[row][2], want.z, 1e-5f) << "row " << row;
}

TEST_F(Tree, ConstructionDefaults) {
  SceneObject o;
  EXPECT_EQ(o.type_code, OBJ_NODE);
  EXPECT_EQ(o.child_capacity, 256);
  EXPECT_EQ(o.child_count, 0);
  EXPECT_TRUE(matrix_is_identity(o.local) && matrix_is_identity(o.world));
  EXPECT_TRUE(matrix_is_identity(o.inverse_world) && matrix_is_identity(o.saved_pose));
  EXPECT_EQ(o.view_limit, 1000000.0f);
  EXPECT_TRUE(o.movable && o.pickable && o.in_bounds && o.enabled && o.inverse_stale && o.visible);
  EXPECT_FALSE(o.owned || o.remove_me || o.scaled || o.show_bounds || o.tracking || o.moving);
  EXPECT_EQ(o.name[0], '\0');
}

TEST_F(Tree, The257thChildGrowsTheListAndKeepsTheOrder) {
  SceneObject root;
  std::vector<SceneObject*> made;
  for (int i = 0; i < 257; ++i) {
    SceneObject* child = nullptr;
    ASSERT_EQ(create_node(&root, &child), RESULT_OK);
    made.push_back(child);
    // The 256th child (i = 255) still fits the first block; the 257th (i = 256) doubles the
    // capacity to 512.
    EXPECT_EQ(root.child_capacity, i < 256 ? 256 : 512);
  }
  EXPECT_EQ(child_list(root), made);
  // Growing must leave the unused slots null, not merely uninitialised.
  for (int i = 257; i < 512; ++i) EXPECT_EQ(root.children[i], nullptr);
  for (SceneObject* child : made) EXPECT_EQ(child->parent, &root);
}

TEST_F(Tree, ReAddingMovesToTheEndAndAddingTakesFromTheOtherParent) {
  SceneObject root, other, a, b, c;
  root.add_child(&a);
  root.add_child(&b);
  root.add_child(&c);
  // Adding a child that is already there takes it out first: a, b, c becomes b, c, a, with no
  // second entry for a.
  root.add_child(&a);
  EXPECT_EQ(child_list(root), (std::vector<SceneObject*>{&b, &c, &a}));

  other.add_child(&b);
  EXPECT_EQ(child_list(root), (std::vector<SceneObject*>{&c, &a}));
  EXPECT_EQ(child_list(other), (std::vector<SceneObject*>{&b}));
  EXPECT_EQ(b.parent, &other);
  // The list has closed up from three to two, and the slot left over at the end is nulled.
  EXPECT_EQ(root.children[2], nullptr);

  // Null and not-a-child are ignored.
  EXPECT_FALSE(root.add_child(nullptr));
  root.remove_child(nullptr);
  // By now b belongs to other, so this call must not cut the link b has to its real parent.
  root.remove_child(&b);
  EXPECT_EQ(child_list(root), (std::vector<SceneObject*>{&c, &a}));
  EXPECT_EQ(b.parent, &other);

  root.remove_child(&c);
  EXPECT_EQ(child_list(root), (std::vector<SceneObject*>{&a}));
  EXPECT_EQ(c.parent, nullptr);
  a.detach_from_parent();
  EXPECT_EQ(root.child_count, 0);
  other.remove_child(&b);
}

// A node attached below itself would turn the tree into a loop, and a walk down the children would
// never end. Since leaf is two levels below root, looking at the direct parent alone would not be
// enough to refuse it.
TEST_F(Tree, RefusesToAttachANodeBelowItself) {
  SceneObject root, mid, leaf;
  root.add_child(&mid);
  mid.add_child(&leaf);
  EXPECT_FALSE(leaf.add_child(&root));
  EXPECT_FALSE(mid.add_child(&mid));
  EXPECT_EQ(root.parent, nullptr);
  EXPECT_EQ(child_list(mid), (std::vector<SceneObject*>{&leaf}));
}

// No update() runs here: attaching, moving the parent and detaching must each refresh the child's
// world matrix at once. The local (1,2,3) gives (11,2,3) under a parent at x = 10, and falls back
// to (1,2,3) once there is no parent.
TEST_F(Tree, AddingAndRemovingBringWorldMatricesUpToDate) {
  SceneObject root, child;
  root.set_position(10, 0, 0);
  child.set_position(1, 2, 3);
  root.add_child(&child);
  expect_row(child.world, 3, {11, 2, 3});
  root.move_by(0, 5, 0);
  expect_row(child.world, 3, {11, 7, 3});
  root.remove_child(&child);
  expect_row(child.world, 3, {1, 2, 3});
}

TEST_F(Tree, ReleaseDeletesOwnedChildrenAndClearsEveryParentLink) {
  int destroyed = 0;
  auto* owned = new CountingObject(&destroyed);
  // Only heap objects may be marked owned, because the tree deletes them; kept lives on the stack
  // and stays unowned.
  owned->owned = true;
  CountingObject kept(&destroyed);
  auto* grandchild = new CountingObject(&destroyed);
  grandchild->owned = true;
  {
    // The inner scope ends root before the last check, which shows that its destructor deletes
    // nothing a second time.
    SceneObject root;
    root.add_child(owned);
    root.add_child(&kept);
    kept.add_child(grandchild);
    root.release();
    EXPECT_EQ(root.child_count, 0);
    EXPECT_EQ(root.children[0], nullptr);
    // Release goes down through kept although kept itself survives, which is how the grandchild
    // comes to be deleted.
    EXPECT_EQ(destroyed, 2);  // the owned child and the owned grandchild
    EXPECT_EQ(kept.releases, 1);
    EXPECT_EQ(kept.parent, nullptr);
    EXPECT_EQ(kept.child_count, 0);
  }
  EXPECT_EQ(destroyed, 2);  // the root's end does not touch the detached child
}

TEST_F(Tree, DeletingAnAttachedObjectLeavesNoDanglingSlot) {
  SceneObject root, a, c;
  auto* b = new SceneObject;
  root.add_child(&a);
  root.add_child(b);
  root.add_child(&c);
  // The destructor has to take b out of root's list; otherwise root would keep a pointer to freed
  // memory in the middle slot.
  delete b;
  EXPECT_EQ(child_list(root), (std::vector<SceneObject*>{&a, &c}));
}

TEST_F(Tree, DeletingANodeDeletesItsOwnedDescendants) {
  int destroyed = 0;
  auto* top = new CountingObject(&destroyed);
  auto* mid = new CountingObject(&destroyed);
  auto* leaf = new CountingObject(&destroyed);
  // The top node needs no owned flag because the test deletes it directly; the two below it are
  // deleted only through their flags.
  mid->owned = leaf->owned = true;
  top->add_child(mid);
  mid->add_child(leaf);
  delete top;
  EXPECT_EQ(destroyed, 3);
}

TEST_F(Tree, FactoriesAttachAndOwnAndDestroyHeldObjectsDeletes) {
  SceneObject root;
  SceneObject* group = nullptr;
  std::string long_name(300, 'g');
  ASSERT_TRUE(create_group_object(&root, &group, long_name.c_str()));
  EXPECT_TRUE(group->owned);
  EXPECT_EQ(group->parent, &root);
  // A name of 300 characters is cut to 127, which leaves room for the terminator.
  EXPECT_EQ(std::string(group->name), std::string(127, 'g'));

  SceneObject* loose = nullptr;
  // With no parent the new object belongs to the caller, who must destroy it.
  ASSERT_TRUE(create_group_object(nullptr, &loose, "objects"));
  EXPECT_STREQ(loose->name, "objects");
  EXPECT_EQ(loose->parent, nullptr);
  EXPECT_TRUE(destroy_held_object(&loose));
  EXPECT_EQ(loose, nullptr);
  // The first call nulled the pointer, so a repeat finds nothing to delete and reports false
  // instead of deleting twice.
  EXPECT_FALSE(destroy_held_object(&loose));

  int destroyed = 0;
  auto* held = new CountingObject(&destroyed);  // not owned: destroy_held_object deletes anyway
  group->add_child(held);
  EXPECT_TRUE(destroy_held_object(&held));
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(held, nullptr);
  // Destroying the held object also takes it out of the group, though the group was never told
  // directly.
  EXPECT_EQ(group->child_count, 0);
}

// Tests both sides of the limit: 127 characters are kept whole, 128 lose the last one, and a null
// pointer empties the name.
TEST_F(Tree, NamesAreCopiedBounded) {
  SceneObject o;
  o.set_name(std::string(127, 'a').c_str());
  EXPECT_EQ(std::string(o.name), std::string(127, 'a'));
  o.set_name(std::string(128, 'b').c_str());
  EXPECT_EQ(std::string(o.name), std::string(127, 'b'));
  o.set_name(nullptr);
  EXPECT_EQ(o.name[0], '\0');
}

// When gone1 leaves, gone2 slides into its slot. A loop that then stepped forward would miss
// gone2, or later skip the update of after, so the marked objects are placed side by side with
// live ones around them.
TEST_F(Tree, TwoNeighboursRemovedInOneUpdateAndTheNextStillUpdated) {
  int destroyed = 0;
  SceneObject root;
  CountingObject first, after;
  auto* gone1 = new CountingObject(&destroyed);
  auto* gone2 = new CountingObject(&destroyed);
  gone1->owned = gone2->owned = true;
  CountingObject unowned(&destroyed);
  auto* unowned_child = new CountingObject(&destroyed);
  unowned_child->owned = true;
  unowned.add_child(unowned_child);
  root.add_child(&first);
  root.add_child(gone1);
  root.add_child(gone2);
  root.add_child(&after);
  root.add_child(&unowned);
  gone1->remove_me = gone2->remove_me = true;
  unowned.remove_me = true;

  root.update();
  EXPECT_EQ(child_list(root), (std::vector<SceneObject*>{&first, &after}));
  EXPECT_EQ(first.updates, 1);
  EXPECT_EQ(after.updates, 1);
  // The owned ones are deleted; the unowned one is released (its owned child with it) but lives.
  EXPECT_EQ(destroyed, 3);
  EXPECT_EQ(unowned.releases, 1);
  // A marked object is taken out before its own update would run, so its count stays at zero.
  EXPECT_EQ(unowned.updates, 0);
  EXPECT_EQ(unowned.parent, nullptr);
  EXPECT_EQ(unowned.child_count, 0);
}

// The ray queries read where each child is from its parent's table: it must follow the children
// through every change of the tree, of their places and of their radii.
TEST_F(Tree, TheTableOfChildSpheresFollowsEveryChange) {
  SceneObject root, other;
  std::vector<SceneObject*> made;
  // Growing past the first 256 slots means the table of spheres has to grow in step with the list
  // of children.
  for (int i = 0; i < 300; ++i) {  // past one block of slots
    SceneObject* child = nullptr;
    ASSERT_EQ(create_node(&root, &child), RESULT_OK);
    child->set_position(static_cast<float>(i), -0.0f, 2.0f * static_cast<float>(i));
    child->set_radius(0.5f + static_cast<float>(i));
    made.push_back(child);
  }
  EXPECT_TRUE(root.child_spheres_hold_the_children());
  // Removing from the front and from the middle shifts the later children down, so their entries
  // in the table and their index_in_parent must shift too.
  root.remove_child(made[0]);
  root.remove_child(made[150]);
  root.add_child(made[7]);   // to the end
  other.add_child(made[8]);  // taken from root
  EXPECT_TRUE(root.child_spheres_hold_the_children());
  EXPECT_TRUE(other.child_spheres_hold_the_children());
  // An index of -1 marks an object that is in no parent's list.
  EXPECT_EQ(made[0]->index_in_parent, -1);
  EXPECT_EQ(made[8]->index_in_parent, 0);
  // The factory made it owned, but without a parent nobody else would delete it. By contrast,
  // made[0] and made[8] are put back under a parent further down.
  delete made[150];  // out of every tree

  // A leaf that says how far it can be hit: its reach is in the table, scaled by its world
  // matrix, until it holds a child of its own.
  made[30]->hit_reach = 2.0f;
  made[30]->scale_by(3, 3, 3);
  EXPECT_TRUE(root.child_spheres_hold_the_children());
  SceneObject grandchild;
  made[30]->enabled = false;  // no world update carries the change then
  made[30]->add_child(&grandchild);
  EXPECT_TRUE(root.child_spheres_hold_the_children());
  // The grandchild is on the stack and unowned; taking it out turns made[30] back into a leaf,
  // whose entry must again follow hit_reach.
  made[30]->remove_child(&grandchild);
  EXPECT_TRUE(root.child_spheres_hold_the_children());
  made[30]->enabled = true;

  root.set_position(10, 0, 0);  // every child's world moves with it
  made[20]->compute_radius();
  // Update removes this child while the table is also being refreshed for the moved ones, so both
  // kinds of change meet in one pass.
  made[21]->remove_me = true;
  root.update();
  EXPECT_TRUE(root.child_spheres_hold_the_children());

  // A disabled parent passes no update on, but a child added to it is in its table at once.
  other.enabled = false;
  made[0]->set_position(3, 4, 5);
  other.add_child(made[0]);
  EXPECT_TRUE(other.child_spheres_hold_the_children());
  other.enabled = true;
  other.remove_child(made[8]);  // from the front: the one behind moves up
  EXPECT_EQ(made[0]->index_in_parent, 0);
  EXPECT_TRUE(other.child_spheres_hold_the_children());
  // Putting made[8] back under root also gives it an owner again, so it is deleted with the tree.
  root.add_child(made[8]);
  EXPECT_TRUE(root.child_spheres_hold_the_children());
}

// Marks its next sibling for removal and takes itself out during its own update.
class SelfRemover : public CountingObject {
 public:
  // The base update runs first, so the call is counted before the object leaves the list its
  // parent is still walking.
  void update() override {
    CountingObject::update();
    detach_from_parent();
  }
};

TEST_F(Tree, AChildLeavingDuringItsUpdateDoesNotSkipTheNext) {
  SceneObject root;
  SelfRemover leaver;
  CountingObject next;
  root.add_child(&leaver);
  root.add_child(&next);
  // After leaver goes, next drops from slot 1 to slot 0. A loop that moved on to slot 1 regardless
  // would end without updating it.
  root.update();
  EXPECT_EQ(leaver.updates, 1);
  EXPECT_EQ(next.updates, 1);
  EXPECT_EQ(child_list(root), (std::vector<SceneObject*>{&next}));
}

// Disabling a node cuts off everything below it, including the removal of marked children. Work
// left undone is caught up by the first update after the node is enabled again.
TEST_F(Tree, ADisabledSubtreeIsNeitherUpdatedNorDrawnNorCleanedUp) {
  SceneObject root;
  CountingObject group, child;
  auto* marked = new CountingObject;
  marked->owned = true;
  root.add_child(&group);
  group.add_child(&child);
  group.add_child(marked);
  marked->remove_me = true;
  group.enabled = false;

  root.update();
  root.render();
  EXPECT_EQ(group.updates, 0);
  EXPECT_EQ(child.updates, 0);
  EXPECT_EQ(child.renders, 0);
  EXPECT_FALSE(group.visible);
  EXPECT_EQ(group.child_count, 2);  // the marked child waits for its parent

  // Transforms do not reach into it either.
  root.set_position(5, 0, 0);
  // Root now stands at x = 5, but the child keeps its old world position because the disabled
  // group passes nothing down.
  expect_row(child.world, 3, {0, 0, 0});

  group.enabled = true;
  root.update();
  EXPECT_EQ(child_list(group), (std::vector<SceneObject*>{&child}));
  EXPECT_EQ(child.updates, 1);
}

// Velocity is given in the object's own axes: 2 units per second along z for 0.5 seconds is 1
// unit, and the quarter turn makes that world +x.
TEST_F(Tree, VelocityMovesAlongTheObjectsOwnAxesOverTheStepTime) {
  SceneObject o;
  o.set_rotation_ypr(kPi / 2, 0, 0);  // forward (z) now points along world +x
  o.set_velocity(0, 0, 2);
  EXPECT_TRUE(o.moving);
  proxie->step_dt = 0.5f;
  o.update();
  expect_row(o.world, 3, {1, 0, 0});
  // A zero velocity clears the moving flag, so the next update leaves the position at x = 1.
  o.set_velocity(0, 0, 0);
  EXPECT_FALSE(o.moving);
  o.update();
  expect_row(o.world, 3, {1, 0, 0});
}

TEST_F(Tree, DisplacementIsTrackedOnlyWhileTheOriginStaysPut) {
  SceneObject o;
  proxie->origin_unmoved = 1;
  // The first call only stores a position to compare with, so the displacement stays zero.
  o.track_displacement();
  EXPECT_TRUE(o.tracking);
  EXPECT_EQ(o.displacement, (Vector3{}));  // nothing to compare with yet
  o.set_position(1, 2, 3);
  o.track_displacement();
  EXPECT_EQ(o.displacement, (Vector3{1, 2, 3}));
  proxie->origin_unmoved = 0;
  o.set_position(-100, 0, 0);
  o.track_displacement();
  EXPECT_EQ(o.displacement, (Vector3{1, 2, 3}));  // the shift is not a movement
  // The stored position follows the shift even though the displacement does not, so the next
  // difference starts from the new place.
  EXPECT_EQ(o.previous_position, (Vector3{-100, 0, 0}));
}

TEST_F(Tree, ScaleByOneChangesNothingAndScaleByTwoDoublesRowZero) {
  SceneObject o;
  o.rotate_ypr(0.3f, 0.2f, 0.1f);
  Matrix before = o.local;
  o.scale_by(1, 1, 1);
  EXPECT_FALSE(o.scaled);
  for (int r = 0; r < 4; ++r) expect_row(o.local, r, matrix_row(before, r));
  // Set before scaling, because the radius is worked out from own_radius and the axis lengths: one
  // axis doubled is enough to make it 2.
  o.own_radius = 1;
  o.scale_by(2, 1, 1);
  EXPECT_TRUE(o.scaled);
  EXPECT_NEAR(vec3_length(matrix_row(o.local, 0)), 2.0f, 1e-5f);
  EXPECT_NEAR(vec3_length(matrix_row(o.local, 1)), 1.0f, 1e-5f);
  EXPECT_NEAR(o.radius, 2.0f, 1e-5f);  // bounds and radius follow the scale
}

// Setting a rotation replaces the three axes. On a scaled object their lengths are put back
// afterwards; on an unscaled one they come out as pure rotation rows, which removes stray lengths
// such as the 7 below.
TEST_F(Tree, SetRotationKeepsAxisLengthsOnlyWhenScaled) {
  SceneObject o;
  o.set_position(4, 5, 6);
  o.set_axis_scale(2, 3, 4);
  o.set_rotation_ypr(0.5f, -0.3f, 1.0f);
  EXPECT_NEAR(vec3_length(matrix_row(o.local, 0)), 2.0f, 1e-5f);
  EXPECT_NEAR(vec3_length(matrix_row(o.local, 1)), 3.0f, 1e-5f);
  EXPECT_NEAR(vec3_length(matrix_row(o.local, 2)), 4.0f, 1e-5f);
  expect_row(o.local, 3, {4, 5, 6});

  SceneObject plain;
  plain.local.m[0][0] = 7;  // stray length on an object not marked scaled
  plain.set_rotation_ypr(0.5f, -0.3f, 1.0f);
  Matrix r = matrix_rotation_yaw_pitch_roll(0.5f, -0.3f, 1.0f);
  for (int row = 0; row < 3; ++row) expect_row(plain.local, row, matrix_row(r, row));
}

TEST_F(Tree, TranslateLocalRotateAndReset) {
  SceneObject o;
  o.set_axis_scale(2, 1, 1);
  o.rotate_ypr(kPi / 2, 0, 0);  // x axis (length 2) now points along -z
  o.set_position(1, 1, 1);
  expect_row(o.local, 3, {1, 1, 1});  // turning kept the position
  // The local x axis is now (0,0,-2), so one local unit takes z from 1 to -1.
  o.translate_local(1, 0, 0);
  expect_row(o.local, 3, {1, 1, -1});  // one unit of a doubled axis
  o.set_velocity(1, 0, 0);
  // Beyond the matrices, reset must clear the scaled flag and the velocity; otherwise the object
  // would drift off again on its next update.
  o.reset_transform();
  EXPECT_TRUE(matrix_is_identity(o.local) && matrix_is_identity(o.world));
  EXPECT_FALSE(o.scaled || o.moving);
  EXPECT_EQ(o.velocity, (Vector3{}));

  // Rotation about axes parallel to the parent's through the object's own origin.
  SceneObject p;
  p.set_position(3, 0, 0);
  // Turning about the parent's origin would have swung p to (0,3,0); its position stays at (3,0,0)
  // and only the axes turn.
  p.rotate_ypr(0, 0, kPi / 2);
  expect_row(p.local, 3, {3, 0, 0});
  expect_row(p.local, 0, {0, 1, 0});
}

TEST_F(Tree, LookAtPointsTheZAxisAtTheTarget) {
  SceneObject target;
  target.set_position(10, 0, 0);
  SceneObject free_object;
  free_object.set_axis_scale(3, 3, 3);
  // The scale of 3 is not kept: the expected rows have unit length. With z at (1,0,0) and y up,
  // the x axis is their cross product y × z = (0,0,-1).
  free_object.look_at(target);
  expect_row(free_object.local, 2, {1, 0, 0});
  expect_row(free_object.local, 1, {0, 1, 0});
  expect_row(free_object.local, 0, {0, 0, -1});

  // Under a turned and moved parent the world axes point at the target.
  SceneObject parent, child;
  parent.set_position(0, 0, 10);
  parent.rotate_ypr(1.0f, 0, 0);
  parent.add_child(&child);
  child.look_at(target);
  // From (0,0,10) to (10,0,0) this is about (0.707, 0, -0.707). The checks read the world rows
  // because the local ones are relative to the parent's turn.
  Vector3 forward = vec3_normalize(target.world_position() - child.world_position());
  expect_row(child.world, 2, forward);
  expect_row(child.world, 1, {0, 1, 0});
  expect_row(child.world, 3, {0, 0, 10});

  // Straight above: a valid frame instead of zero axes.
  SceneObject above;
  // The target lies 5 units straight up, so the view direction is parallel to the up axis and
  // their cross product is zero; look_at has to pick another side axis.
  above.set_position(10, -5, 0);
  above.look_at(target);
  expect_row(above.local, 2, {0, 1, 0});
  EXPECT_NEAR(vec3_length(matrix_row(above.local, 0)), 1.0f, 1e-5f);
  EXPECT_NEAR(vec3_length(matrix_row(above.local, 1)), 1.0f, 1e-5f);
  // Unit lengths alone would also allow a skewed or mirrored frame; together with a determinant of
  // 1 they mean a proper rotation.
  EXPECT_NEAR(matrix_determinant(above.local), 1.0f, 1e-5f);
}

TEST_F(Tree, SavedPoseIsInFileCoordinates) {
  SceneObject o;
  o.set_position(1, 2, 3);
  proxie->origin_offset[0] = 100;
  proxie->origin_offset[2] = -200;
  o.save_pose();
  // Saving adds the origin offset: 1 + 100 = 101 and 3 - 200 = -197. Restoring takes it off again,
  // which gives (1,2,3) while the offset is unchanged.
  expect_row(o.saved_pose, 3, {101, 2, -197});
  o.set_position(50, 50, 50);
  o.restore_pose();
  expect_row(o.world, 3, {1, 2, 3});
}

TEST_F(Tree, BumpAndReflectReachObjectsByNameSubstring) {
  SceneObject root;
  CountingObject wheel, body, inner;
  wheel.set_name("left_wheel");
  body.set_name("body");
  inner.set_name("hub");
  root.add_child(&wheel);
  root.add_child(&body);
  body.add_child(&inner);
  root.set_bump_reflect_by_name(0.5f, 0.25f, "wheel");
  // The name asked for is only part of "left_wheel", and the two objects without it must stay
  // untouched even though the search visits them.
  EXPECT_EQ(wheel.bump_calls, 1);
  EXPECT_EQ(wheel.last_bump, 0.5f);
  EXPECT_EQ(body.bump_calls, 0);
  EXPECT_EQ(inner.bump_calls, 0);
  root.set_bump_reflect_by_name(1, 1, "");
  // These are lower bounds, so the test holds whether inner is reached once or also through a call
  // handed down by body.
  EXPECT_GE(body.bump_calls, 1);
  EXPECT_GE(inner.bump_calls, 1);
}

TEST_F(Tree, BoundsDisplayFlagsReachTheSubtree) {
  SceneObject root, child;
  root.add_child(&child);
  root.display_bounds();
  EXPECT_TRUE(root.show_bounds && child.show_bounds);
  root.hide_bounds();
  EXPECT_FALSE(root.show_bounds || child.show_bounds);
}

// One row of the table below. The object is visible when distance - radius is strictly less than
// the smaller of view_limit and view_distance.
struct VisibilityCase {
  const char* what;
  float distance;
  float radius;
  float view_limit;
  float view_distance;
  bool visible;
};

// The rows sit close to the limit: 12 - 2 = 10 is not below 10 and hides the object, 11.9 - 2 =
// 9.9 shows it, and 5010 - 20 = 4990 passes a view distance of 5000.
TEST_F(Tree, DistanceVisibilityUsesTheSmallerLimit) {
  const VisibilityCase cases[] = {
      {"near", 5, 0, 10, 5000, true},
      {"distance minus radius exactly the own limit", 12, 2, 10, 5000, false},
      {"just inside the own limit", 11.9f, 2, 10, 5000, true},
      {"own limit wins over a larger view distance", 20, 0, 10, 1e9f, false},
      {"view distance wins over a larger own limit", 20, 0, 1e6f, 15, false},
      {"beyond the view distance but the radius reaches in", 5010, 20, 1e6f, 5000, true},
  };
  for (const VisibilityCase& c : cases) {
    SceneObject o;
    o.set_position(0, 0, c.distance);
    o.radius = c.radius;
    o.view_limit = c.view_limit;
    proxie->view_distance = c.view_distance;
    o.render();
    EXPECT_EQ(o.visible, c.visible) << c.what;
    EXPECT_NEAR(o.camera_distance, c.distance, 1e-3f) << c.what;
    // Visibility can be worked out without drawing, and both ways must agree.
    o.update_visibility();
    EXPECT_EQ(o.visible, c.visible) << c.what << " (update_visibility)";
  }
}

TEST_F(Tree, AHiddenParentHidesItsSubtreeAndCullingOffShowsEverything) {
  Matrix camera = matrix_translation(0, 0, -3);
  proxie->camera_world = &camera;
  SceneObject far_group, near_child;
  far_group.set_position(0, 0, 10000);
  // The child's world z is 10000 - 10000 = 0, 3 units from the camera at z = -3. By distance alone
  // it would be visible, so only the hidden parent can hide it.
  far_group.add_child(&near_child);
  near_child.set_position(0, 0, -10000);  // back beside the camera
  far_group.render();
  EXPECT_FALSE(far_group.visible);
  EXPECT_FALSE(near_child.visible);
  EXPECT_NEAR(near_child.camera_distance, 3.0f, 1e-3f);  // measured all the same

  // With culling off, distance no longer matters, and the child comes back along with its parent.
  app->culling_off = 1;
  far_group.render();
  EXPECT_TRUE(far_group.visible);
  EXPECT_TRUE(near_child.visible);
  // The camera matrix is a local of this test while the hub lives until the fixture ends, so the
  // pointer is set back before the matrix goes out of scope.
  proxie->camera_world = &proxie->identity;
}

}  // namespace
