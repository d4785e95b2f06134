// Tutorial scripts: a text file in scripts\ whose lines are bracketed commands, run one a frame.
// A line is taken by the first keyword it contains, in the order the groups below test them.

#include "shell/scene.h"

#include "audio/speech.h"
#include "physics/physics_world.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/shell_open.h"
#include "platform/text_file_lines.h"
#include "program/program.h"
#include "render/d3d_app.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr size_t kScriptLineChars = 255;     // a line is at most 256 characters with its end
constexpr size_t kLargestScript = 1u << 20;  // more is not a tutorial; the rest is not read
// Upper limit for the frames of one [loop], so that a mistyped count cannot hold up the script
// without end.
constexpr int kLongestSweep = 10000;
// The tutorial's own program file, so that a script never empties a program of the user's.
constexpr const char* kTutorialProgram = "tutorial_program.txt";

enum UiSound : int { SOUND_CLICK = 0, SOUND_BEEP = 3, SOUND_MARK = 4 };

// Matches anywhere in the line. The brackets are part of the keyword, so "[robot]" is not found
// inside "[add_robot]".
bool has(const std::string& line, const char* keyword) {
  return line.find(keyword) != std::string::npos;
}

// What follows the keyword, from where the keyword ends.
const char* after(const std::string& line, const char* keyword) {
  // Without the keyword the result points at the terminator, so a sscanf on it reads nothing and
  // the caller's defaults stand.
  size_t at = line.find(keyword);
  return line.c_str() + (at == std::string::npos ? line.size() : at + std::strlen(keyword));
}

// Never lets the text grow past the capacity; the last piece is cut to fit. With capacity 10 and 8
// characters present, "abc" with its two end characters is 5 long and only 2 are added.
void append_bounded(std::string& text, const std::string& line, size_t capacity) {
  std::string piece = line + "\n\r";
  if (text.size() >= capacity) return;
  text.append(piece, 0, std::min(piece.size(), capacity - text.size()));
}

}  // namespace

// Resets the whole run state but keeps script_name, which lets script_step call it just before
// opening the named script.
void Scene::end_script() {
  script_active = script_open = script_waiting = script_step_back = false;
  loop_frames = 0;
  step_count = 0;
  script_text.clear();
  script_position = 0;
}

bool Scene::open_script() {
  // Entry 0 stays 0 for the whole run: it is the start of the text, where going back from the
  // first step lands.
  std::fill(std::begin(step_positions), std::end(step_positions), size_t{0});
  std::string name = std::string("scripts\\") + script_name;
  std::filesystem::path real;
  std::ifstream file;
  if (resolve_data_path(name, real)) file.open(real, std::ios::binary);
  if (!file) return false;
  // The buffer is made at full size, filled, and then shrunk to the bytes really read. A file
  // shorter than the buffer puts the stream in a failed state, which is expected; gcount still has
  // the right number.
  script_text.assign(kLargestScript, '\0');
  file.read(script_text.data(), static_cast<std::streamsize>(kLargestScript));
  script_text.resize(static_cast<size_t>(file.gcount()));
  script_position = 0;
  return true;
}

// The next line of the script without its end (CR LF, LF or CR), cut to kScriptLineChars;
// false at the end of the text.
bool Scene::next_script_line(std::string& line) {
  if (script_position >= script_text.size()) return false;
  size_t end = script_text.find_first_of("\r\n", script_position);
  if (end == std::string::npos) end = script_text.size();
  line.assign(script_text, script_position, std::min(end - script_position, kScriptLineChars));
  // Moves to the real end of the line even when the copy was cut, so the tail of a long line is
  // skipped. A last line without a line end is still returned.
  script_position = end;
  if (script_position < script_text.size() && script_text[script_position] == '\r')
    ++script_position;
  if (script_position < script_text.size() && script_text[script_position] == '\n')
    ++script_position;
  return true;
}

