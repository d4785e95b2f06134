#pragma once
// The lines of components\<name>.cfg as the reader takes them: lower-cased lines of at most 255
// characters, "//" lines skipped, the first line with "@" ending the data, each line known by
// the first key it contains and its fields read by position. Parsing is separate from loading
// so that what a line means can be checked without models or physics.

#include "robot/robot_tables.h"

#include <cstdint>

constexpr int kComponentLineChars = 256;  // 255 characters and the terminator

enum ComponentKey : int32_t {
  KEY_NONE = 0,
  KEY_ANIM_RATE,
  KEY_DENSITY,
  KEY_MASS,
  KEY_PART,
  KEY_DUMMY,
  KEY_JOINT,
  KEY_INPUT,
  KEY_OUTPUT,
  KEY_SOUND,
  KEY_LIGHT,
};

// One data line with every field at its default where the line does not give it.
struct ComponentLine {
  ComponentKey key = KEY_NONE;
  // [part]/[dummy] model, [joint] type, and the row name of [input], [output], [sound], [light].
  char word[kComponentLineChars] = {};
  // [joint] axis word, [input]/[output] type word, [light] colour word.
  char type[kComponentLineChars] = {};
  // [anim_rate] rate, [density]/[mass] value, [sound] range, [light] size.
  float value = 0.0f;
  float position[3] = {};      // x, y, z of parts, dummies, joint anchors and lights
  float scale[3] = {1, 1, 1};  // sx, sy, sz
  float angles[3] = {};        // alfa (pitch), beta (yaw), gama (roll)
  int number1 = 0;             // [joint] part1, [input] joint, [output] part
  int number2 = 0;             // [joint] part2
  float min = 0.0f;
  float max = 0.0f;
  // Field number (from 1, after the key) of the first field that was present but unreadable;
  // 0 when every present field was read. Reading stops there: later fields keep defaults.
  int bad_field = 0;
  int fields_read = 0;
};

// The key of a lower-cased line: the first of the keys, in their fixed order, that the line
// contains anywhere.
ComponentKey find_component_key(const char* line);
// Lower-cases line in place (ASCII).
void lower_case(char* line);
// Reads the fields of a lower-cased line; false when the line holds no key.
bool parse_component_line(const char* line, ComponentLine& out);

// Type words: the last of angle1, angle2, speed1, speed2 the word contains wins (angle1 when
// none); for outputs the first of damage, laser, magnet, collision, distance, position,
// direction (position when none).
InputKind input_kind_of(const char* type);
OutputKind output_kind_of(const char* type);
const char* input_kind_word(InputKind kind);
// Light colours by exact name; any other word is white.
uint32_t light_color_of(const char* word);
