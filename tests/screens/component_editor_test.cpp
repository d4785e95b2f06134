// The component editor, driven by the mouse: parts and dummies added, placed, scaled and
// removed; joints of every kind from the "Joint Type" list with the inputs they bring, removed
// with the inputs renumbered; lights named and listed by colour; and the component saved and
// loaded back.

#include "editor_driver.h"

#include "physics/physics_world.h"
#include "robot/component.h"
#include "robot/robot_snapshot.h"

#include <cmath>
#include <filesystem>

namespace {

// Drives the component editor by its own controls and then reads the outcome from the robot, the
// physics world, the painter and the scene proxy. A test opens the screen, adds parts, joins them
// by list row and checks both the lists and the data behind them. The window helpers find lists
// and sliders by their place among the screen's children, so they depend on the order in which the
// screen creates them. The name of a component to open travels through the painter's message box
// fields, which must be filled before the screen opens. Many tests end with a save so that no
// unsaved work is left to raise a question.
struct ComponentEditor : EditorDriver {
  Window& open_on(const char* component) {
    // The answer and the name must be in place before open, because the screen looks for them
    // while it opens.
    g_painter->msgbox_answer = 1;
    std::snprintf(g_painter->msgbox_input, sizeof g_painter->msgbox_input, "%s", component);
    return open(ScreenId::edit_components);
  }
  // A fresh component with the given models as parts, the last one chosen.
  Window& open_new(std::initializer_list<const char*> models) {
    // The loop tests call this again while the editor is already open, so they save first;
    // otherwise unsaved work would bring up a question.
    Window& w = open(ScreenId::edit_components);
    click(w, "New Component");
    for (const char* model : models) add_part(w, model);
    return w;
  }
  void add_part(Window& w, const char* model) {
    choose(models(w), model);
    click(w, "Add Part");
  }
  // Children are taken by position: a list inserted before one of these shifts all that follow.
  // Child 0 holds the component names, and the save test reads it directly.
  Window& models(Window& w) { return *w.children[1]; }
  Window& parts(Window& w) { return *w.children[2]; }
  Window& joint_types(Window& w) { return *w.children[3]; }
  Window& joints(Window& w) { return *w.children[4]; }
  Window& lights(Window& w) { return *w.children[5]; }
  // Axis 0, 1 or 2 gives child 6, 7 or 8. The same three sliders serve position, scale and lights,
  // depending on what is being edited.
  Window& slider(Window& w, int axis) { return *w.children[6 + axis]; }
  Component& component() { return *robot()->components[0]; }
  // Valid for rows that are real parts. A dummy is listed among them too, but is reached through
  // the robot's children.
  SceneObject& part_object(int row) { return *component().parts[row]; }

