/*
 * Runs the whole program in-process, with nothing drawn, on data a test may change. start copies
 * the folders, builds the App and starts its scene, then populates the world if asked; TearDown
 * takes it down in reverse. send_key and send_mouse hand an Event straight to window_procedure,
 * bypassing the platform's queue.
 */
#include "support/bundled_world_fixture.h"

#include "platform/null_render_device.h"
#include "platform/platform.h"
#include "render/d3d_app.h"
#include "render/gui_command.h"
#include "render/gui_painter.h"
#include "shell/scene.h"

#include <filesystem>

namespace fs = std::filesystem;

void BundledWorldFixture::start(bool populate) {
  for (const char* folder : {"parts", "components", "robots", "programs"})
    fs::copy(fs::path(QV_DATA) / folder, data.path() / folder, fs::copy_options::recursive);
  app = std::make_unique<App>(platform);
  app->d3d_app->system_factory = make_null_render_system;
  ASSERT_TRUE(app->scene->startup(platform));
  if (!populate) return;
  // A world belongs to the simulation: off the start screen, when the screens put it up, as
  // its Start goes there.
  if (app->d3d_app->start_screen) {
    app->d3d_app->start_screen = 0;
    // Only queued here; the command is carried out by a later tick, not by start.
    app->painter->pending_command = GUI_CMD_ENTER_SIMULATION;
  }
  app->scene->populate();
}

void BundledWorldFixture::TearDown() {
  // app is still null when start was not called or the copying threw.
  if (!app) return;
  app->scene->shutdown();
  app.reset();
}

Scene& BundledWorldFixture::scene() { return *app->scene; }

void send_key(int virtual_key, bool shift) {
  Event e;
  e.kind = EventKind::key_down;
  e.key = virtual_key;
  e.shift = shift;
  window_procedure(e);
}

void send_mouse(EventKind kind, int button, int x, int y) {
  Event e;
  e.kind = kind;
  e.button = button;
  e.x = x;
  e.y = y;
  window_procedure(e);
}
