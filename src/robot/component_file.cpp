/*
 * Turns one lower-cased line of a component file into a key and a record of typed fields, and maps
 * type and colour words to enum and colour values. parse_component_line resets the record, lets
 * find_component_key pick the kind of line, then takes one of two paths: a single value behind the
 * key, or a table of field targets that read_fields fills from tokens by position. No state is
 * kept between calls. Callers must lower-case the line first, because keys and words are matched
 * case-sensitively.
 */
#include "robot/component_file.h"

#include "platform/text_file_lines.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct KeyName {
  const char* text;
  ComponentKey key;
};

// The three value keys first, then the row keys, in the order the reader tests them.
constexpr KeyName kKeys[] = {
    {"[anim_rate]", KEY_ANIM_RATE}, {"[density]", KEY_DENSITY}, {"[mass]", KEY_MASS},
    {"[part]", KEY_PART},           {"[dummy]", KEY_DUMMY},     {"[joint]", KEY_JOINT},
    {"[input]", KEY_INPUT},         {"[output]", KEY_OUTPUT},   {"[sound]", KEY_SOUND},
    {"[light]", KEY_LIGHT},
};

// Writes out only on success, so a refused token leaves the field's default standing. The whole
// token must be a number: for "1.5x" end stops at the x and the token is refused.
bool read_float(const char* token, float& out) {
  char* end = nullptr;
  errno = 0;
  float v = std::strtof(token, &end);
  // Non-finite and huge values would reach poses and the physics world.
  if (end == token || *end != '\0' || !file_numbers_in_range(&v, 1)) return false;
  out = v;
  return true;
}

bool read_int(const char* token, int& out) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(token, &end, 10);
  // ERANGE catches overflow where long is as wide as int, the INT_MIN and INT_MAX tests where it
  // is wider. "7.5" is refused too, since end stops at the point.
  if (end == token || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

// Whitespace-separated tokens of a line, at most 16 (no key reads more than 10 fields).
struct Tokens {
  static constexpr int kMax = 16;
  char text[kComponentLineChars] = {};
  // These point into text of this same object, so a Tokens must not be copied and its tokens do
  // not outlive it.
  const char* token[kMax] = {};
  int count = 0;

  explicit Tokens(const char* line) {
    std::snprintf(text, sizeof text, "%s", line);
    char* p = text;
    while (*p && count < kMax) {
      while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
      if (!*p) break;
      token[count++] = p;
      while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
      // Ends the token in place and steps past the separator; at the end of the text p stays on
      // the terminator, which stops the outer loop.
      if (*p) *p++ = '\0';
    }
  }
};

// A field of a row line: 'w' the word, 't' the type word, 'f' a float, 'i' an int.
struct Field {
  char kind;
  // Must match kind: a float for 'f', an int for 'i', and for 'w' and 't' a buffer of
  // kComponentLineChars, the size read_fields writes with.
  void* target;
};

void read_fields(const Tokens& tokens, const Field* fields, int n, ComponentLine& out) {
  // Token 0 is the key word itself (any word is accepted there).
  for (int f = 0; f < n; ++f) {
    // With "[part] wheel 1 x 3", tokens 1 and 2 give the word and position[0]; token 3 is
    // unreadable, so bad_field becomes 3, fields_read stays 2 and the 3 is not read.
    int t = f + 1;
    if (t >= tokens.count) return;
    const char* token = tokens.token[t];
    bool ok = true;
    switch (fields[f].kind) {
      case 'w':
      case 't':
        std::snprintf(static_cast<char*>(fields[f].target), kComponentLineChars, "%s", token);
        break;
      case 'f': ok = read_float(token, *static_cast<float*>(fields[f].target)); break;
      case 'i': ok = read_int(token, *static_cast<int*>(fields[f].target)); break;
    }
    if (!ok) {
      out.bad_field = t;
      return;
    }
    out.fields_read = t;
  }
}

// [anim_rate], [density] and [mass]: the value is read only when the line begins with the key.
void read_value_line(const char* line, const char* key, ComponentLine& out) {
  size_t n = std::strlen(key);
  // find_component_key accepts the key anywhere, so a line such as "  [mass] 5" gets here but
  // keeps the caller's default, with no bad_field set.
  if (std::strncmp(line, key, n) != 0) return;
  // Tokens start behind the key, so "[mass]5" and "[mass] 5" read alike.
  Tokens tokens(line + n);
  if (tokens.count == 0) return;
  if (read_float(tokens.token[0], out.value)) out.fields_read = 1;
  else out.bad_field = 1;
}

}  // namespace

void lower_case(char* line) {
  for (char* p = line; *p; ++p)
    *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
}

ComponentKey find_component_key(const char* line) {
  if (!line || !line[0]) return KEY_NONE;
  for (const KeyName& k : kKeys) {
    // Table order decides, not position in the line: "[joint] [part]" is a KEY_PART line.
    if (std::strstr(line, k.text)) return k.key;
  }
  return KEY_NONE;
}

