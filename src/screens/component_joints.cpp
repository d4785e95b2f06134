// The component editor's joint and light tools: two parts joined by a joint of a chosen kind
// with the inputs that drive it, joints listed, removed and their anchors moved; red and green
// lights added, listed by colour, removed and placed.

#include "gui/gui_manager.h"
#include "physics/physics_world.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "screens/component_editor.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

ComponentEditorState& state = g_component_editor;

constexpr float kHalfPi = 1.5707963f;
constexpr const char* kAnchorFormats[3] = {"Pos X = %4.2f", "Pos Y = %4.2f", "Pos Z = %4.2f"};

// What a "Joint Type" row asks for: the physics type word, the axis letter and the mode.
enum JointMode : int { MODE_NONE, MODE_ANGLE, MODE_SPEED, MODE_FREE };
struct JointRequest {
  std::string type;
  std::string axis;
  JointMode mode;
};

// Reads the mode from the whole row text, then cuts it to its first word and splits off a closing
// axis letter. "HingeY Angle" becomes type "hinge", axis "y", MODE_ANGLE; a word without such a
// letter keeps axis "x".
JointRequest joint_request_of(const char* row_text) {
  std::string text = row_text;
  // tolower is undefined for negative values, hence the step through unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  JointRequest request{"", "x", MODE_NONE};
  if (text.find("angle") != std::string::npos) request.mode = MODE_ANGLE;
  else if (text.find("speed") != std::string::npos) request.mode = MODE_SPEED;
  else if (text.find("free") != std::string::npos) request.mode = MODE_FREE;
  // Without a space, find returns npos and substr keeps the whole text.
  text = text.substr(0, text.find(' '));
  char last = text.empty() ? '\0' : text.back();
  if (last == 'x' || last == 'y' || last == 'z') {
    request.axis = std::string(1, last);
    text.pop_back();
  }
  request.type = text;
  return request;
}

// One input a new joint gets: the name format takes the robot's input count plus one.
struct InputRule {
  const char* type;
  JointMode mode;  // MODE_NONE: any
  // A format without %d simply leaves the number unused.
  const char* name_format;
  InputKind kind;
  float min, max;
};
// The order matters: "hinge2" has to stand before "hinge", because rule_word_of searches by
// substring and "hinge2" contains both. A free hinge matches no rule and so gets no input.
constexpr InputRule kInputRules[] = {
    {"motor", MODE_NONE, "motor%d", INPUT_SPEED1, 0.0f, 100.0f},
    {"hinge2", MODE_NONE, "hinge2_a", INPUT_ANGLE1, -1.0f, 1.0f},
    {"hinge2", MODE_NONE, "hinge2_b", INPUT_SPEED2, 0.0f, 10.0f},
    {"univer", MODE_NONE, "univer%da", INPUT_ANGLE1, -kHalfPi, kHalfPi},
    {"univer", MODE_NONE, "univer%db", INPUT_ANGLE2, -kHalfPi, kHalfPi},
    {"hinge", MODE_ANGLE, "hinge%d", INPUT_ANGLE1, -kHalfPi, kHalfPi},
    {"hinge", MODE_SPEED, "hinge%d", INPUT_SPEED1, -50.0f, 50.0f},
    {"slider", MODE_NONE, "slider%d", INPUT_ANGLE1, 0.0f, 1.0f},
};

// The rules of the first type word of the table that the request's type holds.
const char* rule_word_of(const JointRequest& request) {
  // Returns the table's own literal, or null for a type such as "ball" that has no rules; both
  // callers then treat it as a joint without inputs.
  for (const InputRule& rule : kInputRules)
    if (request.type.find(rule.type) != std::string::npos) return rule.type;
  return nullptr;
}

// Adds an input for each rule of the request's word whose mode fits, and ties it to the joint and
// to the physics objects of both ends.
void add_inputs(Robot& robot, const JointRequest& request, int joint, int a, int b) {
  const char* word = rule_word_of(request);
  // Taken once before the loop, so the inputs of one joint share a number: with three inputs
  // present, a universal joint gets "univer4a" and "univer4b".
  int n = robot.input_count + 1;
  for (const InputRule& rule : kInputRules) {
    if (!word || std::strcmp(rule.type, word) != 0) continue;
    if (rule.mode != MODE_NONE && rule.mode != request.mode) continue;
    char name[kRowNameChars];
    std::snprintf(name, sizeof name, rule.name_format, n);
    int row = robot.add_input(name, joint, rule.kind, rule.min, rule.max);
    // A refused input has no row to write the two bodies into.
    if (row == kNoIndex) continue;
    robot.inputs.body1[row] = a;
    robot.inputs.body2[row] = b;
  }
}