// Called to advance the script by one action: supply a robot, open the file, set one sweep value,
// go back a step, or run a line. Each returns at once, so the order of the tests is their
// priority, and a line runs only when nothing else is pending.
void Scene::script_step() {
  if (!script_active || script_waiting) return;
  // The command handlers use selected_robot without a test, so no line may run before there is
  // one. An empty scene gets a "[NULL]" placeholder, which [add_robot] later fills.
  if (!selected_robot) {
    if (robot_count == 0) add_robot("[NULL]", false);
    if (robot_count > 0) selected_robot = robots[0];
    if (!selected_robot) end_script();  // no world to run in
    return;
  }
  // Holds the script while the robot's program runs, so the line after [run_program] waits until
  // the selected robot stops.
  if (selected_robot->enabled && selected_robot->running) return;
  if (!script_open) {
    // Clears what a former script left behind, then sets both flags from the result: if the file
    // cannot be opened the script is simply no longer active.
    end_script();
    script_active = script_open = open_script();
    if (!script_active) script_text.clear();
    return;
  }
  // The value is set before the increment is added, so the first frame gets the start value. A
  // sweep from 0 to 10 in 5 frames has an increment of 2 and begins 0, 2, 4. An input number the
  // robot lacks still uses up its frames.
  if (loop_frames > 0) {
    if (loop_input >= 0 && loop_input < selected_robot->input_count)
      selected_robot->set_input(loop_input, loop_value);
    loop_value += loop_increment;
    --loop_frames;
    return;
  }
  if (script_step_back) {
    // Two are taken off because each button has already counted its own step. Waiting at the
    // second button the count is 2, so going back gives 0 and replays the first step from the
    // start; at the first button 1 - 2 is held at 0.
    step_count = std::max(step_count - 2, 0);
    script_position = step_positions[step_count];
    script_step_back = false;
    return;
  }
  std::string line;
  if (!next_script_line(line)) {
    end_script();
    g_scene_proxie->play_sound(SOUND_BEEP, false);
    return;
  }
  run_script_line(line);
}

void Scene::run_script_line(const std::string& line) {
  // Drops the whole line wherever the "//" stands, so a button caption cannot contain one.
  if (has(line, "//")) return;
  // Each group returns true once it has taken the line, which keeps the later groups from running
  // it too. A line no group knows does nothing.
  if (run_script_flow(line) || run_script_panel(line) || run_script_world(line)) return;
  run_script_program(line);
}

// The sweep, another script, the pane's message and button.
bool Scene::run_script_flow(const std::string& line) {
  if (has(line, "[loop]")) {
    int input = 0, frames = 0;
    float start = 0.0f, end = 0.0f;
    std::sscanf(after(line, "[loop]"), "%d %f %f %d", &input, &start, &end, &frames);
    loop_input = input;
    loop_value = start;
    loop_end = end;
    // At least one frame, so the division below is never by zero, even when the line gives no
    // count.
    loop_frames = std::clamp(frames, 1, kLongestSweep);
    loop_increment = (end - start) / static_cast<float>(loop_frames);
  } else if (has(line, "[script]")) {
    char name[40] = {};
    // Reads one word, so a script started this way cannot have blanks in its name, while one named
    // in a situation file can.
    std::sscanf(after(line, "[script]"), "%39s", name);
    if (!is_safe_data_name(std::string("scripts\\") + name)) {
      app_log("Script %.39s names a script outside the data folder: %.39s", script_name, name);
      end_script();
      return true;
    }
    std::snprintf(script_name, sizeof script_name, "%s", name);
    // script_active stays set, so the next script_step finds no open script and opens the new name
    // from its beginning.
    script_open = false;
    script_text.clear();
    g_scene_proxie->play_sound(SOUND_MARK, false);
  } else if (has(line, "[message]")) {
    script_message();
  } else if (has(line, "[button]")) {
    script_button(line);
  } else {
    return false;
  }
  return true;
}

// The lines up to "[end]" become the pane's message, spoken aloud. At the end of the file the
// message is dropped; the next frame ends the script.
void Scene::script_message() {
  std::string message;
  std::string line;
  int lines = 0;
  while (next_script_line(line)) {
    if (has(line, "[end]")) {
      char title[80];
      // The step is counted by the button that follows, so a message before the first button is
      // titled "Step 1".
      std::snprintf(title, sizeof title, "%s - Step %d", script_name, step_count + 1);
      // An empty message still reports one line.
      script_gui->show_tutorial_message(title, message.c_str(), std::max(lines, 1));
      g_speech->say(message.c_str());
      return;
    }
    // One byte less than the limit leaves room for the terminator. Lines that no longer fit are
    // still consumed up to "[end]", so they are not run as commands.
    append_bounded(message, line, kTutorialMessageBytes - 1);
    ++lines;
  }
}

void Scene::script_button(const std::string& line) {
  const char* text = after(line, "[button]");
  while (*text == ' ' || *text == '\t') ++text;
  // Holds the longest line plus the two blanks, ">>" and the terminator.
  char caption[kScriptLineChars + 8];
  std::snprintf(caption, sizeof caption, "%s  >>", text);
  script_gui->show_tutorial_button(caption);
  // script_step does nothing while this is set, so the script rests here until it is cleared from
  // outside the stepping.
  script_waiting = true;
  if (step_count + 1 < kScriptSteps) {
    ++step_count;
    // next_script_line has already moved past the button line, so this is where the next step
    // begins. The test above keeps the index inside the array; beyond it the script goes on, but
    // no new place is remembered.
    step_positions[step_count] = script_position;
  } else {
    app_log("Script %.39s has more than %d steps; going back stops at the last", script_name,
            kScriptSteps - 1);
  }
  g_scene_proxie->play_sound(SOUND_CLICK, false);
}

