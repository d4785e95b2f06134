// One parsed copy per model file: meshes of the same file share it, it goes with its last user,
// a pin holds it across a rebuild, and broken files are never kept.

#include "scene/hier.h"
#include "scene/mesh.h"
#include "scene/model_cache.h"

#include "model_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using ModelCache = ModelFixture;

int parses(const std::string& name) {
  auto counts = model_parse_counts();
  auto it = counts.find(name);
  return it == counts.end() ? 0 : it->second;
}

TEST_F(ModelCache, MeshesOfOneFileShareOneParsedCopyUntilTheLastGoes) {
  install("cube_face_normals.x", "parts/cube.x");
  const std::string name = "parts\\cube.x";
  int before = parses(name);
  auto first = std::make_unique<Mesh>();
  auto second = std::make_unique<Mesh>();
  ASSERT_TRUE(first->load_file("Parts\\Cube.x"));
  ASSERT_TRUE(second->load_file("parts\\cube.x"));
  EXPECT_EQ(first->mesh_data, second->mesh_data);
  EXPECT_EQ(parses(name), before + 1);
  // Each keeps its own box and materials.
  EXPECT_NE(first->materials, second->materials);

  first.reset();
  EXPECT_NE(second->mesh_data, nullptr);  // the other one still holds it
  Mesh third;
  ASSERT_TRUE(third.load_file(name.c_str()));
  EXPECT_EQ(parses(name), before + 1);
  second.reset();
  third.release();
  Mesh fourth;  // the last user went: parsed afresh
  ASSERT_TRUE(fourth.load_file(name.c_str()));
  EXPECT_EQ(parses(name), before + 2);
}

TEST_F(ModelCache, APinKeepsWhatIsLoadedAndTheSwitchTurnsTheCacheOff) {
  install("cube_face_normals.x", "parts/cube.x");
  const std::string name = "parts\\cube.x";
  int before = parses(name);
  auto mesh = std::make_unique<Mesh>();
  ASSERT_TRUE(mesh->load_file(name.c_str()));
  {
    ModelCachePin pin;
    mesh.reset();
    Mesh again;
    ASSERT_TRUE(again.load_file(name.c_str()));
    EXPECT_EQ(parses(name), before + 1);
  }
  set_model_cache_enabled(false);
  Mesh a, b;
  ASSERT_TRUE(a.load_file(name.c_str()));
  ASSERT_TRUE(b.load_file(name.c_str()));
  set_model_cache_enabled(true);
  EXPECT_EQ(parses(name), before + 3);
  EXPECT_NE(a.mesh_data, b.mesh_data);
}

TEST_F(ModelCache, ABrokenFileIsParsedAndLoggedAtEveryLoad) {
  data.write("parts/broken.x", "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, ");
  const std::string name = "parts\\broken.x";
  int before = parses(name);
  Mesh a, b;
  EXPECT_FALSE(a.load_file(name.c_str()));
  EXPECT_FALSE(b.load_file(name.c_str()));
  EXPECT_EQ(a.mesh_data, nullptr);
  EXPECT_EQ(parses(name), before + 2);
  std::string log = log_text();
  size_t first = log.find("parts\\broken.x");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find("parts\\broken.x", first + 1), std::string::npos) << log;
}

TEST_F(ModelCache, AFrameTreeIsParsedOnceWhileItsPartsLive) {
  install("body_arm.x", "parts/arm.x");
  const std::string name = "parts\\arm.x";
  int before = parses(name);
  Hier first;
  ASSERT_TRUE(first.load_file(name.c_str()));
  ASSERT_GT(first.child_count, 0);
  // A part taken out of the tree keeps the parsed file for the next load.
  SceneObject* part = first.children[0];
  part->detach_from_parent();
  std::unique_ptr<SceneObject> kept(part);
  first.release();
  Hier second;
  ASSERT_TRUE(second.load_file(name.c_str()));
  EXPECT_EQ(parses(name), before + 1);
}

}  // namespace
