// The scene-edit toolbar: while it is open the world is edited instead of simulated. The
// physics world is empty, every robot holds its parts as children, and the scene editor's
// mouse tools move, turn and scale what is selected; the toggles choose the tool and its axes.
// Closing it builds the physics world again from the edited poses.

#include "screens/screens.h"

#include "gui/gui_manager.h"
#include "physics/physics_world.h"
#include "platform/paths.h"
#include "platform/resource_ids.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "robot/robot.h"
#include "scene/mesh.h"
#include "scene/object_factories.h"
#include "scene/scene_proxie.h"
#include "screens/toolbar.h"
#include "shell/scene.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

enum Button : int {
  BUTTON_ADD,
  BUTTON_CLONE,
  BUTTON_MOVE,
  BUTTON_SCALE,
  BUTTON_ROTATE,
  BUTTON_X,
  BUTTON_Y,
  BUTTON_Z,
  BUTTON_SHOW_TOOLS,
  BUTTON_SET_ON_FLOOR,
  BUTTON_RESET_TRANSFORM,
  BUTTON_RESET_POSITION,
  BUTTON_FIXED_FREE,
  BUTTON_DELETE,
  BUTTON_GRAPHIC_OPTIONS,
  BUTTON_HELP,
};

// Set while this toolbar holds the world in edit mode, so that a second opening does not
// gather the robots twice and a second closing does not rebuild twice.
constexpr int kEditingSlot = kToolbarButtons;

// The tags of the toolbar's questions.
enum Question : int { QUESTION_DELETE = 1, QUESTION_CLONE = 2, QUESTION_ADD = 3 };

// The graphic options button has no tooltip.
constexpr const char* kTooltips[kToolbarButtons] = {
    "Add Object",        "Clone Object",  "Move Object",     "Scale Object",
    "Rotate Object",     "X Axis",        "Y Axis",          "Z Axis",
    "Show Tools",        "Set On Floor",  "Reset Transform", "Reset Position",
    "Toggle Fixed/Free", "Delete Object", nullptr,           "Help",
};

// A tool button turns the other two tools off; the axes it names take its state, the others go
// off. An axis button turns the other two axes off.
struct ToggleRule {
  int button;
  bool tool;
  bool x, y, z;
};
constexpr ToggleRule kToggleRules[] = {
    {BUTTON_MOVE, true, true, false, true},    {BUTTON_SCALE, true, true, true, true},
    {BUTTON_ROTATE, true, false, true, false}, {BUTTON_X, false, true, false, false},
    {BUTTON_Y, false, false, true, false},     {BUTTON_Z, false, false, false, true},
};
constexpr int kTools[] = {BUTTON_MOVE, BUTTON_SCALE, BUTTON_ROTATE};
constexpr int kAxes[] = {BUTTON_X, BUTTON_Y, BUTTON_Z};

// The selection a question asked about: the answer acts on what of it is still selected.
struct AskedSelection {
  SceneObject* objects[kSelectionCapacity] = {};
  int count = 0;
};
AskedSelection g_asked;

SceneProxie& shared() { return *g_scene_proxie; }

Control& button(const Window& w, int b) { return *w.slots[b].control; }
bool is_on(const Window& w, int b) { return button(w, b).state != 0; }
void set_on(const Window& w, int b, bool on) { button(w, b).state = on ? 1 : 0; }

void write_editor_mode(const Window& w) {
  shared().editor_mode = kEditMode + TOOL_X * is_on(w, BUTTON_X) + TOOL_Y * is_on(w, BUTTON_Y) +
                         TOOL_Z * is_on(w, BUTTON_Z) + TOOL_ROTATE * is_on(w, BUTTON_ROTATE) +
                         TOOL_SCALE * is_on(w, BUTTON_SCALE);
}

void build(Window& w) {
  build_toolbar(w, kSceneEditIcons);
  for (int b : {BUTTON_MOVE, BUTTON_SCALE, BUTTON_ROTATE, BUTTON_X, BUTTON_Y, BUTTON_Z})
    button(w, b).toggle = 1;
  for (int b : {BUTTON_MOVE, BUTTON_X, BUTTON_Z}) set_on(w, b, true);
  w.slots[kEditingSlot].integer = 0;
}

// The toolkit has already flipped the clicked toggle.
void follow_toggle(const Window& w, int clicked) {
  for (const ToggleRule& rule : kToggleRules) {
    if (rule.button != clicked) continue;
    bool state = is_on(w, clicked);
    const bool takes[3] = {rule.x, rule.y, rule.z};
    for (int i = 0; i < 3; ++i) {
      if (kAxes[i] == clicked) continue;
      set_on(w, kAxes[i], rule.tool && takes[i] && state);
    }
    if (!rule.tool) return;
    for (int tool : kTools)
      if (tool != clicked) set_on(w, tool, false);
  }
}

