// Robots written back: a robot file of components and offsets, and a whole robot as one
// component file that builds into the same tables; failed writes keep the old file.

#include "robot_snapshot.h"
#include "robot_world.h"

#include <csignal>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class RobotWriters : public RobotWorld {
 protected:
  std::string component_text(const char* name) {
    return read_text(data.path() / "components" / (std::string(name) + ".cfg"));
  }
  void write_component(const char* name, const std::string& text) {
    std::ofstream(data.path() / "components" / (std::string(name) + ".cfg"), std::ios::binary)
        << text;
  }
  // Saves robot as a component, builds that component and compares; the written text is a
  // fixed point: the rebuilt robot writes it again word for word.
  Robot* round_trip(Robot* robot, const char* saved_name) {
    RobotSnapshot before = take_snapshot(*robot);
    EXPECT_TRUE(robot->save_component_file(saved_name));
    std::string first = component_text(saved_name);
    Robot* again = load_robot(saved_name);
    expect_same_robot(before, take_snapshot(*again));
    EXPECT_TRUE(again->save_component_file(saved_name));
    EXPECT_EQ(component_text(saved_name), first);
    return again;
  }
};

// Every fixture component, and the two-cart robot merged, with the world origin at zero and
// shifted: anchors are written where the parts are.
TEST_F(RobotWriters, ComponentFilesRoundTrip) {
  struct Case {
    const char* robot;
    float origin[3];
  } const cases[] = {{"cart", {0, 0, 0}},          {"grabber", {0, 0, 0}},
                     {"two_carts.cfg", {0, 0, 0}}, {"cart", {130, 0, -70}},
                     {"grabber", {-40, 10, 250}},  {"two_carts.cfg", {300, 0, 300}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.robot);
    std::copy(c.origin, c.origin + 3, proxie->origin_offset);
    Robot* robot = load_robot(c.robot);
    ASSERT_GT(robot->component_count, 0);
    robot->gather_parts();
    robot->rotate_ypr(0.7f, 0.0f, 0.0f);
    robot->set_position(2.0f, 0.5f, -1.0f);
    robot->scatter_parts();
    round_trip(robot, "saved");
  }
}

