/*
 * Decodes a PNG with libpng's simplified interface: the header is read first, its size is checked
 * before storage is made, and the pixels are then converted straight into the plane.
 */
#include "platform/image.h"

#include "platform/platform_log.h"

#include <cstring>

#include <png.h>

bool decode_png(const uint8_t* data, size_t size, const char* name, Image& out) {
  out = Image{};
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) {
    platform_log("Cannot read image %s: %s", name, image.message);
    return false;
  }
  int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  if (!check_image_size(w, h, name)) {
    png_image_free(&image);
    return false;
  }
  // Bytes B, G, R, A in memory are one little-endian ARGB word.
  image.format = PNG_FORMAT_BGRA;
  out.allocate(w, h);
  // A row stride of 0 means tightly packed rows, which is how the plane is laid out.
  if (!png_image_finish_read(&image, nullptr, out.planes[0].data(), 0, nullptr)) {
    platform_log("Cannot read image %s: %s", name, image.message);
    png_image_free(&image);
    out = Image{};
    return false;
  }
  png_image_free(&image);
  return true;
}
