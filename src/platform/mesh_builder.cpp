/*
 * Builds one indexed geometry from the Mesh objects of a parsed X file, either a single mesh or
 * all those found at the top level and inside frames. Each mesh is read, moved by its frame's
 * matrix, split into vertices and triangles and appended to a shared Accumulator. Finishing then
 * groups the triangles by material, orders them for the vertex cache and numbers the vertices for
 * 16-bit indices. Readers return false with a message in the error string, and the public
 * functions pass that on.
 */
#include "platform/mesh_builder.h"

#include "platform/vertex_cache_order.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <limits>
#include <string>
#include <unordered_map>

namespace {

// Besides a missing material, this value marks vertices that have no number yet in the renumbering
// tables.
constexpr uint32_t kNoMaterial = std::numeric_limits<uint32_t>::max();
static_assert(kMaxMeshVertices == 65535, "the refusal messages name the limit");

using Matrix4 = float[4][4];

const Matrix4 kIdentity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// Reads the flattened values of one data object in order, checking every count against what is
// left, so that a count is never trusted further than the data that backs it.
class ValueCursor {
 public:
  // Both references are kept, so the object and the error string must outlive the cursor.
  ValueCursor(const XObject& object, std::string& error) : o_(object), error_(error) {}

  bool number(double& v) {
    if (i_ >= o_.values.size() || o_.values[i_].is_string()) {
      return fail("data ends early or holds a string where a number belongs");
    }
    v = o_.values[i_++].number;
    return true;
  }
  bool real(float& v) {
    double d = 0.0;
    if (!number(d)) return false;
    v = static_cast<float>(d);
    return true;
  }
  // A count of items of at least per_item values each.
  bool count(uint32_t& n, size_t per_item) {
    double d = 0.0;
    if (!number(d)) return false;
    // The comparison with floor also refuses NaN, which is unequal to itself. The upper bound
    // keeps the cast to 32 bits defined.
    if (d < 0 || d != std::floor(d) || d > 4294967295.0) return fail("count is not a whole number");
    n = static_cast<uint32_t>(d);
    // Dividing what is left avoids an overflowing product: with 10 values left and 3 per item, 10
    // / 3 allows 3 items and refuses 4. A per_item of 0 skips the test, for numbers that announce
    // no values after them.
    if (per_item && n > left() / per_item) return fail("count is larger than the data");
    return true;
  }
  bool index(uint32_t& v, uint32_t limit) {
    // An index is read like a count, which makes it a whole number; the limit is exclusive, so a
    // limit of 0 refuses any index.
    if (!count(v, 0)) return false;
    if (v >= limit) return fail("index out of range");
    return true;
  }
  size_t left() const { return o_.values.size() - i_; }

  bool fail(const char* what) {
    // Names the object in front of the reason, as in "Mesh body: has no faces".
    error_ = o_.type + (o_.name.empty() ? "" : " " + o_.name) + ": " + what;
    return false;
  }

