/*
 * Turns data names into paths below a root folder and compares names without regard to case.
 * resolve_data_path first has the name checked, then walks its components from the root, trying
 * the exact spelling before it searches the directory. The root is the only shared state and
 * should be set before names are resolved, since paths already handed out do not follow a change.
 */
#include "platform/paths.h"

#include "platform/platform_log.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

static fs::path& root_storage() {
  // Initialised on the first call, so a later change of working directory has no effect.
  static fs::path root = fs::current_path();
  return root;
}

void set_data_root(const fs::path& root) { root_storage() = root; }
const fs::path& data_root() { return root_storage(); }

// Splits at either slash. Repeated and trailing separators yield no empty components: "a\\b/"
// gives "a" and "b".
static std::vector<std::string> split_components(const std::string& name) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : name) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

bool is_safe_data_name(const std::string& name) {
  if (name.empty()) return false;
  if (name[0] == '\\' || name[0] == '/') return false;
  // Drive letters ("C:...") are absolute on the system the files come from.
  if (name.size() >= 2 && name[1] == ':') return false;
  for (const std::string& part : split_components(name)) {
    // Only a whole component counts, so "a..b" is accepted.
    if (part == "..") return false;
    if (part.find('\0') != std::string::npos) return false;
  }
  return !split_components(name).empty();
}

bool names_less_nocase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // The cast matters: tolower is undefined for negative char values other than EOF.
    return std::tolower(static_cast<unsigned char>(x)) <
           std::tolower(static_cast<unsigned char>(y));
  });
}

bool names_equal_nocase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

static bool match_from(const char* p, const char* n) {
  // Iterative matcher with one backtrack point for the last '*': linear in practice.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    // A '*' in the pattern is kept out of this branch, so it acts as a wildcard even where the
    // name itself holds a '*'.
    if (*p == '?' || (*p && *p != '*' &&
                      std::tolower(static_cast<unsigned char>(*p)) ==
                          std::tolower(static_cast<unsigned char>(*n)))) {
      ++p;
      ++n;
    } else if (*p == '*') {
      star = p++;
      resume = n;
    } else if (star) {
      // Lets the last '*' swallow one more character and retries. For "*ab" on "aab", the 'b'
      // fails on the second 'a', so matching resumes there and succeeds.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == '\0';
}

bool wildcard_match(const std::string& pattern, const std::string& name) {
  if (match_from(pattern.c_str(), name.c_str())) return true;
  // Windows treats a name without a dot as if it ended in one: "*.*" and "abc.*" match "abc".
  if (name.find('.') == std::string::npos) {
    std::string dotted = name + ".";
    return match_from(pattern.c_str(), dotted.c_str());
  }
  return false;
}

bool resolve_data_path(const std::string& name, fs::path& out) {
  if (!is_safe_data_name(name)) {
    platform_log("Refused the name %.200s: names must stay inside the data folder", name.c_str());
    return false;
  }
  fs::path path = data_root();
  bool exists = true;  // whether every component so far exists
  for (const std::string& part : split_components(name)) {
    if (part == ".") continue;
    fs::path exact = path / part;
    std::error_code ec;
    // Once a component is missing, nothing below it can exist, so the rest is appended as written
    // without searching.
    if (!exists || fs::exists(exact, ec)) {
      path = exact;
      continue;
    }
    fs::path found;
    // The error_code forms end the search on an unreadable or missing directory instead of
    // throwing. If several entries differ only in case, the first one listed wins.
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
      if (names_equal_nocase(it->path().filename().string(), part)) {
        found = it->path();
        break;
      }
    }
    if (found.empty()) {
      exists = false;
      path = exact;
    } else {
      path = found;
    }
  }
  // Written only on success; a refused name leaves out unchanged.
  out = path;
  return true;
}

bool is_data_folder(const std::filesystem::path& folder) {
  bool found[3] = {};
  const char* const needed[3] = {"parts", "robots", "situations"};
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    // A plain file with one of the needed names does not count.
    if (!it->is_directory(ec)) continue;
    for (int i = 0; i < 3; ++i)
      if (names_equal_nocase(it->path().filename().string(), needed[i])) found[i] = true;
  }
  return found[0] && found[1] && found[2];
}
