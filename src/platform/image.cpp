/*
 * Moves pictures between files and memory and halves them for smaller levels. Loading reads the
 * whole file, then picks a decoder from its first bytes, so the file's extension plays no part.
 * Saving encodes in memory first and reaches the target name only through a finished temporary
 * file.
 */
#include "platform/image.h"

#include "platform/platform_log.h"

#include <cstdio>
#include <cstring>
#include <system_error>

// Drops whatever the image held and leaves one zeroed plane. The sides are not checked here, so
// they must already be in range.
void Image::allocate(int w, int h) {
  width = w;
  height = h;
  faces = 1;
  levels = 1;
  planes.assign(1, std::vector<uint32_t>(static_cast<size_t>(w) * h, 0u));
}

bool check_image_size(int w, int h, const char* name) {
  // The product is taken in long long, so that two large sides cannot overflow int before the
  // comparison.
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide ||
      static_cast<long long>(w) * h > kMaxImagePixels) {
    platform_log("Cannot read image %s: bad size %d x %d", name, w, h);
    return false;
  }
  return true;
}

bool decode_image(const uint8_t* data, size_t size, const char* name, Image& out) {
  out = Image{};
  // Four bytes are the longest signature compared below, so this check keeps those reads inside
  // the data.
  if (!data || size < 4) {
    platform_log("Cannot read image %s: file too short", name);
    return false;
  }
  if (data[0] == 0xFF && data[1] == 0xD8) return decode_jpeg(data, size, name, out);
  if (data[0] == 0x89 && std::memcmp(data + 1, "PNG", 3) == 0)
    return decode_png(data, size, name, out);
  if (data[0] == 'B' && data[1] == 'M') return decode_bmp(data, size, name, out);
  if (std::memcmp(data, "DDS ", 4) == 0) return decode_dds(data, size, name, out);
  platform_log("Cannot read image %s: unknown format", name);
  return false;
}

bool load_image_file(const std::filesystem::path& path, Image& out) {
  out = Image{};
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    platform_log("Cannot open image %s", path.c_str());
    return false;
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + n);
    // The limit is 536870912 bytes. Reading stops at the first block that passes it, and the same
    // test after the loop rejects the file.
    if (bytes.size() > (512u << 20)) break;
  }
  bool read_error = std::ferror(f) != 0;
  std::fclose(f);
  if (read_error || bytes.size() > (512u << 20)) {
    platform_log("Cannot read image %s", path.c_str());
    return false;
  }
  return decode_image(bytes.data(), bytes.size(), path.c_str(), out);
}

bool save_jpeg_file(const std::filesystem::path& path, const uint32_t* argb, int width, int height,
                    int quality) {
  std::vector<uint8_t> bytes;
  if (!encode_jpeg(argb, width, height, quality, bytes)) return false;
  // The temporary file lies beside the target, so the rename stays within one directory and a
  // failed write leaves an existing picture untouched.
  std::filesystem::path temp = path;
  temp += ".tmp";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) {
    platform_log("Could not write %s", path.c_str());
    return false;
  }
  size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
  // fclose comes first in the test so that it runs even after a short write; it can also report
  // buffered data that failed to reach the disk.
  bool ok = std::fclose(f) == 0 && written == bytes.size();
  std::error_code ec;
  if (ok) std::filesystem::rename(temp, path, ec);
  if (!ok || ec) {
    std::filesystem::remove(temp, ec);
    platform_log("Could not write %s", path.c_str());
    return false;
  }
  return true;
}

void downsample_plane(const uint32_t* src, int width, int height, uint32_t* dst) {
  // An odd side rounds down, so 5 becomes 2 and the last column or row is not sampled. A side of 1
  // stays 1.
  int w = width > 1 ? width / 2 : 1;
  int h = height > 1 ? height / 2 : 1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Along a side of 1 both samples fall on the same pixel, which keeps the reads in bounds and
      // the divisor at four.
      int x0 = width > 1 ? 2 * x : 0, x1 = width > 1 ? 2 * x + 1 : 0;
      int y0 = height > 1 ? 2 * y : 0, y1 = height > 1 ? 2 * y + 1 : 0;
      uint32_t p[4] = {src[y0 * width + x0], src[y0 * width + x1], src[y1 * width + x0],
                       src[y1 * width + x1]};
      uint32_t result = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sum = 0;
        for (uint32_t v : p) sum += (v >> shift) & 255;
        // Each channel is averaged on its own, rounded to nearest: 1, 2, 2 and 2 sum to 7 and give
        // 2. The largest sum, 1020, gives 255, so nothing spills into the next channel.
        result |= ((sum + 2) / 4) << shift;
      }
      dst[y * w + x] = result;
    }
  }
}
