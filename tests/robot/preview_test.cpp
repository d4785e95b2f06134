// Look-alikes of components and robots for the loading screens, and their descriptions.

#include "robot/component_preview.h"
#include "robot_world.h"

#include <string>

namespace {

using Preview = RobotWorld;

// Checks that preview_component_file and describe_robot_file hang models under a given parent and
// write descriptions into a buffer of fixed size, without touching physics. The constant is the
// cart's description as it must appear in both outputs, including a "[part]" line that has to stay
// text and build no model.
const char kCartText[] =
    "A cart with two wheels. [part] lines after the @ are description only:\n[part] box 0 0 0\n";

TEST_F(Preview, ComponentBuildsItsModelsAndAppendsItsText) {
  SceneObject parent;
  char text[16384] = "before\n";
  preview_component_file(&parent, "cart", 0.0f, 0.0f, 2.0f, text, sizeof text);
  ASSERT_EQ(parent.child_count, 4);  // three parts and the dummy
  // Models are added in the order of the file and the dummy comes last, so index 2 is the third
  // part.
  Vector3 wheel = parent.children[2]->world_position();
  EXPECT_NEAR(wheel.x, 1.2f, 1e-5);
  EXPECT_NEAR(wheel.z, 2.0f, 1e-5);
  // The dummy is placed from the first model: (0, 0.5, 2) + (0, 1, 0.5).
  Vector3 dummy = parent.children[3]->world_position();
  EXPECT_NEAR(dummy.y, 1.5f, 1e-5);
  EXPECT_NEAR(dummy.z, 4.5f, 1e-5);
  EXPECT_EQ(std::string(text), std::string("before\n") + kCartText);
  // A preview is only for show: none of its models may be registered as a physics object.
  EXPECT_EQ(physics->object_count, 0);
}

TEST_F(Preview, RobotListsItsComponents) {
  SceneObject parent;
  // Left unset because describe_robot_file starts the text afresh, whereas preview_component_file
  // appends to what is there.
  char text[16384];
  describe_robot_file(&parent, "two_carts", text, sizeof text);
  std::string rule = "=======================================\n";
  std::string expected = "Robot [two_carts] is made of these components\n\n" + rule + "\n" +
                         "Component 0 = cart\n" + kCartText + "Component 1 = cart\n" + kCartText +
                         rule + "Two carts in a row.\n";
  EXPECT_EQ(std::string(text), expected);
  // Two carts with three parts and one dummy each.
  EXPECT_EQ(parent.child_count, 8);
}

// Eight guard characters follow the usable space and must survive. The text must also end inside
// it: with size 1 there is room for the terminator alone.
TEST_F(Preview, TextStaysWithinTheBuffer) {
  SceneObject parent;
  for (int size : {1, 10, 60, 200}) {
    std::string buffer(size + 8, '#');
    describe_robot_file(&parent, "two_carts", buffer.data(), size);
    EXPECT_EQ(buffer.substr(size), std::string(8, '#')) << size;
    EXPECT_LT(std::strlen(buffer.c_str()), static_cast<size_t>(size));
    // Empties the parent so that models do not pile up from one size to the next.
    parent.release();
  }
}

// A missing component adds no text, but a robot that cannot be read still gets its heading and the
// first rule.
TEST_F(Preview, MissingFilesLeaveNothing) {
  SceneObject parent;
  char text[200] = "";
  preview_component_file(&parent, "nothing", 0, 0, 0, text, sizeof text);
  EXPECT_EQ(parent.child_count, 0);
  EXPECT_STREQ(text, "");
  describe_robot_file(&parent, "../cart", text, sizeof text);
  EXPECT_EQ(parent.child_count, 0);
  EXPECT_EQ(
      std::string(text),
      "Robot [../cart] is made of these components\n\n=======================================\n\n");
}

}  // namespace
