/*
 * Copies a built robot into plain values and checks two such copies against each other.
 * take_snapshot goes through the parts first and notes which part each physics body belongs to,
 * then through the joints, noting the row each one gets. The tables come last because their links
 * are translated through these two maps. It reads the global physics world and scene proxie, so
 * the robot must still stand in that world, while the result holds no pointers into it.
 * expect_same_robot pairs entries by index, so a different order counts as a difference.
 */
#pragma once
// What a built robot is, taken in its own first part's frame so that two robots built from
// different files, standing in different places, compare: parts and dummies with their models
// and poses, body masses, joints with their parts, anchors and axis words (the ties between
// components included), the input, output, light and sound rows, actuators and wings.

#include "physics/physics_world.h"
#include "robot/component.h"
#include "robot/robot.h"
#include "scene/matrix_math.h"
#include "scene/scene_proxie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// parts and masses run in step: the same index means the same part, counted through all
// components.
struct RobotSnapshot {
  struct Pose {
    std::string model;
    Matrix pose;  // scale and turn in rows 0 to 2, position in row 3
  };
  struct Joint {
    int type = 0;
    int part1 = kNoIndex, part2 = kNoIndex;
    // Left empty for fixed joints and for the ties between components.
    std::string axis;
    Vector3 anchor;
  };
  struct Row {
    std::string name;
    // For a light this holds its color, for a sound 0.
    int kind = 0;
    int link = kNoIndex;  // input: joint row; output: part number
    // An input's range, a light's position and size, or a component sound's range in the first
    // number. What a row does not use stays 0.
    float numbers[4] = {};
  };
  std::vector<Pose> parts, dummies;
  std::vector<float> masses;
  std::vector<Joint> joints;
  std::vector<Row> inputs, outputs, lights, sounds;
  std::vector<int> actuators;
  int wings = 0;
  float anim_rate = 0;
  int component_sounds = 0;
};

inline Matrix snapshot_frame(const Robot& robot) {
  Matrix frame = robot.components[0]->parts[0]->world;
  // Taking the scale out of the axes leaves only turn and position in the frame. The first part's
  // own size thus stays visible in its pose and is compared as well.
  for (int r = 0; r < 3; ++r) matrix_set_row(frame, r, vec3_normalize(matrix_row(frame, r)));
  Matrix inverse;
  matrix_inverse(inverse, nullptr, frame);
  return inverse;
}

inline RobotSnapshot take_snapshot(const Robot& robot) {
  RobotSnapshot s;
  // The frame is taken from the first part of the first component, so without one there is nothing
  // to measure from and the snapshot stays empty.
  if (robot.component_count == 0 || robot.components[0]->part_count == 0) return s;
  const Matrix to_robot = snapshot_frame(robot);
  std::vector<int> part_of_body(kPhysicsObjects, kNoIndex);
  for (int c = 0; c < robot.component_count; ++c) {
    const Component& component = *robot.components[c];
    for (int i = 0; i < component.part_count; ++i) {
      const SceneObject* part = component.parts[i];
      // Noted before the push, when the size is still the index the new part will get.
      part_of_body[component.part_body[i]] = static_cast<int>(s.parts.size());
      s.parts.push_back({part->name, part->world * to_robot});
      dMass m;
      dBodyGetMass(g_physics->bodies[component.part_body[i]], &m);
      s.masses.push_back(static_cast<float>(m.mass));
    }
  }
  for (int i = 0; i < robot.child_count; ++i) {
    const SceneObject* child = robot.children[i];
    // Other children, such as the view node, are left out. While gathered, the parts are children
    // of the robot too, so a snapshot taken then could list them here as well.
    if (child->type_code == OBJ_MESH || child->type_code == OBJ_ANIM)
      s.dummies.push_back({child->name, child->world * to_robot});
  }
  std::vector<int> joint_row(kPhysicsJoints, kNoIndex);
  auto add_joint = [&](int joint, const char* axis) {
    // A skipped joint keeps kNoIndex in joint_row, and an input that drives it gets that as its
    // link.
    if (joint < 0 || !g_physics->joints[joint]) return;
    RobotSnapshot::Joint j;
    j.type = dJointGetType(g_physics->joints[joint]);
    int a = kNoIndex, b = kNoIndex;
    g_physics->get_joint_bodies(joint, a, b);
    j.part1 = part_of_body[a];
    j.part2 = part_of_body[b];
    if (j.type != dJointTypeFixed) j.axis = axis;
    float x = 0, y = 0, z = 0;
    g_physics->get_joint_anchor(joint, x, y, z);
    const float* o = g_scene_proxie->origin_offset;
    // The physics anchor is in absolute coordinates while the parts' world matrices are in scene
    // ones, so the origin offset comes off first: with an offset of 10, x 12 becomes 2.
    j.anchor = vec3_transform_coord({x - o[0], y - o[1], z - o[2]}, to_robot);
    joint_row[joint] = static_cast<int>(s.joints.size());
    s.joints.push_back(j);
  };
  for (int c = 0; c < robot.component_count; ++c) {
    const Component& component = *robot.components[c];
    for (int r = 0; r < component.joint_count; ++r)
      add_joint(component.joint_index[r], component.joint_axis[r]);
  }
  // Starts at 1: the first component has no tie to one before it.
  for (int c = 1; c < robot.component_count; ++c) add_joint(robot.component_joint[c], "");
  for (int i = 0; i < robot.input_count; ++i) {
    int joint = robot.inputs.joint[i];
    s.inputs.push_back({robot.inputs.name[i],
                        robot.inputs.kind[i],
                        joint < 0 ? kNoIndex : joint_row[joint],
                        {robot.inputs.min[i], robot.inputs.max[i]}});
  }
  for (int i = 0; i < robot.output_count; ++i) {
    int body = robot.outputs.body[i];  // none for a default output of a robot without parts
    // Body numbers depend on what else is in the world, so the part number is stored in their
    // place.
    int part = body >= 0 && body < kPhysicsObjects ? part_of_body[body] : kNoIndex;
    s.outputs.push_back({robot.outputs.name[i], robot.outputs.kind[i], part, {}});
  }
  for (int i = 0; i < robot.light_count; ++i) {
    const float* p = robot.lights.position_size[i];
    s.lights.push_back({robot.lights.name[i],
                        static_cast<int>(robot.lights.color[i]),
                        kNoIndex,
                        {p[0], p[1], p[2], p[3]}});
  }
  // All sounds are listed by name, but the range counts only for the components' own; effect
  // sounds get 0.
  for (int i = 0; i < robot.sound_count; ++i)
    s.sounds.push_back({robot.sounds.name[i],
                        0,
                        kNoIndex,
                        {i < robot.component_sound_count ? robot.sounds.range[i] : 0}});
  for (int i = 0; i < robot.actuator_count; ++i) s.actuators.push_back(robot.actuators.kind[i]);
  s.wings = robot.wing_count;
  s.anim_rate = robot.anim_rate;
  s.component_sounds = robot.component_sound_count;
  return s;
}

