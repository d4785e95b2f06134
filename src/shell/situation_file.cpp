// Situations: the free-standing objects, the robots with their programs, the camera and a
// description, as a text file situations\<name>.txt. Positions in the file are absolute: the
// scene position plus the world-origin offset.

#include "shell/scene.h"

#include "physics/physics_world.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/text_file_lines.h"
#include "render/d3d_app.h"
#include "robot/robot.h"
#include "scene/light.h"
#include "scene/mesh.h"
#include "scene/scene_proxie.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Lines are cut to one less than this when read, so a whole line always fits the buffers that take
// %119s, with room for the terminator.
constexpr int kSituationLineChars = 120;

struct Angles {
  float pitch, yaw, roll;
};

// Pitch, yaw and roll of a matrix whose rows 0 to 2 are its axes.
Angles angles_of(const Matrix& m) {
  // Pitch and yaw come from row 2 alone, so the length of that row cancels out. Angles are in
  // radians: a row 2 of (1, 0, 0) gives pitch 0 and yaw 1.57.
  return {-std::atan2(m.m[2][1], std::sqrt(m.m[2][0] * m.m[2][0] + m.m[2][2] * m.m[2][2])),
          std::atan2(m.m[2][0], m.m[2][2]), std::atan2(m.m[0][1], m.m[1][1])};
}

float axis_length(const Matrix& m, int row) {
  return std::sqrt(m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] +
                   m.m[row][2] * m.m[row][2]);
}

// The model's name as the situation names it: its path inside parts\ (sub-folders kept, so that
// the model is found again), else the text after the last backslash.
std::string model_name(const char* path) {
  // For example "parts\wheels\big.x" gives "wheels\big.x", while "models\big.x" gives only
  // "big.x". The loader puts "parts\" in front again, so the prefix must not be written.
  if (names_equal_nocase(std::string(path).substr(0, 6), "parts\\")) return path + 6;
  const char* cut = std::strrchr(path, '\\');
  return cut ? cut + 1 : path;
}

// The words must stay the ones load_situation_camera looks for. "null" matches none of them there
// and so comes back as CAMERA_PLACED.
const char* camera_mode_word(int mode) {
  switch (mode) {
    case CAMERA_CHASE: return "chase";
    case CAMERA_FREE: return "free";
    case CAMERA_MOUNTED: return "pilot";
    default: return "null";
  }
}

// The rest of the line after the first "]", skipping leading characters below '0' (blanks and
// tabs) and trailing blanks: a name may hold blanks, as in "my prog.txt".
std::string name_after_tag(const std::string& line, size_t max_chars) {
  size_t at = line.find(']');
  if (at == std::string::npos) return "";
  ++at;
  while (at < line.size() && static_cast<unsigned char>(line[at]) < '0') ++at;
  // The cut comes before the trim, so blanks left at the end by the cut go too. A line that ends
  // at the bracket gives an empty name.
  std::string name = line.substr(at, max_chars);
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
  return name;
}

// A mesh with an owner is left out of the object list of the file; only meshes that stand on their
// own get a line there.
bool is_free_mesh(const SceneObject* child) {
  return child->type_code == OBJ_MESH && child->owner == nullptr;
}

}  // namespace

// The view at half the back-buffer size beside the situation, as situations\<name>.jpg.
bool Scene::save_situation_picture(const char* path) {
  D3DApp& app = *g_d3d_app;
  // Having nothing to draw with, or showing the start screen, counts as success, so that autosave
  // does not report a failed write.
  if (!app.d3d || !app.device || app.start_screen) return true;
  std::string picture = path;
  size_t dot = picture.rfind(".txt");
  // The extension must be the very end of the path: "a.txt.bak" has ".txt" at 1, and 1 + 4 is not
  // 9, so no picture is made. Without this test the picture could be written over a file of
  // another kind.
  if (dot == std::string::npos || dot + 4 != picture.size()) return true;
  picture.replace(dot, 4, ".jpg");
  DeviceTexture* texture = nullptr;
  if (!render_to_surface(texture, app.back_buffer_width / 2, app.back_buffer_height / 2)) {
    g_scene_proxie->set_status("Could not draw the picture of %.90s", path);
    return false;
  }
  bool written = app.save_texture_jpeg(texture, picture.c_str());
  if (!written) {
    app.log("Could not write %s", picture.c_str());
    g_scene_proxie->set_status("Could not write %.100s", picture.c_str());
  }
  // Reached whether or not the JPEG was written, so the texture is released on both paths; this is
  // also why a failed write does not return early above.
  app.release_texture(texture);
  return written;
}

