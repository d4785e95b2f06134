/*
 * Turns a bitmap held in memory into one ARGB plane. The headers are read first, then the channel
 * masks, then the palette, and the pixel rows last. Each stage relies on values the earlier ones
 * have checked, so the order matters. A stage that fails logs its reason and returns false before
 * any pixel storage is made.
 */
#include "platform/image.h"

#include "platform/platform_log.h"

namespace {

uint32_t u16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t u32(const uint8_t* p) {
  // The top byte is made unsigned before its shift, because a plain int shifted by 24 could run
  // into the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Where a channel sits in a bit mask, and how to widen it to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
};

// Finds the lowest set bit, then counts the run of ones above it: 0x03E0 gives shift 5 and bits 5.
// A zero mask must return early, since the search for a set bit would not end.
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
  // A channel wider than 8 bits keeps its top eight.
  if (c.bits >= 8) return v >> (c.bits - 8);
  uint32_t max = (1u << c.bits) - 1;
  // Scales to 0..255 with rounding to nearest: a 5-bit 16 becomes (4080 + 15) / 31 = 132, and 31
  // becomes 255.
  return (v * 255 + max / 2) / max;
}

bool fail(const char* name, const char* why) {
  platform_log("Cannot read image %s: %s", name, why);
  return false;
}

constexpr uint32_t kUncompressed = 0;  // BI_RGB
constexpr uint32_t kBitFields = 3;     // BI_BITFIELDS: masks after the header

// What the file and info headers say.
struct BmpHeader {
  uint32_t pixel_offset = 0;
  uint32_t header_size = 0;
  bool core = false;  // the 12-byte header of the oldest bitmaps, with 3-byte palette entries
  int64_t width = 0;
  int64_t height = 0;
  bool top_down = false;
  int bit_count = 0;
  uint32_t compression = kUncompressed;
  uint32_t colours_used = 0;
};

bool read_header(const uint8_t* data, size_t size, const char* name, BmpHeader& bmp) {
  // The 14-byte file header plus the smallest info header of 12 bytes, which covers the two reads
  // below.
  if (size < 26) return fail(name, "file is truncated");
  bmp.pixel_offset = u32(data + 10);
  bmp.header_size = u32(data + 14);
  if (bmp.header_size < 12 || 14 + static_cast<size_t>(bmp.header_size) > size)
    return fail(name, "file is truncated");
  const uint8_t* h = data + 14;
  bmp.core = bmp.header_size == 12;
  if (bmp.core) {
    bmp.width = u16(h + 4);
    bmp.height = static_cast<int16_t>(u16(h + 6));
    bmp.bit_count = static_cast<int>(u16(h + 10));
  } else {
    if (bmp.header_size < 40) return fail(name, "unknown header");
    bmp.width = static_cast<int32_t>(u32(h + 4));
    bmp.height = static_cast<int32_t>(u32(h + 8));
    bmp.bit_count = static_cast<int>(u16(h + 14));
    bmp.compression = u32(h + 16);
    bmp.colours_used = u32(h + 32);
  }
  bmp.top_down = bmp.height < 0;
  // The height is held in 64 bits so that negating the lowest 32-bit value cannot overflow.
  if (bmp.top_down) bmp.height = -bmp.height;
  if (bmp.width <= 0 || bmp.height <= 0 || bmp.width > kMaxImageSide || bmp.height > kMaxImageSide)
    return fail(name, "bad size");
  return check_image_size(static_cast<int>(bmp.width), static_cast<int>(bmp.height), name);
}

