/*
 * Looks up, lists and deletes files by data name. Existence checks, random picks and listings go
 * through search, which resolves the folder, walks its entries and hands those that match the last
 * component to a callback. The callback steers the walk by its result: true goes on, false stops.
 * Errors from the file system end a walk or are dropped rather than thrown.
 */
#include "platform/file_util.h"

#include "platform/paths.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

FileUtil g_file_util;

static constexpr int kRandomEntries = 255;
static constexpr int kRandomNameChars = 63;

// Splits "folder\pattern" into the folder part (with its separator) and the last component.
static void split_last(const std::string& name, std::string& folder, std::string& last) {
  size_t cut = name.find_last_of("\\/");
  folder = cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
  last = cut == std::string::npos ? name : name.substr(cut + 1);
}

// Calls visit(name, path) for each entry whose name matches the last component of a data name.
template <typename Visit>
static bool search(const std::string& name, Visit visit) {
  std::string folder, last;
  split_last(name, folder, last);
  // A name that ends in a separator has no pattern to match, so nothing is found.
  if (last.empty()) return false;
  fs::path dir;
  if (folder.empty()) {
    // A bare name is looked for in the data folder itself.
    dir = data_root();
  } else if (!resolve_data_path(folder, dir)) {
    return false;
  }
  std::error_code ec;
  bool any = false;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (wildcard_match(last, entry)) {
      // Set before the visit, so a match counts even when the callback stops at once or skips the
      // entry.
      any = true;
      if (!visit(entry, it->path())) break;
    }
  }
  return any;
}

static bool matches_any(const char* path) {
  if (!is_safe_data_name(path)) {
    fs::path ignored;
    resolve_data_path(path, ignored);  // logs the refusal
    return false;
  }
  // Returning false ends the walk at the first match; one is enough.
  return search(path, [](const std::string&, const fs::path&) { return false; });
}

static bool replace_extension(char* path, size_t size, const char* ext) {
  char* dot = std::strrchr(path, '.');
  if (!dot) return false;
  size_t keep = static_cast<size_t>(dot - path);
  size_t n = std::strlen(ext);
  // The extra byte is the NUL: "a.txt" with ".x" needs 4 bytes. When it does not fit, path stays
  // unchanged.
  if (keep + n + 1 > size) return false;
  std::memcpy(dot, ext, n + 1);
  return true;
}

// The buffer is changed in place, so ext2 replaces ext1 rather than the extension first given, and
// on success path holds the name that matched.
bool FileUtil::file_exists(char* path, size_t size, const char* ext1, const char* ext2) const {
  if (!path || size == 0) return false;
  if (matches_any(path)) return true;
  for (const char* ext : {ext1, ext2}) {
    if (ext && replace_extension(path, size, ext) && matches_any(path)) return true;
  }
  return false;
}

bool FileUtil::pick_random_file(char* pattern, size_t size, const char* avoid) const {
  if (!pattern || size == 0) return false;
  // Static, so the table is shared between calls and overwritten by each.
  static char names[kRandomEntries][kRandomNameChars + 1];
  int count = 0;
  bool any = search(pattern, [&](const std::string& entry, const fs::path&) {
    if (entry.size() < 3) return true;
    if (avoid && *avoid && entry.find(avoid) != std::string::npos) return true;
    // Names longer than the table holds are skipped rather than cut, so that a chosen name
    // always names a real file.
    if (entry.size() > kRandomNameChars) return true;
    std::memcpy(names[count], entry.c_str(), entry.size() + 1);
    // Stops the walk when the table is full; entries after the 255th kept one are never
    // candidates.
    return ++count < kRandomEntries;
  });
  // any is true even when each match was skipped, so count is checked as well, which also keeps
  // the modulo below from dividing by zero.
  if (!any || count == 0) return false;
  int tick = g_platform ? g_platform->now_ms() : 0;
  // The clock serves as the random source: tick 1000 with 7 names picks index 6. The unsigned
  // casts keep the index from being negative.
  int chosen = static_cast<int>(static_cast<unsigned>(tick) % static_cast<unsigned>(count));
  std::snprintf(pattern, size, "%s", names[chosen]);
  return true;
}

std::vector<std::string> FileUtil::list_folder(const char* pattern, bool folders_only) const {
  std::vector<std::string> names;
  if (!pattern || !is_safe_data_name(pattern)) return names;
  search(pattern, [&](const std::string& entry, const fs::path& path) {
    std::error_code ec;
    if (folders_only && !fs::is_directory(path, ec)) return true;
    if (entry != "." && entry != "..") names.push_back(entry);
    return true;
  });
  std::sort(names.begin(), names.end(), names_less_nocase);
  return names;
}

// The line in progress at limit counts too: "ab\ncdef" with limit 5 gives 2. Only '\n' ends a
// line, so a '\r' adds to its length.
int FileUtil::longest_line(const char* text, int limit) const {
  if (!text) return 0;
  int longest = 0, current = 0;
  for (int i = 0; i < limit; ++i) {
    char c = text[i];
    if (c == '\n' || c == '\0') {
      longest = std::max(longest, current);
      current = 0;
      if (c == '\0') return longest;
    } else {
      ++current;
    }
  }
  return std::max(longest, current);
}

void FileUtil::delete_file(const char* path) const {
  fs::path real;
  if (!path || !resolve_data_path(path, real)) return;
  std::error_code ec;
  // Write permission is added first for the sake of read-only files; ec is reused and never read,
  // so a failure here does not prevent the removal attempt.
  fs::permissions(real, fs::perms::owner_write, fs::perm_options::add, ec);
  fs::remove(real, ec);
}
