#pragma once
// The frame tree of a key-framed model: frames with their meshes and matrices, and animation
// nodes holding the position, rotation, scale or matrix keys of one named frame. Posing at a
// time t interpolates the keys and rewrites the local matrices of the animated frames.

#include "platform/result_codes.h"
#include "scene/matrix_math.h"
#include "scene/mesh.h"
#include "scene/quaternion_math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct XFile;
struct XObject;

// Key types of an AnimationKey block.
enum AnimationKeyType : int {
  KEY_ROTATION = 0,
  KEY_SCALE = 1,
  KEY_POSITION = 2,
  KEY_MATRIX = 4,
};

struct VectorKey {  // scale or position
  int32_t time = 0;
  Vector3 value;
};
struct RotationKey {
  int32_t time = 0;
  Quaternion value;  // x, y, z, w (the file holds w first)
};
struct MatrixKey {
  int32_t time = 0;
  Matrix value;
};

struct SFrame {
  // The frame's meshes; each is a Mesh used only for its model and drawing paths (never in the
  // world tree), its own box in the frame's coordinates.
  std::vector<std::unique_ptr<Mesh>> containers;
  Matrix local = matrix_identity();           // relative to the parent frame
  Matrix file_transform = matrix_identity();  // as read from the file
  Matrix combined = matrix_identity();        // local × the parent's combined
  std::vector<VectorKey> position_keys;
  std::vector<RotationKey> rotation_keys;
  std::vector<VectorKey> scale_keys;
  std::vector<MatrixKey> matrix_keys;
  SFrame* target = nullptr;  // for an animation node: the frame it moves
  std::vector<std::unique_ptr<SFrame>> children;
  bool is_animation = false;  // an animation or animation-set node: keys, no meshes
  std::string name;

  // Adds a child as the first one, or else right after the current first child.
  SFrame* add_child(std::unique_ptr<SFrame> child);
  // The frame (not an animation node) of that name, depth first; null when there is none.
  SFrame* find_frame(const std::string& frame_name);
  // Poses the target of this animation node at time t (in key ticks).
  void pose(float t) const;
  // combined := local × parent, then the same through the children.
  void combine(const Matrix& parent);
  // Grows lo and hi by the corners of every mesh box of the subtree, moved by its combined.
  void grow_bounds(Vector3& lo, Vector3& hi) const;
  // Whether a mesh hangs anywhere in the subtree.
  bool has_meshes() const;
  // Draws the subtree's meshes through the device's shader mode; extra (when given) follows
  // each frame's combined matrix.
  void draw(const Matrix* extra) const;
};

// One loaded model.
struct DrawElement {
  std::unique_ptr<SFrame> root;
  std::string file_name;
  std::vector<SFrame*> animations;  // the animation nodes of the tree
};

// Reads the top-level data objects of a file into element's root. The largest key time read
// raises anim_length. A bad reference or key block gives E_INVALIDARG_RESULT, a mesh that
// cannot be built D3DXERR_INVALIDDATA_RESULT; reason says what.
Result load_frame_tree(const XFile& file, const char* texture_folder, DrawElement& element,
                       float& anim_length, std::string& reason);
