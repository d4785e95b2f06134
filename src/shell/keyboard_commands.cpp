// The program's hotkeys: function keys run, step, stop and reset the robots' programs and change
// the simulation rate and the camera mode; Tab picks the next robot; letters toggle the robot
// panels, and with Shift switch the joystick, the sound and the wireframe.

#include "shell/scene.h"

#include "audio/sound_manager.h"
#include "audio/speech.h"
#include "gui/gui_manager.h"
#include "physics/physics_world.h"
#include "platform/virtual_keys.h"
#include "program/program.h"
#include "render/d3d_app.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

void click() { g_scene_proxie->play_sound(0, false); }

void say_status(const char* text) {
  g_scene_proxie->set_status("%s", text);
  if (g_speech) g_speech->say(text);
}

void toggle_screen(ScreenId id) {
  if (g_gui) g_gui->toggle_dialog(screen_procedure(id));
}

// Sends a screen its closing message and hides it, when it is showing.
void close_if_open(ScreenId id) {
  Window* w = g_gui ? g_gui->find_dialog(screen_procedure(id)) : nullptr;
  if (w && w->visible) w->close();
}

// The letters that open and close screens, without Shift or with it.
void toggle_by_letter(int key, bool shift) {
  switch (key) {
    case 'A':
      click();
      toggle_screen(ScreenId::robot_axes);
      break;
    case 'D':
      click();
      toggle_screen(ScreenId::data);
      break;
    case 'E':
      click();
      toggle_screen(ScreenId::scene_edit);
      close_if_open(ScreenId::tools);
      break;
    case 'K':
      click();
      toggle_screen(ScreenId::keys);
      close_if_open(ScreenId::program_index);
      close_if_open(ScreenId::about);
      break;
    case 'L':
      click();
      toggle_screen(ScreenId::robot_log);
      break;
    case 'P':
      click();
      toggle_screen(ScreenId::robot_program);
      break;
    case 'O':
      click();
      toggle_screen(ScreenId::graphic_options);
      break;
    case 'R':
      click();
      toggle_screen(ScreenId::load_robot);
      break;
    case 'S':
      if (shift) break;  // Shift with S switches the sound
      click();
      toggle_screen(ScreenId::robot_structure);
      break;
    case 'T':
      click();
      toggle_screen(ScreenId::tools);
      close_if_open(ScreenId::scene_edit);
      break;
    default: break;
  }
}

}  // namespace

// Closing the scene-edit toolbar is what ends edit mode: it rebuilds the physics world.
void Scene::leave_pause_and_edit_mode() {
  g_d3d_app->paused = 0;
  if (g_scene_proxie->editor_mode != 0) {
    click();
    toggle_screen(ScreenId::tools);
    close_if_open(ScreenId::scene_edit);
  }
}

void Scene::select_next_robot() {
  int n = robot_count;
  Robot* chosen = nullptr;
  if (n > 0) {
    int s = tab_start;
    for (int i = 0; i < n; ++i) {
      Robot* robot = robots[(s + i) % n];
      if (robot == selected_robot) continue;
      set_camera_mode(CAMERA_FREE);
      selected_robot = robot;
      set_camera_mode(CAMERA_CHASE);
      tab_start = (s + 1) % n;
      chosen = robot;
      click();
      break;
    }
  }
  set_camera_mode(CAMERA_CHASE);
  // Said last, so that the camera's own message does not hide which robot was chosen.
  if (chosen) {
    char upper[kRobotFileNameChars];
    std::snprintf(upper, sizeof upper, "%s", chosen->file_name);
    for (char* c = upper; *c; ++c)
      *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    g_scene_proxie->set_status("%s Selected", upper);
  }
  click();
}

namespace {

void choose_layout(int n) {
  click();
  g_scene_proxie->set_screen_layout(n);
}

}  // namespace