  // The end buttons read "Set Object A" or, once set, "A = <part> - <row>".
  Control& end_button(Window& w, char end) {
    // The caption changes once an end is set, so the button is looked up by either form on every
    // use instead of being kept by its text.
    for (int i = 0; i < w.control_count; ++i) {
      const char* text = w.controls[i]->text;
      // A control may carry no text at all, so this comes before any character is read.
      if (!text) continue;
      // For end 'A' this accepts "A = box - 0". The tests run left to right, so an empty caption
      // stops at the first character and nothing past its end is read.
      if (text[0] == end && text[1] == ' ' && text[2] == '=') return *w.controls[i];
      // "Set Object " is 11 characters long, so the letter of the end stands at index 11.
      if (std::strncmp(text, "Set Object ", 11) == 0 && text[11] == end) return *w.controls[i];
    }
    ADD_FAILURE() << "no end button " << end;
    // ADD_FAILURE does not leave the function, and a reference has to be returned, so the first
    // control stands in and the test goes on as failed.
    return *w.controls[0];
  }
  // Part a becomes end A and part b end B, which is the order shown in the joint list: rows 0 and
  // 2 give "HingeZ - 0 - 2". Success is not checked here, so the tests of refused joints can use
  // it too.
  void join(Window& w, int a, int b, const char* type) {
    choose_row(parts(w), a);
    click_control(w, end_button(w, 'A'));
    choose_row(parts(w), b);
    click_control(w, end_button(w, 'B'));
    choose(joint_types(w), type);
    click(w, "Add Joint");
  }
  // One entry of the robot's parallel input arrays gathered into a record. The joint is an index
  // into the physics joints, or kNoIndex once that joint has been removed.
  struct Input {
    std::string name;
    InputKind kind;
    float min, max;
    int joint;
  };
  // The names are copied into strings, so a list taken here does not change with later edits.
  std::vector<Input> inputs() {
    std::vector<Input> out;
    const Robot& r = *robot();
    for (int i = 0; i < r.input_count; ++i)
      out.push_back({r.inputs.name[i], r.inputs.kind[i], r.inputs.min[i], r.inputs.max[i],
                     r.inputs.joint[i]});
    return out;
  }
};

TEST_F(ComponentEditor, OpensOnTheHandedOverComponentOrElseTheScratchOne) {
  Window& w = open_on("cart");
  ASSERT_NE(robot(), nullptr);
  EXPECT_STREQ(robot()->file_name, "cart");
  EXPECT_EQ(std::string(w.first_control(CTRL_EDIT)->text), "cart");
  // Opening uses up the hand-over. Were the answer left at 1, the second opening below would ask
  // for the cart again instead of the scratch component.
  EXPECT_EQ(g_painter->msgbox_answer, 0);
  EXPECT_EQ(g_scene_proxie->show_joints, 1);
  EXPECT_EQ(g_scene_proxie->editor_mode, kEditMode);
  EXPECT_EQ(rows(parts(w)).size(), 6u);  // the cart's parts, by their model names
  EXPECT_EQ(rows(parts(w))[4], "sensor");
  EXPECT_EQ(rows(joints(w)).size(), 5u);
  EXPECT_EQ(rows(joints(w))[0], "HingeX - 0 - 1");
  EXPECT_EQ(edit_components_status().choice, 1);
  click(w, "Close");
  frame();

  // An empty scratch file makes the expected part list empty, whatever the bundled data holds
  // under that name.
  data.write("components/new_component.cfg", "");
  Window& again = open(ScreenId::edit_components);
  EXPECT_STREQ(robot()->file_name, "new_component");
  EXPECT_TRUE(rows(parts(again)).empty());
}

TEST_F(ComponentEditor, ModelsInSubFoldersAreListedWithTheirFolder) {
  data.write("parts/kit/tiny_box.x", data.read("parts/box.x"));
  Window& w = open_new({});
  std::vector<std::string> listed = rows(models(w));
  // The folder is joined with a backslash in the list, although the file was written with a
  // forward slash.
  EXPECT_NE(std::find(listed.begin(), listed.end(), "kit\\tiny_box"), listed.end());
  EXPECT_NE(std::find(listed.begin(), listed.end(), "box"), listed.end());
  add_part(w, "kit\\tiny_box");
  // The folder serves only to choose the model; the part is listed by the bare model name.
  EXPECT_EQ(rows(parts(w)), std::vector<std::string>{"tiny_box"});
}

TEST_F(ComponentEditor, APartNamedLikeASensorMagnetOrLaserAddsItsOutput) {
  struct Case {
    const char* model;
    const char* prefix;
    OutputKind kind;
  };
  const Case cases[] = {{"sensor", "sensor", OUTPUT_DISTANCE},
                        {"magnet", "magnet", OUTPUT_MAGNET},
                        {"laser", "laser", OUTPUT_LASER}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    Window& w = open_new({"box"});
    // Counted after the box is in, so the outputs a robot already has are included. The new
    // output's number is this count: with three present, a sensor becomes "sensor3".
    int before = robot()->output_count;
    add_part(w, c.model);
    ASSERT_EQ(robot()->output_count, before + 1);
    char name[32];
    std::snprintf(name, sizeof name, "%s%d", c.prefix, before);
    EXPECT_STREQ(robot()->outputs.name[before], name);
    EXPECT_EQ(robot()->outputs.kind[before], c.kind);
    // The box is part 0, so the output must point at part 1, the model just added.
    EXPECT_EQ(robot()->outputs.part[before], &part_object(1));
    EXPECT_EQ(component().part_count, 2);
    EXPECT_EQ(chosen(parts(w)), c.model);
    EXPECT_TRUE(edit_components_status().unsaved);
    add_part(w, "box");  // a plain model adds none
    EXPECT_EQ(robot()->output_count, before + 1);
    EXPECT_TRUE(g_physics->object_count >= 3);
    click(w, "Save Component");  // leaves nothing to ask about
  }
}

TEST_F(ComponentEditor, ScalingClampsEachAxisAtOneTenth) {
  Window& w = open_new({"box"});
  click(w, "Scale");
  EXPECT_NE(find_control(w, "Scale X = 1.00"), nullptr);
  // 4000 pixels is far more than the slider's travel, so the thumb ends at its stop and the result
  // does not depend on the exact pixel scale.
  drag_slider(slider(w, 0), -4000);
  drag_slider(slider(w, 0), -4000);  // from the least scale, further down stays there
  drag_slider(slider(w, 2), 40);
  // The scale is read from the matrix itself: the length of row 0, 1 or 2 is the scale along X, Y
  // or Z. Y was not dragged and must still be 1.
  const Matrix& local = part_object(0).local;
  EXPECT_NEAR(vec3_length(matrix_row(local, 0)), 0.1f, 1e-4f);
  EXPECT_NEAR(vec3_length(matrix_row(local, 1)), 1.0f, 1e-4f);
  float z = vec3_length(matrix_row(local, 2));
  EXPECT_GT(z, 1.0f);
  // One drag can add at most 1 to the starting scale of 1, so 2 is the upper bound, with a little
  // room for rounding.
  EXPECT_LE(z, 2.0f + 1e-4f);
  EXPECT_NE(find_control(w, "Scale X = 0.10"), nullptr);
  click(w, "Position");
  // Switching back to Position relabels the sliders and shows that scaling did not move the part.
  EXPECT_NE(find_control(w, "Pos X = 0.00"), nullptr);
}

TEST_F(ComponentEditor, ADummyMovesRelativeToTheRobotByAtMostOneUnit) {
  Window& w = open_new({"box"});
  choose(models(w), "sphere");
  click(w, "Add Dummy");
  ASSERT_EQ(rows(parts(w)), (std::vector<std::string>{"box", "sphere"}));
  EXPECT_EQ(chosen(parts(w)), "sphere");
  robot()->move_children_by(0, 0, 0);
  // The dummy was added last, so it is the robot's last child.
  SceneObject& dummy = *robot()->children[robot()->child_count - 1];
  float before = dummy.world_position().x;
  drag_slider(slider(w, 0), 4000);
  // Only the difference is checked, so the place where the dummy first appears does not matter.
  EXPECT_NEAR(dummy.world_position().x - before, 1.0f, 1e-3f);
  EXPECT_EQ(dummy.parent, robot());
}

TEST_F(ComponentEditor, JointTypesSetTypeAxisModeAndInputs) {
  // A quarter turn in radians, half of pi: the limit on either side for hinges driven by angle and
  // for universal joints.
  constexpr float h = 1.5707963f;
  struct Case {
    const char* type;
    const char* line;
    JointKind kind;
    const char* axis_word;
    std::vector<Input> inputs;
  };
  // Each row gives the entry chosen in the type list, the word shown in the joint list, the
  // physics kind, the axis word and the inputs expected. The first two can differ: "Motor" makes a
  // fixed joint listed as "Fixed", and only its speed input from 0 to 100 sets it apart.
  const std::vector<Case> cases = {
      {"Fixed", "Fixed", JointKind::fixed, "x", {}},
      {"Ball", "Ball", JointKind::ball, "x", {}},
      {"Motor", "Fixed", JointKind::fixed, "x", {{"motor1", INPUT_SPEED1, 0, 100, 0}}},
      {"HingeX - Angle", "HingeX", JointKind::hinge, "x", {{"hinge1", INPUT_ANGLE1, -h, h, 0}}},
      {"HingeY - Angle", "HingeY", JointKind::hinge, "y", {{"hinge1", INPUT_ANGLE1, -h, h, 0}}},
      {"HingeZ - Angle", "HingeZ", JointKind::hinge, "z", {{"hinge1", INPUT_ANGLE1, -h, h, 0}}},
      {"HingeX - Speed", "HingeX", JointKind::hinge, "x", {{"hinge1", INPUT_SPEED1, -50, 50, 0}}},
      {"HingeY - Speed", "HingeY", JointKind::hinge, "y", {{"hinge1", INPUT_SPEED1, -50, 50, 0}}},
      {"HingeZ - Speed", "HingeZ", JointKind::hinge, "z", {{"hinge1", INPUT_SPEED1, -50, 50, 0}}},
      {"HingeX - Free", "HingeX", JointKind::hinge, "x", {}},
      {"HingeY - Free", "HingeY", JointKind::hinge, "y", {}},
      {"HingeZ - Free", "HingeZ", JointKind::hinge, "z", {}},
      {"Hinge2",
       "Hinge2",
       JointKind::hinge2,
       "x",
       {{"hinge2_a", INPUT_ANGLE1, -1, 1, 0}, {"hinge2_b", INPUT_SPEED2, 0, 10, 0}}},
      {"SliderX", "SliderX", JointKind::slider, "x", {{"slider1", INPUT_ANGLE1, 0, 1, 0}}},
      {"SliderY", "SliderY", JointKind::slider, "y", {{"slider1", INPUT_ANGLE1, 0, 1, 0}}},
      {"SliderZ", "SliderZ", JointKind::slider, "z", {{"slider1", INPUT_ANGLE1, 0, 1, 0}}},
      {"UniverX",
       "UniverX",
       JointKind::universal,
       "x",
       {{"univer1a", INPUT_ANGLE1, -h, h, 0}, {"univer1b", INPUT_ANGLE2, -h, h, 0}}},
      {"UniverY",
       "UniverY",
       JointKind::universal,
       "y",
       {{"univer1a", INPUT_ANGLE1, -h, h, 0}, {"univer1b", INPUT_ANGLE2, -h, h, 0}}},
      {"UniverZ",
       "UniverZ",
       JointKind::universal,
       "z",
       {{"univer1a", INPUT_ANGLE1, -h, h, 0}, {"univer1b", INPUT_ANGLE2, -h, h, 0}}},
  };
  // Guards the table: a joint type dropped from it by accident would otherwise go unnoticed.
  EXPECT_EQ(static_cast<int>(cases.size()), 19);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Every case starts from a fresh component, so the numbers in input names begin at 1 again and
    // "hinge1" is right in each round.
    Window& w = open_new({"box", "sphere"});
    EXPECT_EQ(robot()->input_count, 0);
    join(w, 0, 1, c.type);
    ASSERT_EQ(component().joint_count, 1);
    int joint = component().joint_index[0];
    EXPECT_EQ(g_physics->joint_kind(joint), c.kind);
    EXPECT_STREQ(component().joint_axis[0], c.axis_word);
    EXPECT_EQ(rows(joints(w)), std::vector<std::string>{std::string(c.line) + " - 0 - 1"});
    std::vector<Input> got = inputs();
    // Must stop the test on a mismatch, because the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(got.size(), c.inputs.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, c.inputs[i].name);
      EXPECT_EQ(got[i].kind, c.inputs[i].kind);
      EXPECT_NEAR(got[i].min, c.inputs[i].min, 1e-5f);
      EXPECT_NEAR(got[i].max, c.inputs[i].max, 1e-5f);
      EXPECT_EQ(got[i].joint, joint);
      // The bodies follow the ends: body1 is the part set as A, body2 the part set as B.
      EXPECT_EQ(robot()->inputs.body1[i], component().part_body[0]);
      EXPECT_EQ(robot()->inputs.body2[i], component().part_body[1]);
    }
    EXPECT_TRUE(edit_components_status().unsaved);
    EXPECT_EQ(edit_components_status().choice, 0);
    // Clears the unsaved mark, so the next round can start a new component without being asked
    // about this one.
    click(w, "Save Component");
  }
}