bool parse_component_line(const char* line, ComponentLine& out) {
  // Clears what an earlier line left, since fields missing from this line must read as defaults.
  out = ComponentLine();
  out.key = find_component_key(line);
  ComponentLine& l = out;
  switch (out.key) {
    case KEY_NONE: return false;
    case KEY_ANIM_RATE:
      l.value = 2.0f;
      read_value_line(line, "[anim_rate]", l);
      return true;
    case KEY_DENSITY:
    case KEY_MASS:
      l.value = 1.0f;
      read_value_line(line, out.key == KEY_DENSITY ? "[density]" : "[mass]", l);
      return true;
    default: break;
  }
  // Here the key is token 0, so whitespace has to separate it from the first field.
  Tokens tokens(line);
  switch (out.key) {
    case KEY_PART:
    case KEY_DUMMY: {
      const Field f[] = {{'w', l.word},         {'f', &l.position[0]}, {'f', &l.position[1]},
                         {'f', &l.position[2]}, {'f', &l.scale[0]},    {'f', &l.scale[1]},
                         {'f', &l.scale[2]},    {'f', &l.angles[0]},   {'f', &l.angles[1]},
                         {'f', &l.angles[2]}};
      read_fields(tokens, f, 10, l);
      break;
    }
    case KEY_JOINT: {
      const Field f[] = {{'w', l.word},         {'f', &l.position[0]}, {'f', &l.position[1]},
                         {'f', &l.position[2]}, {'i', &l.number1},     {'i', &l.number2},
                         {'t', l.type}};
      read_fields(tokens, f, 7, l);
      break;
    }
    case KEY_INPUT: {
      const Field f[] = {
          {'w', l.word}, {'i', &l.number1}, {'t', l.type}, {'f', &l.min}, {'f', &l.max}};
      read_fields(tokens, f, 5, l);
      break;
    }
    case KEY_OUTPUT: {
      const Field f[] = {{'w', l.word}, {'i', &l.number1}, {'t', l.type}};
      read_fields(tokens, f, 3, l);
      break;
    }
    case KEY_SOUND: {
      // Set before the fields are read, so it survives when the range is missing or unreadable.
      l.value = 10.0f;
      const Field f[] = {{'w', l.word}, {'f', &l.value}};
      read_fields(tokens, f, 2, l);
      break;
    }
    case KEY_LIGHT: {
      l.value = 1.0f;
      const Field f[] = {{'w', l.word},         {'f', &l.position[0]}, {'f', &l.position[1]},
                         {'f', &l.position[2]}, {'f', &l.value},       {'t', l.type}};
      read_fields(tokens, f, 6, l);
      break;
    }
    default: break;
  }
  return true;
}

InputKind input_kind_of(const char* type) {
  // Separate tests rather than else-if let the later match overwrite the earlier: "angle2speed1"
  // gives INPUT_SPEED1.
  InputKind kind = INPUT_ANGLE1;
  if (std::strstr(type, "angle1")) kind = INPUT_ANGLE1;
  if (std::strstr(type, "angle2")) kind = INPUT_ANGLE2;
  if (std::strstr(type, "speed1")) kind = INPUT_SPEED1;
  if (std::strstr(type, "speed2")) kind = INPUT_SPEED2;
  return kind;
}

OutputKind output_kind_of(const char* type) {
  struct {
    const char* word;
    OutputKind kind;
  } const order[] = {{"damage", OUTPUT_DAMAGE},      {"laser", OUTPUT_LASER},
                     {"magnet", OUTPUT_MAGNET},      {"collision", OUTPUT_COLLISION},
                     {"distance", OUTPUT_DISTANCE},  {"position", OUTPUT_POSITION},
                     {"direction", OUTPUT_DIRECTION}};
  // Here the first match returns, so "laser_distance" is OUTPUT_LASER.
  for (const auto& o : order) {
    if (std::strstr(type, o.word)) return o.kind;
  }
  return OUTPUT_POSITION;
}

// The inverse of input_kind_of: each word returned here parses back to the same kind, with angle1
// as the fallback in both.
const char* input_kind_word(InputKind kind) {
  switch (kind) {
    case INPUT_ANGLE2: return "angle2";
    case INPUT_SPEED1: return "speed1";
    case INPUT_SPEED2: return "speed2";
    default: return "angle1";
  }
}

uint32_t light_color_of(const char* word) {
  struct {
    const char* name;
    uint32_t color;
  } const colors[] = {{"red", 0xFFFF0000u},    {"green", 0xFF00FF00u}, {"blue", 0xFF0000FFu},
                      {"yellow", 0xFFFFFF00u}, {"cyan", 0xFF00FFFFu},  {"magenta", 0xFFFF00FFu}};
  // The whole word must match, so "darkred" or an empty word falls through to white. Colours hold
  // alpha in the top byte, then red, green and blue.
  for (const auto& c : colors) {
    if (std::strcmp(word, c.name) == 0) return c.color;
  }
  return 0xFFFFFFFFu;
}
