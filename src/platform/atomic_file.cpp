#include "platform/atomic_file.h"

#include "platform/paths.h"
#include "platform/platform_log.h"

#include <cstdio>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

static bool write_all(const fs::path& path, const void* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  ok = std::fflush(f) == 0 && ok;
  ok = fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

bool write_data_file(const std::string& name, const void* data, size_t size) {
  fs::path target;
  if (!resolve_data_path(name, target)) {
    platform_log("Could not write %.200s", name.c_str());
    return false;
  }
  fs::path temp = target;
  temp += ".tmp" + std::to_string(getpid());
  std::error_code ec;
  if (!write_all(temp, data, size)) {
    fs::remove(temp, ec);
    platform_log("Could not write %.200s", name.c_str());
    return false;
  }
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    platform_log("Could not write %.200s", name.c_str());
    return false;
  }
  return true;
}
