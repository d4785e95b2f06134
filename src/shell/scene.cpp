#include "shell/scene.h"

#include "audio/joystick.h"
#include "platform/render_device.h"
#include "render/d3d_app.h"
#include "shell/scene_proxie.h"

#include <cstdio>
#include <cstring>

Scene* g_scene = nullptr;

Scene::Scene() = default;

Scene::~Scene() {
  // The entry point returns without the loop's shutdown when start-up failed.
  if (started_) shutdown();
}

static void status(const char* text) {
  g_scene_proxie->log_message(text);
  std::snprintf(g_scene_proxie->startup_message, sizeof g_scene_proxie->startup_message, "%s", text);
}

bool Scene::startup(Platform& platform) {
  platform_ = &platform;
  status("Initializing Device");
  if (!g_d3d_app->create_device(platform)) return false;
  started_ = true;
  status("Loading Sounds");
  g_joystick->init(false);
  status("Loading Textures");
  return true;
}

void Scene::shutdown() {
  if (!started_) return;
  started_ = false;
  g_joystick->release();
  g_d3d_app->release_device();
}

void Scene::tick() {
  if (g_d3d_app->start_screen) {
    g_scene_proxie->update_frame_timer();
    g_joystick->poll(view_pitch, view_yaw);
    return;
  }
  g_joystick->poll(view_pitch, view_yaw);
  g_scene_proxie->update_frame_timer();
  for (int i = 0; static_cast<float>(i) < g_scene_proxie->sim_rate; ++i) step();
  commit_sound();
}

void Scene::step() {
  if (g_d3d_app->paused) return;
  ++steps_run;
}

void Scene::render() {
  RenderDevice* device = g_d3d_app->device;
  if (!device) return;
  switch (device->state()) {
    case DeviceState::lost:
      if (platform_) platform_->sleep_ms(g_d3d_app->sleep_time);
      return;
    case DeviceState::needs_reset:
      if (!g_d3d_app->reset_and_restore()) {
        if (platform_) {
          Event quit;
          quit.kind = EventKind::quit;
          platform_->post_event(quit);
        }
      }
      return;
    case DeviceState::ok:
      break;
  }
  device->begin_scene();
  device->clear(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
  // The status overlay: each status text reaches the log once.
  g_scene_proxie->take_status(nullptr, 0);
  device->end_scene();
  device->present();
  ++frames_drawn;
}

void Scene::on_message(const Event& event) {
  // Window focus stands in for acquiring the controllers.
  if (event.kind == EventKind::activated) g_joystick->acquire(true);
  if (event.kind == EventKind::deactivated) g_joystick->acquire(false);
}

bool Scene::on_resize() {
  if (!g_d3d_app->windowed || !g_d3d_app->device) return false;
  return g_d3d_app->reset_device();
}

void Scene::commit_sound() {}

void Scene::stop_sounds() {}