// Counts with the same tests as add_inputs, so that has_room checks for the rows which add_inputs
// will then ask for. A change to the matching in one has to be made in the other. A universal
// joint counts 2, a free hinge 0.
int inputs_wanted(const JointRequest& request) {
  const char* word = rule_word_of(request);
  int count = 0;
  for (const InputRule& rule : kInputRules)
    if (word && std::strcmp(rule.type, word) == 0 &&
        (rule.mode == MODE_NONE || rule.mode == request.mode))
      ++count;
  return count;
}

const char* part_text(Window& w, int row) {
  Window& parts = slot_window(w, CS_PARTS);
  // List rows start at first_item_index among the window's controls, so a row number has to be
  // shifted before it can index them.
  int at = parts.first_item_index() + row;
  if (row < 0 || at >= parts.control_count || !parts.controls[at]->text) return "";
  return parts.controls[at]->text;
}

// Whether there is room for the joint and its inputs; a refusal says why on the status line.
bool has_room(const Robot& robot, const JointRequest& request) {
  // The caller must have made sure that the robot has at least one component; add_joint does so
  // before it gets here.
  const Component& c = *robot.components[0];
  if (c.joint_count >= kComponentRows) {
    g_scene_proxie->set_status("The component holds %d joints: no more can be added",
                               kComponentRows);
    return false;
  }
  // All inputs of the joint are counted together, so a joint that needs two is refused when only
  // one row is left, before anything is created.
  if (robot.input_count + inputs_wanted(request) > kRobotRows) {
    g_scene_proxie->set_status("The robot holds %d inputs: the joint's do not fit", kRobotRows);
    return false;
  }
  return true;
}

// A new joint is anchored at end B's world position, moved by the scene's origin offset into the
// coordinates given to create_joint.
Vector3 anchor_of(const SceneObject& end_b) {
  const float* o = g_scene_proxie->origin_offset;
  Vector3 p = end_b.world_position();
  return {p.x + o[0], p.y + o[1], p.z + o[2]};
}

// Within 0.01 of 1 on physics x, y or z (physics has z up: a scene y is a physics z).
struct PhysicsAxis {
  bool x, y, z;
};
PhysicsAxis physics_axis_of(const Vector3& scene) {
  auto near_one = [](float v) { return std::fabs(std::fabs(v) - 1.0f) < 0.01f; };
  // The second and third values are crossed over on purpose, to turn scene order into physics
  // order. The sign is dropped, so an axis of -1 counts like one of 1.
  return {near_one(scene.x), near_one(scene.z), near_one(scene.y)};
}

// "HingeX", "SliderZ" and the like by the hinge rule: physics x, y, z name X, Z, Y.
std::string single_axis_name(const char* word, const Vector3& axis) {
  PhysicsAxis p = physics_axis_of(axis);
  // The scene axis (0, 1, 0) is physics z and so gives "HingeY", the letter of the scene axis. An
  // oblique axis matches none and falls back to X.
  const char* letter = p.x ? "X" : p.y ? "Z" : p.z ? "Y" : "X";
  return std::string(word) + letter;
}

// The order of the two axes counts. Scene axes (0, 1, 0) then (1, 0, 0) are physics z then x,
// which gives "UniverZ"; a pair that fits no case is named "UniverX".
std::string universal_name(const Vector3 axes[2]) {
  PhysicsAxis a1 = physics_axis_of(axes[0]), a2 = physics_axis_of(axes[1]);
  if (a1.y && a2.z) return "UniverX";
  if (a1.z && a2.x) return "UniverZ";
  if (a1.x && a2.y) return "UniverY";
  return "UniverX";
}