// Builds the whole text in memory and hands it to write_data_file in one call. The order of the
// sections matters to load_situation: a program line belongs to the robot line before it, and the
// camera line names a robot by index, so it must follow all robots.
bool Scene::save_situation(const char* path, const char* description) {
  const float* o = g_scene_proxie->origin_offset;
  std::string out;
  out +=
      "\n// static objects\n//\n"
      "// name\tdx\tdy\tdz\tsx\tsy\tsz\talfa\tbeta\tgama\tbump\treflect\n"
      "// ----\t--\t--\t--\t--\t--\t--\t----\t----\t----\t----\t-------\n\n";
  if (objects) {
    for (int i = 0; i < objects->child_count; ++i) {
      const SceneObject* child = objects->children[i];
      if (!child || !is_free_mesh(child)) continue;
      const Mesh* mesh = static_cast<const Mesh*>(child);
      // Place and angles are taken from the world matrix but the scale from the local one. All are
      // written with two decimals, so a saved and reloaded object may be off by up to half a
      // hundredth in each number.
      const Matrix& w = mesh->world;
      Angles a = angles_of(w);
      // An object that cannot move gets an "f" after its name: "box.x" is written as "box.xf",
      // which load_situation turns back into a fixed "box.x".
      append_format(
          out,
          "%s%s\t%4.2f\t%4.2f\t%4.2f\t%4.2f\t%4.2f\t%4.2f\t%4.2f\t%4.2f\t%4.2f\t%4.2f\t%4.2f\n",
          model_name(mesh->name).c_str(), mesh->movable ? "" : "f", w.m[3][0] + o[0],
          w.m[3][1] + o[1], w.m[3][2] + o[2], axis_length(mesh->local, 0),
          axis_length(mesh->local, 1), axis_length(mesh->local, 2), a.pitch, a.yaw, a.roll,
          mesh->bump, mesh->reflect);
    }
  }
  out +=
      "\n// other objects\n//\n// robot - robot name, x, y, z, alfa, beta\n"
      "// program - program name\n// camera - mode, x, y, z, alfa, beta\n"
      "// mode - pilot, chase, free\n// light - r, g, b, alfa, beta\n//\n\n";
  // Stays 0 when no robot is selected, so the camera line always carries an index; the loader
  // checks it against the robots it really has.
  int selected = 0;
  for (int i = 0; i < robot_count; ++i) {
    const Robot* r = robots[i];
    if (r == selected_robot) selected = i;
    Angles a = angles_of(r->world);
    append_format(out, "[robot]\t%s\t%4.2f\t%4.2f\t%4.2f\t%4.2f\t%4.2f\t%4.2f\n", r->file_name,
                  r->world.m[3][0] + o[0], r->world.m[3][1] + o[1], r->world.m[3][2] + o[2],
                  a.pitch, a.yaw, a.roll);
    // Must come straight after its robot's line: the loader gives a program to the robot added
    // last.
    append_format(out, "[program]\t%s\n\n", r->program_name);
  }
  // A piloted camera is read back as a place relative to its robot's view node: that is what
  // it is written as. Every other camera is at its absolute place.
  Vector3 at = camera.local_position();
  if (camera_mode != CAMERA_MOUNTED || !camera.is_mounted()) {
    at = camera.world_position();
    at = {at.x + o[0], at.y + o[1], at.z + o[2]};
  }
  append_format(out, "[camera]\t%s\t%4.2f\t%4.2f\t%4.2f\t%4.2f\t%4.2f\t%d\n",
                camera_mode_word(camera_mode), at.x, at.y, at.z, camera.pitch, camera.yaw,
                selected);
  // The loader stops at the first line with "@", so neither the description nor the robot list
  // after it can be taken for commands, whatever they contain.
  append_format(out, "@\n%s\n", description ? description : "");
  for (int i = 0; i < robot_count; ++i)
    append_format(out, "\nRobot %d\nRobot File - %s\nProgram File - %s\n", i, robots[i]->file_name,
                  robots[i]->program_name);
  bool written = write_data_file(path, out);
  // The writer has logged the failure; the user who asked for the save sees it too.
  if (!written) g_scene_proxie->set_status("Could not write %.100s", path);
  return written;
}

