// The resources built into the program: every numbered resource the program asks for is there,
// of its type, and holds what its users rely on.

#include "platform/resource_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct Expected {
  int id;
  ResourceType type;
  size_t min_size;
  const char* what;
};

const Expected kExpected[] = {
    {103, ResourceType::string, 1, "application name"},
    {104, ResourceType::string, 1, "version text"},
    {217, ResourceType::binary, 100, "shadow-map depth vertex shader"},
    {218, ResourceType::binary, 100, "shadow-map depth pixel shader"},
    {268, ResourceType::binary, 100, "lit shadowed vertex shader"},
    {267, ResourceType::binary, 100, "lit shadowed pixel shader"},
    {331, ResourceType::binary, 100, "lit vertex shader"},
    {330, ResourceType::binary, 100, "lit pixel shader"},
    {345, ResourceType::binary, 100, "ground reflection vertex shader"},
    {346, ResourceType::binary, 100, "ground reflection pixel shader"},
    {347, ResourceType::binary, 100, "ground sky-box vertex shader"},
    {348, ResourceType::binary, 100, "ground sky-box pixel shader"},
};

TEST(ResourceStore, EveryNumberedResourceIsBuiltIn) {
  for (const Expected& e : kExpected) {
    ResourceBytes r = find_resource(e.id, e.type);
    ASSERT_TRUE(r.found()) << e.id << " " << e.what;
    EXPECT_GE(r.size, e.min_size) << e.id << " " << e.what;
    EXPECT_EQ(r.data[r.size], 0) << e.id << " ends in a zero byte";
  }
}

TEST(ResourceStore, LookupNeedsNumberAndType) {
  EXPECT_FALSE(find_resource(103, ResourceType::text).found());
  EXPECT_FALSE(find_resource(999999, ResourceType::string).found());
  EXPECT_STREQ(find_resource(999999, ResourceType::string).text(), "");
  EXPECT_STREQ(find_resource(103, ResourceType::string).text(), "Quorvane");
  EXPECT_STREQ(find_resource(104, ResourceType::string).text(), "Version 1.0");
}

TEST(ResourceStore, ShaderSourcesKeepTheRegisterContract) {
  for (int id : {217, 268, 331, 345, 347}) {
    std::string source = find_resource(id, ResourceType::binary).text();
    EXPECT_EQ(source.rfind("#version 120", 0), 0u) << id;
    EXPECT_NE(source.find("uniform vec4 vc[96];"), std::string::npos) << id;
  }
  for (int id : {267, 330}) {
    std::string source = find_resource(id, ResourceType::binary).text();
    EXPECT_EQ(source.rfind("#version 120", 0), 0u) << id;
    EXPECT_NE(source.find("uniform vec4 pc[32];"), std::string::npos) << id;
  }
}

}  // namespace