TEST_F(RobotWriters, WrittenFormKeepsRangesMassesAndAxisWords) {
  write_component("axes",
                  "[mass] 0.5\n[part] box 0 0.5 0\n[part] box 0 0.5 2\n[density] 3\n"
                  "[part] box 0 0.5 4\n[part] box 0 0.5 6\n[part] box 0 0.5 8\n"
                  "[joint] hinge2 0 0.5 1 0 1 x\n[joint] universal 0 0.5 3 1 2 y\n"
                  "[joint] slider 0 0.5 5 2 3 z\n[joint] hinge 0 0.5 7 3 4 y2\n"
                  "[input] a 0 speed2 -1 1\n[sound] horn 7.5\n[anim_rate] 4\n");
  Robot* robot = load_robot("axes");
  ASSERT_EQ(robot->components[0]->joint_count, 4);
  Robot* again = round_trip(robot, "axes_saved");
  std::string text = component_text("axes_saved");
  for (const char* line :
       {"[mass]\t0.5\n[part]\tbox\t0.00\t0.00\t0.00", "[density]\t3\n[part]\tbox\t0.00\t0.00\t4.00",
        "\t0\t1\tx\n", "\t1\t2\ty\n", "\t2\t3\tz\n", "\t3\t4\ty2\n", "[sound]\thorn\t7.5\n",
        "[anim_rate]\t4\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_FLOAT_EQ(again->anim_rate, 4.0f);
  // A joint made without a word is named by its axes.
  again->components[0]->joint_axis[0][0] = '\0';
  again->components[0]->joint_axis[3][0] = '\0';
  ASSERT_TRUE(again->save_component_file("axes_derived"));
  text = component_text("axes_derived");
  EXPECT_NE(text.find("\t0\t1\tx1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\t3\t4\ty\n"), std::string::npos) << text;
}

TEST_F(RobotWriters, TwoComponentsMergeWithOneFixedLine) {
  Robot* robot = load_robot("two_carts.cfg");
  ASSERT_EQ(robot->component_count, 2);
  ASSERT_TRUE(robot->save_component_file("merged"));
  std::string text = component_text("merged");
  EXPECT_NE(text.find("[joint]\tfixed\t0.00\t0.00\t0.00\t0\t3\tx1\n"), std::string::npos) << text;
  // The second cart's joints number its parts after the first cart's.
  EXPECT_NE(text.find("\t3\t4\tx\n"), std::string::npos) << text;
  Robot* merged = load_robot("merged");
  ASSERT_EQ(merged->component_count, 1);
  EXPECT_EQ(merged->components[0]->part_count, 6);
  EXPECT_EQ(merged->components[0]->joint_count, 5);
  // The first part is the origin, unturned; the robot stands on the ground.
  EXPECT_NE(text.find("[part]\tbox\t0.00\t0.00\t0.00\t2.00\t0.50\t1.00\t0.00\t0.00\t0.00\n"),
            std::string::npos);
  robot->gather_parts();
  EXPECT_NEAR(robot->world_position().y + robot->bounds_min.y, 0.0f, 1e-4f);
  EXPECT_NEAR(robot->world_position().x, 0.0f, 1e-4f);
  robot->scatter_parts();
}

TEST_F(RobotWriters, DisabledPartsAndTheirRowsAreLeftOut) {
  Robot* robot = load_robot("grabber");
  ASSERT_EQ(robot->components[0]->part_count, 2);
  robot->components[0]->parts[0]->enabled = false;
  robot->lights.color[0] = 0xFF123456u;
  ASSERT_TRUE(robot->save_component_file("half"));
  std::string text = component_text("half");
  // One part left, numbered 0; the hinge and its input go, the base's outputs go.
  EXPECT_EQ(text.find("\n[joint]"), std::string::npos);
  EXPECT_EQ(text.find("\n[input]"), std::string::npos);
  EXPECT_NE(text.find("[output]\tgrab\t0\tmagnet\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[output]\ttip\t0\tposition\n"), std::string::npos);
  EXPECT_EQ(text.find("[output]\tgun"), std::string::npos);
  EXPECT_NE(text.find("\twhite\n"), std::string::npos);
}

TEST_F(RobotWriters, RobotFileLeavesOutTheSkippedRow) {
  std::ofstream(data.path() / "robots" / "three.cfg")
      << "[comp] cart 0 0 0\n[comp] grabber 0 0 3\n[comp] cart 4 0 0\n";
  Robot* robot = load_robot("three.cfg");
  ASSERT_EQ(robot->component_count, 3);
  ASSERT_TRUE(robot->save_file("all", kNoIndex));
  RobotSnapshot all = take_snapshot(*robot);
  robot->move_component(2, 0.25f, 0.0f, 0.0f);
  ASSERT_TRUE(robot->save_file("two", 1));
  EXPECT_STREQ(robot->file_name, "two");
  EXPECT_EQ(read_text(data.path() / "robots" / "two.cfg"),
            "\n// [comp]\tname\tdx\tdy\tdz\n// ------\t----\t--\t--\t--\n\n"
            "[comp]\tcart\t0.00\t0.00\t0.00\n[comp]\tcart\t4.25\t0.00\t0.00\n"
            "\n@\nThis robot was saved by the program\n");
  Robot* again = load_robot("all.cfg");
  ASSERT_EQ(again->component_count, 3);
  EXPECT_STREQ(again->components[1]->name, "grabber");
  expect_same_robot(all, take_snapshot(*again));
}

// A write that fails keeps the old file, says so and leaves the robot's name alone; names
// outside the data folder are refused.
TEST_F(RobotWriters, FailedWritesKeepTheOldFile) {
  Robot* robot = load_robot("cart");
  const std::string old_text = "[comp] cart 0 0 0\n";
  std::ofstream(data.path() / "robots" / "kept.cfg") << old_text;
  write_component("kept", old_text);
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 16;  // shorter than either file
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool robot_written = robot->save_file("kept", kNoIndex);
  bool component_written = robot->save_component_file("kept");
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(robot_written);
  EXPECT_FALSE(component_written);
  EXPECT_EQ(read_text(data.path() / "robots" / "kept.cfg"), old_text);
  EXPECT_EQ(component_text("kept"), old_text);
  EXPECT_STREQ(robot->file_name, "cart");
  EXPECT_STREQ(proxie->status_text, "Could not write components\\kept.cfg");
  EXPECT_NE(log_text().find("Could not write robots\\kept.cfg"), std::string::npos);
  for (const char* name : {"..\\outside", "sub\\..\\..\\outside", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(robot->save_file(name, kNoIndex));
    EXPECT_FALSE(robot->save_component_file(name));
  }
  EXPECT_FALSE(fs::exists(data.path().parent_path() / "outside.cfg"));
  EXPECT_STREQ(robot->file_name, "cart");
}

}  // namespace
