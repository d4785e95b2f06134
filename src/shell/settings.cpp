// The user's settings file qvn.ini: one setting per line, the value, a tab and the key in
// brackets. Read once at start-up and then deleted (a run that crashes starts from the
// defaults), written again at shutdown.

#include "shell/scene.h"

#include "audio/joystick.h"
#include "audio/sound_manager.h"
#include "audio/speech.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "scene/scene_proxie.h"
#include "platform/file_util.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kSettingsFile = "qvn.ini";
// Longest line kept, terminator included; the %255s in apply relies on this size.
constexpr int kLineChars = 256;

// The kind decides which type the untyped pointer is cast back to: flag is one byte, integer an
// int, real a float and text a char array. It must match the variable behind where.
enum class Kind { flag, integer, real, text };

struct Setting {
  int group;
  const char* key;
  Kind kind;
  // A function rather than an address, because the globals are pointers that need not be set yet
  // when the table is built. Calling it requires the object to exist.
  void* (*where)();  // the value inside its global object
  // Unused for text, which apply finishes before it clamps.
  double min, max;   // range a value read from the file is clamped to
  int text_size;
};

template <typename T>
void* at(T* p) {
  return static_cast<void*>(p);
}

// In the order the file is written and keys are tested.
const Setting kSettings[] = {
    {1, "[use_mipmaps]", Kind::flag, [] { return at(&g_d3d_app->use_mipmaps); }, 0, 1, 0},
    {1, "[use_shaders]", Kind::flag, [] { return at(&g_d3d_app->use_shaders); }, 0, 1, 0},
    {1, "[use_shadow]", Kind::flag, [] { return at(&g_d3d_app->use_shadow); }, 0, 1, 0},
    {1, "[use_path]", Kind::flag, [] { return at(&g_d3d_app->use_path); }, 0, 1, 0},
    {1, "[use_editor]", Kind::flag, [] { return at(&g_d3d_app->use_editor); }, 0, 1, 0},
    {1, "[use_reflection]", Kind::flag, [] { return at(&g_d3d_app->use_reflection); }, 0, 1, 0},
    {2, "[music_on]", Kind::flag, [] { return at(&g_sound->music_on); }, 0, 1, 0},
    {2, "[speech_on]", Kind::flag, [] { return at(&g_speech->speech_on); }, 0, 1, 0},
    {2, "[sound_on]", Kind::flag, [] { return at(&g_sound->sound_on); }, 0, 1, 0},
    {3, "[use_joystick]", Kind::flag, [] { return at(&g_d3d_app->use_joystick); }, 0, 1, 0},
    {3, "[use_relative]", Kind::flag, [] { return at(&g_joystick->relative); }, 0, 1, 0},
    {3, "[dead_zone]", Kind::real, [] { return at(&g_joystick->dead_zone); }, 0, 0.99, 0},
    {4, "[volume_engine]", Kind::integer, [] { return at(&g_sound->volume_engine); }, -10000, 0, 0},
    {4, "[volume_sounds]", Kind::integer, [] { return at(&g_sound->volume_sounds); }, -10000, 0, 0},
    {4, "[volume_music]", Kind::integer, [] { return at(&g_sound->volume_music); }, 0, 10000, 0},
    {4, "[volume_speech]", Kind::integer, [] { return at(&g_sound->volume_speech); }, 0, 100, 0},
    {5, "[normal_fov]", Kind::real, [] { return at(&g_scene->camera.fov); }, 0.1, 3.0, 0},
    {5, "[sleep_time]", Kind::integer, [] { return at(&g_d3d_app->sleep_time); }, 0, 1000, 0},
    {5, "[color_scheme]", Kind::integer, [] { return at(&g_d3d_app->color_scheme); }, 0, 6, 0},
    {5, "[skybox]", Kind::text, [] { return at(g_scene_proxie->skybox); }, 0, 0, 40},
    {5, "[floor]", Kind::text, [] { return at(g_scene_proxie->floor_texture); }, 0, 0, 40},
    {5, "[num_birds]", Kind::integer, [] { return at(&g_scene_proxie->num_birds); }, 0, 100, 0},
    {5, "[transparency]", Kind::real, [] { return at(&g_painter->gui_transparency); }, 0, 255, 0},
    {6, "[window_mode]", Kind::integer, [] { return at(&g_d3d_app->window_mode); }, 0, 2, 0},
    {6, "[window_width]", Kind::integer, [] { return at(&g_d3d_app->window_width); }, 64, 16384, 0},
    {6, "[window_height]", Kind::integer, [] { return at(&g_d3d_app->window_height); }, 64, 16384,
     0},
};

