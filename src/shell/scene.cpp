#include "shell/scene.h"

#include "audio/joystick.h"
#include "audio/sound_manager.h"
#include "audio/speech.h"
#include "gui/gui_manager.h"
#include "platform/atomic_file.h"
#include "platform/render_device.h"
#include "platform/virtual_keys.h"
#include "physics/physics_world.h"
#include "render/d3d_app.h"
#include "render/gui_command.h"
#include "render/gui_painter.h"
#include "robot/robot.h"
#include "scene/animal.h"
#include "scene/land.h"
#include "scene/light.h"
#include "scene/object_factories.h"
#include "scene/scene_proxie.h"
#include "shell/scene_overlays.h"

#include <cmath>
#include <cstdio>
#include <cstring>

Scene* g_scene = nullptr;

static void invalidate_scene_device_objects() {
  if (g_scene) g_scene->invalidate_device_objects();
}
static void restore_scene_device_objects() {
  if (g_scene) g_scene->restore_device_objects();
}

Scene::Scene() {
  world_root.set_name("world");
  install_bounds_box_drawer();
  if (g_d3d_app) {
    g_d3d_app->invalidate_device_objects = invalidate_scene_device_objects;
    g_d3d_app->restore_device_objects = restore_scene_device_objects;
  }
}

Scene::~Scene() {
  // The entry point returns without the loop's shutdown when start-up failed.
  if (started_) shutdown();
  remove_bounds_box_drawer();
  if (g_d3d_app && g_d3d_app->invalidate_device_objects == invalidate_scene_device_objects) {
    g_d3d_app->invalidate_device_objects = nullptr;
    g_d3d_app->restore_device_objects = nullptr;
  }
}

static void status(const char* text) {
  g_scene_proxie->log_message(text);
  g_scene_proxie->print_message("%s", text);
}

bool Scene::startup(Platform& platform) {
  platform_ = &platform;
  g_scene_proxie->begin_splash();
  status("Initializing Device");
  if (!g_d3d_app->create_device(platform)) return false;
  started_ = true;
  status("Loading Sounds");
  g_sound->init();
  g_speech->init();
  load_ui_sounds();
  g_joystick->init(false);
  load_settings();
  g_gui->restore_device_objects();
  status("Loading Textures");
  g_scene_proxie->create_device_resources();
  g_scene_proxie->end_splash();
  // Opened straight into the world, the GUI enters the simulation as the start screen's start
  // would: the menu bar, the toolbar, the status overlay and the console.
  if (!g_d3d_app->start_screen && g_painter) g_painter->pending_command = GUI_CMD_ENTER_SIMULATION;
  return true;
}

void Scene::shutdown() {
  if (!started_) return;
  started_ = false;
  if (!save_settings()) report_failed_write_at_exit("qvn.ini");
  clear(true);
  g_gui->invalidate_device_objects();
  g_scene_proxie->release_device_resources();
  release_ui_sounds();
  g_sound->music().stop();
  g_sound->music().close();
  g_speech->stop();
  g_speech->release();
  g_sound->release();
  g_joystick->release();
  g_d3d_app->release_device();
}

void Scene::tick() {
  if (g_d3d_app->start_screen) {
    g_scene_proxie->update_frame_timer();
    g_gui->update();
    g_joystick->poll(input.view_pitch, input.view_yaw);
    return;
  }
  fly_by_drag();
  g_joystick->poll(input.view_pitch, input.view_yaw);
  g_scene_proxie->update_frame_timer();
  script_step();
  camera.frame_move(input.view_pitch, input.view_yaw);
  for (int i = 0; static_cast<float>(i) < g_scene_proxie->sim_rate; ++i) step();
  g_gui->update();
  commit_sound();
}

void Scene::fly_by_drag() {
  const SceneProxie& shared = *g_scene_proxie;
  if (shared.gui_mouse_captured || !(input.buttons & MOUSE_LEFT) || key_held_now(VK_SHIFT)) return;
  // In the editor a drag moves the selection instead; a mounted camera rides its robot.
  if ((shared.editor_mode != 0 && shared.selection_count > 0) || camera.parent) return;
  camera.speed[2] = input.drag_dy * input.pitch_rate;
}

void Scene::step() {
  if (g_d3d_app->paused) return;
  // Edit mode moves objects by their own velocities only: no physics.
  if (g_scene_proxie->editor_mode == 0 && g_physics) g_physics->step(g_scene_proxie->frame_dt);
  world_root.update();
  ++steps_run;
}

void Scene::on_message(const Event& event) {
  // Window focus stands in for acquiring the controllers.
  if (event.kind == EventKind::activated) g_joystick->acquire(true);
  if (event.kind == EventKind::deactivated) g_joystick->acquire(false);
  // The GUI takes its presses first; the view controller sees whether it did.
  offer_to_gui(event);
  input.handle_message(event);
  if (g_d3d_app->start_screen) return;
  // A text box or list that has the keyboard keeps the camera keys.
  if (!g_scene_proxie->gui_edit_focus && !g_scene_proxie->gui_list_focus) camera.on_input(event);
  if (event.kind == EventKind::key_down) on_key_down(event.key, event.shift);
}