TEST_F(ComponentEditor, AddJointRefusesTheSamePartTwiceAndPartsAlreadyJoined) {
  Window& w = open_new({"box", "sphere"});
  click(w, "Add Joint");  // both ends unset
  EXPECT_EQ(component().joint_count, 0);
  join(w, 1, 1, "Ball");
  EXPECT_EQ(component().joint_count, 0);
  join(w, 0, 1, "Ball");
  EXPECT_EQ(component().joint_count, 1);
  // The ends are swapped and the type differs, yet 1 - 0 is the same pair as 0 - 1 and is refused.
  join(w, 1, 0, "Fixed");
  EXPECT_EQ(component().joint_count, 1);
  EXPECT_TRUE(asking("Selection Error"));
  EXPECT_STREQ(g_painter->msgbox_text, "Objects are already connected");
  // The box is answered before the editor is clicked again.
  answer("OK");
  click(w, "Save Component");
}

TEST_F(ComponentEditor, TwoHinge2JointsNameTheirInputsWithoutANumber) {
  Window& w = open_new({"box", "sphere", "sphere"});
  join(w, 0, 1, "Hinge2");
  join(w, 0, 2, "Hinge2");
  std::vector<std::string> names;
  for (const Input& in : inputs()) names.push_back(in.name);
  // Input names need not be unique: here two pairs share theirs, and only the joint index tells
  // them apart.
  EXPECT_EQ(names, (std::vector<std::string>{"hinge2_a", "hinge2_b", "hinge2_a", "hinge2_b"}));
  click(w, "Save Component");
}

