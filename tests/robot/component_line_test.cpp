// What one line of a component file means: keys by substring in their fixed order, fields by
// position with defaults, type words and colours.

#include "robot/component_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Turns short component-file lines into ComponentLine records and checks the fields against tables
// of expected values. The helper copies the text into a buffer of kComponentLineChars, cutting off
// what does not fit, and lower-cases it before parse_component_line reads it, so the capitals in
// the test lines are gone before any key or word is compared. The type words are then turned into
// kinds and colours by input_kind_of, output_kind_of and light_color_of. No robot, scene or
// physics is needed.
ComponentLine parse(std::string text) {
  char line[kComponentLineChars];
  std::snprintf(line, sizeof line, "%s", text.c_str());
  lower_case(line);
  ComponentLine out;
  parse_component_line(line, out);
  return out;
}

// The rows with two keys pin down the order of the search: [mass] beats [part], [part] beats
// [input], and [sound] beats [light], even where the winner stands second. The brackets belong to
// the key, so neither "[parts]" nor a bare "part" matches.
TEST(ComponentLine, KeysAreFoundAnywhereInTheirFixedOrder) {
  struct Case {
    const char* line;
    ComponentKey key;
  } const cases[] = {
      {"[part] box 0 0 0", KEY_PART},
      {"   [dummy] box", KEY_DUMMY},
      {"xx[joint] hinge", KEY_JOINT},
      {"[input] a 0 speed1", KEY_INPUT},
      {"[output] d 0 distance", KEY_OUTPUT},
      {"[sound] horn", KEY_SOUND},
      {"[light] l", KEY_LIGHT},
      {"[anim_rate] 3", KEY_ANIM_RATE},
      {"[density] 3", KEY_DENSITY},
      {"[mass] 3", KEY_MASS},
      // The first key of the order wins, wherever it stands in the line.
      {"[input] [part] box", KEY_PART},
      {"[part] box_[mass]", KEY_MASS},
      {"[light] x [sound]", KEY_SOUND},
      {"[PART] Box", KEY_PART},
      {"[parts] box", KEY_NONE},
      {"part box 1 2 3", KEY_NONE},
      {"", KEY_NONE},
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.line).key, c.key) << c.line;
}

// The tab separates the key from the word just as a space does. Scale defaults to 1 and the angles
// to 0, so a short line gives an unscaled, unturned part. A bad_field of 0 means that no field was
// refused.
TEST(ComponentLine, PartInCapitalsWithThreeNumbersKeepsTheRestAtDefaults) {
  ComponentLine l = parse("[PART]\tWheel_Left 1.5 -2 0.25");
  EXPECT_EQ(l.key, KEY_PART);
  EXPECT_STREQ(l.word, "wheel_left");
  EXPECT_FLOAT_EQ(l.position[0], 1.5f);
  EXPECT_FLOAT_EQ(l.position[1], -2.0f);
  EXPECT_FLOAT_EQ(l.position[2], 0.25f);
  for (float s : l.scale) EXPECT_FLOAT_EQ(s, 1.0f);
  for (float a : l.angles) EXPECT_FLOAT_EQ(a, 0.0f);
  EXPECT_EQ(l.bad_field, 0);
}

// After the word come three position, three scale and three angle fields, so 6 lands in scale[2]
// and 0.3, the ninth number, in angles[2].
TEST(ComponentLine, DummyWithNineNumbersSetsTheRoll) {
  ComponentLine l = parse("[dummy] lamp 1 2 3 4 5 6 0.1 0.2 0.3");
  EXPECT_STREQ(l.word, "lamp");
  EXPECT_FLOAT_EQ(l.scale[2], 6.0f);
  EXPECT_FLOAT_EQ(l.angles[0], 0.1f);
  EXPECT_FLOAT_EQ(l.angles[1], 0.2f);
  EXPECT_FLOAT_EQ(l.angles[2], 0.3f);
}

