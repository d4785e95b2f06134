/*
 * Writes the content beside the target, then renames it over the target, so a failed write leaves
 * the old file untouched.
 */
#include "platform/replace_file.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

bool replace_file(const fs::path& path, std::string_view content) {
  fs::path temp = path;
  temp += ".tmp" + std::to_string(getpid());
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  ok = std::fflush(f) == 0 && ok;
  // The call comes before ok so that the file is closed even after a failed write.
  ok = std::fclose(f) == 0 && ok;
  std::error_code ec;
  if (ok) fs::rename(temp, path, ec);
  if (!ok || ec) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}