TEST_F(ComponentEditor, RemovingTheFirstOfThreeJointsRenumbersTheInputsOfTheOthers) {
  Window& w = open_new({"box", "sphere", "sphere", "sphere"});
  // Each of these three types brings exactly one input, so inputs 0, 1 and 2 start out on joints
  // 0, 1 and 2.
  join(w, 0, 1, "HingeX - Angle");
  join(w, 0, 2, "HingeZ - Speed");
  join(w, 0, 3, "SliderY");
  EXPECT_EQ(rows(joints(w))[1], "HingeZ - 0 - 2");
  choose_row(joints(w), 0);
  EXPECT_EQ(g_scene_proxie->selected_joint, component().joint_index[0]);
  click(w, "Remove Joint");
  ASSERT_EQ(component().joint_count, 2);
  EXPECT_EQ(g_physics->joint_count, 2);
  EXPECT_EQ(rows(joints(w)), (std::vector<std::string>{"HingeZ - 0 - 2", "SliderY - 0 - 3"}));
  std::vector<Input> got = inputs();
  // Three inputs remain for two joints. The second and third keep their places in the list, while
  // their joint numbers drop from 1 and 2 to 0 and 1.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].joint, kNoIndex);  // the removed joint's input stays, driving nothing
  EXPECT_EQ(got[1].joint, 0);
  EXPECT_EQ(got[2].joint, 1);
  EXPECT_EQ(component().joint_index[0], 0);
  EXPECT_EQ(component().joint_index[1], 1);
  // The axis words must move up with their joints: "z" belonged to the second joint and "y" to the
  // third.
  EXPECT_STREQ(component().joint_axis[0], "z");
  EXPECT_STREQ(component().joint_axis[1], "y");
  click(w, "Save Component");
}