void Scene::run_joystick_action(int action) {
  switch (action) {
    case 0:
    case 1:
      click();
      if (g_physics) g_physics->stop_all_bodies();
      g_d3d_app->paused = 0;
      if (action == 0) {
        run_programs = !run_programs;
        for (int i = 0; i < robot_count; ++i) robots[i]->running = run_programs;
        g_scene_proxie->set_status(run_programs ? "Program Running" : "Program Stopped");
      } else {
        for (int i = 0; i < robot_count; ++i) robots[i]->reset_axes();
      }
      break;
    case 2: choose_layout(kNextScreenLayout); break;
    case 3:
      click();
      if (g_gui) {
        g_gui->close_transient_dialogs();
        g_scene_proxie->screen_layout = 0;  // no layout is applied
        g_gui->open_dialog(screen_procedure(ScreenId::tools), DIALOG_OPEN);
      }
      break;
    case 4: choose_layout(1); break;
    case 5: choose_layout(2); break;
    default: break;
  }
}

void joystick_action(int action) {
  if (g_scene) g_scene->run_joystick_action(action);
}

namespace {

// Shift with J, S or W switches the joystick, the sound or the wireframe.
void toggle_by_shift_letter(Scene& scene, int key) {
  switch (key) {
    case 'J':
      click();
      g_d3d_app->use_joystick = !g_d3d_app->use_joystick;
      say_status(g_d3d_app->use_joystick ? "Joystick Enabled" : "Joystick Disabled");
      if (scene.selected_robot) scene.selected_robot->reset_axes();
      break;
    case 'S':
      click();
      g_sound->sound_on = !g_sound->sound_on;
      if (!g_sound->sound_on) {
        say_status("Sound Disabled");
        scene.stop_sounds();
      } else {
        say_status("Sound Enabled");
      }
      break;
    case 'W':
      g_d3d_app->wireframe = !g_d3d_app->wireframe;
      click();
      break;
    default: break;
  }
}

// F3 and F4: the simulation rate down or up by one, within 1 to 12.
void change_sim_rate(int by) {
  SceneProxie& shared = *g_scene_proxie;
  int rate = static_cast<int>(shared.sim_rate) + by;
  shared.sim_rate = static_cast<float>(std::clamp(rate, 1, 12));
  shared.set_status("Sim rate x %d", static_cast<int>(shared.sim_rate));
  click();
}

// F7 stops every body and resets the robots' axes; F8 also clears the log and stops and resets
// every program. With shift the physics world is built again.
void stop_robots(Scene& scene, bool reset_programs, bool rebuild) {
  scene.leave_pause_and_edit_mode();
  click();
  if (g_physics) g_physics->stop_all_bodies();
  if (reset_programs) g_scene_proxie->clear_log();
  for (int i = 0; i < scene.robot_count; ++i) {
    Robot* robot = scene.robots[i];
    robot->reset_axes();
    if (reset_programs) {
      robot->running = 0;
      if (robot->program) robot->program->reset();
    }
  }
  if (rebuild && g_physics) g_physics->rebuild(true);
}

// F1: the Program Index opens, or describes the next token when it is open.
void open_program_index() {
  click();
  if (g_gui) g_gui->open_screen(ScreenId::program_index);
  close_if_open(ScreenId::keys);
  close_if_open(ScreenId::about);
}

}  // namespace

void Scene::on_key_down(int key, bool shift) {
  SceneProxie& shared = *g_scene_proxie;
  bool letters = !shared.gui_edit_focus && !shared.gui_list_focus;
  if (letters && shift) toggle_by_shift_letter(*this, key);
  if (letters) toggle_by_letter(key, shift);
  switch (key) {
    case VK_TAB: select_next_robot(); break;
    case VK_F1: open_program_index(); break;
    case VK_F2:
      set_camera_mode((camera_mode + 1) % kCameraKeyModes);
      click();
      break;
    case VK_F3:
    case VK_F4: change_sim_rate(key == VK_F4 ? 1 : -1); break;
    case VK_F5:
      leave_pause_and_edit_mode();
      shared.debug_run = shift;
      click();
      for (int i = 0; i < robot_count; ++i) robots[i]->running = !robots[i]->running;
      break;
    case VK_F6:
      leave_pause_and_edit_mode();
      shared.debug_run = shift;
      click();
      for (int i = 0; i < robot_count; ++i) {
        robots[i]->single_step = 1;
        robots[i]->running = 1;
      }
      break;
    case VK_F7:
    case VK_F8: stop_robots(*this, key == VK_F8, shift); break;
    case VK_F9:
      click();
      shared.set_screen_layout(kNextScreenLayout);
      break;
    case VK_F11:
      click();
      shared.console_visible = !shared.console_visible;
      break;
    default: break;
  }
}
