/*
 * Builds meshes for the parts and dummies named in component files and copies those files' text
 * after the "@" line into the caller's buffer. A robot file is read first: each accepted "[comp]"
 * line adds a numbered entry to the text and then runs the preview of that component, whose own
 * text lands right behind the entry. All text goes through one bounded append, which continues at
 * the buffer's terminator, so a caller that previews a single component must pass a buffer already
 * holding a string. Lines that cannot be used are passed over without a message.
 */
#include "robot/component_preview.h"

#include "platform/text_file_lines.h"
#include "robot/component_file.h"
#include "scene/mesh.h"
#include "scene/object_factories.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kPreviewLineChars = 120;  // 119 characters and the terminator
const char kRule[] = "=======================================\n";

// Appends text, cut where the buffer ends.
void append(char* description, int size, const char* text) {
  if (!description || size <= 0) return;
  // The bounded search keeps an unterminated buffer from being read past its end; it is closed at
  // its last byte instead. With size 10 and 7 characters used, 3 bytes remain, so 2 more
  // characters and the terminator fit.
  size_t used = strnlen(description, static_cast<size_t>(size));
  if (used >= static_cast<size_t>(size)) {
    description[size - 1] = '\0';
    return;
  }
  std::snprintf(description + used, static_cast<size_t>(size) - used, "%s", text);
}

// The rest of an open file after its "@" line, one "\n"-ended line each.
void append_rest(TextFileLines& lines, char* description, int size) {
  char line[kPreviewLineChars];
  bool overlong = false;
  while (lines.next(line, sizeof line, overlong)) {
    append(description, size, line);
    append(description, size, "\n");
  }
}

void preview_model(SceneObject* parent, const ComponentLine& l, const float at[3]) {
  // Animated parts and assemblies are not previewed.
  if (!l.word[0] || std::strstr(l.word, "anim") || std::strstr(l.word, "assembly")) return;
  char path[kModelPathChars];
  int n = std::snprintf(path, sizeof path, "parts\\%s.x", l.word);
  if (n <= 0 || n >= static_cast<int>(sizeof path)) return;
  Mesh* mesh = nullptr;
  if (create_mesh(parent, &mesh) != RESULT_OK || !mesh) return;
  if (!mesh->load_file(path)) {
    // The mesh object exists before its file is read, so a failed load must take it away again.
    destroy_object(mesh);
    return;
  }
  mesh->set_rotation_ypr(l.angles[1], l.angles[0], l.angles[2]);
  mesh->scale_by(l.scale[0], l.scale[1], l.scale[2]);
  mesh->set_position(at[0], at[1], at[2]);
  mesh->set_material_kind(l.word);
}

}  // namespace

void preview_component_file(SceneObject* parent, const char* name, float dx, float dy, float dz,
                            char* description, int description_size) {
  // The folder, the extension and the terminator take 16 of the 140 bytes, so names of up to 124
  // characters fit; a longer one builds nothing.
  char file[kPreviewLineChars + 20];
  int n = std::snprintf(file, sizeof file, "components\\%s.cfg", name ? name : "");
  TextFileLines lines;
  if (n <= 0 || n >= static_cast<int>(sizeof file) || !lines.open(file)) return;
  char line[kPreviewLineChars];
  bool overlong = false;
  while (lines.next(line, sizeof line, overlong)) {
    // Tested before the comment check, so an "@" inside a "//" line also ends the parts. The open
    // reader is handed on and continues with the next line.
    if (std::strchr(line, '@')) {
      append_rest(lines, description, description_size);
      return;
    }
    if (overlong || !line[0] || std::strstr(line, "//")) continue;
    lower_case(line);
    ComponentLine l;
    // Without a parent no mesh is made, but reading goes on so that the description is still
    // reached.
    if (!parse_component_line(line, l) || !parent) continue;
    if (l.key == KEY_PART) {
      const float at[3] = {dx + l.position[0], dy + l.position[1], dz + l.position[2]};
      preview_model(parent, l, at);
    } else if (l.key == KEY_DUMMY) {
      // Dummies are placed from the first model of the preview.
      Vector3 p = parent->child_count > 0 ? parent->children[0]->world_position() : Vector3{};
      const float at[3] = {dx + p.x + l.position[0], dy + p.y + l.position[1],
                           dz + p.z + l.position[2]};
      preview_model(parent, l, at);
    }
  }
}

void describe_robot_file(SceneObject* parent, const char* name, char* description,
                         int description_size) {
  if (!description || description_size <= 0) return;
  if (!name) name = "";
  // append continues at the terminator, so the buffer has to start as an empty string.
  description[0] = '\0';
  char head[kPreviewLineChars + 60];
  std::snprintf(head, sizeof head, "Robot [%.119s] is made of these components\n\n", name);
  append(description, description_size, head);
  append(description, description_size, kRule);
  append(description, description_size, "\n");
  char file[kPreviewLineChars + 20];
  int n = std::snprintf(file, sizeof file, "robots\\%s.cfg", name);
  TextFileLines lines;
  if (n <= 0 || n >= static_cast<int>(sizeof file) || !lines.open(file)) return;
  char line[kPreviewLineChars];
  bool overlong = false;
  int number = 0;
  while (lines.next(line, sizeof line, overlong)) {
    if (std::strchr(line, '@')) {
      append(description, description_size, kRule);
      append_rest(lines, description, description_size);
      return;
    }
    if (overlong || !line[0] || std::strstr(line, "//") || !std::strstr(line, "[comp]")) continue;
    char key[kPreviewLineChars] = {}, component[kPreviewLineChars] = {};
    float d[3] = {};
    // Key and name are required; offsets not given keep their 0, so "[comp] arm 1" is placed at
    // (1, 0, 0). "%f" also accepts "nan" and "inf", which the loop below turns into 0.
    if (std::sscanf(line, "%119s %119s %f %f %f", key, component, &d[0], &d[1], &d[2]) < 2)
      continue;
    for (float& v : d) v = std::isfinite(v) ? v : 0.0f;
    char entry[kPreviewLineChars + 40];
    std::snprintf(entry, sizeof entry, "Component %d = %s\n", number++, component);
    append(description, description_size, entry);
    preview_component_file(parent, component, d[0], d[1], d[2], description, description_size);
  }
}