TEST_F(ComponentEditor, APartThatAJointUsesIsNotRemoved) {
  Window& w = open_new({"box", "sphere", "sphere"});
  join(w, 0, 1, "Ball");
  join(w, 0, 2, "Ball");
  choose_row(parts(w), 2);
  click(w, "Remove Part");
  EXPECT_TRUE(asking("Part cannot be removed"));
  EXPECT_STREQ(g_painter->msgbox_text, "Please remove joint [2] first");
  // The refusal also chooses the joint that stands in the way, so it can be removed next.
  EXPECT_EQ(chosen(joints(w)), "Ball - 0 - 2");
  EXPECT_EQ(rows(parts(w)).size(), 3u);
  EXPECT_TRUE(part_object(2).enabled);
  answer("OK");
  click(w, "Save Component");
}

TEST_F(ComponentEditor, RemovePartWritesTheScratchComponentWithoutItAndTheJointsStillRight) {
  // The sensor sits between the two joined parts on purpose: removing it moves the sphere from row
  // 2 to row 1, and the joint has to follow.
  Window& w = open_new({"box", "sensor", "sphere"});
  join(w, 0, 2, "HingeY - Angle");
  choose_row(parts(w), 1);
  click(w, "Remove Part");
  EXPECT_EQ(rows(parts(w)), (std::vector<std::string>{"box", "sphere"}));
  EXPECT_EQ(rows(joints(w)), std::vector<std::string>{"HingeY - 0 - 1"});
  // Read without any click on Save: removing the part writes this file by itself.
  std::string written = file("components/new_component.cfg");
  EXPECT_EQ(written.find("[part]\tsensor"), std::string::npos);
  EXPECT_EQ(written.find("sensor0"), std::string::npos);
  // The joint between the box and the sphere, now parts 0 and 1, with its input.
  EXPECT_NE(written.find("\t0\t1\ty"), std::string::npos) << written;
  EXPECT_NE(written.find("[input]\thinge1\t0\tangle1"), std::string::npos) << written;
}

