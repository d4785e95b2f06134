#pragma once
// The node of the world tree. Every model, light, camera, ground, robot, bird and particle
// effect is a SceneObject or derives from it: a transform relative to the parent and the world
// transform derived from it, a name, bounding data, flags, an optional constant velocity and an
// ordered, growable list of children. Queries and bounds are in scene_object_queries.cpp.

#include "platform/no_index.h"
#include "scene/child_spheres.h"
#include "scene/matrix_math.h"
#include "scene/ray_bounds.h"

#include <cstdint>

// The kinds of object by type code; every class sets its own in its constructor.
enum ObjectType : int32_t {
  OBJ_NODE = 0,  // plain node, groups, and particle sprinklers
  OBJ_MESH = 1,
  OBJ_LIGHT = 2,
  OBJ_CAMERA = 3,
  OBJ_HIER = 7,
  OBJ_ANIM = 8,
  OBJ_SMOKE = 10,
  OBJ_LAND = 20,
  OBJ_ROBOT = 21,
  OBJ_ANIMAL = 22,
};

constexpr int kChildBlock = 256;       // the child list grows by this many slots
constexpr int kObjectNameChars = 128;  // name buffer, terminator included
constexpr float kDefaultViewLimit = 1000000.0f;
// A node with this many children or more visits them nearest first in ray queries.
constexpr int kNearestFirstChildren = 8;

class SceneObject;
// Receives each leaf of a rectangle selection.
using LeafVisitor = void (*)(SceneObject* leaf);

class SceneObject {
 public:
  SceneObject();
  // Releases the subtree; an object still attached is taken out of its parent's list first.
  virtual ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  // The virtual operations. "Gated" ones do nothing while enabled is clear; the queries also
  // while pickable is clear.

  // Releases every child (deleting the owned ones) and empties the list; the object stays usable.
  virtual void release();
  // Gated: distance visibility, then the children.
  virtual void render();
  // Gated: world := local × parent world, then the children; marks the inverse stale.
  virtual void update_world_matrix();
  // Gated: the visibility test of render without drawing.
  virtual void update_visibility();
  // Distance and frustum test of this object alone; writes camera_distance and visible.
  virtual bool is_visible();
  virtual void render_shadow();
  // Gated: the combined box of the own box and the children's, in the parent-scaled frame.
  virtual void compute_bounds();
  // Gated: the bounding radius of the object and its children.
  virtual void compute_radius();
  // Gated: the per-step update: velocity, displacement tracking, deferred removal of children.
  virtual void update();
  // The world moved by (dx, dy, dz) to keep the camera near the origin.
  virtual void shift_origin(float dx, float dy, float dz);
  // Point query: true when an object of the subtree holds the point; result is set by the
  // classes with geometry.
  virtual bool hit_point(float x, float y, float z, SceneObject*& result);
  // The point query at other's world position.
  virtual bool hit_object(SceneObject* other, SceneObject*& result);
  // The point query of the subtree below this object, without its own geometry: the base
  // hit_point, whatever the class.
  virtual bool test_point(float x, float y, float z, SceneObject*& result);
  // For a kind whose ray query only passes the ray on to its children, as the plain node's
  // does (groups, robots, the land, explosions): a subtree of such objects holds nothing a ray
  // can hit, and its parent's table says so, so that no ray visits it. A kind with hits of its
  // own never calls it.
  void mark_without_own_ray_hits();
  // Nearest-hit ray query; see scene_object_queries.cpp for the protocol. Every kind does
  // nothing (but write distance) while disabled or not pickable, or while
  // |(world position − origin) × direction| > radius: the nearest-first visit relies on it.
  virtual bool ray_pick(const Vector3& direction, const Vector3& origin, SceneObject*& result,
                        float& distance);
  // Raises height to the highest upward-facing surface under (x, z).
  virtual void probe_height(float x, float z, float& height, SceneObject*& result);
  // Sets show_bounds over the subtree.
  virtual void display_bounds();
  // Clears show_bounds over the subtree.
  virtual void hide_bounds();
  // Applies set_bump_reflect to every object of the subtree whose name contains text.
  virtual void set_bump_reflect_by_name(float bump, float reflect, const char* text);
  virtual void set_bump_reflect(float bump, float reflect);
  virtual void set_sound_volume();
  virtual void stop_sounds();
  // A robot takes its parts back as its own children.
  virtual void gather_parts();
  // A robot hands its parts to the scene's objects node.
  virtual void scatter_parts();

  // Children. add_child takes the child from its current parent first and appends it; false
  // only when the list could not grow. remove_child neither releases nor deletes.
  bool add_child(SceneObject* child);
  void remove_child(SceneObject* child);
  void detach_from_parent();
  // Sets the bounding radius and tells the parent's table of spheres; radius is written only
  // through this and compute_radius.
  void set_radius(float r);
  // Whether every node's table of its children holds their positions, radii and reaches, and
  // every object's kept answer to holds_nothing_to_hit is what its kind and children give.
  bool child_spheres_hold_the_children() const;

