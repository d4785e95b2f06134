#pragma once
// Writing a file without ever leaving a half-written one: the content goes to a temporary file
// in the same folder, which is then renamed over the old file. A failed write leaves the old file
// as it was.

#include <filesystem>
#include <string_view>

// True when the whole content is on disk under path; false (temporary file removed) otherwise.
bool replace_file(const std::filesystem::path& path, std::string_view content);
