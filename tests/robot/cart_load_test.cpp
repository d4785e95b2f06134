// The two-wheeled cart fixture loads into exactly the tables its file and the building rules
// give.

#include "robot_world.h"

#include <cmath>

namespace {

using CartLoad = RobotWorld;

TEST_F(CartLoad, PartsAndJoints) {
  Robot* robot = load_robot("cart");
  ASSERT_NE(robot, nullptr);
  ASSERT_EQ(robot->component_count, 1);
  const Component& c = *robot->components[0];
  EXPECT_STREQ(c.name, "cart");
  ASSERT_EQ(c.part_count, 3);
  const char* models[] = {"parts\\box.x", "parts\\wheel.x", "parts\\wheel.x"};
  for (int i = 0; i < 3; ++i) {
    // part_body gives a part's body number in physics. In the first robot loaded the two run
    // alike; later components start higher.
    EXPECT_EQ(c.part_body[i], i);
    EXPECT_STREQ(c.parts[i]->name, models[i]);
    EXPECT_EQ(c.parts[i]->owner, robot);
    EXPECT_EQ(c.parts[i]->parent, objects);  // scattered after loading
    EXPECT_EQ(physics->owners[i], c.parts[i]);
    EXPECT_NE(physics->bodies[i], nullptr);
  }
  // The parts hang below objects by now, so the world position shows that moving them there kept
  // them in place.
  Vector3 left_wheel = c.parts[1]->world_position();
  EXPECT_NEAR(left_wheel.x, -1.2f, 1e-5);
  EXPECT_NEAR(left_wheel.y, 0.5f, 1e-5);
  EXPECT_EQ(physics->object_count, 3);
  ASSERT_EQ(c.joint_count, 2);
  EXPECT_EQ(c.joint_index[0], 0);
  EXPECT_EQ(c.joint_index[1], 1);
  EXPECT_EQ(physics->joint_count, 2);
  // are_connected takes body numbers: 0 is the box, 1 and 2 are the wheels.
  EXPECT_TRUE(physics->are_connected(0, 1));
  EXPECT_TRUE(physics->are_connected(0, 2));
  // The dummy stays a child of the robot, beside the view node.
  ASSERT_EQ(robot->child_count, 2);
  EXPECT_EQ(robot->children[0], robot->view);
  EXPECT_STREQ(robot->children[1]->name, "parts\\lamp.x");
  EXPECT_EQ(robot->children[1]->owner, robot);
  // Density 2: a 2 x 0.5 x 1 box and two cylinders of radius 0.5 and length 0.4.
  float expected_mass = 2.0f * (1.0f + 2.0f * 3.14159265f * 0.25f * 0.4f);
  EXPECT_NEAR(robot->total_mass, expected_mass, 1e-3);
  EXPECT_FLOAT_EQ(robot->force_limit, 50.0f);
}

TEST_F(CartLoad, InputsOutputsSoundsAndLights) {
  Robot* robot = load_robot("cart");
  ASSERT_NE(robot, nullptr);
  ASSERT_EQ(robot->input_count, 2);
  const char* input_names[] = {"left", "right"};
  // Input i drives joint i, whose bodies are the box, 0, and wheel i + 1.
  for (int i = 0; i < 2; ++i) {
    EXPECT_STREQ(robot->inputs.name[i], input_names[i]);
    EXPECT_EQ(robot->inputs.joint[i], i);
    EXPECT_EQ(robot->inputs.kind[i], INPUT_SPEED1);
    EXPECT_FLOAT_EQ(robot->inputs.min[i], -10.0f);
    EXPECT_FLOAT_EQ(robot->inputs.max[i], 10.0f);
    EXPECT_EQ(robot->inputs.body1[i], 0);
    EXPECT_EQ(robot->inputs.body2[i], i + 1);
  }

  struct OutputRow {
    const char* name;
    OutputKind kind;
  } const outputs[] = {{"eye", OUTPUT_DISTANCE},
                       {"heading", OUTPUT_DIRECTION},
                       {"collision", OUTPUT_COLLISION},
                       {"damage", OUTPUT_DAMAGE},
                       {"robot", OUTPUT_POSITION}};
  // The file's own outputs come first, then the three defaults. The defaults sit on the first part
  // of the first component, so all five rows share part and body 0.
  ASSERT_EQ(robot->output_count, 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(robot->outputs.name[i], outputs[i].name);
    EXPECT_EQ(robot->outputs.kind[i], outputs[i].kind) << outputs[i].name;
    EXPECT_EQ(robot->outputs.part[i], robot->components[0]->parts[0]);
    EXPECT_EQ(robot->outputs.body[i], 0);
  }

  // The component's sound, the three effect sounds, one engine sound per input.
  const char* sounds[] = {"horn", "beep", "laser", "shot", "speed1", "speed1"};
  // 1 + 3 + 2. The order matters because other code finds a sound by its offset from
  // component_sound_count.
  ASSERT_EQ(robot->sound_count, 6);
  EXPECT_EQ(robot->component_sound_count, 1);
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(robot->sounds.name[i], sounds[i]);

  ASSERT_EQ(robot->light_count, 1);
  EXPECT_STREQ(robot->lights.name[0], "lamp");
  // The first three values are the place, the fourth is the size.
  EXPECT_FLOAT_EQ(robot->lights.position_size[0][0], 0.0f);
  EXPECT_FLOAT_EQ(robot->lights.position_size[0][1], 1.0f);
  EXPECT_FLOAT_EQ(robot->lights.position_size[0][2], 0.5f);
  EXPECT_FLOAT_EQ(robot->lights.position_size[0][3], 0.3f);
  EXPECT_EQ(robot->lights.color[0], 0xFFFF0000u);
  EXPECT_EQ(robot->actuator_count, 0);
}

TEST_F(CartLoad, VariablesAreBoundInOrder) {
  Robot* robot = load_robot("cart");
  ASSERT_NE(robot, nullptr);
  const Program& p = *robot->program;
  const char* names[] = {"left",   "right", "eye",  "heading", "collision",
                         "damage", "robot", "horn", "lamp"};
  // Inputs take variables 0 and 1, outputs 2 to 6, the horn 7 and the lamp 8. Output 4 is
  // therefore variable 2 + 4 = 6. The effect and engine sounds get no variable, which is why six
  // sounds add only one.
  ASSERT_EQ(p.get_variable_count(), 9);
  for (int v = 0; v < 9; ++v) EXPECT_STREQ(p.variable_name(v), names[v]);
  EXPECT_EQ(robot->inputs.variable[1], 1);
  EXPECT_EQ(robot->outputs.variable[4], 6);
  EXPECT_EQ(robot->sounds.variable[0], 7);
  EXPECT_EQ(robot->lights.variable[0], 8);
  // All the names differ, so each output is the first one bound to its variable.
  for (int i = 0; i < robot->output_count; ++i) EXPECT_EQ(robot->outputs.first_of_variable[i], 1);
}

TEST_F(CartLoad, RobotFileTiesComponentsToTheFirst) {
  Robot* robot = load_robot("two_carts.cfg");
  ASSERT_NE(robot, nullptr);
  ASSERT_EQ(robot->component_count, 2);
  const Component& second = *robot->components[1];
  // The offset shifts everything in the component: its first part goes to z = 3 and its lamp from
  // 0.5 to 3.5.
  EXPECT_FLOAT_EQ(second.offset[2], 3.0f);
  ASSERT_EQ(second.part_count, 3);
  // Bodies are numbered through the whole robot, and the first cart has used 0 to 2.
  EXPECT_EQ(second.part_body[0], 3);
  EXPECT_NEAR(second.parts[0]->world_position().z, 3.0f, 1e-5);
  // Four wheel hinges, then the fixed joint between the two first parts.
  EXPECT_EQ(second.joint_index[0], 2);
  // The tie is made after all components are loaded: the hinges take 0 to 3, which leaves 4 for
  // it.
  EXPECT_EQ(robot->component_joint[1], 4);
  EXPECT_TRUE(physics->are_connected(0, 3));
  // Lights are placed relative to component 0.
  EXPECT_FLOAT_EQ(robot->lights.position_size[1][2], 3.5f);
  // Default outputs once, after both components' own.
  EXPECT_EQ(robot->output_count, 4 + 3);
  // Each cart has two outputs of its own, so the defaults start at index 4.
  EXPECT_STREQ(robot->outputs.name[4], "collision");
}

TEST_F(CartLoad, BareComponentStartsAtDensityOne) {
  data.write("components/plain.cfg", "[part] box 0 0.5 0\n");
  Robot* cart = load_robot("cart");  // leaves the density at 2
  ASSERT_NE(cart, nullptr);
  Robot* plain = load_robot("plain");
  ASSERT_NE(plain, nullptr);
  // The box has volume 1, so a density left over from the cart would show as a mass of 2.
  EXPECT_NEAR(plain->total_mass, 1.0f, 1e-5);
}

TEST_F(CartLoad, ReloadingRebuildsTheSameTables) {
  Robot* robot = load_robot("cart");
  ASSERT_NE(robot, nullptr);
  // load rebuilds the robot's own tables, but the old bodies and joints are cleared from physics
  // here first.
  physics->clear();
  // The argument is the robot's own name buffer. load must not wipe it before reading it, which
  // the next check confirms.
  robot->load(robot->file_name);
  EXPECT_STREQ(robot->file_name, "cart");
  EXPECT_EQ(robot->components[0]->part_count, 3);
  EXPECT_EQ(robot->input_count, 2);
  EXPECT_EQ(robot->output_count, 5);
  EXPECT_EQ(robot->sound_count, 6);
  // The view node and the dummy again: a second load must replace the old dummy, not add another.
  EXPECT_EQ(robot->child_count, 2);
  EXPECT_EQ(robot->program->get_variable_count(), 9);
}

TEST_F(CartLoad, ReadingRules) {
  struct Case {
    const char* what;
    const char* content;
    // A line with // anywhere is skipped whole, not just from the slashes on. In the second case
    // this drops the parts at 5 and at 1, and only the one at 2 is left.
    int parts;
    // Shows which line survived, as the cases place their boxes at different spots. An @ stops
    // reading even inside a comment or in the middle of a line, so nothing from it onwards counts.
    Vector3 first;  // world position of the first part
    // 2 is the default. Other keys may be indented, but [anim_rate] is recognised only at the very
    // start of a line.
    float anim_rate;
  } const cases[] = {
      {"capitals, three numbers", "[PART] BOX 1 2 3\n", 1, {1, 2, 3}, 2.0f},
      {"comment line skipped",
       "// [part] box 5 5 5\n[part] box 1 0 0 // trailing\n[part] box 2 0 0\n",
       1,
       {2, 0, 0},
       2.0f},
      {"comment with @ ends the data",
       "[part] box 1 0 0\n// see @ below\n[part] box 2 0 0\n",
       1,
       {1, 0, 0},
       2.0f},
      {"@ anywhere ends the data",
       "[part] box 1 0 0\nmail@home [part] box 2 0 0\n[part] box 3 0 0\n",
       1,
       {1, 0, 0},
       2.0f},
      {"indented key", "   [part]   box   4 0 0\n", 1, {4, 0, 0}, 2.0f},
      {"anim rate read at the line start", "[anim_rate] 5\n[part] box\n", 1, {0, 0, 0}, 5.0f},
      {"indented anim rate keeps 2", "  [anim_rate] 5\n[part] box\n", 1, {0, 0, 0}, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    data.write("components/rules.cfg", c.content);
    Robot* robot = load_robot("rules");
    ASSERT_NE(robot, nullptr);
    const Component& component = *robot->components[0];
    ASSERT_EQ(component.part_count, c.parts);
    Vector3 p = component.parts[0]->world_position();
    EXPECT_NEAR(p.x, c.first.x, 1e-5);
    EXPECT_NEAR(p.y, c.first.y, 1e-5);
    EXPECT_NEAR(p.z, c.first.z, 1e-5);
    EXPECT_STREQ(component.parts[0]->name, "parts\\box.x");
    EXPECT_FLOAT_EQ(robot->anim_rate, c.anim_rate);
    destroy_object(robot);
    physics->clear();
  }
}

TEST_F(CartLoad, WingsAndPropellers) {
  // Parts take their numbers from the order of the lines: box 0, propeller 1, wing 2, rocket 3.
  // The two joints list their bodies in opposite order, to show that the driven part is found on
  // either side.
  data.write("components/flyer.cfg",
             "[part] box\n[part] prop_left 0 1 0\n[part] wing 2 0 0 3 0.1 2\n[part] rocket 0 -1 0\n"
             "[joint] hinge 0 1 0 0 1 y\n[joint] slider 0 -1 0 3 0 y\n"
             "[input] spin 0 speed1 0 100\n[input] thrust 1 speed1 0 100\n");
  Robot* robot = load_robot("flyer");
  ASSERT_NE(robot, nullptr);
  ASSERT_EQ(robot->wing_count, 1);
  EXPECT_EQ(robot->wings.body[0], 2);
  // The scale 3, 0.1, 2 gives 3 x 2 = 6; the thin middle side is left out.
  EXPECT_FLOAT_EQ(robot->wings.area[0], 6.0f);
  ASSERT_EQ(robot->actuator_count, 2);
  EXPECT_EQ(robot->actuators.kind[0], ACTUATOR_PROP_LEFT);
  EXPECT_EQ(robot->actuators.body[0], 1);
  EXPECT_EQ(robot->actuators.input[0], 0);
  // The rocket is the joint's first body here.
  EXPECT_EQ(robot->actuators.kind[1], ACTUATOR_ROCKET);
  EXPECT_EQ(robot->actuators.body[1], 3);
  EXPECT_EQ(robot->actuators.input[1], 1);
  // The three effect sounds come first, then one engine sound per input. An input that drives an
  // actuator gets that actuator's sound in place of "speed1".
  EXPECT_STREQ(robot->sounds.name[robot->component_sound_count + 3], "prop");
  EXPECT_STREQ(robot->sounds.name[robot->component_sound_count + 4], "rocket");
}

TEST_F(CartLoad, AssemblyPartsKeepTheirPlaceInTheWorld) {
  data.write("components/arm.cfg",
             "[part] arm_assembly 0 0 2\n[joint] hinge 1 1 2 0 1 x\n[input] turn 0 speed1 -1 1\n"
             "[part] assembly_missing\n");
  Robot* robot = load_robot("arm");
  ASSERT_NE(robot, nullptr);
  const Component& c = *robot->components[0];
  EXPECT_STREQ(c.assembly, "assembly_missing");  // the last assembly line names it
  // One [part] line brings in both pieces of the assembly, and the missing assembly adds none. The
  // joint can name them as parts 0 and 1.
  ASSERT_EQ(c.part_count, 2);
  EXPECT_STREQ(c.parts[0]->name, "box_base");
  EXPECT_STREQ(c.parts[1]->name, "wheel_side");
  const Vector3 expected[] = {{0, 1, 2}, {1, 1, 2}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(c.parts[i]->parent, objects);
    EXPECT_EQ(c.parts[i]->owner, robot);
    // No piece may stay below another after loading, because each one has its own body and must
    // move freely.
    EXPECT_EQ(c.parts[i]->child_count, 0);
    EXPECT_EQ(c.part_body[i], i);
    Vector3 p = c.parts[i]->world_position();
    EXPECT_NEAR(p.x, expected[i].x, 1e-5);
    EXPECT_NEAR(p.y, expected[i].y, 1e-5);
    EXPECT_NEAR(p.z, expected[i].z, 1e-5);
  }
  // The origin agrees with the first piece, at (0, 1, 2), and not with the place (0, 0, 2) given
  // on the assembly's line.
  EXPECT_FLOAT_EQ(c.origin[1], 1.0f);
  EXPECT_FLOAT_EQ(c.origin[2], 2.0f);
  EXPECT_EQ(c.joint_index[0], 0);
  EXPECT_EQ(robot->inputs.joint[0], 0);
  EXPECT_NE(log_text().find("assembly parts\\assembly_missing.x not loaded"), std::string::npos);
}

TEST_F(CartLoad, DeletingTheRobotDeletesItsPartsBelowObjects) {
  Robot* robot = load_robot("cart");
  ASSERT_NE(robot, nullptr);
  // The parts are siblings of the robot, not its children, so deleting its subtree alone would
  // leave three objects behind.
  EXPECT_EQ(objects->child_count, 4);  // the robot and its three body parts
  destroy_object(robot);
  EXPECT_EQ(objects->child_count, 0);
}

}  // namespace