// Saves the situation and then its picture. On the start screen or in the editor it does nothing
// and reports success. The picture is tried even when the text could not be written, and the
// result is true only if both succeeded.
bool Scene::autosave(AutosaveMoment moment) {
  if (g_d3d_app->start_screen || g_scene_proxie->editor_mode != 0) return true;
  // At every moment except leaving, a failure is also passed to report_failed_write_at_exit, in
  // addition to the status text set by the save itself.
  bool ending = moment != AutosaveMoment::leaving;
  bool written = save_situation(kAutosaveSituation, "This situation was saved by the program.");
  if (!written && ending) report_failed_write_at_exit(kAutosaveSituation);
  // The picture has to be rendered, which needs the device, so at this moment the result rests on
  // the text file alone.
  if (moment == AutosaveMoment::device_gone) return written;
  bool pictured = save_situation_picture(kAutosaveSituation);
  if (!pictured && ending) report_failed_write_at_exit(kAutosavePicture);
  return written && pictured;
}

// Makes one mesh from a line, for situation files and for a script's [objects] block. With
// scene_coordinates the position is used as it stands; otherwise the origin offset is taken off
// it.
void Scene::load_situation_object(const std::string& line, bool fixed, bool scene_coordinates) {
  char name[kSituationLineChars] = {};
  // Place, scale, pitch-yaw-roll, bump and reflect, in file order. sscanf stops at the first field
  // it cannot read and the rest keep these defaults, so "box.x 10 0 5" gives an unscaled, unturned
  // box; a default scale of 0 would flatten it to nothing.
  float v[11] = {0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0};
  std::sscanf(line.c_str(), "%119s %f %f %f %f %f %f %f %f %f %f %f", name, &v[0], &v[1], &v[2],
              &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10]);
  if (!file_numbers_in_range(v, 11)) {
    app_log("Situation object %.60s has a number out of range, not added", name);
    return;
  }
  // A line that holds ".x" only further on (a robot line with a model's name in it) names no
  // model: an object made from it would be written back as a line of another kind.
  if (!std::strstr(name, ".x")) {
    app_log("Situation line names no model, not added: %.60s", name);
    return;
  }
  std::string model = name;
  // The "f" is only a mark in the situation file, not part of the model's file name, so it is
  // removed before the path is built.
  if (fixed) {
    size_t at = model.find(".xf");
    if (at != std::string::npos) model.replace(at, 3, ".x");
  }
  Mesh* mesh = nullptr;
  if (!objects || create_mesh(objects, &mesh) != RESULT_OK || !mesh) return;
  if (fixed) mesh->movable = false;
  std::string path = "parts\\" + model;
  if (!is_safe_data_name(path)) {
    app_log("Situation names a model outside the data folder: %.100s", name);
  } else {
    mesh->load_file(path.c_str());
  }
  const float none[3] = {};
  // With an offset of 100, a file position of 130 becomes 30 in the scene, and saving adds the 100
  // back.
  const float* o = scene_coordinates ? none : g_scene_proxie->origin_offset;
  // The file holds pitch before yaw, but the call takes yaw first, hence index 7 before 6.
  mesh->set_rotation_ypr(v[7], v[6], v[8]);
  mesh->scale_by(v[3], v[4], v[5]);
  mesh->set_position(v[0] - o[0], v[1] - o[1], v[2] - o[2]);
  mesh->set_bump_reflect(v[9], v[10]);
}

