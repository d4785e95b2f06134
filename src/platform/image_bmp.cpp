#include "platform/image.h"

#include "platform/platform_log.h"

namespace {

uint32_t u16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t u32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Where a channel sits in a bit mask, and how to widen it to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
};

Channel channel(uint32_t mask) {
  Channel c;
  c.mask = mask;
  if (!mask) return c;
  while (!((mask >> c.shift) & 1)) ++c.shift;
  while (c.shift + c.bits < 32 && ((mask >> (c.shift + c.bits)) & 1)) ++c.bits;
  return c;
}

uint32_t widen(uint32_t value, const Channel& c) {
  if (!c.bits) return 0;
  uint32_t v = (value & c.mask) >> c.shift;
  if (c.bits >= 8) return v >> (c.bits - 8);
  uint32_t max = (1u << c.bits) - 1;
  return (v * 255 + max / 2) / max;
}

bool fail(const char* name, const char* why) {
  platform_log("Cannot read image %s: %s", name, why);
  return false;
}

}  // namespace

bool decode_bmp(const uint8_t* data, size_t size, const char* name, Image& out) {
  out = Image{};
  if (size < 26) return fail(name, "file is truncated");
  uint32_t pixel_offset = u32(data + 10);
  uint32_t header_size = u32(data + 14);
  if (header_size < 12 || 14 + static_cast<size_t>(header_size) > size)
    return fail(name, "file is truncated");
  const uint8_t* h = data + 14;
  int64_t width, height;
  int bit_count;
  uint32_t compression = 0, colours_used = 0;
  bool core = header_size == 12;
  if (core) {
    width = u16(h + 4);
    height = static_cast<int16_t>(u16(h + 6));
    bit_count = static_cast<int>(u16(h + 10));
  } else {
    if (header_size < 40) return fail(name, "unknown header");
    width = static_cast<int32_t>(u32(h + 4));
    height = static_cast<int32_t>(u32(h + 8));
    bit_count = static_cast<int>(u16(h + 14));
    compression = u32(h + 16);
    colours_used = u32(h + 32);
  }
  bool top_down = height < 0;
  if (top_down) height = -height;
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
    return fail(name, "bad size");
  if (!check_image_size(static_cast<int>(width), static_cast<int>(height), name)) return false;

  // Masks for 16 and 32 bits: given with BI_BITFIELDS (3), else 5-5-5 or 8-8-8.
  uint32_t masks[4] = {0, 0, 0, 0};
  if (compression == 3) {
    // After a 40-byte header, or inside a larger one at the same place.
    size_t at = 14 + 40;
    if (at + 12 > size) return fail(name, "file is truncated");
    masks[0] = u32(data + at);
    masks[1] = u32(data + at + 4);
    masks[2] = u32(data + at + 8);
    if (header_size >= 56 && at + 16 <= size) masks[3] = u32(data + at + 12);
  } else if (compression != 0) {
    return fail(name, "compressed bitmaps are not supported");
  } else if (bit_count == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else if (bit_count == 32) {
    masks[0] = 0x00FF0000;
    masks[1] = 0x0000FF00;
    masks[2] = 0x000000FF;
  }
  if (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 16 && bit_count != 24 &&
      bit_count != 32)
    return fail(name, "unsupported bit depth");
  if ((bit_count == 16 || bit_count == 32) && compression == 3 && !(masks[0] | masks[1] | masks[2]))
    return fail(name, "empty bit masks");

  uint32_t palette[256] = {};
  if (bit_count <= 8) {
    size_t entry = core ? 3 : 4;
    size_t full = size_t(1) << bit_count;
    if (colours_used > full) return fail(name, "bad palette size");
    size_t count = colours_used ? colours_used : full;
    size_t at = 14 + static_cast<size_t>(header_size);
    if (at + count * entry > size) return fail(name, "file is truncated");
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* p = data + at + i * entry;
      palette[i] = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
  }

  int w = static_cast<int>(width), hgt = static_cast<int>(height);
  size_t row_bytes = ((static_cast<size_t>(w) * bit_count + 31) / 32) * 4;
  if (pixel_offset > size || row_bytes * hgt > size - pixel_offset)
    return fail(name, "file is truncated");

  Channel r = channel(masks[0]), g = channel(masks[1]), b = channel(masks[2]), a = channel(masks[3]);
  out.allocate(w, hgt);
  uint32_t* pixels = out.planes[0].data();
  for (int y = 0; y < hgt; ++y) {
    const uint8_t* row = data + pixel_offset + row_bytes * (top_down ? y : hgt - 1 - y);
    uint32_t* dst = pixels + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      uint32_t v;
      switch (bit_count) {
        case 1: dst[x] = palette[(row[x / 8] >> (7 - x % 8)) & 1]; break;
        case 4: dst[x] = palette[(row[x / 2] >> (x % 2 ? 0 : 4)) & 15]; break;
        case 8: dst[x] = palette[row[x]]; break;
        case 24:
          dst[x] = 0xFF000000u | (uint32_t(row[3 * x + 2]) << 16) | (uint32_t(row[3 * x + 1]) << 8) |
                   row[3 * x];
          break;
        default:
          v = bit_count == 16 ? u16(row + 2 * x) : u32(row + 4 * x);
          dst[x] = ((a.bits ? widen(v, a) : 255u) << 24) | (widen(v, r) << 16) | (widen(v, g) << 8) |
                   widen(v, b);
          break;
      }
    }
  }
  return true;
}