// Masks for 16 and 32 bits: given with kBitFields, else 5-5-5 or 8-8-8.
bool read_masks(const uint8_t* data, size_t size, const char* name, const BmpHeader& bmp,
                uint32_t masks[4]) {
  if (bmp.compression == kBitFields) {
    // After a 40-byte header, or inside a larger one at the same place.
    size_t at = 14 + 40;
    if (at + 12 > size) return fail(name, "file is truncated");
    masks[0] = u32(data + at);
    masks[1] = u32(data + at + 4);
    masks[2] = u32(data + at + 8);
    // The alpha mask exists only in headers long enough to hold it. Left at zero, it makes
    // decode_row write opaque pixels.
    if (bmp.header_size >= 56 && at + 16 <= size) masks[3] = u32(data + at + 12);
  } else if (bmp.compression != kUncompressed) {
    return fail(name, "compressed bitmaps are not supported");
  } else if (bmp.bit_count == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else if (bmp.bit_count == 32) {
    masks[0] = 0x00FF0000;
    masks[1] = 0x0000FF00;
    masks[2] = 0x000000FF;
  }
  int bits = bmp.bit_count;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return fail(name, "unsupported bit depth");
  bool no_masks = !(masks[0] | masks[1] | masks[2]);
  if ((bits == 16 || bits == 32) && bmp.compression == kBitFields && no_masks)
    return fail(name, "empty bit masks");
  return true;
}

bool read_palette(const uint8_t* data, size_t size, const char* name, const BmpHeader& bmp,
                  uint32_t palette[256]) {
  if (bmp.bit_count > 8) return true;
  size_t entry = bmp.core ? 3 : 4;
  size_t full = size_t(1) << bmp.bit_count;
  // read_masks has limited the depth, so full is at most 256 here and the entries fit the caller's
  // array.
  if (bmp.colours_used > full) return fail(name, "bad palette size");
  // A count of zero stands for the full table. Entries past a shorter count stay zero, as the
  // caller set them.
  size_t count = bmp.colours_used ? bmp.colours_used : full;
  size_t at = 14 + static_cast<size_t>(bmp.header_size);
  if (at + count * entry > size) return fail(name, "file is truncated");
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = data + at + i * entry;
    palette[i] = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
  }
  return true;
}

// One row of pixels to ARGB.
void decode_row(const uint8_t* row, int w, int bit_count, const uint32_t palette[256],
                const uint32_t masks[4], uint32_t* dst) {
  Channel r = channel(masks[0]), g = channel(masks[1]), b = channel(masks[2]);
  Channel a = channel(masks[3]);
  for (int x = 0; x < w; ++x) {
    uint32_t v;
    switch (bit_count) {
      // The leftmost pixel sits in the highest bit, so x = 0 shifts by 7 and x = 7 by 0.
      case 1: dst[x] = palette[(row[x / 8] >> (7 - x % 8)) & 1]; break;
      // Even pixels take the high half of the byte, odd ones the low half.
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

}  // namespace

bool decode_bmp(const uint8_t* data, size_t size, const char* name, Image& out) {
  out = Image{};
  BmpHeader bmp;
  if (!read_header(data, size, name, bmp)) return false;
  uint32_t masks[4] = {0, 0, 0, 0};
  if (!read_masks(data, size, name, bmp, masks)) return false;
  uint32_t palette[256] = {};
  if (!read_palette(data, size, name, bmp, palette)) return false;

  int w = static_cast<int>(bmp.width), hgt = static_cast<int>(bmp.height);
  // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits are 72 bits, and (72 + 31) /
  // 32 * 4 gives 12 bytes.
  size_t row_bytes = ((static_cast<size_t>(w) * bmp.bit_count + 31) / 32) * 4;
  // The offset is tested first, so the subtraction cannot wrap below zero.
  if (bmp.pixel_offset > size || row_bytes * hgt > size - bmp.pixel_offset)
    return fail(name, "file is truncated");

  out.allocate(w, hgt);
  uint32_t* pixels = out.planes[0].data();
  for (int y = 0; y < hgt; ++y) {
    // Unless the height was negative, the file stores the bottom row first, so picture row 0 is
    // the last one stored.
    const uint8_t* row = data + bmp.pixel_offset + row_bytes * (bmp.top_down ? y : hgt - 1 - y);
    decode_row(row, w, bmp.bit_count, palette, masks, pixels + static_cast<size_t>(y) * w);
  }
  return true;
}
