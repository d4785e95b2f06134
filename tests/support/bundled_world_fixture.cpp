#include "support/bundled_world_fixture.h"

#include "platform/null_render_device.h"
#include "render/d3d_app.h"
#include "shell/scene.h"

#include <filesystem>

namespace fs = std::filesystem;

void BundledWorldFixture::start(bool populate) {
  for (const char* folder : {"parts", "components", "robots", "programs"})
    fs::copy(fs::path(QV_DATA) / folder, data.path() / folder, fs::copy_options::recursive);
  app = std::make_unique<App>(platform);
  app->d3d_app->system_factory = make_null_render_system;
  ASSERT_TRUE(app->scene->startup(platform));
  if (populate) app->scene->populate();
}

void BundledWorldFixture::TearDown() {
  if (!app) return;
  app->scene->shutdown();
  app.reset();
}

Scene& BundledWorldFixture::scene() { return *app->scene; }
