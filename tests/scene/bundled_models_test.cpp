// Every model shipped in the data folder loads as a mesh and as a frame tree.

#include "scene/hier.h"
#include "scene/mesh.h"

#include "platform/mesh_builder.h"
#include "platform/paths.h"
#include "scene_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class BundledModels : public SceneFixture {
 protected:
  // The initializer reads the old root before the body replaces it. The destructor puts it back,
  // because the root is global and later tests would otherwise read from the shipped folder.
  BundledModels() : previous(data_root()) { set_data_root(QV_DATA); }
  ~BundledModels() override { set_data_root(previous); }
  fs::path previous;
};

TEST_F(BundledModels, EveryModelLoads) {
  int models = 0;
  std::error_code ec;
  // With an error code the iterator does not throw; a missing folder ends the loop at once, and
  // the count check at the end then fails the test.
  for (auto it = fs::recursive_directory_iterator(QV_DATA, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->path().extension() != ".x") continue;
    std::string name = fs::relative(it->path(), QV_DATA).string();
    // Model names use backslashes, so a relative path such as a/b.x is loaded as a\b.x.
    for (char& c : name) {
      if (c == '/') c = '\\';
    }
    ++models;
    Mesh mesh;
    ASSERT_TRUE(mesh.load_file(name.c_str())) << name << "\n" << app->log_buffer();
    EXPECT_GT(mesh.mesh_data->face_count(), 0u) << name;
    EXPECT_GT(mesh.radius, 0.0f) << name;
    Hier hier;
    ASSERT_TRUE(hier.load_file(name.c_str())) << name;
    EXPECT_GT(hier.child_count, 0) << name;
  }
  EXPECT_GT(models, 0) << "no models in " << QV_DATA;
}

}  // namespace
