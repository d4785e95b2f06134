#pragma once
// Turns the Mesh data objects of a model file into drawable triangles: polygons split into fans
// (first, i, i + 1) keeping their winding, one vertex per distinct position and normal, normals
// computed when the file has none, triangles sorted by material so that subset i uses material i,
// a plain white material for a mesh without a material list, 32-byte vertices and 16-bit
// indices (more than 65535 vertices are refused). A whole file merges all its meshes, each
// moved by the transforms of the frames around it.

#include "platform/xfile_reader.h"

#include <cstdint>
#include <string>
#include <vector>

struct MeshVertex {
  float position[3];
  float normal[3];
  float uv[2];
};
static_assert(sizeof(MeshVertex) == 32, "vertices are 32 bytes");

struct MeshMaterial {
  float diffuse[4] = {1, 1, 1, 1};  // r, g, b, a
  float power = 0;
  float specular[3] = {0, 0, 0};
  float emissive[3] = {0, 0, 0};
  std::string texture_file;  // as written in the model; empty for none
};

// One attribute group: the triangles and the vertex range that material i draws.
struct MeshSubset {
  uint32_t face_start = 0;
  uint32_t face_count = 0;
  uint32_t vertex_start = 0;
  uint32_t vertex_count = 0;
};

struct MeshGeometry {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;         // three per triangle
  std::vector<uint32_t> face_materials;  // one per triangle, ascending
  std::vector<MeshSubset> subsets;       // one per material
  std::vector<MeshMaterial> materials;
  bool had_normals = false;  // every mesh of the model carried its own normals

  size_t face_count() const { return indices.size() / 3; }
};

constexpr size_t kMaxMeshVertices = 65535;  // 16-bit indices

// Builds one Mesh data object as it stands (no frame transform). file resolves material
// references. False with a reason when the data is inconsistent.
bool build_mesh(const XFile& file, const XObject& mesh, MeshGeometry& out, std::string& error);

// Builds every mesh of the file, in file order, into one: meshes inside frames are moved by the
// frame transforms; materials are appended mesh by mesh. False when the file has no mesh.
bool build_file_mesh(const XFile& file, MeshGeometry& out, std::string& error);
