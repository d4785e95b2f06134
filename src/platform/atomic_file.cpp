/*
 * Saves bytes under a data name by resolving it, making its folder and handing them to
 * replace_file, with helpers for building text and reporting late failures.
 */
#include "platform/atomic_file.h"

#include "platform/paths.h"
#include "platform/platform_log.h"
#include "platform/replace_file.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string_view>
#include <system_error>

bool write_data_file(const std::string& name, const void* data, size_t size) {
  std::filesystem::path target;
  if (resolve_data_path(name, target)) {
    // A data folder without, say, its situations folder still takes the first save.
    std::error_code ec;
    // ec is not checked: the result of replace_file alone decides.
    std::filesystem::create_directories(target.parent_path(), ec);
    if (replace_file(target, std::string_view(static_cast<const char*>(data), size))) return true;
  }
  platform_log("Could not write %.200s", name.c_str());
  return false;
}

void report_failed_write_at_exit(const char* name) {
  std::fprintf(stderr, "quorvane: Could not write %.200s\n", name);
}

void append_format(std::string& out, const char* format, ...) {
  char piece[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(piece, sizeof piece, format, args);
  va_end(args);
  // vsnprintf returns the uncut length, so 600 is limited to the 511 characters held; an error is
  // negative and appends nothing.
  if (n > 0) out.append(piece, std::min<size_t>(static_cast<size_t>(n), sizeof piece - 1));
}
