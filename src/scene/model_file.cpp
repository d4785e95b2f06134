/*
 * Turns a model's data name into a parsed tree with a status, and splits a path into its
 * lower-cased name and texture folder. Reading refuses unsafe names first, then tries the name
 * itself, and only when that is no regular file looks for the .xx variant, which is reported but
 * not parsed.
 */
#include "scene/model_file.h"

#include "platform/paths.h"
#include "platform/platform_log.h"
#include "platform/xfile_reader.h"
#include "render/d3d_app.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

static bool is_file(const std::string& name, fs::path& real) {
  if (!resolve_data_path(name, real)) return false;  // refused names are logged there
  std::error_code ec;
  return fs::is_regular_file(real, ec);
}

ModelFileStatus read_model_file(const char* name, XFile& file) {
  fs::path real;
  if (!is_safe_data_name(name)) {
    resolve_data_path(name, real);  // logs the refusal
    return ModelFileStatus::missing;
  }
  if (!is_file(name, real)) {
    std::string scrambled = name;
    size_t dot = scrambled.find_last_of('.');
    size_t slash = scrambled.find_last_of('\\');
    // The dot must belong to the file name: in "parts.old\box" the last dot (5) lies before the
    // last backslash (9), so there is no extension to replace.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
      return ModelFileStatus::missing;
    }
    scrambled.replace(dot, std::string::npos, ".xx");
    if (!is_file(scrambled, real)) return ModelFileStatus::missing;
    platform_log("Scrambled model %s cannot be read", scrambled.c_str());
    return ModelFileStatus::unreadable;
  }
  std::string error;
  if (!read_xfile(real, file, error)) {
    platform_log("Could not load model %s: %s", name, error.c_str());
    QV_CHECK(D3DXERR_INVALIDDATA_RESULT, "mesh");
    return ModelFileStatus::unreadable;
  }
  return ModelFileStatus::found;
}

bool model_name_and_folder(const char* path, char* out, size_t size, char* folder,
                           size_t folder_size) {
  size_t n = path ? std::strlen(path) : 0;
  // A length equal to size is refused too, since the terminating zero needs a place: 120 bytes
  // take 119 characters.
  if (n == 0 || n >= size) {
    platform_log("Model name too long or empty: %.120s", path ? path : "");
    if (size) out[0] = 0;
    if (folder_size) folder[0] = 0;
    return false;
  }
  // Runs to n inclusive to copy the terminating zero.
  for (size_t i = 0; i <= n; ++i) {
    out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(path[i])));
  }
  const char* cut = std::strrchr(out, '\\');
  size_t keep = cut ? static_cast<size_t>(cut - out) : 0;
  if (!cut) {
    std::snprintf(folder, folder_size, ".");
  } else {
    std::snprintf(folder, folder_size, "%.*s", static_cast<int>(keep), out);
  }
  return true;
}