std::string joint_line_name(int joint) {
  Vector3 axes[2] = {};
  // The count guards the array: a hinge or slider name needs one axis and a universal name two,
  // otherwise the X name is used.
  int count = g_physics->get_joint_axes(joint, axes);
  switch (g_physics->joint_kind(joint)) {
    case JointKind::ball: return "Ball";
    case JointKind::hinge: return count > 0 ? single_axis_name("Hinge", axes[0]) : "HingeX";
    case JointKind::slider: return count > 0 ? single_axis_name("Slider", axes[0]) : "SliderX";
    case JointKind::universal: return count > 1 ? universal_name(axes) : "UniverX";
    case JointKind::hinge2: return "Hinge2";
    default: return "Fixed";
  }
}

void show_position(Window& w, const float p[3]) {
  OffsetSliders block = component_sliders(w);
  show_values(block, kAnchorFormats, p);
}

// Answers only while a joint is the current choice. The chosen list row indexes the component's
// joint table directly, which works because refill_joints lists the rows in table order without
// gaps.
int chosen_physics_joint() {
  Robot* robot = edited_robot();
  if (!robot || robot->component_count < 1 || state.choice != CHOSE_JOINT) return kNoIndex;
  const Component& c = *robot->components[0];
  int row = state.chosen_joint;
  return row >= 0 && row < c.joint_count ? c.joint_index[row] : kNoIndex;
}

// Points into the robot's light table, so writing through it moves the light itself. Null unless a
// light is the current choice; don't keep it across remove_light, which shifts the rows.
float* chosen_light_position() {
  Robot* robot = edited_robot();
  if (!robot || state.choice != CHOSE_LIGHT) return nullptr;
  int row = state.chosen_light;
  return row >= 0 && row < robot->light_count ? robot->lights.position_size[row] : nullptr;
}

// The two ends' physics objects with their poses brought up to date; false when there is no
// joint to make between them (asked with the same part twice, or already joined).
bool joint_ends(Window& w, int& a, int& b) {
  for (int i = 0; i < g_physics->object_count; ++i) g_physics->push_pose(i);
  a = body_of_part_row(state.object_a);
  b = body_of_part_row(state.object_b);
  if (a == kNoIndex || b == kNoIndex || a == b) return false;
  if (g_physics->are_connected(a, b)) {
    editor_message(w, "Selection Error", "Objects are already connected", MSGBOX_INFO, 0);
    return false;
  }
  return true;
}

}  // namespace

// Both ends go back to row 0. add_joint refuses equal ends, so nothing can be joined until an end
// has been set again.
void reset_joint_ends(Window& w) {
  state.object_a = state.object_b = 0;
  slot_control(w, CS_SET_A).set_text("Set Object A");
  slot_control(w, CS_SET_B).set_text("Set Object B");
}

void set_joint_end(Window& w, bool end_a) {
  int row = state.chosen_part;
  // The row is checked against the part list before it is used as an index, and a dummy is turned
  // away: only a component's part can be a joint end.
  if (state.choice != CHOSE_PART || row < 0 || row >= state.part_count ||
      state.parts[row].owner == kDummyOwner)
    return;
  (end_a ? state.object_a : state.object_b) = row;
  char caption[kControlTextBytes];
  std::snprintf(caption, sizeof caption, end_a ? "A = %s - %d" : "B = %s - %d", part_text(w, row),
                row);
  slot_control(w, end_a ? CS_SET_A : CS_SET_B).set_text(caption);
}

// Checks the ends, the chosen type and the room first, so a refusal leaves no new joint behind.
// Only then does it create the physics joint, enter it in the first component, relist and add the
// inputs.
void add_joint(Window& w) {
  Robot* robot = edited_robot();
  int a = kNoIndex, b = kNoIndex;
  if (!robot || !g_physics || robot->component_count < 1 || state.object_a == state.object_b ||
      !joint_ends(w, a, b))
    return;
  JointRequest request = joint_request_of(chosen_text(slot_window(w, CS_JOINT_TYPES)));
  if (!has_room(*robot, request)) return;
  // A motor is made as a fixed joint on axis x. The request keeps the type "motor", so add_inputs
  // still finds the motor rule and gives it a speed input.
  bool motor = request.type == "motor";
  Vector3 anchor = anchor_of(*state.parts[state.object_b].object);
  int joint = g_physics->create_joint(a, b, anchor.x, anchor.y, anchor.z,
                                      motor ? "fixed" : request.type.c_str(),
                                      motor ? "x" : request.axis.c_str());
  if (joint == kNoIndex) {
    g_scene_proxie->set_status("The %s joint could not be made", request.type.c_str());
    return;
  }
  Component& c = *robot->components[0];
  // The axis goes into the row that joint_count still points at; the count rises only with the
  // joint index below. has_room has made sure that this row exists.
  std::snprintf(c.joint_axis[c.joint_count], kAxisWordChars, "%s",
                motor ? "x" : request.axis.c_str());
  c.joint_index[c.joint_count++] = joint;
  // This resets state.object_a and state.object_b, so the inputs below are tied by the physics
  // objects a and b, which were looked up earlier.
  refill_joints(w);
  add_inputs(*robot, request, joint, a, b);
  state.choice = CHOSE_NONE;
  state.unsaved = true;
}