  // Transforms. Each ends with update_world_matrix.
  void set_position(float x, float y, float z);
  void move_by(float dx, float dy, float dz);
  void move_children_by(float dx, float dy, float dz);
  void translate_local(float dx, float dy, float dz);
  void rotate_ypr(float yaw, float pitch, float roll);
  void set_rotation_ypr(float yaw, float pitch, float roll);
  void scale_by(float sx, float sy, float sz);
  void set_axis_scale(float sx, float sy, float sz);
  void reset_transform();
  void look_at(const SceneObject& target);
  void set_velocity(float vx, float vy, float vz);
  void track_displacement();
  // saved_pose := local in file coordinates; restore_pose brings it back.
  void save_pose();
  void restore_pose();

  // Copies at most 127 characters of text (null clears the name).
  void set_name(const char* text);
  Vector3 world_position() const { return matrix_row(world, 3); }
  Vector3 local_position() const { return matrix_row(local, 3); }
  // other's world position in this object's frame, scale included.
  void world_to_local(const SceneObject& other, Vector3& out);
  // other's velocity relative to this one, in this object's axes.
  void relative_velocity(const SceneObject& other, Vector3& out);
  // Hands every enabled, pickable leaf of the subtree to visit.
  void select_in_rectangle(LeafVisitor visit);
  // inverse_world, recomputed first when stale.
  const Matrix& inverse_world_matrix();

  // What a ray query reads of every child of a crowded node comes first, in the object's first
  // two cache lines: the query scans them all for every ray.
  int32_t child_count = 0;
  float radius = 0.0f;
  // For a leaf: how far from its world position, in its own units (its world matrix scales
  // them), anything its ray query can hit lies. Negative when not known: kinds that do not set
  // it are always asked. A kind that changes it once attached calls publish_sphere.
  float hit_reach = -1.0f;
  bool enabled = true;
  bool pickable = true;

 private:
  // In the same line as the flags above, where the store after every world matrix reads it.
  bool without_own_ray_hits_ = false;
  bool nothing_to_hit_ = false;

 public:
  Matrix world = matrix_identity();
  // What every step's update and pose copy read of each object follows in the same lines:
  // after the physics step they find the objects cold, and each further line is a wait.
  bool moving = false;
  bool tracking = false;
  bool remove_me = false;
  bool inverse_stale = true;
  Vector3 previous_position;
  Vector3 displacement;
  // This object's place in its parent's children (and so in the parent's spheres).
  int32_t index_in_parent = kNoIndex;
  SceneObject* parent = nullptr;
  int32_t type_code = OBJ_NODE;
  SceneObject* owner = nullptr;
  int32_t child_capacity = 0;
  SceneObject** children = nullptr;
  Matrix local = matrix_identity();
  Vector3 bounds_min;  // beside local: the pose copies read both
  Vector3 bounds_max;
  Matrix inverse_world = matrix_identity();
  Matrix saved_pose = matrix_identity();
  char name[kObjectNameChars] = {};
  Vector3 own_min;
  Vector3 own_max;
  float own_radius = 0.0f;
  float camera_distance = 0.0f;
  float view_limit = kDefaultViewLimit;
  bool movable = true;
  bool in_bounds = true;
  bool owned = false;
  bool visible = true;
  bool scaled = false;
  bool show_bounds = false;
  Vector3 velocity;
  // The children's world positions, radii and reaches, as the ray queries scan them.
  ChildSpheres child_spheres;

 protected:
  // Stores the world position, radius and reach in the parent's table; after every write of
  // any of them.
  void publish_sphere() {
    if (parent && index_in_parent >= 0)
      parent->child_spheres.store(index_in_parent, world, radius, query_reach());
  }
  // What the parent's table holds as this object's reach: none (0, a point no ray meets but
  // through its very centre) for a subtree with nothing to hit.
  float query_reach() const {
    if (child_count == 0 && hit_reach >= 0.0f) return hit_reach * largest_stretch(world);
    return holds_nothing_to_hit() ? 0.0f : ChildSpheres::kUnknownReach;
  }
  // Whether no object of the subtree can be hit by a ray, as kept by publish_spheres_upward.
  bool holds_nothing_to_hit() const { return nothing_to_hit_; }
  // After the children change or mark_without_own_ray_hits: whether this object and each
  // ancestor hold anything to hit, and so their entries in the tables above, may change too.
  void publish_spheres_upward();
  // holds_nothing_to_hit as this object's kind and its children's kept answers give it.
  bool children_and_kind_hold_nothing_to_hit() const;
  // The ray query over the children, nearest first, with the outcome of the tree order.
  bool pick_children_nearest_first(const Vector3& direction, const Vector3& origin,
                                   SceneObject*& result, float& distance);
  // The distance visibility test shared by render and update_visibility; false when disabled.
  bool test_distance_visibility();
  // Takes child out of the tree as deferred removal does: detach, release, delete if owned.
  void discard_child(SceneObject* child);
};

// What a pick of object stands for: its robot for a robot's part, else its ancestor right below
// group (the scene's "objects"), or the object itself when it does not hang below group.
SceneObject* top_level_owner(SceneObject* object, const SceneObject* group);
