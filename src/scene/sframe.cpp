/*
 * Builds a tree of frames from a parsed X file, poses it from key-framed animation, and measures
 * and draws its meshes. Animation nodes live in the same tree as the frames and point at the frame
 * they move through target. Order matters: pose writes the target's local, combine then multiplies
 * the locals downward from the root, and grow_bounds and draw read the combined matrices that
 * result. Loading walks the file's objects in order and stops at the first error.
 */
#include "scene/sframe.h"

#include "platform/platform_log.h"
#include "platform/xfile_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

// The new child goes into second place, so adding A, B, C, D gives A, D, C, B. The returned
// pointer is owned by children and stays valid when that vector grows.
SFrame* SFrame::add_child(std::unique_ptr<SFrame> child) {
  SFrame* added = child.get();
  auto at = children.empty() ? children.end() : children.begin() + 1;
  children.insert(at, std::move(child));
  return added;
}

// Depth first, this frame before its children. An animation node never matches but is still
// searched through. Among duplicate names the first in child order wins, which is not file order
// because of add_child.
SFrame* SFrame::find_frame(const std::string& frame_name) {
  if (frame_name.empty()) return nullptr;
  if (!is_animation && name == frame_name) return this;
  for (const auto& child : children) {
    if (SFrame* found = child->find_frame(frame_name)) return found;
  }
  return nullptr;
}

namespace {

// The two keys around t and the share of the later one. t is taken modulo the last key's time;
// past every key (or with a last time of 0) the first key stands alone.
template <class Key>
void bracket_keys(const std::vector<Key>& keys, float t, size_t& g, size_t& i, float& f) {
  // Needs at least one key, with times rising. With keys at 0, 10 and 20, t = 25 wraps to 5,
  // giving g = 0, i = 1, f = 0.5. A last time of 0 makes fmod return NaN, so the search runs off
  // the end and falls back to key 0.
  float tm = std::fmod(t, static_cast<float>(keys.back().time));
  i = 0;
  while (i < keys.size() && !(static_cast<float>(keys[i].time) > tm)) ++i;
  if (i == keys.size()) i = 0;
  g = i == 0 ? 0 : i - 1;
  float span = static_cast<float>(keys[i].time - keys[g].time);
  // When g and i are the same key the span is 0, and the test avoids dividing by it.
  f = span != 0.0f ? (tm - static_cast<float>(keys[g].time)) / span : 0.0f;
}

Vector3 lerp_keys(const std::vector<VectorKey>& keys, float t) {
  size_t g, i;
  float f;
  bracket_keys(keys, t, g, i, f);
  return vec3_lerp(keys[g].value, keys[i].value, f);
}

}  // namespace

// Matrix keys switch from one key to the next half way, without blending. Otherwise the frame
// is scaled, turned and moved, each by its own keys; rotation keys turn the other way round
// from the matrices' sense, so both ends are conjugated before they are blended.
void SFrame::pose(float t) const {
  // An animation that named no frame has nothing to move.
  if (!target) return;
  size_t g, i;
  float f;
  if (!matrix_keys.empty()) {
    bracket_keys(matrix_keys, t, g, i, f);
    // With keys at 0 and 10, t = 5 still shows the earlier matrix and t = 6 the later one.
    target->local = f > 0.5f ? matrix_keys[i].value : matrix_keys[g].value;
    return;
  }
  // Without keys the target keeps the local it already has.
  if (scale_keys.empty() && rotation_keys.empty() && position_keys.empty()) return;
  Matrix m = matrix_identity();
  if (!scale_keys.empty()) {
    Vector3 s = lerp_keys(scale_keys, t);
    m = m * matrix_scaling(s.x, s.y, s.z);
  }
  if (!rotation_keys.empty()) {
    bracket_keys(rotation_keys, t, g, i, f);
    Quaternion a = quaternion_conjugate(rotation_keys[g].value);
    Quaternion b = quaternion_conjugate(rotation_keys[i].value);
    m = m * matrix_rotation_quaternion(quaternion_slerp(a, b, f));
  }
  // The target's local is replaced whole, so without position keys the file's own translation is
  // put back, or the frame would drop to its parent's origin. The file's rotation and scale are
  // not carried over.
  Vector3 p =
      position_keys.empty() ? matrix_row(target->file_transform, 3) : lerp_keys(position_keys, t);
  target->local = m * matrix_translation(p.x, p.y, p.z);
}

// Call on the root after posing: each child needs its parent's finished matrix.
void SFrame::combine(const Matrix& parent) {
  combined = local * parent;
  for (const auto& child : children) child->combine(combined);
}

