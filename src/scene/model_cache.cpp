/*
 * Loads go through a map keyed by data name, whose entries hold geometry and parsed tree weakly,
 * so the callers' shared pointers decide how long a model lives. A load first tries to lock its
 * weak pointer, and otherwise reads the file and records the result for later callers. Geometry
 * and tree are looked up separately, so asking for both under one new name parses the file twice.
 */
#include "scene/model_cache.h"

#include "platform/mesh_builder.h"
#include "platform/paths.h"
#include "platform/platform_log.h"
#include "platform/result_codes.h"
#include "platform/xfile_reader.h"
#include "render/d3d_app.h"

#include <filesystem>

namespace {

struct CacheEntry {
  std::weak_ptr<const MeshGeometry> mesh;
  std::weak_ptr<const XFile> tree;
  // Counts attempts, failed ones included, and stays when the models have gone.
  int parses = 0;
};

struct ModelCache {
  std::map<std::string, CacheEntry> entries;
  bool enabled = true;
};

ModelCache& cache() {
  static ModelCache instance;
  return instance;
}

// The cache of the current data folder: entries are by data name, so another folder starts
// afresh.
ModelCache& current_cache() {
  static std::filesystem::path root;
  ModelCache& c = cache();
  if (root != data_root()) {
    root = data_root();
    // Models still in use live on through their users' pointers; the lookup and the parse counts
    // start again, while enabled keeps its setting.
    c.entries.clear();
  }
  return c;
}

std::shared_ptr<const XFile> parse(const char* name, CacheEntry& entry, ModelFileStatus& status) {
  auto file = std::make_shared<XFile>();
  ++entry.parses;
  status = read_model_file(name, *file);
  if (status != ModelFileStatus::found) return nullptr;
  return file;
}

}  // namespace

std::shared_ptr<const MeshGeometry> load_file_mesh(const char* name) {
  ModelCache& c = current_cache();
  CacheEntry& entry = c.entries[name];
  if (c.enabled) {
    if (auto held = entry.mesh.lock()) return held;
  }
  ModelFileStatus status;
  std::shared_ptr<const XFile> file = parse(name, entry, status);
  if (!file) return nullptr;
  auto geometry = std::make_shared<MeshGeometry>();
  std::string error;
  if (!build_file_mesh(*file, *geometry, error)) {
    platform_log("Could not load model %s: %s", name, error.c_str());
    QV_CHECK(D3DXERR_INVALIDDATA_RESULT, "mesh");
    return nullptr;
  }
  // Reached only after a successful build, so a failed load is tried again next time. With the
  // cache off the pointer is still replaced, so the latest copy is the one found once it is on
  // again.
  entry.mesh = geometry;
  return geometry;
}

std::shared_ptr<const XFile> load_model_tree(const char* name, ModelFileStatus& status) {
  ModelCache& c = current_cache();
  CacheEntry& entry = c.entries[name];
  if (c.enabled) {
    if (auto held = entry.tree.lock()) {
      status = ModelFileStatus::found;
      return held;
    }
  }
  std::shared_ptr<const XFile> file = parse(name, entry, status);
  if (file) entry.tree = file;
  return file;
}

std::map<std::string, int> model_parse_counts() {
  std::map<std::string, int> out;
  for (const auto& [name, entry] : current_cache().entries) out[name] = entry.parses;
  return out;
}

void set_model_cache_enabled(bool enabled) { cache().enabled = enabled; }

ModelCachePin::ModelCachePin() {
  for (auto& [name, entry] : current_cache().entries) {
    if (auto mesh = entry.mesh.lock()) held_.push_back(mesh);
    if (auto tree = entry.tree.lock()) held_.push_back(tree);
  }
}