// Gives the value part of one line; the key is added by save_settings.
std::string format_value(const Setting& s) {
  char buf[64];
  void* p = s.where();
  switch (s.kind) {
    case Kind::flag: std::snprintf(buf, sizeof buf, "%d", *static_cast<uint8_t*>(p) ? 1 : 0); break;
    case Kind::integer: std::snprintf(buf, sizeof buf, "%d", *static_cast<int*>(p)); break;
    case Kind::real: {
      // The camera's field of view is read into the current one and written from the normal one.
      float v = std::strcmp(s.key, "[normal_fov]") == 0 ? g_scene->camera.default_fov
                                                        : *static_cast<float*>(p);
      std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
      break;
    }
    // Returned directly, so text does not pass through the number buffer.
    case Kind::text: return static_cast<const char*>(p);
  }
  return buf;
}

// What the window is now, rather than how it was asked for.
std::string format_window_value(const Setting& s) {
  // Serves the three settings of group 6. The mode is written as 0 or 1 from the current state,
  // and a back buffer size of 0 falls back to the size asked for.
  char buf[32];
  if (std::strcmp(s.key, "[window_mode]") == 0)
    std::snprintf(buf, sizeof buf, "%d", g_d3d_app->windowed ? 1 : 0);
  else if (std::strcmp(s.key, "[window_width]") == 0)
    std::snprintf(
        buf, sizeof buf, "%d",
        g_d3d_app->back_buffer_width > 0 ? g_d3d_app->back_buffer_width : g_d3d_app->window_width);
  else
    std::snprintf(buf, sizeof buf, "%d",
                  g_d3d_app->back_buffer_height > 0 ? g_d3d_app->back_buffer_height
                                                    : g_d3d_app->window_height);
  return buf;
}

// Writes three parts: device names, action bindings and axis gains. The names must come first,
// since load_settings accepts the other two only after the names have matched.
void append_joystick_block(std::string& out) {
  const Joystick& j = *g_joystick;
  char buf[256];
  std::snprintf(buf, sizeof buf, "%d\t[joysticks_num]\n", j.device_count);
  out += buf;
  for (int i = 0; i < j.device_count; ++i) {
    char name[128];
    // The name buffer has the same size as in read_joystick_names, so a long name is cut alike on
    // both sides and still compares equal.
    j.device_name(name, sizeof name, i);
    out += name;
    out += '\n';
  }
  // The number before each key tells the reader how many rows follow, so it has to agree with the
  // loop below it.
  out += "\n16\t[joystick_actions]\n";
  for (int i = 0; i < 16; ++i) {
    std::snprintf(buf, sizeof buf, "%d\t%d\n", j.axis_map[i], j.action_binding[i]);
    out += buf;
  }
  out += "\n8\t[joystick_axes]\n";
  for (int d = 0; d < kMaxJoysticks; ++d) {
    std::snprintf(buf, sizeof buf, "%d", j.enabled_axes[d]);
    out += buf;
    // Sources are numbered from 1 and stored in another order; the file keeps source order, and
    // the reader maps back through the same storage_of_source.
    for (int source = 1; source <= kJoystickSources; ++source) {
      std::snprintf(buf, sizeof buf, "\t%g",
                    static_cast<double>(j.source_gain[Joystick::storage_of_source(source)][d]));
      out += buf;
    }
    out += '\n';
  }
  out += '\n';
}

