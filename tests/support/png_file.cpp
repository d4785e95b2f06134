/*
 * Saves packed 32-bit pixels through libpng's simplified API, refusing an empty size or too few
 * pixels.
 */
#include "support/png_file.h"

#include <png.h>

bool write_png_file(const std::filesystem::path& path, const std::vector<uint32_t>& argb, int width,
                    int height) {
  if (width <= 0 || height <= 0 || argb.size() < static_cast<size_t>(width) * height) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  // On a little-endian machine 0xAARRGGBB lies in memory as B, G, R, A.
  image.format = PNG_FORMAT_BGRA;
  return png_image_write_to_file(&image, path.c_str(), 0, argb.data(), 0, nullptr) != 0;
}