TEST_F(ComponentEditor, RemovingAnAnimatedDummyLeavesNoActuatorHoldingIt) {
  Window& w = open_on("turret");
  std::vector<std::string> listed = rows(parts(w));
  auto at = std::find(listed.begin(), listed.end(), "anim_radar");
  ASSERT_NE(at, listed.end());
  int row = static_cast<int>(at - listed.begin());
  choose_row(parts(w), row);
  EXPECT_EQ(chosen(parts(w)), "anim_radar");
  // Taken before the removal and afterwards only compared as an address, never followed, since the
  // object may no longer exist.
  const SceneObject* dummy = nullptr;
  for (int i = 0; i < robot()->actuator_count; ++i)
    if (robot()->actuators.kind[i] == ACTUATOR_ANIM) dummy = robot()->actuators.part[i];
  ASSERT_NE(dummy, nullptr);
  click(w, "Remove Part");
  std::vector<std::string> left = rows(parts(w));
  EXPECT_EQ(std::find(left.begin(), left.end(), "anim_radar"), left.end());
  for (int i = 0; i < robot()->actuator_count; ++i) EXPECT_NE(robot()->actuators.part[i], dummy);
  click(w, "Save Component");
}

TEST_F(ComponentEditor, LightsAreNamedListedByColourAndRemoved) {
  Window& w = open_new({"box"});
  click(w, "Add Red");
  click(w, "Add Green");
  click(w, "Add Red");
  // Rows count from 0 but light names from 1, so row 2 is "Light3".
  EXPECT_EQ(rows(lights(w)), (std::vector<std::string>{"0 - Red", "1 - Green", "2 - Red"}));
  ASSERT_EQ(robot()->light_count, 3);
  EXPECT_STREQ(robot()->lights.name[0], "Light1");
  EXPECT_STREQ(robot()->lights.name[2], "Light3");
  // Opaque full green: the top byte is the alpha.
  EXPECT_EQ(robot()->lights.color[1], 0xFF00FF00u);
  // The fourth number is the light's size, after its X, Y and Z.
  EXPECT_FLOAT_EQ(robot()->lights.position_size[1][3], 0.2f);
  EXPECT_EQ(chosen(lights(w)), "2 - Red");
  EXPECT_FLOAT_EQ(robot()->lights.value[2], 1.0f);  // only the chosen light shines
  EXPECT_FLOAT_EQ(robot()->lights.value[0], 0.0f);
  // The light added last is the chosen one, so slider 1 moves its Y, and the long drag stops at
  // one unit.
  drag_slider(slider(w, 1), 4000);
  EXPECT_NEAR(robot()->lights.position_size[2][1], 1.0f, 1e-3f);

  choose_row(lights(w), 1);
  click(w, "Remove Light");
  EXPECT_EQ(rows(lights(w)), (std::vector<std::string>{"0 - Red", "1 - Red"}));
  // Rows are numbered afresh after a removal, but a light keeps its name, and its dragged position
  // moves along with it to index 1.
  EXPECT_STREQ(robot()->lights.name[1], "Light3");
  EXPECT_NEAR(robot()->lights.position_size[1][1], 1.0f, 1e-3f);
  click(w, "Remove Light");  // none chosen since the refill: the first goes
  EXPECT_STREQ(robot()->lights.name[0], "Light3");
  click(w, "Save Component");
}

