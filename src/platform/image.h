#pragma once
// Pictures read from and written to image files: JPEG, PNG, BMP and DDS (uncompressed, DXT1/3/5,
// cube maps) in, JPEG out. Pixels are 32-bit ARGB, row 0 at the top of the picture.
// Every failure is a false result with a line in the platform log, never a crash.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

struct Image {
  int width = 0, height = 0;
  int faces = 1;   // 6 for a cube map, in the order +x, -x, +y, -y, +z, -z
  int levels = 1;  // mip levels held (DDS files may carry their chain)
  // faces × levels planes; plane (face, level) is level_width × level_height pixels.
  std::vector<std::vector<uint32_t>> planes;

  int level_width(int level) const { return width >> level > 0 ? width >> level : 1; }
  int level_height(int level) const { return height >> level > 0 ? height >> level : 1; }
  std::vector<uint32_t>& plane(int face, int level) { return planes[face * levels + level]; }
  const std::vector<uint32_t>& plane(int face, int level) const {
    return planes[face * levels + level];
  }
  // One face, one level of width × height, all pixels zero.
  void allocate(int w, int h);
};

// The largest picture accepted, in either direction and in pixels.
constexpr int kMaxImageSide = 16384;
constexpr long long kMaxImagePixels = 64LL * 1024 * 1024;

// Whether a picture of w × h fits the limits above; logs when it does not.
bool check_image_size(int w, int h, const char* name);

// Decodes a file held in memory; the format is told by its first bytes. name is for the log.
bool decode_image(const uint8_t* data, size_t size, const char* name, Image& out);
bool load_image_file(const std::filesystem::path& path, Image& out);

bool decode_jpeg(const uint8_t* data, size_t size, const char* name, Image& out);
bool decode_png(const uint8_t* data, size_t size, const char* name, Image& out);
bool decode_bmp(const uint8_t* data, size_t size, const char* name, Image& out);
bool decode_dds(const uint8_t* data, size_t size, const char* name, Image& out);

// JPEG of width × height ARGB pixels (alpha ignored), quality 1..100.
bool encode_jpeg(const uint32_t* argb, int width, int height, int quality,
                 std::vector<uint8_t>& out);
// Written to a temporary file beside path and renamed over it, so a failed write keeps the
// old file.
bool save_jpeg_file(const std::filesystem::path& path, const uint32_t* argb, int width, int height,
                    int quality = 90);

// The next mip level of a plane by averaging 2 × 2 blocks (edges of odd sizes are kept).
void downsample_plane(const uint32_t* src, int width, int height, uint32_t* dst);
