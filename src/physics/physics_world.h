#pragma once
// The one rigid-body world over ODE: the world, a hash space, the contact joint group, the ground
// plane, and fixed tables of up to 1024 physics objects (geom, optional body, the scene object it
// was made for) and 1024 joints. Indices into these tables are what robots, components and
// editors store; every function that makes an object or a joint returns its index or -1.
//
// Physics space is z up: a scene vector (x, y, z) is the physics vector (-x, z, y) (axis_map.h).

#include "physics/contact_surface.h"
#include "physics/trimesh_source.h"
#include "platform/no_index.h"
#include "scene/matrix_math.h"

#include <ode/ode.h>

#include <cstdint>
#include <string>

class SceneObject;

// What a joint is, as the overlay and the editors tell joints apart.
enum class JointKind : int { none, ball, hinge, slider, universal, hinge2, fixed, other };

constexpr int kPhysicsObjects = 1024;
constexpr int kPhysicsJoints = 1024;
constexpr int kContactsPerPair = 10;

// Impact sounds: 5 is "bump", 6 is "bang". Filled by the shell.
using ImpactSoundHook = void (*)(int sound);
// Runs after each sub-step with its length: robots apply their thrust and wing forces here. It
// only adds forces, which act in the next sub-step: the guard's velocities are read before it.
using SubStepHook = void (*)(float h);
// Rebuilds the world from the scene (PhysicsWorld::rebuild).
using RebuildHook = void (*)(bool restore);

class PhysicsWorld {
 public:
  // Defaults, then ode.ini from the data folder when it exists.
  PhysicsWorld();
  // destroy, then ode.ini written anew with the current values.
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // World, space, contact group, gravity and the ground plane (scene plane y = 0).
  void create();
  // Destroys every joint and object; the world, space, group and plane stay.
  void clear();
  // clear, then the plane, group, space and world. The library stays open.
  void destroy();

  // Settings file ode.ini (physics_settings.cpp). load keeps what it cannot read and logs it.
  void set_defaults();
  bool load_settings(const char* name = "ode.ini");
  bool save_settings(const char* name = "ode.ini") const;
  // Reads settings from text (lines of at most 255 characters); the source names it in the log.
  void read_settings_text(const char* text, const char* source);
  // The text save_settings writes.
  std::string settings_text() const;

  // Objects (physics_objects.cpp, physics_shapes.cpp). Each add_ returns the new index or -1.
  int add_object(SceneObject* object);
  int add_box(float a, float b, float c, float mass, SceneObject* owner);
  int add_sphere(float radius, float mass, SceneObject* owner);
  int add_cylinder(float radius, float length, float mass, SceneObject* owner);
  int add_axis_cylinder(float radius, float length, float mass, SceneObject* owner, int turn);
  int add_capsule(float radius, float length, float mass, SceneObject* owner);
  int add_trimesh(float a, float b, float c, float mass, SceneObject* owner);
  // The triangle mesh of add_trimesh from geometry already taken out of a model.
  int add_trimesh_data(const TrimeshSource& source, float a, float b, float c, float mass,
                       SceneObject* owner);
  void push_pose(int i);
  void pull_pose(int i);
  // pull_pose for every object; the same pass reads the bodies' velocities for the guard and
  // returns the first object beyond the limits of check_limits, or kNoIndex.
  int pull_all_poses();
  // Scene matrix <-> the object's body (or, without one, its geom); no origin offset.
  void get_pose(int i, Matrix& out) const;
  void set_pose(const Matrix& pose, int i);
  void remove_object(int i);
  // Rebuilds the world from the scene: the children of "objects" store (restore false) or take
  // back (true) their poses, every robot is built again and every free mesh gets its shape.
  // The layer that knows the robots does it, through rebuild_hook; nothing without one.
  void rebuild(bool restore);
  void disable_body(int i);
  void disable_owner_bodies(SceneObject* owner);

