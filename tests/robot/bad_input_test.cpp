// Broken component and robot files load what they can, log what they skipped and never crash.

#include "robot_world.h"

#include <string>

namespace {

// Used to push a table past its end: 260 parts or components against a limit of 256, and 300
// lights against 256.
std::string repeat(const std::string& line, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line;
  return s;
}

std::string every_byte() {
  std::string s;
  for (int i = 0; i < 1024; ++i) {
    // 37 is odd, so 256 steps in a row give 256 different bytes; the 1,024 characters run through
    // the full set four times.
    char c = static_cast<char>((i * 37 + 11) & 0xFF);
    s += c == '@' ? ' ' : c;  // keep the lines after it in the data
  }
  // A valid part comes first, so the garbage has something to spoil. The bare keys after it show
  // that reading goes on: the last line is still parsed and logged as naming part -1.
  return "[part] box\n" + s + "\n[part]\n[joint]\n[input]\n[output] \x01 -1\n";
}

struct BadComponent {
  const char* what;
  std::string content;
  // What the component should end up with. A refused joint still counts as a joint where its line
  // keeps its number. own_outputs leaves out the three default outputs, which the check adds back.
  int parts, joints, inputs, own_outputs, lights;
  const char* logged;  // a piece of the log line, or null when nothing needs logging
};

using BadInput = RobotWorld;

TEST_F(BadInput, ComponentFilesLoadWhatTheyCan) {
  const BadComponent cases[] = {
      {"unknown keys", "[wheel] box 0 0 0\n[part] box 0 0.5 0\nhello world\n", 1, 0, 0, 0, 0,
       "no known key"},
      {"garbage number", "[part] box 1 abc 3\n", 1, 0, 0, 0, 0, "field 3 unreadable"},
      {"not a number", "[part] box 1 nan 3\n[light] l 0 0 0 inf\n", 1, 0, 0, 0, 1, "unreadable"},
      {"joint names a missing part",
       "[part] box\n[part] wheel 2 0 0\n[joint] hinge 0 0 0 0 5 x\n[joint] hinge 0 0 0 0 1 x\n"
       "[input] a 0 speed1 -1 1\n",
       2, 1, 1, 0, 0, "joint names part 0 or 5"},
      {"negative part number", "[part] box\n[joint] hinge 0 0 0 -1 0 x\n", 1, 0, 0, 0, 0,
       "joint names part -1"},
      {"input names a missing joint", "[part] box\n[input] a 3 speed1\n", 1, 0, 0, 0, 0,
       "names joint 3"},
      {"output names a missing part", "[part] box\n[output] o 9 distance\n", 1, 0, 0, 0, 0,
       "names part 9"},
      {"empty names", "[part] box\n[input]\n[output]\n[sound]\n[light]\n", 1, 0, 0, 0, 0, nullptr},
      {"too many lights", "[part] box\n" + repeat("[light] l 0 1 0 1 red\n", 300), 1, 0, 0, 0, 256,
       "light table full"},
      {"too many parts", repeat("[part] box 0 0.5 0\n", 260), 256, 0, 0, 0, 0,
       "more than 256 parts"},
      {"overlong line", "[part] box " + std::string(300, '1') + "\n[part] box 2 0 0\n", 1, 0, 0, 0,
       0, "longer than 255"},
      {"missing model", "[part] nothing 0 0 0\n[part] box\n[dummy] nothing\n", 1, 0, 0, 0, 0,
       "parts\\nothing.x not loaded"},
      {"model outside the data folder", "[part] ../../../etc/passwd\n[dummy] /etc/passwd\n", 0, 0,
       0, 0, 0, "not loaded"},
      {"model name too long", "[part] " + std::string(200, 'b') + "\n", 0, 0, 0, 0, 0, "too long"},
      {"line ends CR only", "[part] box\r[part] wheel 2 0 0\r\r[output] o 1 distance\r", 2, 0, 0, 1,
       0, nullptr},
      {"line ends CR LF", "[part] box\r\n[part] wheel 2 0 0\r\n", 2, 0, 0, 0, 0, nullptr},
      // The bare [joint] line joins part 0 to itself: a joint number with no joint.
      {"every byte", every_byte(), 1, 1, 0, 0, 0, "names part -1"},
      {"zero scale", "[part] box 0 0 0 0 0 0\n[part] box 0 0 0 -1 -1 -1\n", 2, 0, 0, 0, 0, nullptr},
      {"empty file", "", 0, 0, 0, 0, 0, nullptr},
      {"only a description", "@ all of it\n[part] box\n", 0, 0, 0, 0, 0, nullptr},
  };
  for (const BadComponent& c : cases) {
    SCOPED_TRACE(c.what);
    data.write("components/bad.cfg", c.content);
    // The log grows across all cases. Taking its length first limits the search to this load, so a
    // message from an earlier case cannot satisfy a later one.
    int log_before = d3d_app->log_length();
    Robot* robot = load_robot("bad");
    ASSERT_NE(robot, nullptr);
    // Even an empty file gives a component, which makes components[0] usable in every case.
    ASSERT_EQ(robot->component_count, 1);
    const Component& component = *robot->components[0];
    EXPECT_EQ(component.part_count, c.parts);
    EXPECT_EQ(component.joint_count, c.joints);
    EXPECT_EQ(robot->input_count, c.inputs);
    // The three extra are collision, damage and robot, added to every robot built from a
    // component.
    EXPECT_EQ(robot->output_count, c.own_outputs + 3);
    EXPECT_EQ(robot->light_count, c.lights);
    std::string log(d3d_app->log_buffer() + log_before, d3d_app->log_length() - log_before);
    // A null here only skips the search; it does not demand a silent log.
    if (c.logged) {
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
    // Both steps are needed before the next case: destroying the robot removes its objects, and
    // clearing the physics makes body and joint numbers start at 0 again.
    destroy_object(robot);
    physics->clear();
  }
}

// A refused joint keeps its joint number with no joint behind it: its input drives nothing,
// and never the joint made next.
TEST_F(BadInput, RefusedJointDrivesNothing) {
  data.write("components/bad.cfg",
             "[part] box\n[part] wheel 1.2 0 0\n[part] wheel -1.2 0 0\n"
             "[joint] hinge 0 0 0 1 1 x\n"  // a part joined to itself
             "[joint] hinge 1.1 0 0 0 1 x\n"
             "[joint] hinge 1.1 0 0 0 1 x\n"  // the same two bodies again: refused by physics
             "[joint] hinge -1.1 0 0 0 2 x\n"
             "[input] a 0 speed1 -10 10\n[input] b 1 speed1 -10 10\n"
             "[input] c 2 speed1 -10 10\n[input] d 3 speed1 -10 10\n");
  Robot* robot = load_robot("bad");
  ASSERT_NE(robot, nullptr);
  const Component& component = *robot->components[0];
  ASSERT_EQ(component.joint_count, 4);
  // joint_index turns a joint's number in the file into its number in physics. Of the four lines
  // the first and third are refused, so the file's 0, 1, 2, 3 become -1, 0, -1, 1.
  EXPECT_EQ(component.joint_index[0], -1);
  EXPECT_EQ(component.joint_index[1], 0);
  EXPECT_EQ(component.joint_index[2], -1);
  EXPECT_EQ(component.joint_index[3], 1);
  EXPECT_EQ(robot->inputs.joint[0], -1);
  EXPECT_EQ(robot->inputs.body1[0], -1);
  EXPECT_EQ(robot->inputs.body2[0], -1);
  EXPECT_EQ(robot->inputs.joint[2], -1);
  // Inputs 0 and 2 belong to the refused joints. If their file numbers were used as physics
  // numbers, input 0 would set the speed of joints[0]; both real hinges must stay at 0.
  robot->set_input(0, 5.0f);
  robot->set_input(2, 7.0f);
  EXPECT_NEAR(dJointGetHingeParam(physics->joints[0], dParamVel), 0.0, 1e-6);
  EXPECT_NEAR(dJointGetHingeParam(physics->joints[1], dParamVel), 0.0, 1e-6);
  EXPECT_NE(log_text().find("not made"), std::string::npos);
}

TEST_F(BadInput, DensityAndMassAtLeastAThousandth) {
  struct Case {
    const char* content;
    // An unscaled box has volume 1, so its mass equals the density: 3 gives 3, while 0 and -5 are
    // raised to 0.001. [mass] applies to each part, hence 7 + 7 = 14 for two boxes.
    float mass;
  } const cases[] = {
      {"[density] 0\n[part] box\n", 0.001f}, {"[density] -5\n[part] box\n", 0.001f},
      {"[mass] 0\n[part] box\n", 0.001f},    {"[mass] 7\n[part] box\n[part] box 3 0 0\n", 14.0f},
      {"[density] 3\n[part] box\n", 3.0f},
  };
  for (const auto& c : cases) {
    data.write("components/bad.cfg", c.content);
    Robot* robot = load_robot("bad");
    ASSERT_NE(robot, nullptr);
    EXPECT_NEAR(robot->total_mass, c.mass, 1e-5) << c.content;
    destroy_object(robot);
    physics->clear();
  }
}

TEST_F(BadInput, RobotFilesLoadWhatTheyCan) {
  data.write("components/plain.cfg", "[part] box 0 0.5 0\n");
  struct Case {
    const char* what;
    std::string content;
    // A component whose file cannot be opened still takes a place, so the first case counts 2. An
    // overlong line is dropped whole and takes none.
    int components;
    // An offset that is incomplete or out of range leaves z at 0: in "1 x 4" the 4 after the
    // unreadable field is not used.
    float third_offset_z;  // offset z of the last component
    const char* logged;
  } const cases[] = {
      {"missing component", "[comp] nothing 0 0 0\n[comp] plain 0 0 0\n", 2, 0.0f, "cannot open"},
      {"garbage offset", "[comp] plain 0 0 0\n[comp] plain 1 x 4\n", 2, 0.0f, "offset incomplete"},
      {"no offset", "[comp] plain\n", 1, 0.0f, "offset incomplete"},
      {"not a number", "[comp] plain 0 0 nan\n", 1, 0.0f, "offset incomplete"},
      {"offset past 1e9", "[comp] plain 0 0 -2e9\n", 1, 0.0f, "out of range"},
      {"component outside the data folder", "[comp] ../plain 0 0 0\n", 1, 0.0f, "cannot open"},
      {"too many components", repeat("[comp] plain 0 0 1\n", 260), 256, 1.0f,
       "more than 256 components"},
      {"overlong line", "[comp] plain 0 0 " + std::string(200, '2') + "\n[comp] plain 0 0 5\n", 1,
       5.0f, "too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    data.write("robots/bad.cfg", c.content);
    int log_before = d3d_app->log_length();
    // The extension chooses the folder: "bad.cfg" is read as a robot file from robots, while plain
    // "bad" is a single component from components.
    Robot* robot = load_robot("bad.cfg");
    ASSERT_NE(robot, nullptr);
    EXPECT_EQ(robot->component_count, c.components);
    if (robot->component_count > 0) {
      EXPECT_FLOAT_EQ(robot->components[robot->component_count - 1]->offset[2], c.third_offset_z);
    }
    std::string log(d3d_app->log_buffer() + log_before, d3d_app->log_length() - log_before);
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    destroy_object(robot);
    physics->clear();
  }
}

TEST_F(BadInput, MissingFilesGiveAnEmptyRobot) {
  // Without an extension the name stands for one component, which is made even though its file is
  // missing. That component brings the default outputs.
  Robot* robot = load_robot("nothing");
  ASSERT_NE(robot, nullptr);
  ASSERT_EQ(robot->component_count, 1);
  EXPECT_EQ(robot->components[0]->part_count, 0);
  // Defaults without a part: they measure nothing.
  EXPECT_EQ(robot->output_count, 3);
  EXPECT_EQ(robot->outputs.part[0], nullptr);
  // Nothing is compared afterwards; the check is that outputs with a null part are passed over
  // without a crash.
  robot->update_sensors();
  // A missing robot file names no components, so there are no default outputs either. The three
  // effect sounds do not depend on components and are still there.
  Robot* none = load_robot("nothing.cfg");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->component_count, 0);
  EXPECT_EQ(none->output_count, 0);
  EXPECT_EQ(none->sound_count, 3);
}

}  // namespace
