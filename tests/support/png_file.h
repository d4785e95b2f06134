#pragma once
// Pictures that tests keep to be looked at: ARGB pixels, top row first, as a PNG file.

#include <cstdint>
#include <filesystem>
#include <vector>

bool write_png_file(const std::filesystem::path& path, const std::vector<uint32_t>& argb, int width,
                    int height);
