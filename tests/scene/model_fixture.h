#pragma once
// Scene tests that load models: the two hubs, a temporary data folder, and the model fixtures
// copied into it under their data names.

#include "scene_fixture.h"
#include "support/temp_data_folder.h"

#include <fstream>
#include <sstream>
#include <string>

class ModelFixture : public SceneFixture {
 protected:
  // Copies tests/fixtures/x/<fixture> to <relative> in the data folder.
  void install(const std::string& fixture, const std::string& relative) {
    std::ifstream in(std::string(QV_FIXTURES) + "/x/" + fixture, std::ios::binary);
    ASSERT_TRUE(in) << fixture;
    std::stringstream bytes;
    bytes << in.rdbuf();
    data.write(relative, bytes.str());
  }
  std::string log_text() const { return std::string(app->log_buffer(), app->log_length()); }

  TempDataFolder data;
};