// Equal within what two decimals in a file keep (positions, scales; angles move the axes by as
// much) and masses within a part in a thousand.
inline void expect_same_robot(const RobotSnapshot& a, const RobotSnapshot& b) {
  // Rounding to two decimals moves a value by up to 0.005, so two rounded values can lie 0.01
  // apart; the rest is room for float error.
  constexpr float kFile = 0.011f;
  auto same_pose = [&](const RobotSnapshot::Pose& p, const RobotSnapshot::Pose& q) {
    EXPECT_EQ(p.model, q.model);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(p.pose.m[r][c], q.pose.m[r][c], kFile) << p.model << " " << r << c;
  };
  auto same_rows = [&](const std::vector<RobotSnapshot::Row>& x,
                       const std::vector<RobotSnapshot::Row>& y, const char* table) {
    // This assert leaves only the lambda, so the other tables are still compared. The size asserts
    // further down end the whole comparison, as the loops after them index both sides.
    ASSERT_EQ(x.size(), y.size()) << table;
    for (size_t i = 0; i < x.size(); ++i) {
      EXPECT_EQ(x[i].name, y[i].name) << table << " " << i;
      EXPECT_EQ(x[i].kind, y[i].kind) << table << " " << x[i].name;
      EXPECT_EQ(x[i].link, y[i].link) << table << " " << x[i].name;
      for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(x[i].numbers[k], y[i].numbers[k], kFile) << table << " " << x[i].name;
    }
  };
  ASSERT_EQ(a.parts.size(), b.parts.size());
  for (size_t i = 0; i < a.parts.size(); ++i) {
    same_pose(a.parts[i], b.parts[i]);
    EXPECT_NEAR(a.masses[i], b.masses[i], a.masses[i] * 1e-3f) << a.parts[i].model;
  }
  ASSERT_EQ(a.dummies.size(), b.dummies.size());
  for (size_t i = 0; i < a.dummies.size(); ++i) same_pose(a.dummies[i], b.dummies[i]);
  ASSERT_EQ(a.joints.size(), b.joints.size());
  for (size_t i = 0; i < a.joints.size(); ++i) {
    const RobotSnapshot::Joint &p = a.joints[i], &q = b.joints[i];
    EXPECT_EQ(p.type, q.type) << "joint " << i;
    EXPECT_EQ(p.part1, q.part1) << "joint " << i;
    EXPECT_EQ(p.part2, q.part2) << "joint " << i;
    EXPECT_EQ(p.axis, q.axis) << "joint " << i;
    // A distance gathers the error of three axes: 0.011 on each gives about 0.019, which is why
    // the limit is doubled to 0.022.
    EXPECT_NEAR(vec3_length(p.anchor - q.anchor), 0.0f, 2 * kFile) << "joint " << i;
  }
  same_rows(a.inputs, b.inputs, "inputs");
  same_rows(a.outputs, b.outputs, "outputs");
  same_rows(a.lights, b.lights, "lights");
  same_rows(a.sounds, b.sounds, "sounds");
  EXPECT_EQ(a.actuators, b.actuators);
  EXPECT_EQ(a.wings, b.wings);
  EXPECT_EQ(a.anim_rate, b.anim_rate);
  EXPECT_EQ(a.component_sounds, b.component_sounds);
}