void enter_edit_mode(Window& w) {
  write_editor_mode(w);
  if (w.slots[kEditingSlot].integer) return;
  w.slots[kEditingSlot].integer = 1;
  if (g_physics) g_physics->clear();
  if (shared().objects) shared().objects->gather_parts();
}

void leave_edit_mode(Window& w) {
  if (!w.slots[kEditingSlot].integer) return;
  w.slots[kEditingSlot].integer = 0;
  if (shared().objects) shared().objects->scatter_parts();
  shared().editor_clear_selection();
  shared().editor_mode = 0;
  if (g_physics) g_physics->rebuild(false);
}

// Robots removed while editing rebuilt the physics world: empty it again and gather them.
void restore_edit_mode() {
  if (g_physics) g_physics->clear();
  if (shared().objects) shared().objects->gather_parts();
}

float ground_height_under(SceneObject& object) {
  object.compute_bounds();
  return -object.bounds_min.y - shared().origin_offset[1];
}

void set_on_floor(SceneObject& object) {
  Vector3 p = object.local_position();
  object.set_position(p.x, ground_height_under(object), p.z);
}

void reset_transform(SceneObject& object) {
  Vector3 p = object.local_position();
  object.reset_transform();
  object.set_position(p.x, p.y, p.z);
  object.compute_bounds();
  object.compute_radius();
}

void reset_position(SceneObject& object) {
  const float* o = shared().origin_offset;
  object.reset_transform();
  object.set_position(-o[0], ground_height_under(object), -o[2]);
  object.compute_radius();
}

void for_each_selected(void (*action)(SceneObject&)) {
  for (int i = 0; i < shared().selection_count; ++i) action(*shared().selection[i]);
}

void toggle_fixed(SceneProxie& s) {
  if (s.selection_count == 0) return;
  bool movable = !s.selection[s.selection_count - 1]->movable;
  for (int i = 0; i < s.selection_count; ++i)
    if (s.selection[i]->type_code == OBJ_MESH) s.selection[i]->movable = movable;
  s.set_status("Selected objects were made %s", movable ? "Free" : "Fixed");
  s.play_sound(0, false);
}

void toggle_screen(ScreenId id) {
  if (g_gui) g_gui->toggle_dialog(screen_procedure(id));
}

void show_tools(Window& w) {
  shared().clear_log();
  toggle_screen(ScreenId::tools);
  w.close();
}

// Asks about the whole selection; nothing without one.
void ask_about_selection(Window& w, Question tag, const char* title, const char* verb) {
  SceneProxie& s = shared();
  if (s.selection_count == 0 || !g_gui) return;
  g_asked.count = s.selection_count;
  for (int i = 0; i < s.selection_count; ++i) g_asked.objects[i] = s.selection[i];
  char text[64];
  std::snprintf(text, sizeof text, "Ok to %s %d objects", verb, s.selection_count);
  g_gui->message_box(&w, title, text, MSGBOX_QUESTION, tag, "");
}

void ask_for_model(Window& w) {
  if (g_scene && g_scene->input.view_pitch >= -0.25f) g_scene->input.view_pitch = -0.25f;
  if (g_gui)
    g_gui->message_box(&w, "Add Object", "Select object file to load", MSGBOX_FILE_PREVIEW,
                       QUESTION_ADD, "parts\\*.x");
}

void run_button(Window& w, int index) {
  switch (index) {
    case BUTTON_ADD: ask_for_model(w); break;
    case BUTTON_CLONE: ask_about_selection(w, QUESTION_CLONE, "Clone Objects", "clone"); break;
    case BUTTON_SHOW_TOOLS: show_tools(w); return;
    case BUTTON_SET_ON_FLOOR: for_each_selected(set_on_floor); break;
    case BUTTON_RESET_TRANSFORM: for_each_selected(reset_transform); break;
    case BUTTON_RESET_POSITION: for_each_selected(reset_position); break;
    case BUTTON_FIXED_FREE: toggle_fixed(shared()); break;
    case BUTTON_DELETE: ask_about_selection(w, QUESTION_DELETE, "Delete Objects", "delete"); break;
    case BUTTON_GRAPHIC_OPTIONS: toggle_screen(ScreenId::graphic_options); break;
    case BUTTON_HELP: toggle_screen(ScreenId::keys); break;
    default: follow_toggle(w, index); break;
  }
  if (index >= 0) write_editor_mode(w);
}