bool Scene::offer_to_gui(const Event& event) {
  constexpr int kLeftHeld = 1;
  switch (event.kind) {
    case EventKind::mouse_down:
      if (event.button != 0) return false;
      left_button_held_ = true;
      g_scene_proxie->gui_mouse_captured = g_gui->mouse_down(event.x, event.y, kLeftHeld);
      return g_scene_proxie->gui_mouse_captured;
    case EventKind::mouse_move:
      g_gui->mouse_move(event.x, event.y, left_button_held_ ? kLeftHeld : 0);
      return false;
    case EventKind::mouse_up:
      if (event.button != 0) return false;
      left_button_held_ = false;
      g_gui->mouse_up(event.x, event.y, 0);
      g_scene_proxie->gui_mouse_captured = 0;
      return false;
    default: g_gui->on_key(event); return false;
  }
}

bool Scene::on_resize() {
  if (!g_d3d_app->windowed || !g_d3d_app->device) return false;
  return g_d3d_app->reset_device();
}

bool Scene::populate() {
  SceneProxie& shared = *g_scene_proxie;
  if (create_land(&world_root, &land) == RESULT_OK) land->create_buffers();
  else app_log("scene: could not create the ground");
  if (create_light(&world_root, &sun) == RESULT_OK) {
    shared.sun_light = &sun->light;
    sun->light.type = LIGHT_DIRECTIONAL;
  } else {
    app_log("scene: could not create the sun");
  }
  // The sky box's light file colours and turns the sun (a white default sun without one).
  shared.load_light_config(sun);
  if (!create_group_object(&world_root, &objects, "objects")) {
    app_log("scene: could not create the objects group");
    return false;
  }
  objects->set_radius(1e6f);  // never culled
  shared.objects = objects;
  add_birds(shared.num_birds);
  camera.set_position(10.0f, 10.0f, -10.0f);
  g_physics->create();
  return g_physics->world != nullptr;
}

void Scene::add_birds(int count) {
  for (int i = 0; i < count; ++i) {
    Animal* bird = nullptr;
    if (create_object(objects, &bird) != RESULT_OK) {
      g_d3d_app->log("scene: could not create a bird");
      return;
    }
    bird->load("animal");
    bird->respawn();
  }
}

void Scene::clear(bool end_script) {
  if (end_script) this->end_script();
  set_camera_mode(CAMERA_FREE);
  world_root.release();
  sun = nullptr;
  land = nullptr;
  objects = nullptr;
  selected_robot = nullptr;
  robot_count = 0;
  for (Robot*& robot : robots) robot = nullptr;
  g_physics->destroy();
  SceneProxie& shared = *g_scene_proxie;
  shared.objects = nullptr;
  shared.sun_light = nullptr;
  shared.origin_offset[0] = shared.origin_offset[1] = shared.origin_offset[2] = 0.0f;
}

void Scene::shift_origin(float dx, float dy, float dz) {
  // A mounted camera moves with its robot.
  if (!camera.parent) camera.move_by(dx, dy, dz);
  if (land) land->move_by(dx, dy, dz);
  if (objects) objects->move_children_by(dx, dy, dz);
  world_root.shift_origin(dx, dy, dz);
}

void Scene::invalidate_device_objects() { g_scene_proxie->release_render_targets(); }

void Scene::restore_device_objects() {
  // The reflection target follows the new back-buffer size.
  g_scene_proxie->create_render_targets();
  // Rebuilding the GUI closes the tutorial pane, which would let a waiting step go on unread:
  // the step keeps its pane and its wait.
  TutorialPaneText pane;
  bool waiting = script_waiting && read_tutorial_pane(pane);
  g_gui->on_resize();
  if (!waiting) return;
  script_gui->show_tutorial_message(pane.title.c_str(), pane.message.c_str(), pane.line_count);
  script_gui->show_tutorial_button(pane.caption.c_str());
  script_waiting = true;
}

void Scene::set_camera_mode(int mode) {
  // The camera modes act on the selected robot's child node "view".
  SceneObject* view_node = selected_robot ? selected_robot->view : nullptr;
  if (mode == CAMERA_CHASE) chase_camera(view_node);
  else if (mode == CAMERA_FREE) free_camera(view_node);
  else if (mode == CAMERA_MOUNTED) mount_camera(view_node);
  camera_mode = mode;
}

// Takes the camera off its parent, keeping where it stands in the world.
static void detach_keeping_position(Camera& camera) {
  Vector3 p = camera.world_position();
  camera.detach_from_parent();
  camera.set_position(p.x, p.y, p.z);
}

void Scene::chase_camera(SceneObject* view_node) {
  if (!view_node) return;
  detach_keeping_position(camera);
  camera.target = view_node;
  input.view_pitch = camera.pitch = 0.5f;
  input.view_yaw = camera.yaw = -0.5f;
  view_node->show_bounds = true;
  g_scene_proxie->set_status("Camera is chasing");
}

void Scene::free_camera(SceneObject* view_node) {
  if (!camera.parent && !camera.target) return;
  detach_keeping_position(camera);
  camera.target = nullptr;
  if (view_node) {
    camera.look_at(*view_node);
    Vector3 f = matrix_row(camera.world, 2);
    input.view_pitch = camera.pitch = std::atan2(f.y, std::sqrt(f.x * f.x + f.z * f.z));
    input.view_yaw = camera.yaw = -std::atan2(f.x, f.z);
    view_node->show_bounds = false;
  }
  g_scene_proxie->set_status("Camera is free");
}

void Scene::mount_camera(SceneObject* view_node) {
  if (!view_node) return;
  if (!view_node->add_child(&camera)) return;
  camera.target = nullptr;
  camera.reset_transform();
  input.view_pitch = camera.pitch = 0.0f;
  input.view_yaw = camera.yaw = 0.0f;
  view_node->show_bounds = false;
  g_scene_proxie->set_status("Camera is mounted");
}