  // Stepping (physics_step.cpp).
  void step(float dt);
  // How many threads step the world (physics_threads.cpp): 1 steps on the calling thread alone,
  // more lets ODE's thread pool solve separate islands side by side. Kept across create.
  void set_step_threads(int count);
  int step_threads() const { return threading_ ? step_threads_ : 1; }
  void near_callback(dGeomID g1, dGeomID g2);
  void record_contact_pair(dGeomID g1, dGeomID g2);
  // The guard: logs the first body that turns or moves faster than max_rotation or max_speed
  // (or whose velocity is not a number) and returns true; false when every body is within.
  bool check_limits();
  void stop_all_bodies();
  // The object index of a geom of the tables, or kNoIndex (the ground plane, foreign geoms).
  int object_of_geom(dGeomID g) const;
  // The object index whose body is b, or -1.
  int object_of_body(dBodyID b) const;

  // Joints (physics_joints.cpp). Anchors and axes are in scene coordinates.
  int create_joint(int i, int j, float x, float y, float z, const char* type_name,
                   const char* axes);
  void set_joint_stops(int joint, float value);
  void set_joint_stops2(int joint, float value);
  void set_motor(int joint, float speed, float force);
  void set_motor2(int joint, float speed, float force);
  void destroy_joint(int joint);
  // Destroys the joint and closes the gap: later joints move down one and the count drops.
  void remove_joint(int joint);
  void get_joint_bodies(int joint, int& a, int& b) const;
  bool are_connected(int i, int j) const;
  // The anchor, for a slider or fixed joint the position of its second body; false (nothing
  // written) for a joint that is not there or a slider or fixed joint without a second body.
  bool get_joint_anchor(int joint, float& x, float& y, float& z) const;
  // none for an index outside the table or a destroyed joint.
  JointKind joint_kind(int joint) const;
  // The joint's axes as unit scene directions: one for a hinge or slider, two for a universal
  // or hinge2 joint, none for the others. Returns how many were written.
  int get_joint_axes(int joint, Vector3 axes[2]) const;
  void set_joint_anchor(int joint, float x, float y, float z);

  ContactSurface surface;
  float time_step = 0.02f;
  float max_speed = 200.0f;
  float max_rotation = 200.0f;
  dWorldID world = nullptr;
  dSpaceID space = nullptr;
  dJointGroupID contact_group = nullptr;
  dGeomID ground_plane = nullptr;
  int joint_count = 0;
  int object_count = 0;
  float mass_parameter = 1.0f;
  uint8_t mass_is_total = 0;
  dBodyID bodies[kPhysicsObjects] = {};
  dGeomID geoms[kPhysicsObjects] = {};
  dJointID joints[kPhysicsJoints] = {};
  SceneObject* owners[kPhysicsObjects] = {};
  int contact_partners[kPhysicsObjects] = {};
  float* trimesh_vertices[kPhysicsObjects] = {};
  int* trimesh_indices[kPhysicsObjects] = {};
  // The pose handed to the collision library as a triangle mesh's previous transform: every
  // triangle mesh row has one, and no other row.
  dReal* trimesh_last_transforms[kPhysicsObjects] = {};

  // Set from above at start-up (App): robots act in every sub-step, impacts play sounds, and the
  // world is rebuilt from the robots and the scene.
  ImpactSoundHook impact_sound_hook = nullptr;
  SubStepHook sub_step_hook = nullptr;
  RebuildHook rebuild_hook = nullptr;

 private:
  // Appends a finished object; the geom's user data holds 1 + its index.
  int append_object(dBodyID body, dGeomID geom, SceneObject* owner);
  // A body of mass m for a new object, or null with a log line when the mass is unusable.
  dBodyID make_body(dMass& m, const char* shape);
  void destroy_object_parts(int i);
  // Whether a body of these velocities is beyond the guard's limits; its log line.
  bool beyond_limits(const dReal* linear_velocity, const dReal* angular_velocity) const;
  void log_exceeded_limit(int i) const;
  // Row i of the object tables holds nothing.
  void empty_row(int i);
  void zero_tables();
  // The contact parameters translated to the installed ODE, made once per step.
  dSurfaceParameters contact_parameters_ = {};
  // The thread pool of the step, or null while the world steps on one thread.
  void apply_step_threads();
  void release_step_threads();
  int step_threads_ = 1;
  dThreadingImplementationID threading_ = nullptr;
  dThreadingThreadPoolID thread_pool_ = nullptr;
};

extern PhysicsWorld* g_physics;

// The body of g_physics's object index; null without a world, outside its tables or for an
// object without a body.
dBodyID body_of(int index);