// What of the asked selection is still selected; what left the selection since is left alone.
std::vector<SceneObject*> still_asked() {
  std::vector<SceneObject*> kept;
  for (int i = 0; i < g_asked.count; ++i)
    if (shared().editor_is_selected(g_asked.objects[i])) kept.push_back(g_asked.objects[i]);
  g_asked.count = 0;
  return kept;
}

int robot_index(const SceneObject* object) {
  for (int i = 0; g_scene && i < g_scene->robot_count; ++i)
    if (g_scene->robots[i] == object) return i;
  return kNoIndex;
}

bool below_objects(const SceneObject* object) {
  for (const SceneObject* p = object ? object->parent : nullptr; p; p = p->parent)
    if (p == shared().objects) return true;
  return false;
}

// Models go first: a robot's removal rebuilds the physics world, which must not hold a model
// about to be deleted.
void delete_objects(const std::vector<SceneObject*>& chosen) {
  bool robots_removed = false;
  for (SceneObject* object : chosen)
    if (robot_index(object) < 0 && below_objects(object)) destroy_object(object);
  for (SceneObject* object : chosen) {
    int index = robot_index(object);
    if (index >= 0) robots_removed |= g_scene->remove_robot(index);
  }
  if (robots_removed) restore_edit_mode();
  shared().editor_clear_selection();
}

float y_axis_length(const Matrix& m) {
  return std::sqrt(m.m[1][0] * m.m[1][0] + m.m[1][1] * m.m[1][1] + m.m[1][2] * m.m[1][2]);
}

// A new model under "objects" from a data name; null (logged, on the status line) when it
// cannot be loaded.
Mesh* load_model(const char* path) {
  Mesh* mesh = nullptr;
  SceneObject* objects = shared().objects;
  if (!objects || !is_safe_data_name(path) || create_mesh(objects, &mesh) != RESULT_OK || !mesh) {
    shared().set_status("Could not load %.100s", path);
    return nullptr;
  }
  if (!mesh->load_file(path)) {
    destroy_object(mesh);
    app_log("Could not load %s", path);
    shared().set_status("Could not load %.100s", path);
    return nullptr;
  }
  return mesh;
}

// Each clone stands on top of its model and takes its place in the selection.
void clone_objects(const std::vector<SceneObject*>& chosen) {
  for (SceneObject* object : chosen) {
    if (object->type_code != OBJ_MESH) continue;
    const Mesh& source = static_cast<const Mesh&>(*object);
    Mesh* clone = load_model(source.name);
    if (!clone) continue;
    clone->local = source.local;
    clone->movable = source.movable;
    clone->move_by(0.0f, clone->own_max.y * y_axis_length(clone->local), 0.0f);
    clone->set_bump_reflect(source.bump, source.reflect);
    clone->compute_bounds();
    clone->compute_radius();
    shared().editor_replace_in_selection(object, clone);
  }
}

// The chosen model rests on the ground where the view meets it, selected alone.
void add_model(const char* file_name) {
  std::string path = std::string("parts\\") + file_name;
  Mesh* mesh = load_model(path.c_str());
  if (!mesh) return;
  mesh->set_material_kind(file_name);
  mesh->compute_bounds();
  mesh->compute_radius();
  shared().editor_clear_selection();
  shared().editor_add_to_selection(mesh);
  float x = 0.0f, z = 0.0f;
  view_ground_point(*shared().camera_world, 0.1f, x, z);
  mesh->set_position(x, ground_height_under(*mesh), z);
}

// An answer that arrives after the toolbar closed changes nothing: the world is simulated again.
void take_answer(const Window& w) {
  const GuiPainter& painter = *g_painter;
  if (!painter.msgbox_answer || !w.slots[kEditingSlot].integer) return;
  switch (painter.msgbox_tag) {
    case QUESTION_DELETE: delete_objects(still_asked()); break;
    case QUESTION_CLONE: clone_objects(still_asked()); break;
    case QUESTION_ADD: add_model(painter.msgbox_input); break;
    default: break;
  }
}

}  // namespace

int screen_scene_edit(Window* window, int message) {
  Window& w = *window;
  switch (message) {
    case GM_CREATE:
      build(w);
      w.send(GM_REOPEN);
      break;
    case GM_REOPEN: enter_edit_mode(w); break;
    case GM_CLOSE: leave_edit_mode(w); break;
    case GM_CLICK: run_button(w, clicked_toolbar_button(w)); break;
    case GM_ANSWER: take_answer(w); break;
    case GM_DRAW: draw_toolbar_tooltip(w, kTooltips); break;
    default: break;
  }
  return 0;
}
