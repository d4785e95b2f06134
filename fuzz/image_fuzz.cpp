// Decodes arbitrary bytes as a picture (JPEG, PNG, BMP or DDS, told by the first bytes) and
// checks that a picture that comes back holds exactly the pixels its size says.

#include "platform/image.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Image image;
  if (!decode_image(data, size, "fuzz", image)) {
    if (!image.planes.empty()) __builtin_trap();  // a refused file leaves nothing behind
    return 0;
  }
  if (image.width <= 0 || image.height <= 0 || image.width > kMaxImageSide ||
      image.height > kMaxImageSide || image.levels < 1 || (image.faces != 1 && image.faces != 6))
    __builtin_trap();
  if (image.planes.size() != static_cast<size_t>(image.faces) * image.levels) __builtin_trap();
  for (int face = 0; face < image.faces; ++face)
    for (int level = 0; level < image.levels; ++level)
      if (image.plane(face, level).size() !=
          static_cast<size_t>(image.level_width(level)) * image.level_height(level))
        __builtin_trap();
  return 0;
}