// A cursor over the file's text; lines end at CR LF, LF or CR.
struct Reader {
  std::string text;
  size_t pos = 0;

  // Empty lines are returned too: "a", LF, LF, "b" gives "a", "" and "b". False means the text is
  // used up.
  bool next_line(std::string& line) {
    if (pos >= text.size()) return false;
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    // Only the returned copy is cut to 255 characters. The cursor still moves to the real line
    // end, so the tail of a long line is not taken for a line of its own.
    line = text.substr(pos, std::min<size_t>(end - pos, kLineChars - 1));
    pos = end;
    // Testing CR and then LF takes a CR LF pair as one line end.
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
    return true;
  }
  // Reads the next number of the text, across line ends; false at the end or on garbage.
  bool next_number(double& out) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    if (pos >= text.size()) return false;
    const char* start = text.c_str() + pos;
    char* end = nullptr;
    out = std::strtod(start, &end);
    // Infinity and NaN parse as numbers but are refused, as the callers clamp and convert to
    // integers. The cursor then stays at the start of the refused text.
    if (end == start || !std::isfinite(out)) return false;
    pos += static_cast<size_t>(end - start);
    return true;
  }
  // Moves to the start of the next line, after numbers read from the middle of one.
  void skip_to_line_end() {
    size_t end = text.find_first_of("\r\n", pos);
    pos = end == std::string::npos ? text.size() : end;
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
};

// Stores one setting read from its line. Text comes from the line itself; the other kinds use the
// number already parsed from its start.
void apply(const Setting& s, const std::string& line, double value, bool has_value) {
  void* p = s.where();
  if (s.kind == Kind::text) {
    char word[kLineChars] = {};
    if (std::sscanf(line.c_str(), "%255s", word) != 1) return;
    // Cuts the word to the destination's size, at most 39 characters and the terminator for the
    // 40-byte names.
    std::snprintf(static_cast<char*>(p), static_cast<size_t>(s.text_size), "%s", word);
    return;
  }
  if (!has_value) {
    app_log("Ignored a setting without a value: %.200s", line.c_str());
    return;
  }
  // Clamping comes before the conversion to int, which would be undefined for a value out of its
  // range. A [num_birds] of 500 is logged and becomes 100.
  double clamped = std::clamp(value, s.min, s.max);
  if (clamped != value && s.kind != Kind::flag)
    app_log("Setting %s: %g is out of range, using %g", s.key, value, clamped);
  switch (s.kind) {
    // Uses the raw value, not the clamped one: -1 clamps to 0 but still switches the flag on.
    case Kind::flag: *static_cast<uint8_t*>(p) = value != 0.0 ? 1 : 0; break;
    case Kind::integer: *static_cast<int*>(p) = static_cast<int>(clamped); break;
    case Kind::real: *static_cast<float*>(p) = static_cast<float>(clamped); break;
    case Kind::text: break;
  }
}

// The joystick block applies only to the same devices in the same order.
bool read_joystick_names(Reader& in, int count) {
  Joystick& j = *g_joystick;
  // A count of 0 never matches, so a file without devices brings no bindings with it.
  bool match = count == j.device_count && count > 0;
  for (int i = 0; i < count && i < kMaxJoysticks; ++i) {
    std::string name;
    if (!in.next_line(name)) return false;
    char attached[128];
    j.device_name(attached, sizeof attached, i);
    // Reading goes on after a mismatch, so the remaining names are consumed here and not searched
    // for settings.
    if (name != attached) match = false;
  }
  return match;
}

