// Feeds arbitrary bytes to the model reader and, when they parse, to the mesh builder.

#include "platform/mesh_builder.h"
#include "platform/xfile_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>

static void build_each(const XFile& file, const std::vector<XObject>& objects) {
  for (const XObject& object : objects) {
    if (object.type == "Mesh") {
      MeshGeometry geometry;
      std::string error;
      build_mesh(file, object, geometry, error);
    }
    build_each(file, object.children);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  XFile file;
  std::string error;
  if (!parse_xfile(data, size, file, error)) return 0;
  MeshGeometry geometry;
  build_file_mesh(file, geometry, error);
  build_each(file, file.objects);
  return 0;
}