// Panels, layouts, the log and the program editor.
bool Scene::run_script_panel(const std::string& line) {
  static const struct {
    const char* keyword;
    ScriptScreen screen;
  } panels[] = {
      {"[show_axes]", ScriptScreen::robot_axes},
      {"[show_program]", ScriptScreen::robot_program},
      {"[show_schematic]", ScriptScreen::robot_structure},
      {"[show_data]", ScriptScreen::data},
      {"[show_log]", ScriptScreen::robot_log},
  };
  if (has(line, "[remove_dialogs]")) {
    script_gui->close_transient_dialogs();
    script_gui->open_screen(ScriptScreen::tools);
    return true;
  }
  if (has(line, "[show_tools]")) {
    // A line without a number asks for layout 0.
    int layout = 0;
    std::sscanf(after(line, "[show_tools]"), "%d", &layout);
    script_gui->set_screen_layout(layout);
    return true;
  }
  for (const auto& panel : panels) {
    if (!has(line, panel.keyword)) continue;
    script_gui->open_screen(panel.screen);
    return true;
  }
  if (has(line, "[clear_log]")) g_scene_proxie->clear_log();
  else if (has(line, "[show_editor]")) script_show_editor();
  else return false;
  return true;
}

void Scene::script_show_editor() {
  if (g_d3d_app->use_editor) {
    script_gui->open_program_editor();
    return;
  }
  // Without the built-in editor the program file is handed to the system to open, and only if its
  // path can be resolved.
  std::filesystem::path real;
  if (resolve_data_path(std::string("programs\\") + selected_robot->program_name, real))
    shell_open(real.string());
}

// Robots, objects, the camera and the scene.
bool Scene::run_script_world(const std::string& line) {
  if (has(line, "[component]") || has(line, "[robot]")) script_load_robot(line);
  else if (has(line, "[add_robot]")) script_add_robot(line);
  else if (has(line, "[camera_pos]")) script_camera(line);
  else if (has(line, "[look_at]")) g_scene_proxie->camera_look_at(selected_robot);
  else if (has(line, "[pilot_view]")) set_camera_mode(CAMERA_MOUNTED);
  else if (has(line, "[chase_view]")) set_camera_mode(CAMERA_CHASE);
  else if (has(line, "[free_view]")) set_camera_mode(CAMERA_FREE);
  else if (has(line, "[clear_scene]")) {
    // This may leave no robot selected; nothing more is run from this line, and script_step
    // supplies a robot before the next one.
    clear(false);
    populate();
  } else if (has(line, "[reset_scene]")) {
    if (g_physics) g_physics->rebuild(true);
    reset_programs();
  } else if (has(line, "[objects]")) script_objects();
  else return false;
  return true;
}

// The robot's parts gathered, its transform reset, at the absolute origin resting on the ground.
void Scene::place_at_origin(Robot& robot) {
  const float* o = g_scene_proxie->origin_offset;
  robot.gather_parts();
  robot.reset_transform();
  // Taking off the offset puts the robot at absolute zero. The lowest point of its bounds is
  // raised to the ground: with bounds_min.y at -0.5 and no offset, y becomes 0.5. The bounds are
  // read after gathering and resetting, not before.
  robot.set_position(-o[0], -robot.bounds_min.y - o[1], -o[2]);
  robot.scatter_parts();
}

void Scene::script_load_robot(const std::string& line) {
  char name[kScriptLineChars + 1] = {};
  std::sscanf(after(line, has(line, "[component]") ? "[component]" : "[robot]"), "%255s", name);
  // Loads into the selected robot and so replaces it, where [add_robot] normally adds another.
  selected_robot->load(name);
  g_scene_proxie->camera_look_at(selected_robot);
  place_at_origin(*selected_robot);
  if (g_physics) g_physics->rebuild(false);
}

void Scene::script_add_robot(const std::string& line) {
  char name[kScriptLineChars + 1] = {};
  float v[6] = {};
  std::sscanf(after(line, "[add_robot]"), "%255s %f %f %f %f %f %f", name, &v[0], &v[1], &v[2],
              &v[3], &v[4], &v[5]);
  if (!file_numbers_in_range(v, 6)) {
    app_log("Script %.39s: a robot's place is out of range: %.100s", script_name, line.c_str());
    return;
  }
  // The placeholder made by script_step is filled instead of being left in the scene beside the
  // new robot.
  if (std::strcmp(selected_robot->file_name, "[NULL]") == 0) {
    selected_robot->load(name);
  } else {
    if (!add_robot(name, false)) return;
    // The pose below goes to selected_robot, so the new robot must be selected first.
    select_robot(robot_count - 1);
  }
  const float* o = g_scene_proxie->origin_offset;
  Robot& robot = *selected_robot;
  robot.gather_parts();
  robot.reset_transform();
  robot.set_rotation_ypr(v[4], v[3], v[5]);
  robot.set_position(v[0] - o[0], v[1] - o[1], v[2] - o[2]);
  robot.scatter_parts();
  // Physics is rebuilt only after the robot has its final place.
  if (g_physics) g_physics->rebuild(false);
}