 private:
  const XObject& o_;
  std::string& error_;
  size_t i_ = 0;
};

// A position index with a normal's exact value.
struct VertexKey {
  // Normals are compared bit by bit, so two that differ slightly give separate vertices.
  uint32_t position, nx, ny, nz;
  bool operator==(const VertexKey&) const = default;
};
struct VertexKeyHash {
  size_t operator()(const VertexKey& k) const {
    uint64_t h = k.position * 0x9E3779B97F4A7C15ull;
    for (uint32_t v : {k.nx, k.ny, k.nz}) h = (h ^ v) * 0x100000001B3ull;
    // Folds the high bits into the low ones, so tables that pick a bucket by the low bits spread
    // well too.
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

// The bits of a float, with -0 taken as 0 so that equal values give equal keys.
uint32_t float_bits(float f) {
  f += 0.0f;
  uint32_t bits = 0;
  std::memcpy(&bits, &f, 4);
  return bits;
}

struct Triangle {
  uint32_t corner[3];  // indices into Accumulator::vertices
  // An index into Accumulator::materials, or kNoMaterial.
  uint32_t material = 0;
};

// What the meshes add up to. Triangle corners and materials are numbered across all meshes, so a
// mesh adds the list sizes it started from to its own numbers.
struct Accumulator {
  std::vector<MeshVertex> vertices;
  std::vector<Triangle> triangles;
  std::vector<MeshMaterial> materials;
  // A single mesh without normals clears this for the whole result.
  bool all_had_normals = true;
  int meshes = 0;
  // Named materials of the file, for references; built at the first reference.
  std::unordered_map<std::string, const XObject*> material_names;
  bool material_names_built = false;
};

void index_materials(const std::vector<XObject>& objects, Accumulator& acc, int depth) {
  if (depth > kMaxXNesting) return;
  for (const XObject& o : objects) {
    // The first material of a name wins, as try_emplace leaves an existing entry alone. The map
    // points into the file's objects, so these must stay in place while the accumulator is in use.
    if (!o.is_reference && o.type == "Material" && !o.name.empty())
      acc.material_names.try_emplace(o.name, &o);
    index_materials(o.children, acc, depth + 1);
  }
}

// The material a reference names; null for an unnamed reference or a name not in the file.
const XObject* resolve_material(const XFile& file, const std::string& name, Accumulator& acc) {
  // The flag is separate from the map so that a file without named materials is not searched again
  // at each reference.
  if (!acc.material_names_built) {
    index_materials(file.objects, acc, 0);
    acc.material_names_built = true;
  }
  auto it = acc.material_names.find(name);
  return it == acc.material_names.end() ? nullptr : it->second;
}

void transform_point(const float in[3], const Matrix4& m, float out[3]) {
  // Points are row vectors: the matrix stands on the right and its last row is the translation.
  for (int j = 0; j < 3; ++j) {
    out[j] = in[0] * m[0][j] + in[1] * m[1][j] + in[2] * m[2][j] + m[3][j];
  }
}

void normalise(float v[3]) {
  float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero vector stays zero instead of becoming NaN through a division by zero.
  if (len > 0) {
    for (int k = 0; k < 3; ++k) v[k] /= len;
  }
}

// Normals follow the inverse transpose of the 3x3 block: its cofactors, signed by the
// determinant, since the result is normalised anyway.
void normal_matrix(const Matrix4& m, float out[3][3]) {
  // Cofactors need no division, so a flattening matrix with determinant 0 causes no trouble here.
  out[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  out[0][1] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  out[0][2] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  out[1][0] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
  out[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
  out[1][2] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
  out[2][0] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
  out[2][1] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
  out[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  float det = m[0][0] * out[0][0] + m[0][1] * out[0][1] + m[0][2] * out[0][2];
  // A mirroring matrix has a negative determinant and would turn the normals round. Scaling x by
  // -1 gives cofactors 1, -1, -1 on the diagonal and determinant -1; after the change of sign they
  // are -1, 1, 1, and the normal (1, 0, 0) becomes (-1, 0, 0) as it should.
  if (det < 0) {
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) out[i][j] = -out[i][j];
    }
  }
}

void transform_normal(const float in[3], const float nm[3][3], float out[3]) {
  for (int j = 0; j < 3; ++j) out[j] = in[0] * nm[0][j] + in[1] * nm[1][j] + in[2] * nm[2][j];
  normalise(out);
}

bool read_material(const XObject& object, MeshMaterial& m, std::string& error) {
  ValueCursor c(object, error);
  // Reading order is the storage order: diffuse, power, specular, emissive.
  for (float& v : m.diffuse) {
    if (!c.real(v)) return false;
  }
  if (!c.real(m.power)) return false;
  for (float& v : m.specular) {
    if (!c.real(v)) return false;
  }
  for (float& v : m.emissive) {
    if (!c.real(v)) return false;
  }
  if (const XObject* tex = find_x_child(object, "TextureFilename")) {
    if (tex->values.empty() || !tex->values[0].is_string()) {
      error = "TextureFilename holds no file name";
      return false;
    }
    // A string value holds only an index into the object's own string list.
    m.texture_file = tex->strings[static_cast<size_t>(tex->values[0].string_index)];
  }
  return true;
}

// Reads a MeshMaterialList: appends its materials and gives each polygon its material index
// (relative to this list). An empty list leaves face_material empty.
bool read_material_list(const XFile& file, const XObject& list, uint32_t polygons, Accumulator& acc,
                        std::vector<uint32_t>& face_material, std::string& error) {
  std::vector<MeshMaterial>& materials = acc.materials;
  ValueCursor c(list, error);
  uint32_t material_count = 0, index_count = 0;
  // The indices stand in this object's values, so their count is checked against them. The
  // materials are child objects, and their number is checked after the loop instead.
  if (!c.count(material_count, 0) || !c.count(index_count, 1)) return false;
  size_t first = materials.size();
  for (const XObject& child : list.children) {
    // Children beyond the announced number are ignored; with a number of 0 the loop ends at once.
    if (materials.size() - first == material_count) break;
    const XObject* m = &child;
    if (child.is_reference) {
      m = resolve_material(file, child.name, acc);
      if (!m) return c.fail("refers to a material that is not in the file");
    }
    if (m->type != "Material") continue;
    MeshMaterial material;
    if (!read_material(*m, material, error)) return false;
    materials.push_back(std::move(material));
  }
  if (materials.size() - first < material_count)
    return c.fail("holds fewer materials than it names");
  // Leaving face_material empty makes append_fans mark this mesh's triangles with kNoMaterial.
  if (material_count == 0) return true;
  face_material.assign(polygons, 0);
  // Polygons past the end of the index list keep the last index given.
  uint32_t last = 0;
  // Indices beyond the polygon count are still read and checked, but not stored.
  for (uint32_t f = 0; f < index_count; ++f) {
    uint32_t index = 0;
    if (!c.index(index, material_count)) return false;
    if (f < polygons) face_material[f] = index;
    last = index;
  }
  // With 5 polygons and the indices 0, 2 the result is 0, 2, 2, 2, 2. Without any index, all
  // polygons take material 0.
  for (uint32_t f = index_count; f < polygons; ++f) face_material[f] = last;
  return true;
}

// The positions (moved with the mesh) and the polygons of a Mesh object, corner by corner.
struct MeshFaces {
  uint32_t position_count = 0;
  uint32_t polygon_count = 0;
  std::vector<float> positions;
  std::vector<uint32_t> polygon_start;  // polygon f has corners polygon_start[f] up to [f + 1]
  std::vector<uint32_t> corners;        // position indices
};

bool read_faces(ValueCursor& c, const Matrix4& transform, MeshFaces& faces) {
  // The count is checked against the data before the resize, so a false count cannot ask for a
  // huge allocation.
  if (!c.count(faces.position_count, 3)) return false;
  faces.positions.resize(static_cast<size_t>(faces.position_count) * 3);
  for (uint32_t i = 0; i < faces.position_count; ++i) {
    float p[3] = {};
    for (float& v : p) {
      if (!c.real(v)) return false;
    }
    transform_point(p, transform, &faces.positions[static_cast<size_t>(i) * 3]);
  }
  // A polygon takes at least four values: its corner count and three indices.
  if (!c.count(faces.polygon_count, 4)) return false;
  if (faces.polygon_count == 0) return c.fail("has no faces");
  faces.polygon_start.resize(faces.polygon_count + 1);
  for (uint32_t f = 0; f < faces.polygon_count; ++f) {
    uint32_t k = 0;
    if (!c.count(k, 1)) return false;
    if (k < 3) return c.fail("has a face with fewer than three corners");
    faces.polygon_start[f] = static_cast<uint32_t>(faces.corners.size());
    for (uint32_t j = 0; j < k; ++j) {
      uint32_t index = 0;
      // Checked here so that split_vertices can look up positions without a test of its own.
      if (!c.index(index, faces.position_count)) return false;
      faces.corners.push_back(index);
    }
  }
  // The closing entry lets the last polygon's corner count be found by subtraction like the
  // others.
  faces.polygon_start[faces.polygon_count] = static_cast<uint32_t>(faces.corners.size());
  return true;
}

// Normals, one per polygon corner, as given (and moved with the mesh).
bool read_corner_normals(const XObject& normals, const Matrix4& transform, const MeshFaces& faces,
                         std::vector<float>& corner_normals, std::string& error) {
  ValueCursor n(normals, error);
  uint32_t normal_count = 0;
  if (!n.count(normal_count, 3)) return false;
  std::vector<float> values(static_cast<size_t>(normal_count) * 3);
  for (float& v : values) {
    if (!n.real(v)) return false;
  }
  uint32_t normal_faces = 0;
  if (!n.count(normal_faces, 4)) return false;
  // Normals are matched to the mesh by polygon and corner, so both counts must agree or the
  // normals would land on the wrong corners.
  if (normal_faces != faces.polygon_count) return n.fail("face count differs from the mesh's");
  float nm[3][3];
  normal_matrix(transform, nm);
  corner_normals.resize(faces.corners.size() * 3);
  for (uint32_t f = 0; f < faces.polygon_count; ++f) {
    uint32_t k = 0;
    if (!n.count(k, 1)) return false;
    uint32_t first = faces.polygon_start[f];
    if (k != faces.polygon_start[f + 1] - first) {
      return n.fail("a face has a different number of corners than in the mesh");
    }
    // Normals have their own index list; it is resolved here, so later steps find the normal of
    // corner k at corner_normals[k * 3].
    for (uint32_t j = 0; j < k; ++j) {
      uint32_t index = 0;
      if (!n.index(index, normal_count)) return false;
      transform_normal(&values[static_cast<size_t>(index) * 3], nm,
                       &corner_normals[(first + j) * size_t{3}]);
    }
  }
  return true;
}

bool read_uvs(const XObject& coords, uint32_t position_count, std::vector<float>& uvs,
              std::string& error) {
  ValueCursor t(coords, error);
  uint32_t uv_count = 0;
  if (!t.count(uv_count, 2)) return false;
  // Texture coordinates go with positions and have no index list, so the two counts must be equal
  // for position indices to be valid in both.
  if (uv_count != position_count) return t.fail("count differs from the mesh's vertex count");
  uvs.resize(static_cast<size_t>(uv_count) * 2);
  for (float& v : uvs) {
    if (!t.real(v)) return false;
  }
  return true;
}

// The material list is optional: without one the whole mesh takes one plain white material.
// A list that names no material leaves the faces without any (face_material stays empty).
bool read_face_materials(const XFile& file, const XObject& mesh, uint32_t polygon_count,
                         Accumulator& acc, std::vector<uint32_t>& face_material,
                         std::string& error) {
  if (const XObject* list = find_x_child(mesh, "MeshMaterialList")) {
    return read_material_list(file, *list, polygon_count, acc, face_material, error);
  }
  // The zeros given to the faces are relative to this mesh, and append_fans adds the place where
  // this material was appended.
  acc.materials.push_back(MeshMaterial());
  face_material.assign(polygon_count, 0);
  return true;
}

// One vertex per distinct (position, normal): a position carrying several normals is split.
// A hash keeps this linear however many normals one position carries. corner_vertex gets the
// vertex of every corner.
bool split_vertices(const MeshFaces& faces, const std::vector<float>& corner_normals,
                    const std::vector<float>& uvs, Accumulator& acc,
                    std::vector<uint32_t>& corner_vertex, ValueCursor& c) {
  size_t vertex_base = acc.vertices.size();
  // A new table for each mesh, so meshes do not share vertices even where their positions
  // coincide.
  std::unordered_map<VertexKey, uint32_t, VertexKeyHash> by_key;
  by_key.reserve(std::min<size_t>(faces.corners.size(), kMaxMeshVertices));
  corner_vertex.resize(faces.corners.size());
  for (size_t k = 0; k < faces.corners.size(); ++k) {
    uint32_t p = faces.corners[k];
    const float* normal = corner_normals.empty() ? nullptr : &corner_normals[k * 3];
    // Without normals the rest of the key stays zero and a position gives one vertex, over which
    // angle_weighted_normals can then average. Texture coordinates need no place in the key, since
    // the position determines them.
    VertexKey key{p, 0, 0, 0};
    if (normal) {
      key.nx = float_bits(normal[0]);
      key.ny = float_bits(normal[1]);
      key.nz = float_bits(normal[2]);
    }
    // The number offered is the one the vertex gets if it is pushed below; for a known key the
    // stored number is kept.
    auto [slot, added] = by_key.try_emplace(key, static_cast<uint32_t>(acc.vertices.size()));
    if (added) {
      // This limit is for one mesh. emit_triangles applies it again to the merged result, counting
      // only vertices that triangles use.
      if (acc.vertices.size() - vertex_base >= kMaxMeshVertices) {
        return c.fail("has more than 65535 vertices, more than 16-bit indices can reach");
      }
      MeshVertex vertex{};
      for (int j = 0; j < 3; ++j) vertex.position[j] = faces.positions[size_t{p} * 3 + j];
      if (normal) {
        for (int j = 0; j < 3; ++j) vertex.normal[j] = normal[j];
      }
      if (!uvs.empty()) {
        vertex.uv[0] = uvs[size_t{p} * 2];
        vertex.uv[1] = uvs[size_t{p} * 2 + 1];
      }
      acc.vertices.push_back(vertex);
    }
    corner_vertex[k] = slot->second;
  }
  return true;
}

// Fans (first, i, i + 1), in the polygon's own winding.
void append_fans(const MeshFaces& faces, const std::vector<uint32_t>& face_material,
                 size_t material_base, const std::vector<uint32_t>& corner_vertex,
                 Accumulator& acc) {
  for (uint32_t f = 0; f < faces.polygon_count; ++f) {
    uint32_t material = face_material.empty()
                            ? kNoMaterial
                            : static_cast<uint32_t>(material_base + face_material[f]);
    uint32_t s = faces.polygon_start[f], e = faces.polygon_start[f + 1];
    // A polygon of n corners gives n - 2 triangles: corners 0, 1, 2, 3 become (0, 1, 2) and (0, 2,
    // 3).
    for (uint32_t j = s + 1; j + 1 < e; ++j) {
      acc.triangles.push_back(
          Triangle{{corner_vertex[s], corner_vertex[j], corner_vertex[j + 1]}, material});
    }
  }
}

// Each vertex takes its triangles' unit normals (b - a) x (c - a) weighted by the triangle's
// angle at that vertex, so that how a polygon was split into a fan does not matter.
void angle_weighted_normals(Accumulator& acc, size_t first_triangle, size_t vertex_base) {
  // Starts at this mesh's first triangle, so finished normals of earlier meshes are not added to.
  // The sums begin at zero, because split_vertices left these normals unset.
  for (size_t t = first_triangle; t < acc.triangles.size(); ++t) {
    const uint32_t* v = acc.triangles[t].corner;
    const float* p[3] = {acc.vertices[v[0]].position, acc.vertices[v[1]].position,
                         acc.vertices[v[2]].position};
    float e1[3], e2[3];
    for (int j = 0; j < 3; ++j) {
      e1[j] = p[1][j] - p[0][j];
      e2[j] = p[2][j] - p[0][j];
    }
    float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                  e1[0] * e2[1] - e1[1] * e2[0]};
    // A triangle without area keeps a zero normal and so adds nothing to its corners.
    normalise(n);
    for (int k = 0; k < 3; ++k) {
      const float* a = p[k];
      const float* b = p[(k + 1) % 3];
      const float* c = p[(k + 2) % 3];
      float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      float w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      normalise(u);
      normalise(w);
      // Rounding can push the product of two unit vectors just past 1, where acos would give NaN.
      float cosine = std::clamp(u[0] * w[0] + u[1] * w[1] + u[2] * w[2], -1.0f, 1.0f);
      float angle = std::acos(cosine);
      // A square's corner cut by the diagonal gets two shares of 45 degrees, the same total as one
      // uncut corner of 90.
      for (int j = 0; j < 3; ++j) acc.vertices[v[k]].normal[j] += angle * n[j];
    }
  }
  for (size_t v = vertex_base; v < acc.vertices.size(); ++v) normalise(acc.vertices[v].normal);
}

bool append_mesh(const XFile& file, const XObject& mesh, const Matrix4& transform, Accumulator& acc,
                 std::string& error) {
  ValueCursor c(mesh, error);
  MeshFaces faces;
  if (!read_faces(c, transform, faces)) return false;
  std::vector<float> corner_normals;
  const XObject* normals = find_x_child(mesh, "MeshNormals");
  if (normals) {
    if (!read_corner_normals(*normals, transform, faces, corner_normals, error)) return false;
  } else {
    acc.all_had_normals = false;
  }
  std::vector<float> uvs;
  const XObject* coords = find_x_child(mesh, "MeshTextureCoords");
  if (coords && !read_uvs(*coords, faces.position_count, uvs, error)) return false;
  std::vector<uint32_t> face_material;
  // The base must be taken before the materials are read, since reading appends them to the shared
  // list. The vertex and triangle bases below follow the same rule.
  size_t material_base = acc.materials.size();
  if (!read_face_materials(file, mesh, faces.polygon_count, acc, face_material, error)) {
    return false;
  }
  size_t vertex_base = acc.vertices.size();
  std::vector<uint32_t> corner_vertex;
  if (!split_vertices(faces, corner_normals, uvs, acc, corner_vertex, c)) return false;
  size_t first_triangle = acc.triangles.size();
  append_fans(faces, face_material, material_base, corner_vertex, acc);
  // Positions are already moved by the transform, so normals computed from them need no transform
  // of their own.
  if (!normals) angle_weighted_normals(acc, first_triangle, vertex_base);
  ++acc.meshes;
  return true;
}

// out must be a different matrix from a and b, as it is written while they are still being read.
void multiply(const Matrix4& a, const Matrix4& b, Matrix4& out) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    }
  }
}

