// ode.ini: the contact surface, the largest sub-step and the guard's limits between runs. Read by
// the constructor, written anew by the destructor. What cannot be read keeps its value and is
// logged; no value from the file can hang or freeze the step.

#include "physics/physics_world.h"

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/platform_log.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

constexpr int kSettingsLineChars = 255;
// A time_step outside these two is moved to the nearer end: 0 becomes 0.005 and 0.5 becomes 0.1.
constexpr float kMinTimeStep = 0.005f;
constexpr float kMaxTimeStep = 0.1f;

enum class SettingKind { mode, surface, time_step, limit };

// As a bound this lets every finite value pass, and read_line has refused the others before it
// compares.
constexpr float kUnbounded = HUGE_VALF;

// One row for each key. kind decides which of the two member pointers is set: surface_field for
// surface values, world_field for the time step and the limits, and neither for the mode. low and
// high are consulted for surface values only.
struct SettingKey {
  const char* key;
  SettingKind kind;
  float ContactSurface::*surface_field;
  float PhysicsWorld::*world_field;
  // Where ODE defines a surface value; outside it bodies sink through each other or fly apart.
  float low = -kUnbounded, high = kUnbounded;
};

// Keys are found by substring, so "surface_mu2" comes before "surface_mu" and
// "surface_bounce_vel" before "surface_bounce".
static const SettingKey kKeys[] = {
    {"surface_mode", SettingKind::mode, nullptr, nullptr},
    {"surface_mu2", SettingKind::surface, &ContactSurface::mu2, nullptr, 0.0f, kUnbounded},
    {"surface_mu", SettingKind::surface, &ContactSurface::mu, nullptr, 0.0f, kUnbounded},
    {"surface_bounce_vel", SettingKind::surface, &ContactSurface::bounce_vel, nullptr, 0.0f,
     kUnbounded},
    {"surface_bounce", SettingKind::surface, &ContactSurface::bounce, nullptr, 0.0f, 1.0f},
    {"surface_soft_erp", SettingKind::surface, &ContactSurface::soft_erp, nullptr, 0.0f, 1.0f},
    {"surface_soft_cfm", SettingKind::surface, &ContactSurface::soft_cfm, nullptr, 0.0f,
     kUnbounded},
    {"surface_motion1", SettingKind::surface, &ContactSurface::motion1, nullptr},
    {"surface_motion2", SettingKind::surface, &ContactSurface::motion2, nullptr},
    {"surface_slip1", SettingKind::surface, &ContactSurface::slip1, nullptr, 0.0f, kUnbounded},
    {"surface_slip2", SettingKind::surface, &ContactSurface::slip2, nullptr, 0.0f, kUnbounded},
    {"time_step", SettingKind::time_step, nullptr, &PhysicsWorld::time_step},
    {"max_speed", SettingKind::limit, nullptr, &PhysicsWorld::max_speed},
    {"max_rotation", SettingKind::limit, nullptr, &PhysicsWorld::max_rotation},
};

// Gives every setting a value before a file is read, since a key missing from the file leaves its
// setting as it was. The two mass fields have no key in the table, so the file neither changes nor
// stores them.
void PhysicsWorld::set_defaults() {
  surface = ContactSurface();
  time_step = 0.02f;
  max_speed = 200.0f;
  max_rotation = 200.0f;
  mass_parameter = 1.0f;
  mass_is_total = 0;
}

// The cast matters: isalnum is undefined for a negative char, which a byte above 127 can be.
static bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The flags named anywhere in the line, from 0. Words after the key that name no flag are
// logged; a line that names only unknown words gives 0.
static void read_mode(const char* line, uint32_t& mode, const char* source, int number) {
  // The flags are gathered here by substring; the word loop below only decides what to log.
  // "dContactSlip1|dContactSlip2" gives 0x080 | 0x100 = 0x180.
  uint32_t found = 0;
  for (const ContactFlagName& f : kContactFlagNameTable)
    if (std::strstr(line, f.name)) found |= f.value;
  // The search cannot fail, because read_line comes here only after finding this key in the line.
  const char* p = std::strstr(line, "surface_mode") + std::strlen("surface_mode");
  bool any_known = false, any_unknown = false;
  while (*p) {
    if (!is_word_char(*p)) {
      ++p;
      continue;
    }
    const char* start = p;
    while (is_word_char(*p)) ++p;
    const int length = static_cast<int>(p - start);
    bool known = false;
    // The whole word must match, so a misspelt or longer word is reported. Blanks, "=" and "|" are
    // not word characters and merely separate.
    for (const ContactFlagName& f : kContactFlagNameTable)
      if (static_cast<int>(std::strlen(f.name)) == length &&
          std::strncmp(start, f.name, length) == 0)
        known = true;
    if (known) {
      any_known = true;
    } else {
      any_unknown = true;
      platform_log("%s line %d: unknown contact flag \"%.*s\" ignored", source, number, length,
                   start);
    }
  }
  // dContactApprox0 is a known word of value 0, so a line with it alone gives mode 0 without this
  // message.
  if (any_unknown && !any_known && found == 0)
    platform_log("%s line %d: no known contact flag, surface_mode 0", source, number);
  mode = found;
}

