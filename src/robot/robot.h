#pragma once
// A robot of the world: its components (parts with physics bodies, dummies, joints), its input,
// output, light, sound, actuator and wing tables, the program that drives it and its per-robot
// state. While the simulation runs its body parts hang below the scene's "objects" group so that
// the physics world moves them one by one; dummies and animated parts stay its children.

#include "robot/robot_program_host.h"
#include "robot/robot_tables.h"
#include "scene/object_factories.h"
#include "scene/scene_object.h"

#include <cstdint>

class Component;
class Program;
class Smoke;

constexpr int kMaxComponents = 256;
constexpr int kRobotFileNameChars = 120;
constexpr int kPathPoints = 1024;
constexpr float kNoHitDistance = 1024.0f;

class Robot : public SceneObject {
 public:
  Robot();
  ~Robot() override;

  // Clears the tables and deletes the program.
  void release() override;
  // Takes the parts back as children, in the robot's frame (editors, placement).
  void gather_parts() override;
  // Hands the parts to the scene's "objects" group and pushes their poses into physics.
  void scatter_parts() override;
  // Every sound buffer's volume by the rule: "laser" and "shot" at the sounds volume, the
  // others at the engine volume.
  void set_sound_volume() override;
  void stop_sounds() override;

  // Empties every table and deletes the components with their parts; the variable columns of
  // inputs and outputs and the view node stay.
  void clear_tables();

  // Building (robot_build.cpp).
  // Rebuilds the robot from a robot file (a name containing ".cfg", in robots\) or a single
  // component (in components\): fresh program, components, tables, mass, placement, binding.
  void load(const char* name);
  void build();
  // Appends components\<name>.cfg at that offset; returns the new component count.
  int add_component(const char* name, float dx, float dy, float dz);
  void compute_mass();
  // (Re)loads sound row row from sounds\<name>.wav; the name is kept even without a device.
  bool load_sound(int row, float range, const char* name);
  // The robot's frame := its first part's pose (axes normalised).
  void follow_root_body();
  // Puts freshly built parts in the first part's frame, so that push_part_poses leaves the first
  // part where the robot stands (after the physics world is rebuilt).
  void recentre();
  void push_part_poses();
  // Moves component row by (dx, dy, dz) along the robot's axes and re-fixes its joints
  // (robot_components.cpp).
  void move_component(int row, float dx, float dy, float dz);
  // Every part off, sounds stopped, the robot neither updated nor drawn (when it explodes).
  void disable_bodies();
  // The robot unturned at the absolute world origin, its lowest point on the ground.
  void seat_on_ground();
  // Physics object body was removed and the later ones moved down one: every row that named it
  // names none, and rows naming later objects follow them (editors).
  void forget_body(int body);
  // Physics joint joint was removed and the later ones moved down one: components lose it from
  // their joint lists, inputs that drove it drive none (the rows stay), later joints follow.
  void forget_joint(int joint);
  // A part or dummy is about to be deleted: outputs, actuators and wings let go of it.
  void forget_part(const SceneObject* part);

  // Writers (robot_writers.cpp). Each writes through a temporary file: on failure the old file
  // stays, "Could not write <file>" reaches the log and the status line, and the result is false.
  // robots\<name>.cfg from the components, leaving out row skip_row (kNoIndex: none); on success
  // file_name := name (the caller adds the extension).
  bool save_file(const char* name, int skip_row);
  // components\<name>.cfg from the whole robot, its components merged and tied by fixed joints;
  // the robot is left unturned at the world origin, its lowest point on the ground.
  bool save_component_file(const char* name);

  // Rows, added by component loading and building. Each returns the row or kNoIndex when the
  // table is full (logged).
  int add_input(const char* row_name, int joint, InputKind kind, float min, float max);
  int add_output(const char* row_name, OutputKind kind, SceneObject* part, int body);
  int add_light(const char* row_name, const float position[3], float size, uint32_t color);
  int add_actuator(ActuatorKind kind, int body, int input, float scale, SceneObject* part);
  int add_wing(int body, float area, SceneObject* part);

  // Program binding and sensors (robot_binding.cpp, robot_sensors.cpp).
  void bind_variables();
  void update_sensors();
  void read_program_outputs();
  void set_input(int row, float value);
  void set_by_variable(int variable, float value);
  float get_input_normalised(int row) const;
  void set_input_normalised(int row, float v);
  // The first object along part's forward axis from its origin, the robot's own parts skipped;
  // the distance is left in g_scene_proxie->pick_distance (kNoHitDistance when nothing is hit).
  SceneObject* ray_from_part(SceneObject& part, Vector3& origin, Vector3& direction);
  void set_parts_pickable(bool flag);
  void update_distance_sensor(int row);
  void update_velocity_sensor(int row);
  int count_contacts() const;

  // Per-step update and physics sub-steps (robot_update.cpp, robot_actuators.cpp,
  // robot_wings.cpp).
  void update() override;
  void physics_substep(float h);
  void apply_actuators(float h);
  void apply_wing_forces(float h);

  // Sounds played by value, the beep statement, the path trail (robot_sound_state.cpp,
  // robot_path.cpp).
  void update_sounds();
  void beep();
  float engine_sound_value(int input) const;
  void clear_path();
  void record_path();

