#include "shell/app.h"

#include "audio/joystick.h"
#include "audio/sound_manager.h"
#include "audio/speech.h"
#include "gui/gui_manager.h"
#include "physics/physics_library.h"
#include "physics/physics_world.h"
#include "platform/editor_host.h"
#include "platform/image.h"
#include "platform/joystick_devices.h"
#include "platform/platform.h"
#include "platform/resource_ids.h"
#include "platform/resource_store.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "scene/scene_proxie.h"
#include "shell/physics_hooks.h"
#include "shell/program_editor.h"
#include "shell/scene.h"
#include "shell/shell_services.h"
#include "shell/string_table.h"

#include <cstdio>

App::App(Platform& p) : platform(p) {
  g_platform = &platform;
  int max_w = 0, max_h = 0;
  platform.max_client_size(max_w, max_h);
  d3d_app = std::make_unique<D3DApp>(max_w, max_h);
  g_d3d_app = d3d_app.get();
  gui = std::make_unique<GuiManager>();
  g_gui = gui.get();
  joystick = std::make_unique<Joystick>();
  g_joystick = joystick.get();
  joystick->action_hook = joystick_action;
  sound = std::make_unique<SoundManager>();
  g_sound = sound.get();
  speech = std::make_unique<Speech>();
  g_speech = speech.get();
  scene_proxie = std::make_unique<SceneProxie>();
  g_scene_proxie = scene_proxie.get();
  scene_proxie->services = &shell_services();
  painter = std::make_unique<GuiPainter>();
  g_painter = painter.get();
  // ODE is opened once per process here and closed when the process exits.
  open_physics_library();
  physics = std::make_unique<PhysicsWorld>();  // reads ode.ini
  g_physics = physics.get();
  physics->sub_step_hook = robots_physics_substep;
  physics->impact_sound_hook = play_impact_sound;
  physics->rebuild_hook = rebuild_physics_world;
  scene = std::make_unique<Scene>();
  g_scene = scene.get();
  set_editor_host(std::make_unique<EditorHost>());
}

App::~App() {
  // The editor window goes first: it holds a robot of the scene.
  program_editor.reset();
  g_program_editor = nullptr;
  editor_host.reset();
  scene.reset();
  g_scene = nullptr;
  physics.reset();  // writes ode.ini
  g_physics = nullptr;
  painter.reset();
  g_painter = nullptr;
  scene_proxie.reset();
  g_scene_proxie = nullptr;
  speech.reset();
  g_speech = nullptr;
  sound.reset();
  g_sound = nullptr;
  joystick.reset();
  g_joystick = nullptr;
  gui.reset();  // every screen with it
  g_gui = nullptr;
  joystick_devices.reset();
  d3d_app.reset();  // writes Logfile.txt
  g_d3d_app = nullptr;
  if (g_platform == &platform) g_platform = nullptr;
}

void App::set_joystick_devices(std::unique_ptr<JoystickDevices> devices) {
  joystick_devices = std::move(devices);
  joystick->devices = joystick_devices.get();
}

void App::set_editor_host(std::unique_ptr<EditorHost> host) {
  program_editor.reset();
  editor_host = std::move(host);
  program_editor = std::make_unique<ProgramEditor>(*editor_host);
  g_program_editor = program_editor.get();
}

void window_procedure(const Event& event) {
  g_scene->on_message(event);
  Platform& platform = *g_platform;
  switch (event.kind) {
    case EventKind::close: {
      // Unsaved work in the program editor is asked about first; its answer posts this again.
      if (g_program_editor && !g_program_editor->let_program_end(event)) break;
      g_scene->autosave(AutosaveMoment::closing);
      platform.close_window();
      Event quit;
      quit.kind = EventKind::quit;
      platform.post_event(quit);
      break;
    }
    case EventKind::minimised: g_d3d_app->suspended = 1; break;
    case EventKind::restored:
    case EventKind::resized:
      // The first size message after a restore only resumes the loop.
      if (g_d3d_app->suspended) g_d3d_app->suspended = 0;
      else g_scene->on_resize();
      break;
    case EventKind::system_menu_key:
      g_d3d_app->paused = !g_d3d_app->paused;
      if (g_d3d_app->paused) g_scene->stop_sounds();
      g_scene_proxie->set_status(g_d3d_app->paused ? "Simulation is paused"
                                                   : "Simulation is restored");
      break;
    case EventKind::music_ended: g_scene_proxie->play_random_music(); break;
    default: break;
  }
}

static void fail(App& app, const char* reason) {
  std::fprintf(stderr, "quorvane: %s\n", reason);
  app.d3d_app->log("Start-up failed: %s", reason);
}

// The program's icon on its window; a broken one leaves the window system's own.
static void set_window_icon(Platform& platform) {
  ResourceBytes bytes = find_resource(kIconProgram, ResourceType::icon);
  Image icon;
  if (bytes.found() && decode_image(bytes.data, bytes.size, "program icon", icon))
    platform.set_icon(icon.plane(0, 0).data(), icon.width, icon.height);
}

// A quit waits while the program editor asks about unsaved work, except when the device is gone
// and the end cannot wait.
static bool quit_now(App& app, const Event& quit) {
  RenderDevice* device = app.d3d_app->device;
  if (device && device->state() != DeviceState::ok) return true;
  if (app.program_editor->let_program_end(quit)) return true;
  app.d3d_app->suspended = 0;  // the quit question stopped the frames for the end
  return false;
}

int run_program(App& app) {
  D3DApp& d3d = *app.d3d_app;
  Platform& platform = app.platform;
  std::snprintf(d3d.title, sizeof d3d.title, "%s", load_string(IDS_APP_TITLE));
  std::snprintf(d3d.version_text, sizeof d3d.version_text, "%s", load_string(IDS_VERSION));

  int screen_w = 0, screen_h = 0;
  platform.screen_size(screen_w, screen_h);
  WindowSpec window_spec;
  window_spec.title = d3d.title;
  window_spec.width = d3d.window_width;
  window_spec.height = d3d.window_height;
  window_spec.x = (screen_w - window_spec.width) / 2;
  window_spec.y = (screen_h - window_spec.height) / 2;
  window_spec.maximised = d3d.window_mode >= WINDOW_MAXIMISED;
  window_spec.fullscreen = d3d.window_mode == WINDOW_FULL_SCREEN;
  if (!platform.open_window(window_spec)) {
    fail(app, "cannot open the main window");
    return 1;
  }
  set_window_icon(platform);
  if (!app.scene->startup(platform)) {
    fail(app, d3d.device_error[0] ? d3d.device_error : "cannot create the render device");
    platform.close_window();
    return 1;
  }
  platform.show_window();
  d3d.show_main_window();
  // The program opens on the start screen, whose Start resumes the world it was closed on.
  // Without a start screen in the GUI's table it opens on that world straight away.
  if (!d3d.start_screen) app.scene->load_situation(kAutosaveSituation);

  int exit_code = 0;
  for (;;) {
    // The editor window beside the main one lives in the same loop, never waited for.
    app.program_editor->pump();
    Event event;
    if (platform.poll_event(event)) {
      if (event.kind == EventKind::quit) {
        if (!quit_now(app, event)) continue;
        exit_code = event.key;
        break;
      }
      window_procedure(event);
    } else if (d3d.suspended) {
      platform.sleep_ms(100);
    } else {
      app.scene->tick();
      app.scene->render();
      platform.sleep_ms(d3d.sleep_time);
    }
  }
  app.scene->shutdown();
  return exit_code;
}