void Scene::load_situation_robot(const std::string& line) {
  std::string name;
  float v[6] = {};
  // A name ending in ".cfg" is cut out by position, because it may hold blanks that %s would stop
  // at. In "[robot] my bot.cfg 5.00" the name starts at 8 and ".cfg" at 14, so 14 + 4 - 8 = 10
  // characters are taken and the numbers are read from 19.
  size_t cfg = line.find(".cfg");
  if (cfg != std::string::npos) {
    size_t at = line.find(']');
    at = at == std::string::npos ? 0 : at + 1;
    while (at < cfg && static_cast<unsigned char>(line[at]) < '0') ++at;
    name = line.substr(at, cfg + 4 - at);
    // The pose follows the name; reading it from within the line never runs past its end.
    size_t numbers = std::min(cfg + 5, line.size());
    std::sscanf(line.c_str() + numbers, "%f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4],
                &v[5]);
  } else {
    // Names without ".cfg", such as the placeholder "[NULL]", end at the first blank. The line
    // must begin with "[robot]" for this format to match.
    char word[kSituationLineChars] = {};
    std::sscanf(line.c_str(), "[robot] %119s %f %f %f %f %f %f", word, &v[0], &v[1], &v[2], &v[3],
                &v[4], &v[5]);
    name = word;
  }
  if (!file_numbers_in_range(v, 6)) {
    app_log("Situation robot %.60s has a number out of range, not added", name.c_str());
  } else if (!is_safe_data_name("robots\\" + name)) {
    app_log("Situation names a robot outside the data folder: %.100s", name.c_str());
  } else if (add_robot(name.c_str(), false)) {
    // add_robot puts the new robot at the end of the array, so the last entry is the one to place.
    Robot* robot = robots[robot_count - 1];
    const float* o = g_scene_proxie->origin_offset;
    // The pose is set between gather_parts and scatter_parts and after the reset, the same
    // sequence as in place_at_origin and script_add_robot. Keep the three alike.
    robot->gather_parts();
    robot->reset_transform();
    robot->set_rotation_ypr(v[4], v[3], v[5]);
    robot->set_position(v[0] - o[0], v[1] - o[1], v[2] - o[2]);
    robot->scatter_parts();
  } else {
    app_log("Situation robot not added: %.100s", name.c_str());
  }
  // Runs even if this line added nothing. After the last robot line the last robot is thus
  // selected, until a pilot or chase camera line picks another by its index.
  if (robot_count > 0) selected_robot = robots[robot_count - 1];
}