  // Programs (robot_program.cpp). load_program reads programs\<name> (at most 32,767 bytes;
  // a missing or refused name leaves an empty program), binds, compiles, resets and stops.
  void load_program(const char* name);
  // The same with text in place of the file (the program editor's upload): at most 32,767
  // bytes of it are kept.
  void load_program_text(const char* text, int length);
  // Every input, output, sound and light with its variable to 0; magnets let go, lasers forget
  // their target.
  void reset_axes();
  // False when the name had to be cut.
  bool set_program_name(const char* name);
  // The "." operator (robot_properties.cpp): property of the first output bound to
  // output_variable whose property is named by property_variable's name; 0 otherwise.
  float get_property(int output_variable, int property_variable);

  // Magnets (robot_magnet.cpp). Only rows of kind magnet; a magnet holds at most one object.
  void magnet_attach(int row);
  void magnet_release(int row);
  bool magnet_holds_joint(int row) const;

  // Overlays drawn with the robot: beams, glowing lights, the path (robot_overlays.cpp).
  void render() override;
  void draw_overlays();
  void draw_beam(const Vector3& from, const Vector3& to, uint32_t colour, float width);
  void draw_glow_sprite(const Vector3& position, float size, uint32_t colour, bool lit);
  void draw_path();

  // Lasers (robot_laser.cpp). A laser row fires along its part's forward axis while its
  // variable is not 0; what it hits takes damage and may explode.
  void update_laser(int row);
  void explode(SceneObject* hit);
  // Forgets what the beam held and since when, and takes its spark away: after a reset the
  // next beam starts its three seconds afresh.
  void reset_laser();

  // Unique in the run: who keeps a robot's address tells by it a new robot at the same place.
  const uint32_t serial;
  Program* program = nullptr;  // owned
  RobotProgramHost program_host{this};
  // What each step and sub-step reads of the robot itself comes first, in two cache lines: the
  // step finds the robot cold after the physics step, and the tables' counts otherwise sit each
  // in its own line kilobytes apart.
  uint8_t running = 0;
  uint8_t single_step = 0;
  uint8_t reload_program = 0;
  uint8_t listing_changed = 0;
  uint8_t axes_changed = 0;
  uint8_t values_changed = 0;
  float total_mass = 1.0f;
  float force_limit = 50.0f;
  float anim_rate = 2.0f;
  float damage = 0.0f;
  int input_count = 0;
  int output_count = 0;
  int light_count = 0;
  int sound_count = 0;
  int component_sound_count = 0;
  int component_count = 0;
  int actuator_count = 0;
  int wing_count = 0;
  int path_count = 0;
  int path_next_time = 0;
  Component* components[kMaxComponents] = {};  // owned
  char file_name[kRobotFileNameChars] = "new_robot.cfg";
  char program_name[kRobotFileNameChars] = "new_program.txt";
  RobotInputTable inputs = {};
  RobotOutputTable outputs = {};
  RobotLightTable lights = {};
  RobotSoundTable sounds = {};
  SceneObject* view = nullptr;  // child named "view", owned
  int component_joint[kMaxComponents] = {};
  int highlighted_input = kNoIndex;
  int axes_refresh_time = 0;
  float path[kPathPoints][3] = {};
  SceneObject* laser_target = nullptr;
  Smoke* laser_spark = nullptr;
  float laser_spark_position[3] = {};
  int laser_start_time = 0;
  ActuatorTable actuators = {};
  WingTable wings = {};

 private:
  // A new program with its buffers, pointing back at this robot.
  void make_program();
  void release_sounds();
  void set_row_volume(int row);
  // False when the name had to be cut.
  bool copy_file_name(const char* text);
  // The [comp] lines of robots\<file_name>.
  void read_robot_file();
  void add_sound_row(const char* sound_name);
  // The engine sound of an input; a propeller or rocket on one of its bodies becomes an actuator.
  void add_engine_sound(int input);
  // The never-ending smoke trail below a rocket part; aged trails start their puffs at age 10.
  void add_rocket_trail(SceneObject& rocket, bool aged);
  // After the source is in place: bind, compile, reset, mark the panels' flags and stop.
  void start_loaded_program();
  // One program line, or a whole ">>>" block, by the debug and single-step switches.
  void run_program_step();
  void prefetch_step_rows() const;
};

// Propeller thrust along its axis: radius, speed along the axis, spin about it.
float propeller_thrust(float radius, float axial_speed, float spin);
// Lift and drag of a wing on the part's pose moving at the body's velocity (scene axes).
Vector3 wing_force(const Matrix& part_world, const Vector3& body_velocity, float area);
// Whether a light of that value glows at that millisecond: on above 0.01, blinking below -0.01.
bool light_glows(float value, int now_ms);
// The device frequency of a sound value (value x 22050 Hz), clamped to what devices take.
int sound_frequency_of(float value);

// The factory of every kind (object_factories.h): allocate, attach to parent when given, mark
// owned; E_FAIL with *out null when it could not be made.
inline Result create_robot(SceneObject* parent, Robot** out) { return create_object(parent, out); }