void remove_joint(Window& w) {
  Robot* robot = edited_robot();
  int row = slot_window(w, CS_JOINTS).list_selected_index();
  if (!robot || !g_physics || robot->component_count < 1) return;
  // The table is only read here. The list is rebuilt from what it holds after the physics joint is
  // removed and the robot has been told to forget it.
  const Component& c = *robot->components[0];
  if (row < 0 || row >= c.joint_count) return;
  int joint = c.joint_index[row];
  // An index outside the physics world's joints is not passed on, but the list is still refreshed.
  if (joint >= 0 && joint < g_physics->joint_count) {
    g_physics->remove_joint(joint);
    robot->forget_joint(joint);
  }
  refill_joints(w);
  state.choice = CHOSE_NONE;
  state.unsaved = true;
}

// Rebuilds the list and state.joints from the first component, and drops the chosen joint, its
// highlight and the two chosen ends, since their row numbers may no longer fit.
void refill_joints(Window& w) {
  Robot* robot = edited_robot();
  if (!robot || robot->component_count < 1 || !g_physics) return;
  Window& list = slot_window(w, CS_JOINTS);
  list.list_clear();
  state.joint_count = 0;
  state.chosen_joint = 0;
  g_scene_proxie->selected_joint = kNoIndex;
  reset_joint_ends(w);
  const Component& c = *robot->components[0];
  for (int r = 0; r < c.joint_count && state.joint_count < kJointEntries; ++r) {
    int joint = c.joint_index[r];
    // Stops instead of skipping: a skipped row would shift the later ones, while remove_joint and
    // chosen_physics_joint take list row n to be table row n.
    if (g_physics->joint_kind(joint) == JointKind::none) break;
    int a = kNoIndex, b = kNoIndex;
    g_physics->get_joint_bodies(joint, a, b);
    // An end that is no listed part is stored as kNoIndex; choose_joint tests the range before it
    // uses an end as a row.
    JointEntry entry = {part_row_of_body(a), part_row_of_body(b)};
    state.joints[state.joint_count++] = entry;
    char line[kControlTextBytes];
    std::snprintf(line, sizeof line, "%s - %d - %d", joint_line_name(joint).c_str(), entry.a,
                  entry.b);
    list.list_add(line);
  }
  g_scene_proxie->play_sound(0, false);
}

void choose_joint(Window& w) {
  int row = slot_window(w, CS_JOINTS).list_selected_index();
  if (row < 0 || row >= state.joint_count) return;
  state.chosen_joint = row;
  const JointEntry& entry = state.joints[row];
  SceneProxie& shared = *g_scene_proxie;
  shared.editor_clear_selection();
  for (int end : {entry.a, entry.b})
    if (end >= 0 && end < state.part_count) shared.editor_add_to_selection(state.parts[end].object);
  reset_joint_ends(w);
  // Must be set before the calls below: chosen_physics_joint returns kNoIndex under any other
  // choice, and the base would not be read.
  state.choice = CHOSE_JOINT;
  shared.selected_joint = chosen_physics_joint();  // the overlay draws it highlighted
  take_joint_or_light_base();
  show_position(w, state.drag_base);
}

int joint_with_end(int row) {
  for (int i = 0; i < state.joint_count; ++i)
    if (state.joints[i].a == row || state.joints[i].b == row) return i;
  return kNoIndex;
}

