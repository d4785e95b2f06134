#pragma once
// The robot's tables: fixed tables of 256 rows stored column by column (each column an array of
// 256 entries; row i is entry i of every column). Row numbers are the identities that panels,
// part properties and the writers use. Physics indices are those of the one PhysicsWorld,
// kNoIndex for none.

#include <cstdint>
#include <cstring>

#include "platform/no_index.h"

class SceneObject;
class SoundBuffer;

constexpr int kRobotRows = 256;
constexpr int kRowNameChars = 40;  // 39 characters and the terminator

enum InputKind : int32_t {
  INPUT_ANGLE1 = 0,  // both stops of the joint's first axis
  INPUT_ANGLE2 = 1,  // both stops of the second axis
  INPUT_SPEED1 = 2,  // motor speed of the first axis, with the robot's force limit
  INPUT_SPEED2 = 3,  // motor speed of the second axis
};

enum OutputKind : int32_t {
  OUTPUT_DIRECTION = 0,  // heading of the part
  OUTPUT_POSITION = 1,   // velocities of the part's body
  OUTPUT_DISTANCE = 2,   // distance along the part's forward axis
  OUTPUT_COLLISION = 3,  // bodies of the robot touching something else
  OUTPUT_MAGNET = 4,
  OUTPUT_LASER = 5,
  OUTPUT_DAMAGE = 6,
};

enum ActuatorKind : int32_t {
  ACTUATOR_PROP = 0,
  ACTUATOR_PROP_LEFT = 1,
  ACTUATOR_PROP_RIGHT = 2,
  ACTUATOR_ROCKET = 3,
  ACTUATOR_ANIM = 4,
};

// One per [input] line, plus one per animated part.
struct RobotInputTable {
  char name[kRobotRows][kRowNameChars];
  int32_t joint[kRobotRows];  // kNoIndex: no joint (animated part, or the joint was refused)
  int32_t body1[kRobotRows];
  int32_t body2[kRobotRows];
  InputKind kind[kRobotRows];
  float min[kRobotRows];
  float max[kRobotRows];
  float value[kRobotRows];
  float smoothed[kRobotRows];
  int32_t variable[kRobotRows];
  uint8_t first_of_variable[kRobotRows];
};

// One per [output] line, plus the defaults collision, damage and robot.
struct RobotOutputTable {
  char name[kRobotRows][kRowNameChars];
  OutputKind kind[kRobotRows];
  SceneObject* part[kRobotRows];  // not owned
  SceneObject* magnet_object[kRobotRows];
  int32_t variable[kRobotRows];
  uint8_t first_of_variable[kRobotRows];
  int32_t magnet_joint[kRobotRows];
  int32_t body[kRobotRows];
  float value[kRobotRows];
  float laser_distance[kRobotRows];
  float world_velocity[kRobotRows][3];
  float world_spin[kRobotRows][3];
  float local_velocity[kRobotRows][3];
  float local_spin[kRobotRows][3];
};

struct RobotLightTable {
  char name[kRobotRows][kRowNameChars];
  float position_size[kRobotRows][4];  // x, y, z in the robot's frame, then the size
  uint32_t color[kRobotRows];          // ARGB
  int32_t variable[kRobotRows];
  uint8_t first_of_variable[kRobotRows];
  float value[kRobotRows];
};

// Rows 0..N-1 are the components' [sound] lines, then "beep", "laser", "shot", then one engine
// sound per input.
struct RobotSoundTable {
  char name[kRobotRows][kRowNameChars];
  int32_t variable[kRobotRows];
  uint8_t first_of_variable[kRobotRows];
  float value[kRobotRows];
  float range[kRobotRows];          // the minimum distance it was loaded with, written back
  SoundBuffer* buffer[kRobotRows];  // owned; holds the 3-D settings too
};

struct ActuatorTable {
  int32_t body[kRobotRows];
  int32_t input[kRobotRows];
  float scale[kRobotRows];
  ActuatorKind kind[kRobotRows];
  SceneObject* part[kRobotRows];
};

struct WingTable {
  int32_t body[kRobotRows];
  float area[kRobotRows];
  SceneObject* part[kRobotRows];
};

// Clears every column of a table but its bindings (variable, first_of_variable): the program's
// variables stay bound while the robot is built again.
template <class Table>
void clear_keeping_bindings(Table& table) {
  int32_t variable[kRobotRows];
  uint8_t first_of_variable[kRobotRows];
  std::memcpy(variable, table.variable, sizeof variable);
  std::memcpy(first_of_variable, table.first_of_variable, sizeof first_of_variable);
  table = {};
  std::memcpy(table.variable, variable, sizeof variable);
  std::memcpy(table.first_of_variable, first_of_variable, sizeof first_of_variable);
}

// Copies text into a row name, cut to 39 characters; returns false when it had to cut.
bool copy_row_name(char (&row)[kRowNameChars], const char* text);
