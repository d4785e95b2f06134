#pragma once
// One component of a robot: the parts read from components\<name>.cfg with their physics
// objects, and the joints made between them. Part and joint numbers in the file are rows of the
// two tables here; physics indices (kNoIndex for none) are those of the one PhysicsWorld.

#include "robot/robot_tables.h"

#include <cstdint>

class Robot;
class SceneObject;
struct ComponentLine;

constexpr int kComponentRows = 256;
constexpr int kAssemblyNameChars = 256;
constexpr int kAxisWordChars = 16;  // "x12" and the like; longer words are cut

class Component {
 public:
  Component() = default;
  ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // Reads components\<name>.cfg into this component, which robot already holds as its newest
  // component, and fills the robot's tables. A missing file leaves the component empty; bad
  // lines are logged and skipped.
  void load(Robot* robot, const char* name, float dx, float dy, float dz);
  // Detaches, releases and deletes every part; physics objects and joints are the world's.
  void release_parts();
  // Registers the meshes of a loaded frame tree as parts, depth first.
  void add_hierarchy_parts(SceneObject* node);
  // The model parts\<model>.x, unturned at the origin, as a new part with its physics object
  // (below "objects") or as a dummy (a child of the robot, no physics). Null when the model
  // does not load or the part rows are full (logged).
  SceneObject* add_model(const char* model, bool as_part);

  char name[kRowNameChars] = {};
  Robot* robot = nullptr;  // not owned
  float offset[3] = {};
  int part_count = 0;
  int part_body[kComponentRows] = {};
  SceneObject* parts[kComponentRows] = {};  // owned
  // The mass setting each part's body was made with ([density] or [mass] lines before it), so
  // that a written file gives the same masses.
  uint8_t part_mass_is_total[kComponentRows] = {};
  float part_mass_parameter[kComponentRows] = {};
  // Parts made by the assembly line: written back as that one line, not one line each.
  uint8_t part_in_assembly[kComponentRows] = {};
  int joint_count = 0;
  int joint_index[kComponentRows] = {};
  // The axis word each joint was made with, locks included; written back as it was given.
  char joint_axis[kComponentRows][kAxisWordChars] = {};
  char assembly[kAssemblyNameChars] = {};
  float origin[3] = {};

 private:
  // o0 is component 0's offset; lights, dummies and animated parts are placed relative to it.
  void load_line(const ComponentLine& line, const float o0[3], int line_number);
  void load_body_part(const ComponentLine& line, const float position[3], int line_number);
  void load_joint(const ComponentLine& line, const float position[3], int line_number);
  void load_input(const ComponentLine& line, int line_number);
  void load_assembly(const ComponentLine& line, const float position[3], int line_number);
  // An animated model carried by the robot, played by an actuator through an input of its own.
  void load_animated_part(const ComponentLine& line, const float position[3], int line_number);
  // Appends a part row with the physics world's current mass setting.
  void add_part_row(SceneObject* part, int body);
};