TEST_F(ComponentEditor, SavedComponentLoadsBackAsTheSameRobot) {
  Window& w = open_new({"box", "wheel", "sensor"});
  choose_row(parts(w), 1);
  // Moves the wheel off its starting place, so the round trip has a position to preserve.
  drag_slider(slider(w, 0), 60);
  join(w, 0, 1, "HingeX - Speed");
  join(w, 0, 2, "Fixed");
  click(w, "Add Green");
  // The text in the edit field decides the name the component is saved under, so it is set before
  // the click.
  w.first_control(CTRL_EDIT)->set_text("made");
  click(w, "Save Component");
  EXPECT_FALSE(edit_components_status().unsaved);
  EXPECT_EQ(chosen(*w.children[0]), "made");
  // A loaded component lists its outputs before the defaults every robot gets (the editor
  // added the sensor's after them) and ties the defaults to its first part (the editor's robot
  // had none when they were made), reads names in lower case, and gives each input its engine
  // sound when the robot is built.
  auto by_name = [](RobotSnapshot snapshot) {
    // Both snapshots are put in the same order by name, so the comparison does not depend on when
    // an output was added.
    std::sort(snapshot.outputs.begin(), snapshot.outputs.end(),
              [](const auto& x, const auto& y) { return x.name < y.name; });
    // Only the links of the three default outputs are blanked; the sensor's link is still
    // compared.
    for (auto& output : snapshot.outputs)
      if (output.name == "collision" || output.name == "damage" || output.name == "robot")
        output.link = kNoIndex;
    for (auto& light : snapshot.lights)
      for (char& c : light.name) c = static_cast<char>(std::tolower(c));
    snapshot.sounds.clear();
    return snapshot;
  };
  // Must be taken before the load, which replaces the robot it describes.
  RobotSnapshot saved = by_name(take_snapshot(*robot()));
  click(w, "Load Component");
  EXPECT_STREQ(robot()->file_name, "made");
  expect_same_robot(saved, by_name(take_snapshot(*robot())));
  EXPECT_EQ(rows(joints(w)), (std::vector<std::string>{"HingeX - 0 - 1", "Fixed - 0 - 2"}));
}

TEST_F(ComponentEditor, CloseWithUnsavedWorkAsks) {
  Window& w = open_new({"box"});
  click(w, "Close");
  EXPECT_TRUE(asking("Your component was not saved"));
  EXPECT_TRUE(w.visible);
  answer("No");
  EXPECT_FALSE(shown(screen_edit_components));
  // Answering No drops the work and takes the edited robot out of the scene, and the joint display
  // goes off with it.
  EXPECT_EQ(scene().robot_count, 0);
  EXPECT_EQ(g_scene_proxie->show_joints, 0);
}

// A save that cannot write keeps the work and the editor and says why, from the button and from
// Yes to the question on closing.
TEST_F(ComponentEditor, ASaveThatCannotWriteKeepsTheWorkAndSaysWhy) {
  data.write("components/blocked.cfg/in the way", "");  // a folder where the file would go
  Window& w = open_new({"box", "sphere"});
  w.first_control(CTRL_EDIT)->set_text("blocked");
  click(w, "Save Component");
  EXPECT_STREQ(g_scene_proxie->status_text, "Could not write components\\blocked.cfg");
  EXPECT_TRUE(edit_components_status().unsaved);
  // Emptied so that the second check can only pass if the save made by Yes reports the failure
  // again.
  g_scene_proxie->status_text[0] = '\0';
  click(w, "Close");
  answer("Yes");
  EXPECT_STREQ(g_scene_proxie->status_text, "Could not write components\\blocked.cfg");
  // One more frame, so that a close still pending would show before the window is checked.
  frame();
  ASSERT_TRUE(shown(screen_edit_components));
  EXPECT_EQ(rows(parts(w)).size(), 2u);
  // The folder must still be there: a failed save may not replace what stands in its way.
  EXPECT_TRUE(std::filesystem::is_directory(data.path() / "components/blocked.cfg"));
}

TEST_F(ComponentEditor, APartPickedInTheViewIsChosenInTheList) {
  Window& w = open_new({"box", "sphere"});
  // Stands in for a click in the 3D view: the picked object is set directly and the refresh
  // message makes the editor take it up. The sphere was added last and so was chosen, which means
  // "box" can only come from the pick.
  g_scene_proxie->current_object = &part_object(0);
  w.send(GM_REFRESH);
  EXPECT_EQ(chosen(parts(w)), "box");
  EXPECT_EQ(edit_components_status().choice, 3);
  click(w, "Save Component");
}

}  // namespace