// All eight corners of each box: a turned frame's box still holds its mesh.
void SFrame::grow_bounds(Vector3& lo, Vector3& hi) const {
  for (const auto& mesh : containers) {
    for (int corner = 0; corner < 8; ++corner) {
      // The corner's bits pick the side on each axis: corner 5 takes the largest x, smallest y and
      // largest z. The caller supplies starting values for lo and hi, which stay unchanged if the
      // tree has no meshes.
      Vector3 c = {corner & 1 ? mesh->own_max.x : mesh->own_min.x,
                   corner & 2 ? mesh->own_max.y : mesh->own_min.y,
                   corner & 4 ? mesh->own_max.z : mesh->own_min.z};
      Vector3 w = vec3_transform_coord(c, combined);
      lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
      hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
    }
  }
  for (const auto& child : children) child->grow_bounds(lo, hi);
}

bool SFrame::has_meshes() const {
  if (!containers.empty()) return true;
  for (const auto& child : children) {
    if (child->has_meshes()) return true;
  }
  return false;
}

void SFrame::draw(const Matrix* extra) const {
  if (!containers.empty()) {
    // The extra matrix applies after the whole frame chain. It is passed down unchanged, since
    // combined already includes the parents.
    Matrix world = extra ? combined * *extra : combined;
    for (const auto& mesh : containers) {
      mesh->world = world;
      mesh->draw_model();
    }
  }
  for (const auto& child : children) child->draw(extra);
}

namespace {

// What one load needs besides the frame being filled.
struct TreeLoad {
  // These references belong to the caller and must outlive the load.
  const XFile& file;
  const char* texture_folder;
  DrawElement& element;
  float& anim_length;
  std::string& reason;

