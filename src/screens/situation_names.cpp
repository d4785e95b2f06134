/*
 * Checks typed situation names, turns names into paths and files back into names, and finds
 * numbered names still free. The path builder checks nothing, so a typed name has to pass
 * is_valid_situation_name first.
 */
#include "screens/situation_names.h"

#include "platform/file_util.h"
#include "platform/paths.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

bool is_valid_situation_name(const std::string& name) {
  if (name.empty() || name.size() > static_cast<size_t>(kSituationNameChars)) return false;
  if (name.find_first_not_of(' ') == std::string::npos) return false;
  if (name.find_first_not_of('.') == std::string::npos) return false;
  // The cast keeps bytes above 127 from counting as negative and being refused.
  for (char c : name)
    if (static_cast<unsigned char>(c) < 32 || std::strchr("\\/:*?\"<>|", c)) return false;
  return true;
}

std::string situation_file(const std::string& name, const char* extension) {
  return "situations\\" + name + extension;
}

std::vector<std::string> saved_situation_names() {
  std::vector<std::string> names;
  for (const std::string& file : g_file_util.list_folder("situations\\*.txt"))
    names.push_back(file.substr(0, file.size() - 4));
  return names;
}

std::string numbered_situation_name(int n) {
  char name[40];
  std::snprintf(name, sizeof name, "Situation number %03d", n);
  return name;
}

// With 1 and 2 saved, a start at 1 gives 3. A path that cannot be resolved or looked up counts as
// unused.
int first_unused_situation_number(int n) {
  // Bounded: a folder cannot hold more situations than this many numbers.
  for (int tries = 0; tries < 100000; ++tries, ++n) {
    std::filesystem::path real;
    if (!resolve_data_path(situation_file(numbered_situation_name(n), ".txt"), real)) return n;
    std::error_code ec;
    if (!std::filesystem::exists(real, ec)) return n;
  }
  return n;
}