void read_joystick_actions(Reader& in, int count) {
  Joystick& j = *g_joystick;
  for (int i = 0; i < count; ++i) {
    double map = 0, binding = 0;
    // Both numbers are read before either is stored, so a broken row leaves its action as it was.
    if (!in.next_number(map) || !in.next_number(binding)) break;
    // Rows beyond the table are read and dropped, which keeps the cursor in step with the file.
    if (i >= kJoystickActions) continue;
    // Clamped to what 16 bits hold: 70000 becomes 65535 instead of an undefined conversion.
    j.axis_map[i] = static_cast<uint16_t>(std::clamp(map, 0.0, 65535.0));
    j.action_binding[i] = static_cast<uint16_t>(std::clamp(binding, 0.0, 65535.0));
  }
  in.skip_to_line_end();
}

void read_joystick_axes(Reader& in, int count) {
  Joystick& j = *g_joystick;
  for (int d = 0; d < count; ++d) {
    double mask = 0, gains[kJoystickSources] = {};
    bool ok = in.next_number(mask);
    // Stops at the first number that fails. A row is stored only when the mask and all its gains
    // were read.
    for (int k = 0; ok && k < kJoystickSources; ++k) ok = in.next_number(gains[k]);
    if (!ok) break;
    if (d >= kMaxJoysticks) continue;
    j.enabled_axes[d] = static_cast<uint16_t>(std::clamp(mask, 0.0, 255.0));
    for (int source = 1; source <= kJoystickSources; ++source)
      j.source_gain[Joystick::storage_of_source(source)][d] =
          static_cast<float>(std::clamp(gains[source - 1], -100.0, 100.0));
  }
  // The last number leaves the cursor in front of its line end; this moves it to the next line.
  in.skip_to_line_end();
}

}  // namespace

bool Scene::save_settings() {
  // Saving before load_settings has run would replace the user's file with defaults.
  if (!settings_loaded) return false;
  std::string out;
  int group = 1;
  for (const Setting& s : kSettings) {
    // A blank line separates the groups, so settings of one group must stay together in the table.
    if (s.group != group) {
      out += '\n';
      group = s.group;
    }
    out += s.group == 6 ? format_window_value(s) : format_value(s);
    out += '\t';
    out += s.key;
    out += '\n';
  }
  out += '\n';
  // The block is left out when no device is attached; the bindings of an earlier run are then not
  // carried over.
  if (g_joystick->device_count > 0) append_joystick_block(out);
  return write_data_file(kSettingsFile, out);
}

void Scene::load_settings() {
  // Set before the file is looked for, so a first run without qvn.ini can still save one.
  settings_loaded = true;
  std::filesystem::path path;
  if (!resolve_data_path(kSettingsFile, path)) return;
  // Binary mode hands the line ends to Reader unchanged.
  std::ifstream file(path, std::ios::binary);
  if (file) {
    Reader in;
    std::stringstream s;
    s << file.rdbuf();
    in.text = s.str();
    bool joystick_block = false;
    std::string line;
    while (in.next_line(line)) {
      double value = 0;
      char* end = nullptr;
      value = std::strtod(line.c_str(), &end);
      // False when the line starts with no number or one that overflows, such as 1e999. For text
      // settings this does not matter.
      bool has_value = end != line.c_str() && std::isfinite(value);
      for (const Setting& setting : kSettings)
        if (line.find(setting.key) != std::string::npos) apply(setting, line, value, has_value);
      // The same leading number serves as the row count of a joystick block; the limit of 1024
      // bounds the loops for a damaged file.
      int count = has_value ? static_cast<int>(std::clamp(value, 0.0, 1024.0)) : 0;
      if (line.find("[joysticks_num]") != std::string::npos)
        joystick_block = read_joystick_names(in, count);
      else if (line.find("[joystick_actions]") != std::string::npos && joystick_block)
        read_joystick_actions(in, count);
      else if (line.find("[joystick_axes]") != std::string::npos && joystick_block)
        read_joystick_axes(in, count);
    }
  }
  // Closed first, because Windows normally refuses to delete a file that is still open.
  file.close();
  g_file_util.delete_file(kSettingsFile);
}