  Result fail(Result code, const std::string& why) {
    reason = why;
    return code;
  }
  Result read_object(const XObject& object, SFrame& frame);
  Result read_mesh(const XObject& object, SFrame& frame);
  Result read_animation(const XObject& object, SFrame& parent);
  Result read_keys(const XObject& object, SFrame& node);
};

constexpr float kNoMaterialGrey = 0.5f;

Result TreeLoad::read_mesh(const XObject& object, SFrame& frame) {
  auto mesh = std::unique_ptr<Mesh>(new (std::nothrow) Mesh());
  if (!mesh) return fail(E_OUTOFMEMORY_RESULT, "out of memory");
  mesh->set_name(object.name.c_str());
  mesh->plain_fixed_path = true;
  if (!mesh->load_from_xof(file, object, texture_folder)) {
    return fail(D3DXERR_INVALIDDATA_RESULT, "mesh " + object.name + " cannot be built");
  }
  // The count test guards materials[0].
  if (!find_x_child(object, "MeshMaterialList") && mesh->material_count > 0) {
    // A mesh without materials is drawn mid-grey (opaque, so that it is seen at all).
    DeviceMaterial& m = mesh->materials[0];
    m.diffuse = {kNoMaterialGrey, kNoMaterialGrey, kNoMaterialGrey, 1.0f};
    m.ambient = m.diffuse;
    m.specular = {kNoMaterialGrey, kNoMaterialGrey, kNoMaterialGrey, 0.0f};
  }
  // Inserted at the front, so the last mesh read is drawn first.
  frame.containers.insert(frame.containers.begin(), std::move(mesh));
  return RESULT_OK;
}

// Types not handled here are skipped with success, so extra data does not stop a load.
Result TreeLoad::read_object(const XObject& object, SFrame& frame) {
  if (object.is_reference) return RESULT_OK;
  if (object.type == "Mesh") return read_mesh(object, frame);
  if (object.type == "FrameTransformMatrix") {
    // A short matrix is logged and ignored, and the frame keeps its earlier local.
    if (object.values.size() < 16) {
      platform_log("Frame transform with %zu values in %s", object.values.size(),
                   element.file_name.c_str());
      return RESULT_OK;
    }
    for (int i = 0; i < 16; ++i) {
      frame.local.m[i / 4][i % 4] = static_cast<float>(object.values[i].number);
    }
    // Kept apart because pose overwrites local and later needs this translation.
    frame.file_transform = frame.local;
    return RESULT_OK;
  }
  if (object.type == "AnimationSet" || object.type == "Frame") {
    auto child = std::unique_ptr<SFrame>(new (std::nothrow) SFrame());
    if (!child) return fail(E_OUTOFMEMORY_RESULT, "out of memory");
    child->name = object.name;
    child->is_animation = object.type == "AnimationSet";
    // Attached before its contents are read, so an animation further in can already find this
    // frame from the root.
    SFrame* added = frame.add_child(std::move(child));
    for (const XObject& inner : object.children) {
      if (added->is_animation && inner.type != "Animation") continue;
      Result r = read_object(inner, *added);
      if (r != RESULT_OK) return r;
    }
    return RESULT_OK;
  }
  if (object.type == "Animation") return read_animation(object, frame);
  return RESULT_OK;
}

Result TreeLoad::read_animation(const XObject& object, SFrame& parent) {
  auto node = std::unique_ptr<SFrame>(new (std::nothrow) SFrame());
  if (!node) return fail(E_OUTOFMEMORY_RESULT, "out of memory");
  node->name = object.name;
  node->is_animation = true;
  SFrame* animation = parent.add_child(std::move(node));
  // A plain pointer into the tree, valid only while the tree owns the node.
  element.animations.push_back(animation);
  for (const XObject& inner : object.children) {
    if (inner.is_reference) {
      // The first reference decides the target. The search sees only what has been read so far, so
      // a frame must come before the animation that names it.
      if (animation->target) continue;
      animation->target = element.root->find_frame(inner.name);
      if (!animation->target) return fail(E_INVALIDARG_RESULT, "no frame named " + inner.name);
    } else if (inner.type == "AnimationKey") {
      Result r = read_keys(inner, *animation);
      if (r != RESULT_OK) return r;
    }
  }
  return RESULT_OK;
}

// One key block: type, count, then per key its time, its value count and the values.
Result TreeLoad::read_keys(const XObject& object, SFrame& node) {
  const std::vector<XValue>& v = object.values;
  if (v.size() < 2) return fail(E_INVALIDARG_RESULT, "key block without type and count");
  double raw_type = v[0].number;
  // Negative, fractional, too large and NaN types become -1 before the cast, which would be
  // undefined for values an int cannot hold.
  int type =
      raw_type >= 0 && raw_type <= static_cast<int>(KEY_MATRIX) && raw_type == std::floor(raw_type)
          ? static_cast<int>(raw_type)
          : -1;
  size_t per_key = type == KEY_ROTATION                          ? 4
                   : type == KEY_MATRIX                          ? 16
                   : (type == KEY_SCALE || type == KEY_POSITION) ? 3
                                                                 : 0;
  if (per_key == 0) return fail(E_INVALIDARG_RESULT, "unknown key type");
  bool taken = type == KEY_ROTATION   ? !node.rotation_keys.empty()
               : type == KEY_SCALE    ? !node.scale_keys.empty()
               : type == KEY_POSITION ? !node.position_keys.empty()
                                      : !node.matrix_keys.empty();
  if (taken) return fail(E_INVALIDARG_RESULT, "second key block of one type");
  // For a position block of 12 values, (12 - 2) / 5 allows 2 keys, so a count of 3 is refused. The
  // negated test also catches NaN.
  double count = v[1].number;
  // Each key takes 2 + per_key values: a count the data cannot hold is refused unread.
  if (!(count >= 0) || count > static_cast<double>((v.size() - 2) / (2 + per_key))) {
    return fail(E_INVALIDARG_RESULT, "more keys announced than the block holds");
  }
  size_t at = 2;
  for (size_t k = 0; k < static_cast<size_t>(count); ++k, at += 2 + per_key) {
    double time = v[at].number;
    // The range test keeps the cast to int32_t defined; a fractional time such as 2.7 is then cut
    // to 2.
    if (!(time >= 0 && time <= INT32_MAX) || v[at + 1].number != static_cast<double>(per_key)) {
      return fail(E_INVALIDARG_RESULT, "bad key time or value count");
    }
    auto value = [&](size_t n) { return static_cast<float>(v[at + 2 + n].number); };
    int32_t ticks = static_cast<int32_t>(time);
    // Only ever raised, so it ends as the latest key time over all animations, or the caller's
    // starting value if larger.
    anim_length = std::max(anim_length, static_cast<float>(ticks));
    if (type == KEY_ROTATION) {
      // The file's first value moves to last place: 1, 0, 0, 0 is stored as 0, 0, 0, 1.
      node.rotation_keys.push_back({ticks, {value(1), value(2), value(3), value(0)}});
    } else if (type == KEY_MATRIX) {
      MatrixKey key{ticks, {}};
      for (int n = 0; n < 16; ++n) key.value.m[n / 4][n % 4] = value(n);
      node.matrix_keys.push_back(key);
    } else {
      auto& keys = type == KEY_SCALE ? node.scale_keys : node.position_keys;
      keys.push_back({ticks, {value(0), value(1), value(2)}});
    }
  }
  return RESULT_OK;
}

}  // namespace

// Starts from a new root, destroying any tree held before. On failure the part already read stays
// in element.root, and reason is filled by the step that refused.
Result load_frame_tree(const XFile& file, const char* texture_folder, DrawElement& element,
                       float& anim_length, std::string& reason) {
  element.root = std::unique_ptr<SFrame>(new (std::nothrow) SFrame());
  if (!element.root) return E_OUTOFMEMORY_RESULT;
  TreeLoad load{file, texture_folder, element, anim_length, reason};
  for (const XObject& object : file.objects) {
    Result r = load.read_object(object, *element.root);
    if (r != RESULT_OK) return r;
  }
  return RESULT_OK;
}