// Applies one line to w: finds the key, reads the number and checks it by the key's kind. Surface
// values and the time step are clamped, while a limit that is not positive is refused.
static void read_line(PhysicsWorld& w, const char* line, const char* source, int number) {
  const SettingKey* key = nullptr;
  for (const SettingKey& k : kKeys) {
    if (std::strstr(line, k.key)) {
      key = &k;
      break;
    }
  }
  if (!key) {
    const char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    // Blank lines and comments without a key pass silently; other text is logged with its line
    // number.
    if (*p && std::strncmp(p, "//", 2) != 0)
      platform_log("%s line %d: no setting in \"%.40s\", ignored", source, number, p);
    return;
  }
  if (key->kind == SettingKind::mode) {
    read_mode(line, w.surface.mode, source, number);
    return;
  }
  char pattern[48];
  // For time_step the pattern is "time_step = %f". The blanks around the equals sign are optional
  // in the input, but the key has to begin the line.
  std::snprintf(pattern, sizeof pattern, "%s = %%f", key->key);
  float value = 0.0f;
  // sscanf also accepts words such as "inf" and "nan", so a successful read still needs the finite
  // test.
  if (std::sscanf(line, pattern, &value) != 1 || !std::isfinite(value)) {
    platform_log("%s line %d: the value of %s cannot be read, kept", source, number, key->key);
    return;
  }
  switch (key->kind) {
    case SettingKind::surface:
      // With the range 0 to 1 of surface_bounce, 1.5 is stored as 1 and -0.2 as 0.
      if (value < key->low || value > key->high) {
        float clamped = value < key->low ? key->low : key->high;
        platform_log("%s line %d: %s %g is out of its range, %g used", source, number, key->key,
                     value, clamped);
        value = clamped;
      }
      w.surface.*(key->surface_field) = value;
      break;
    case SettingKind::time_step:
      if (value < kMinTimeStep || value > kMaxTimeStep) {
        float clamped = value < kMinTimeStep ? kMinTimeStep : kMaxTimeStep;
        platform_log("%s line %d: time_step %g is out of %g..%g, %g used", source, number, value,
                     kMinTimeStep, kMaxTimeStep, clamped);
        value = clamped;
      }
      w.time_step = value;
      break;
    case SettingKind::limit:
      if (value <= 0.0f) {
        platform_log("%s line %d: %s %g is not positive, kept %g", source, number, key->key, value,
                     w.*(key->world_field));
        return;
      }
      w.*(key->world_field) = value;
      break;
    case SettingKind::mode: break;
  }
}

// Feeds the text to read_line one line at a time. Blank lines are counted too, so logged numbers
// match those in an editor. When a key appears twice, the later readable value wins.
void PhysicsWorld::read_settings_text(const char* text, const char* source) {
  int number = 0;
  const char* p = text;
  while (*p) {
    // CR LF, LF and CR all end a line; only the first 255 characters of a line count.
    const char* end = p;
    while (*end && *end != '\r' && *end != '\n') ++end;
    char line[kSettingsLineChars + 1];
    size_t length = static_cast<size_t>(end - p);
    if (length > kSettingsLineChars) length = kSettingsLineChars;
    std::memcpy(line, p, length);
    line[length] = '\0';
    read_line(*this, line, source, ++number);
    // Steps over the CR of a CR LF pair so that the pair counts as one line end.
    if (*end == '\r' && end[1] == '\n') ++end;
    // At the closing zero p stays put and the loop ends, so a last line without a line end is
    // still read.
    p = *end ? end + 1 : end;
  }
}

// Returns false, with no setting changed, when the name cannot be resolved or the file cannot be
// opened. Lines that cannot be used do not make it fail.
bool PhysicsWorld::load_settings(const char* name) {
  std::filesystem::path path;
  if (!resolve_data_path(name, path)) return false;
  // Binary mode leaves the line ends as they are; read_settings_text handles all three kinds
  // itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream content;
  content << in.rdbuf();
  std::string text = content.str();
  // A stray zero byte ends the text; it must not hide the rest silently.
  if (text.find('\0') != std::string::npos) {
    platform_log("%s: zero byte in the file, the rest is ignored", name);
    text.resize(text.find('\0'));
  }
  read_settings_text(text.c_str(), name);
  return true;
}

// Writes what read_settings_text can read back. The default mode 0x3198 becomes
// "dContactSoftERP|dContactSoftCFM|dContactSlip1|dContactSlip2|dContactApprox1|"; the bar at the
// end is only a separator to the reader.
std::string PhysicsWorld::settings_text() const {
  std::string out = "\n// ODE collision paramters\n\nsurface_mode = ";
  for (const ContactFlagName& f : kContactFlagNameTable) {
    // dContactApprox0 has no bit to test, and the two-bit dContactApprox1 is added after the loop.
    if (f.value == 0 || f.value == kContactApprox1) continue;
    if (surface.mode & f.value) out += std::string(f.name) + "|";
  }
  // Either bit is enough, so a mode holding just 0x1000 is written by this name and comes back as
  // 0x3000.
  if (surface.mode & kContactApprox1) out += "dContactApprox1|";
  out += "\n\n";
  char line[64];
  auto put = [&](const char* key, float value) {
    // %g keeps six significant digits: 0.05 is written as "0.05", while a value with more digits
    // comes back rounded.
    std::snprintf(line, sizeof line, "%s = %g\n", key, value);
    out += line;
  };
  put("surface_mu2", surface.mu2);
  put("surface_mu", surface.mu);
  put("surface_bounce_vel", surface.bounce_vel);
  put("surface_bounce", surface.bounce);
  put("surface_soft_erp", surface.soft_erp);
  put("surface_soft_cfm", surface.soft_cfm);
  put("surface_motion1", surface.motion1);
  put("surface_motion2", surface.motion2);
  put("surface_slip1", surface.slip1);
  put("surface_slip2", surface.slip2);
  out += "\n";
  put("time_step", time_step);
  put("max_speed", max_speed);
  put("max_rotation", max_rotation);
  return out;
}

// The text is complete before write_data_file is called, and the result of that call is passed on.
bool PhysicsWorld::save_settings(const char* name) const {
  return write_data_file(name, settings_text());
}
