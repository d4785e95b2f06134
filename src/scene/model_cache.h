#pragma once
// One parsed copy of each model file. Meshes that load the same data name share the geometry
// built from it, and the meshes of a frame tree share its parsed file; a copy goes when the last
// of its users does. A pin keeps what is loaded across a rebuild that lets go of the models and
// loads them again at once.

#include "scene/model_file.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct MeshGeometry;
struct XFile;

// The geometry of every mesh of the model file name (a lower-cased data name) in one, parsed
// only when no loaded mesh holds it. Null when the file is missing or broken (logged as by
// read_model_file, and for a file without meshes "Could not load model %s: %s").
std::shared_ptr<const MeshGeometry> load_file_mesh(const char* name);
// The parsed file, for frame trees; null with status when it cannot be read.
std::shared_ptr<const XFile> load_model_tree(const char* name, ModelFileStatus& status);

// How often each model file has been parsed since the program started, by name.
std::map<std::string, int> model_parse_counts();
// With the cache off every load parses its file again (the benchmarks' baseline).
void set_model_cache_enabled(bool enabled);

// Holds every model loaded when it is made until it goes.
class ModelCachePin {
 public:
  ModelCachePin();

 private:
  std::vector<std::shared_ptr<const void>> held_;
};
