#pragma once
// What the fuzz targets run on: a data folder of their own, a robot world on real physics, the
// whole program without a window.

#include "physics/physics_world.h"
#include "platform/headless_platform.h"
#include "platform/null_render_device.h"
#include "platform/paths.h"
#include "render/d3d_app.h"
#include "scene/object_factories.h"
#include "scene/scene_proxie.h"
#include "shell/app.h"
#include "shell/scene.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unistd.h>

// A data folder for one fuzz run: under the temporary folder ($TMPDIR, which scripts/test points
// into the fuzz build folder), made the program's data root, and removed when the run ends.
class FuzzDataFolder {
 public:
  // name tells the runs apart; bundled names folders of data/ copied in (parts, robots, ...).
  FuzzDataFolder(const char* name, std::initializer_list<const char*> bundled = {}) {
    namespace fs = std::filesystem;
    path_ = fs::temp_directory_path() /
            ("qv-fuzz-" + std::string(name) + "-" + std::to_string(getpid()));
    fs::create_directories(path_);
    removed_at_exit() = path_;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(removed_at_exit(), ec);
    });
    for (const char* folder : bundled)
      fs::copy(fs::path(QV_DATA) / folder, path_ / folder,
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    set_data_root(path_);
  }

  const std::filesystem::path& path() const { return path_; }

  // Writes bytes to a file of the folder (relative path with '/'), creating its folders.
  void write(const std::string& relative, std::string_view bytes) const {
    std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  static std::filesystem::path& removed_at_exit() {
    static std::filesystem::path folder;
    return folder;
  }
  std::filesystem::path path_;
};

inline std::string_view fuzz_bytes(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The hubs, a physics world and the "objects" group, for robots and components.
struct FuzzRobotWorld {
  D3DApp app;
  SceneProxie proxie;
  PhysicsWorld* physics = nullptr;
  SceneObject root;
  SceneObject* objects = nullptr;

  FuzzRobotWorld() {
    app.log_written = true;
    g_d3d_app = &app;
    g_scene_proxie = &proxie;
    physics = new PhysicsWorld();
    g_physics = physics;
    physics->create();
    create_group_object(&root, &objects, "objects");
    objects->radius = 1e6f;
    proxie.objects = objects;
  }
};

// The whole program started on the headless platform and the null render system.
struct FuzzWholeProgram {
  HeadlessPlatform platform;
  App app{platform};

  FuzzWholeProgram() {
    app.d3d_app->system_factory = [](Platform&) -> RenderSystem* { return new NullRenderSystem; };
    if (!app.scene->startup(platform)) __builtin_trap();
  }
};