void Scene::load_situation_camera(const std::string& line) {
  char tag[32] = {}, mode[32] = {};
  float x = 0, y = 0, z = 0, pitch = 0, yaw = 0;
  int index = 0;
  std::sscanf(line.c_str(), "%31s %31s %f %f %f %f %f %d", tag, mode, &x, &y, &z, &pitch, &yaw,
              &index);
  // The index is not in this check; it gets its own range test below, where a bad one only rules
  // out the pilot and chase modes.
  const float numbers[5] = {x, y, z, pitch, yaw};
  if (!file_numbers_in_range(numbers, 5)) {
    app_log("Situation camera has a number out of range, the camera stays");
    return;
  }
  const float* o = g_scene_proxie->origin_offset;
  std::string word = mode;
  bool robot_ok = robot_count > 0 && index >= 0 && index < robot_count && robots[index]->view;
  // The input state keeps its own copy of the view angles, so both are set together and never
  // disagree after a load.
  auto set_angles = [&] {
    input.view_pitch = camera.pitch = pitch;
    input.view_yaw = camera.yaw = yaw;
  };
  if (word.find("pilot") != std::string::npos && robot_ok) {
    selected_robot = robots[index];
    SceneObject* view = selected_robot->view;
    // A mounted camera follows by being a child of the view node, a chasing one by its target.
    // Each mode therefore undoes the other's link.
    camera.target = nullptr;
    view->add_child(&camera);
    camera.set_position(x - o[0], y - o[1], z - o[2]);
    set_angles();
    view->show_bounds = false;
    camera_mode = CAMERA_MOUNTED;
  } else if (word.find("chase") != std::string::npos && robot_ok) {
    selected_robot = robots[index];
    // The place in a chase line is not used, only its angles. The camera must leave any view node
    // it is mounted on before it gets a target.
    if (camera.parent) camera.parent->remove_child(&camera);
    set_angles();
    camera.target = selected_robot->view;
    selected_robot->view->show_bounds = true;
    camera_mode = CAMERA_CHASE;
    camera.sync_chase_angles();
  } else if (word.find("free") != std::string::npos || ((word.find("pilot") != std::string::npos ||
                                                         word.find("chase") != std::string::npos) &&
                                                        robot_count > 0)) {
    // A pilot or chase line whose robot is missing leaves the camera free at its point.
    if (camera.parent) camera.parent->remove_child(&camera);
    camera.target = nullptr;
    camera.set_position(x - o[0], y - o[1], z - o[2]);
    set_angles();
    camera_mode = CAMERA_FREE;
  } else {
    // Reached for "null" or an unknown word, and also for a pilot or chase line when the scene has
    // no robots at all.
    camera.set_position(x - o[0], y - o[1], z - o[2]);
    set_angles();
    camera_mode = CAMERA_PLACED;
  }
}

// Clears and repopulates the scene before looking at the file, so the old scene is gone even if
// the file turns out to be unreadable. Lines are then handled one by one in file order, and
// physics is rebuilt once at the end.
void Scene::load_situation(const char* path) {
  clear(true);
  populate();
  std::filesystem::path real;
  std::ifstream file;
  if (resolve_data_path(path, real)) file.open(real, std::ios::binary);
  if (file) {
    std::stringstream s;
    s << file.rdbuf();
    std::string text = s.str();
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find_first_of("\r\n", pos);
      if (end == std::string::npos) end = text.size();
      // Only the kept part is shortened; the position below still moves to the real end of the
      // line, so the tail of a long line is dropped and not read as a line of its own.
      std::string line = text.substr(pos, std::min<size_t>(end - pos, kSituationLineChars - 1));
      pos = end;
      if (pos < text.size() && text[pos] == '\r') ++pos;
      if (pos < text.size() && text[pos] == '\n') ++pos;

      // Tests look anywhere in the line and the first match wins. A "//" in the middle therefore
      // drops the whole line, not just what follows it.
      if (line.find("//") != std::string::npos) continue;
      if (line.find('@') != std::string::npos) break;
      // Must be tested before ".x", which every ".xf" line also contains; the other way round,
      // fixed objects would become movable.
      if (line.find(".xf") != std::string::npos) {
        load_situation_object(line, true);
      } else if (line.find(".x") != std::string::npos) {
        load_situation_object(line, false);
      } else if (line.find("[robot]") != std::string::npos) {
        load_situation_robot(line);
      } else if (line.find("[program]") != std::string::npos &&
                 line.find(".txt") != std::string::npos) {
        // Goes to the robot loaded last; a program line before any robot is ignored, as is one
        // without ".txt".
        std::string name = name_after_tag(line, kRobotFileNameChars - 1);
        if (robot_count > 0) robots[robot_count - 1]->load_program(name.c_str());
      } else if (line.find("[camera]") != std::string::npos) {
        load_situation_camera(line);
      } else if (line.find("[script]") != std::string::npos) {
        std::string name = name_after_tag(line, 39);
        std::snprintf(script_name, sizeof script_name, "%s", name.c_str());
        // Only marks the script as wanted. script_step opens it later, when the situation has been
        // loaded in full.
        script_active = true;
      }
    }
  } else {
    app_log("Cannot read the situation %.200s", path);
  }
  // Done once after every object and robot is in place, and also when nothing was read, since the
  // scene was cleared above.
  if (g_physics) g_physics->rebuild(false);
}
