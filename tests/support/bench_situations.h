#pragma once
// Situations that the benchmarks and the tests of whole runs share, so that both exercise the
// same worlds: twelve bundled robots of four kinds in a grid (optionally in front of the static
// scenery of a bundled course), and carts one behind another. Each is the text of a situation
// file.

#include <cstdio>
#include <fstream>
#include <string>

// The static object lines of a situation file: everything before its first bracketed line.
inline std::string static_lines_of(const std::string& situation_path) {
  std::ifstream in(situation_path);
  std::string out, line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') break;
    out += line + "\n";
  }
  return out;
}

// Cart, car, copter and rocket cart, three rows of four, facing +z, each with its program. The
// rows stand behind z = -4, so that a course's scenery lies ahead of them.
inline std::string twelve_robots_situation(const std::string& scenery = "") {
  const char* robots[4] = {"cart", "car", "copter", "rocket_cart"};
  std::string text = scenery;
  for (int i = 0; i < 12; ++i) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "[robot]\t%s.cfg\t%d.00\t0.60\t%d.00\t0\t0\t0\n[program]\t%s.txt\n",
                  robots[i % 4], (i % 4) * 8 - 12, -6 - (i / 4) * 8, robots[i % 4]);
    text += line;
  }
  return text;
}

// count carts on the z axis, 2.5 apart, all facing +z, the foremost loaded first: each one's
// sensor looks down the line at the others, and the tree lists the farthest of them first.
inline std::string carts_in_a_line_situation(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "[robot]\tcart.cfg\t0.00\t0.42\t%.2f\t0\t0\t0\n[program]\tcart.txt\n",
                  2.5 * (count - 1 - i));
    text += line;
  }
  return text;
}