void Scene::script_camera(const std::string& line) {
  float v[5] = {};
  std::sscanf(after(line, "[camera_pos]"), "%f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4]);
  if (!file_numbers_in_range(v, 5)) {
    app_log("Script %.39s: a camera place is out of range: %.100s", script_name, line.c_str());
    return;
  }
  // The numbers are used as they stand, with no origin offset taken off, unlike the place in an
  // [add_robot] line.
  camera.set_position(v[0], v[1], v[2]);
  input.view_pitch = camera.pitch = v[3];
  input.view_yaw = camera.yaw = v[4];
}

// The lines up to "[end]" that name a model become objects at scene coordinates. At the end of
// the file nothing is rebuilt.
void Scene::script_objects() {
  std::string line;
  while (next_script_line(line)) {
    if (has(line, "[end]")) {
      if (g_physics) g_physics->rebuild(false);
      return;
    }
    // As in load_situation, ".xf" has to be tested first because it contains ".x". Lines without
    // either are passed over.
    if (has(line, ".xf")) load_situation_object(line, true, true);
    else if (has(line, ".x")) load_situation_object(line, false, true);
  }
}

// The program's group: its text, file, runs and steps.
bool Scene::run_script_program(const std::string& line) {
  Robot& robot = *selected_robot;
  SceneProxie& shared = *g_scene_proxie;
  if (has(line, "[program]")) script_program_text();
  else if (has(line, "[clear_program]")) script_clear_program();
  else if (has(line, "[reset_axes]")) {
    for (int i = 0; i < robot_count; ++i) robots[i]->reset_axes();
  } else if (has(line, "[reset_program]")) reset_programs();
  else if (has(line, "[run_program]")) {
    // Starts every robot, while the step and debug commands below start only the selected one.
    for (int i = 0; i < robot_count; ++i) robots[i]->running = 1;
    shared.debug_run = 0;
  } else if (has(line, "[reset_robot]")) {
    robot.reset_axes();
    place_at_origin(robot);
  } else if (has(line, "[step_program]")) {
    shared.debug_run = 0;
    // Both flags are needed: running starts the program and single_step marks the run as one step.
    robot.running = robot.single_step = 1;
  } else if (has(line, "[debug_run]")) {
    shared.debug_run = 1;
    robot.running = 1;
  } else if (has(line, "[debug_step]")) {
    shared.debug_run = 1;
    robot.running = robot.single_step = 1;
  } else if (has(line, "[set_line]")) {
    int number = 0;
    std::sscanf(after(line, "[set_line]"), "%d", &number);
    if (robot.program) robot.program->go_to_line(number);
  } else {
    return false;
  }
  return true;
}

// Puts all robots back, not just the selected one: axes reset, stopped, programs rewound if they
// have one, and the log emptied. Used by both [reset_scene] and [reset_program].
void Scene::reset_programs() {
  for (int i = 0; i < robot_count; ++i) {
    Robot& robot = *robots[i];
    robot.reset_axes();
    robot.running = 0;
    if (robot.program) robot.program->reset();
  }
  g_scene_proxie->clear_log();
}

// The lines up to "[end]" become the robot's program, compiled at "[end]". At the end of the
// file the program stays empty and uncompiled.
void Scene::script_program_text() {
  Robot& robot = *selected_robot;
  if (!robot.program) return;
  robot.program->clear();
  std::string text;
  std::string line;
  while (next_script_line(line)) {
    if (has(line, "[end]")) {
      robot.program->set_source(text.data(), static_cast<int>(text.size()));
      // The new source goes in first, then the robot's variables are bound, and only then is it
      // compiled; the final reset prepares the compiled program to start.
      robot.bind_variables();
      robot.program->compile();
      robot.program->reset();
      robot.listing_changed = robot.axes_changed = robot.values_changed = 1;
      // The new program does not start by itself; a later run or step command does that, and until
      // then script_step keeps reading lines.
      robot.running = 0;
      return;
    }
    append_bounded(text, line, kSourceBytes - 1);
  }
}

void Scene::script_clear_program() {
  std::string name = std::string("programs\\") + kTutorialProgram;
  // If the empty file cannot be written the robot keeps the program it has. Otherwise it is loaded
  // from that file, so the robot's program name now points to the tutorial's own file.
  if (!write_data_file(name, "")) return;
  selected_robot->load_program(kTutorialProgram);
}