bool append_frame(const XFile& file, const XObject& frame, const Matrix4& parent, Accumulator& acc,
                  std::string& error) {
  Matrix4 world;
  // A frame without a matrix of its own keeps its parent's.
  std::memcpy(world, parent, sizeof world);
  if (const XObject* tm = find_x_child(frame, "FrameTransformMatrix")) {
    ValueCursor c(*tm, error);
    Matrix4 local;
    for (auto& row : local) {
      for (float& v : row) {
        if (!c.real(v)) return false;
      }
    }
    // With row vectors the left matrix applies first, so points go through the frame's own
    // transform and then the parent's.
    multiply(local, parent, world);
  }
  for (const XObject& child : frame.children) {
    // References are not followed, so a mesh counts where it is defined and not where it is named.
    if (child.is_reference) continue;
    if (child.type == "Mesh" && !append_mesh(file, child, world, acc, error)) return false;
    if (child.type == "Frame" && !append_frame(file, child, world, acc, error)) return false;
  }
  return true;
}

// Faces of a mesh whose list names no material, merged with meshes that have some, get a plain
// one.
void give_unassigned_a_material(Accumulator& acc, std::vector<MeshMaterial>& materials) {
  bool unassigned = false;
  for (const Triangle& t : acc.triangles) unassigned |= t.material == kNoMaterial;
  // With no materials at all the triangles stay unassigned and form one group, and the subset
  // table stays empty.
  if (!unassigned || materials.empty()) return;
  materials.push_back(MeshMaterial());
  for (Triangle& t : acc.triangles) {
    if (t.material == kNoMaterial) t.material = static_cast<uint32_t>(materials.size() - 1);
  }
}