// Finding the key and reading its value are separate steps. In "x [mass] 7" the key is still
// found, but the value stays at its default of 1, and one leading space is enough to cause this.
// The default for [anim_rate] is 2, for [density] and [mass] 1. No space is needed after the
// bracket, as "[anim_rate]4" shows.
TEST(ComponentLine, ValueKeysAreReadOnlyWhenTheLineBeginsWithThem) {
  struct Case {
    const char* line;
    float value;
  } const cases[] = {
      {"[anim_rate] 3.5", 3.5f}, {"  [anim_rate] 3.5", 2.0f}, {"[anim_rate]", 2.0f},
      {"[anim_rate]4", 4.0f},    {"[density] 0.5", 0.5f},     {" [density] 0.5", 1.0f},
      {"[mass] 7", 7.0f},        {"x [mass] 7", 1.0f},        {"[mass] heavy", 1.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(parse(c.line).value, c.value) << c.line;
}

// Each key has its own field order after the word. A joint takes three coordinates, two whole
// numbers and a type.
TEST(ComponentLine, RowFieldsAndDefaults) {
  ComponentLine j = parse("[joint] hinge2 0.5 0 -1 2 3 x12");
  EXPECT_STREQ(j.word, "hinge2");
  EXPECT_FLOAT_EQ(j.position[2], -1.0f);
  EXPECT_EQ(j.number1, 2);
  EXPECT_EQ(j.number2, 3);
  EXPECT_STREQ(j.type, "x12");

  // An input has its whole number before the type and the two limits after it, with no position in
  // between.
  ComponentLine i = parse("[input] Left 1 SPEED1 -10 10");
  EXPECT_STREQ(i.word, "left");
  EXPECT_EQ(i.number1, 1);
  EXPECT_STREQ(i.type, "speed1");
  EXPECT_FLOAT_EQ(i.min, -10.0f);
  EXPECT_FLOAT_EQ(i.max, 10.0f);

  // The same value field has a different default for each key: 10 for a sound here, 1 for a light
  // below.
  ComponentLine s = parse("[sound] horn");
  EXPECT_STREQ(s.word, "horn");
  EXPECT_FLOAT_EQ(s.value, 10.0f);

  ComponentLine l = parse("[light] lamp 1 2 3");
  EXPECT_FLOAT_EQ(l.value, 1.0f);
  EXPECT_STREQ(l.type, "");

  ComponentLine o = parse("[output]");
  EXPECT_EQ(o.key, KEY_OUTPUT);
  EXPECT_STREQ(o.word, "");
}

// Fields are counted from 1 and the word is the first, so in "[part] box 1 abc 3" the refused
// "abc" is field 3. Coordinates must be finite and of limited size: 9e8 passes, while -1.5e9 and
// 1e10 do not. Whole-number fields refuse 1.5 and also 99999999999, which does not fit in 32 bits.
TEST(ComponentLine, GarbageNumbersStopTheLineAndAreReported) {
  struct Case {
    const char* line;
    int bad_field;
    float y;  // position[1] after reading
    int number1;
  } const cases[] = {
      {"[part] box 1 abc 3", 3, 0.0f, 0},
      {"[part] box 1 nan 3", 3, 0.0f, 0},
      {"[part] box 1 inf 3", 3, 0.0f, 0},
      {"[part] box 1 2.5x 3", 3, 0.0f, 0},
      {"[part] box 1 1e99 3", 3, 0.0f, 0},
      {"[part] box 1 1e10 3", 3, 0.0f, 0},
      {"[part] box 1 -1.5e9 3", 3, 0.0f, 0},
      {"[part] box 1 9e8 3", 0, 9e8f, 0},
      {"[joint] hinge 0 7 0 1.5 2 x", 5, 7.0f, 0},
      {"[joint] hinge 0 7 0 99999999999 2 x", 5, 7.0f, 0},
      {"[joint] hinge 0 7 0 1 2 x", 0, 7.0f, 1},
  };
  for (const Case& c : cases) {
    ComponentLine l = parse(c.line);
    EXPECT_EQ(l.bad_field, c.bad_field) << c.line;
    // The joint rows expect 7 here because fields read before the bad one keep their values. The
    // refused field itself stays at its default.
    EXPECT_FLOAT_EQ(l.position[1], c.y) << c.line;
    EXPECT_EQ(l.number1, c.number1) << c.line;
  }
  // After a bad field nothing later is taken, words included.
  ComponentLine j = parse("[joint] hinge 0 0 0 x 1 z");
  // The "x" stands in field 5, where a whole number is due, so the valid "1" and "z" after it are
  // not read.
  EXPECT_STREQ(j.type, "");
  EXPECT_EQ(j.number2, 0);
}

// "Last" means last in the order of the checks, not in the word: "speed2angle1" and "angle1speed2"
// both give INPUT_SPEED2. A word without a match falls back to INPUT_ANGLE1.
TEST(ComponentLine, InputTypeLastMatchWins) {
  struct Case {
    const char* word;
    InputKind kind;
  } const cases[] = {
      {"angle1", INPUT_ANGLE1},
      {"angle2", INPUT_ANGLE2},
      {"speed1", INPUT_SPEED1},
      {"speed2", INPUT_SPEED2},
      {"speed2angle1", INPUT_SPEED2},
      {"angle1speed2", INPUT_SPEED2},
      {"speed1angle2", INPUT_SPEED1},
      {"motor", INPUT_ANGLE1},
      {"", INPUT_ANGLE1},
  };
  for (const Case& c : cases) EXPECT_EQ(input_kind_of(c.word), c.kind) << c.word;
}

// Here too the order of the checks decides, not the place in the word: "directiondamage" gives
// damage although "direction" comes first in it. Unknown and empty words fall back to position.
TEST(ComponentLine, OutputTypeFirstMatchWins) {
  struct Case {
    const char* word;
    OutputKind kind;
  } const cases[] = {
      {"direction", OUTPUT_DIRECTION},    {"position", OUTPUT_POSITION},
      {"distance", OUTPUT_DISTANCE},      {"collision", OUTPUT_COLLISION},
      {"magnet", OUTPUT_MAGNET},          {"laser", OUTPUT_LASER},
      {"damage", OUTPUT_DAMAGE},          {"laser_direction", OUTPUT_LASER},
      {"directiondamage", OUTPUT_DAMAGE}, {"distance_position", OUTPUT_DISTANCE},
      {"radar", OUTPUT_POSITION},         {"", OUTPUT_POSITION},
  };
  for (const Case& c : cases) EXPECT_EQ(output_kind_of(c.word), c.kind) << c.word;
}

// Colours are alpha, red, green, blue from the high byte down, with alpha always full. The whole
// name must match, so "reddish" gives white, as a missing name does. "GREEN" matches only because
// parse lower-cases the line.
TEST(ComponentLine, LightColoursByExactName) {
  struct Case {
    const char* line;
    uint32_t color;
  } const cases[] = {
      {"[light] l 0 0 0 1 red", 0xFFFF0000u},   {"[light] l 0 0 0 1 GREEN", 0xFF00FF00u},
      {"[light] l 0 0 0 1 Blue", 0xFF0000FFu},  {"[light] l 0 0 0 1 yellow", 0xFFFFFF00u},
      {"[light] l 0 0 0 1 cyan", 0xFF00FFFFu},  {"[light] l 0 0 0 1 magenta", 0xFFFF00FFu},
      {"[light] l 0 0 0 1 white", 0xFFFFFFFFu}, {"[light] l 0 0 0 1 reddish", 0xFFFFFFFFu},
      {"[light] l 0 0 0 1", 0xFFFFFFFFu},
  };
  for (const Case& c : cases) EXPECT_EQ(light_color_of(parse(c.line).type), c.color) << c.line;
}

}  // namespace
