#pragma once
// File services for data names (backslash names inside the data folder): existence with
// fallback extensions, a random folder entry, folder listings, the longest line of a text,
// deletion.

#include <cstddef>
#include <string>
#include <vector>

class FileUtil {
 public:
  // True when a file matches path (wildcards allowed in the last component). Otherwise the
  // extension (from the last '.') is replaced by ext1 and then ext2 in the caller's buffer and
  // tried again; on false the buffer holds the last name tried. Writes stay inside size.
  bool file_exists(char* path, size_t size, const char* ext1 = nullptr,
                   const char* ext2 = nullptr) const;
  // Picks an entry matching pattern (for example "music\*.*"), skipping names shorter than 3
  // characters and names containing avoid; the chosen bare name replaces the pattern.
  bool pick_random_file(char* pattern, size_t size, const char* avoid) const;
  // The names matching pattern (wildcards in the last component, as "parts\*.x"), sorted
  // ascending ignoring case, without "." and ".."; every list that shows a folder fills from it.
  // folders_only keeps the entries that are folders themselves.
  std::vector<std::string> list_folder(const char* pattern, bool folders_only = false) const;
  // Length of the longest line of text, looking at no more than limit characters.
  int longest_line(const char* text, int limit) const;
  // Deletes a file even when it is read-only; failures are ignored.
  void delete_file(const char* path) const;
};

extern FileUtil g_file_util;