// Counting sort by material; without materials the triangles keep their order in one group.
// Group m is order[starts[m]] up to order[starts[m + 1]].
void sort_by_material(const Accumulator& acc, size_t material_count, std::vector<size_t>& starts,
                      std::vector<size_t>& order) {
  // One entry more than the groups need as bounds for the materials, since unassigned triangles
  // form a last group of their own. For materials 1, 0, 1 the counts 0, 1, 2, 0 add up to starts
  // 0, 1, 3, 3, and order becomes 1, 0, 2.
  starts.assign(material_count + 2, 0);
  auto slot = [&](uint32_t m) { return m == kNoMaterial ? material_count : size_t{m}; };
  for (const Triangle& t : acc.triangles) ++starts[slot(t.material) + 1];
  for (size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
  order.resize(acc.triangles.size());
  // Write positions move forward in a copy, because starts must keep the group bounds. Triangles
  // of one material keep their relative order.
  std::vector<size_t> fill(starts.begin(), starts.end() - 1);
  for (size_t t = 0; t < acc.triangles.size(); ++t) {
    order[fill[slot(acc.triangles[t].material)]++] = t;
  }
}

// Within each material, triangles follow the vertex cache.
void order_for_vertex_cache(const Accumulator& acc, const std::vector<size_t>& starts,
                            std::vector<size_t>& order) {
  // Maps the vertices of the current group to numbers from 0 without gaps, so the ordering call
  // gets a vertex count that fits the group and not the whole model.
  std::vector<uint32_t> local_id(acc.vertices.size(), kNoMaterial);
  std::vector<uint32_t> used, corners, cache_order;
  std::vector<size_t> group;
  for (size_t m = 0; m + 1 < starts.size(); ++m) {
    size_t first = starts[m], count = starts[m + 1] - starts[m];
    if (count < 2) continue;
    used.clear();
    corners.clear();
    for (size_t i = first; i < first + count; ++i) {
      for (uint32_t v : acc.triangles[order[i]].corner) {
        if (local_id[v] == kNoMaterial) {
          local_id[v] = static_cast<uint32_t>(used.size());
          used.push_back(v);
        }
        corners.push_back(local_id[v]);
      }
    }
    vertex_cache_order(corners, static_cast<uint32_t>(used.size()), cache_order);
    // The group is copied first, because the loop below overwrites the part of order it would be
    // reading.
    group.assign(order.begin() + first, order.begin() + first + count);
    for (size_t i = 0; i < count; ++i) order[first + i] = group[cache_order[i]];
    // Clearing just the entries in use keeps the cost in line with the group's size when there are
    // many materials.
    for (uint32_t v : used) local_id[v] = kNoMaterial;
  }
}

// The triangles in order into the index list, numbering the vertices in order of first use
// (dropping unused ones).
bool emit_triangles(const Accumulator& acc, const std::vector<size_t>& order, MeshGeometry& out,
                    std::string& error) {
  std::vector<uint32_t> renumber(acc.vertices.size(), kNoMaterial);
  out.indices.reserve(order.size() * 3);
  out.face_materials.reserve(order.size());
  for (size_t t : order) {
    const Triangle& tri = acc.triangles[t];
    for (uint32_t v : tri.corner) {
      if (renumber[v] == kNoMaterial) {
        // At most 65535 vertices pass, so the highest number is 65534 and the cast to 16 bits
        // below loses nothing.
        if (out.vertices.size() >= kMaxMeshVertices) {
          error = "the model has more than 65535 vertices, more than 16-bit indices can reach";
          return false;
        }
        renumber[v] = static_cast<uint32_t>(out.vertices.size());
        out.vertices.push_back(acc.vertices[v]);
      }
      out.indices.push_back(static_cast<uint16_t>(renumber[v]));
    }
    out.face_materials.push_back(tri.material);
  }
  return true;
}

void fill_subsets(const std::vector<size_t>& starts, size_t material_count, MeshGeometry& out) {
  out.subsets.resize(material_count);
  for (size_t m = 0; m < material_count; ++m) {
    MeshSubset& s = out.subsets[m];
    s.face_start = static_cast<uint32_t>(starts[m]);
    s.face_count = static_cast<uint32_t>(starts[m + 1] - starts[m]);
    // A material without triangles gets no vertex range, as the search below would find no lowest
    // index.
    if (s.face_count == 0) continue;
    uint32_t lo = kNoMaterial, hi = 0;
    for (size_t i = size_t{s.face_start} * 3; i < size_t{s.face_start + s.face_count} * 3; ++i) {
      lo = std::min<uint32_t>(lo, out.indices[i]);
      hi = std::max<uint32_t>(hi, out.indices[i]);
    }
    s.vertex_start = lo;
    // The range spans the lowest to the highest index, including vertices in between that this
    // subset does not use: indices 4, 5 and 9 give start 4 and count 6.
    s.vertex_count = hi - lo + 1;
  }
}

// Sorts the triangles by material, orders each material's triangles for the vertex cache,
// numbers the vertices in order of first use and fills the subset table.
bool finish(Accumulator& acc, MeshGeometry& out, std::string& error) {
  out = MeshGeometry();
  out.had_normals = acc.all_had_normals;
  out.materials = std::move(acc.materials);
  // May append a material, so it must run before the count is taken for sorting and for the
  // subsets.
  give_unassigned_a_material(acc, out.materials);
  size_t material_count = out.materials.size();
  std::vector<size_t> starts, order;
  sort_by_material(acc, material_count, starts, order);
  order_for_vertex_cache(acc, starts, order);
  if (!emit_triangles(acc, order, out, error)) {
    out = MeshGeometry();
    return false;
  }
  // Needs the final indices, so it follows emit_triangles; starts still holds, because the cache
  // ordering moves triangles only within their group.
  fill_subsets(starts, material_count, out);
  return true;
}

}  // namespace

bool build_mesh(const XFile& file, const XObject& mesh, MeshGeometry& out, std::string& error) {
  Accumulator acc;
  if (mesh.type != "Mesh") {
    error = "not a Mesh data object";
    return false;
  }
  // The mesh is taken as it stands, without the matrix of any frame around it.
  if (!append_mesh(file, mesh, kIdentity, acc, error)) {
    out = MeshGeometry();
    return false;
  }
  return finish(acc, out, error);
}

bool build_file_mesh(const XFile& file, MeshGeometry& out, std::string& error) {
  Accumulator acc;
  // Objects of other types are passed over. One bad mesh fails the whole file, and meshes already
  // gathered are dropped with the accumulator.
  for (const XObject& object : file.objects) {
    bool ok = true;
    if (object.type == "Mesh") ok = append_mesh(file, object, kIdentity, acc, error);
    if (object.type == "Frame") ok = append_frame(file, object, kIdentity, acc, error);
    if (!ok) {
      out = MeshGeometry();
      return false;
    }
  }
  // Frames can be read without error and still hold no mesh, so success above does not rule this
  // out.
  if (acc.meshes == 0) {
    error = "the file holds no mesh";
    out = MeshGeometry();
    return false;
  }
  return finish(acc, out, error);
}