void add_light(Window& w, uint32_t colour) {
  Robot* robot = edited_robot();
  if (!robot || robot->light_count >= kRobotRows) return;
  char name[kRowNameChars];
  // Names count from one while the list counts from zero, so "Light1" is listed as row 0.
  std::snprintf(name, sizeof name, "Light%d", robot->light_count + 1);
  const float origin[3] = {0.0f, 0.0f, 0.0f};
  int row = robot->add_light(name, origin, 0.2f, colour);
  if (row == kNoIndex) return;
  state.unsaved = true;
  refill_lights(w);
  // refill_lights has put the choice back to row 0, so the new row is selected in the list first;
  // choose_light then reads it from there.
  slot_window(w, CS_LIGHTS).list_select_index(row);
  choose_light(w);
}

void remove_light(Window& w) {
  Robot* robot = edited_robot();
  int row = state.chosen_light;
  if (!robot || row < 0 || row >= robot->light_count) return;
  RobotLightTable& t = robot->lights;
  // Closes the gap by moving each later row down by one. With three lights and row 1 removed, row
  // 2 is copied to row 1 and the count drops to 2. A column added to the table needs its own copy
  // here, or its values would stay with the wrong light.
  for (int i = row; i + 1 < robot->light_count; ++i) {
    std::memcpy(t.name[i], t.name[i + 1], sizeof t.name[i]);
    std::memcpy(t.position_size[i], t.position_size[i + 1], sizeof t.position_size[i]);
    t.color[i] = t.color[i + 1];
    t.value[i] = t.value[i + 1];
  }
  --robot->light_count;
  state.unsaved = true;
  refill_lights(w);
}

void refill_lights(Window& w) {
  struct Named {
    uint32_t colour;
    const char* format;
  };
  constexpr Named kNames[] = {{0xFFFF0000u, "%d - Red"},
                              {0xFF00FF00u, "%d - Green"},
                              {0xFF0000FFu, "%d - Blue"},
                              {0xFFFFFF00u, "%d - Yellow"},
                              {0xFF00FFFFu, "%d - Cyan"}};
  Window& list = slot_window(w, CS_LIGHTS);
  list.list_clear();
  state.chosen_light = 0;
  Robot* robot = edited_robot();
  // Without a robot the list just stays empty.
  for (int i = 0; robot && i < robot->light_count; ++i) {
    const char* format = "%d - White";
    for (const Named& named : kNames)
      if (robot->lights.color[i] == named.colour) format = named.format;
    char line[kControlTextBytes];
    std::snprintf(line, sizeof line, format, i);
    list.list_add(line);
  }
}

void choose_light(Window& w) {
  Robot* robot = edited_robot();
  int row = slot_window(w, CS_LIGHTS).list_selected_index();
  if (!robot || row < 0 || row >= robot->light_count) return;
  state.chosen_light = row;
  // Exactly one light has value 1, the chosen one; the rest are set to 0.
  for (int i = 0; i < robot->light_count; ++i) robot->lights.value[i] = i == row ? 1.0f : 0.0f;
  state.choice = CHOSE_LIGHT;
  show_position(w, robot->lights.position_size[row]);
}

// Stores the position that slide_joint_or_light adds the slider offsets to, so it has to run
// before a drag. The choice is either a light or a joint, so at most one of the two lookups
// succeeds.
void take_joint_or_light_base() {
  if (const float* p = chosen_light_position()) {
    std::copy(p, p + 3, state.drag_base);
    return;
  }
  int joint = chosen_physics_joint();
  if (joint == kNoIndex || !g_physics) return;
  float x, y, z;
  if (!g_physics->get_joint_anchor(joint, x, y, z)) return;
  state.drag_base[0] = x, state.drag_base[1] = y, state.drag_base[2] = z;
}

void slide_joint_or_light(Window& w) {
  OffsetSliders block = component_sliders(w);
  float v[3];
  // The base stays fixed during a drag, so offsets do not pile up: with base x = 2 and the slider
  // at 255, x is 3 however often this runs.
  slider_values(block, state.drag_base, v);
  if (float* p = chosen_light_position()) {
    std::copy(v, v + 3, p);
    state.unsaved = true;
  } else if (int joint = chosen_physics_joint(); joint != kNoIndex && g_physics) {
    g_physics->set_joint_anchor(joint, v[0], v[1], v[2]);  // an anchor is not saved work
  } else {
    return;
  }
  show_position(w, v);
}
