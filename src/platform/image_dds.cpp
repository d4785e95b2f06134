/*
 * Decodes DDS textures from memory into ARGB planes, one for each face and mip level. The header
 * yields the size, the pixel layout, the face count and the level count, and the bytes needed for
 * all of them are compared with the file size before decoding starts. After that the level
 * decoders read without bounds checks of their own, relying on level_bytes for both the check and
 * the step from one level to the next.
 */
#include "platform/image.h"

#include "platform/platform_log.h"

#include <algorithm>

namespace {

uint32_t u32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

constexpr uint32_t kFlagMipCount = 0x20000;
constexpr uint32_t kPfAlphaPixels = 0x1;
constexpr uint32_t kPfFourCc = 0x4;
constexpr uint32_t kPfRgb = 0x40;
constexpr uint32_t kPfLuminance = 0x20000;
constexpr uint32_t kCaps2Cube = 0x200;
constexpr uint32_t kCaps2AllFaces = 0xFC00;

// The first character lands in the lowest byte, which matches u32 reading the same four bytes from
// the file. The casts to uint8_t keep a negative char from spreading its sign.
constexpr uint32_t fourcc(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
         (uint32_t(uint8_t(d)) << 24);
}

bool fail(const char* name, const char* why) {
  platform_log("Cannot read image %s: %s", name, why);
  return false;
}

// Widens by repeating the high bits in the low ones, so full scale stays full scale: 31 becomes
// 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
uint32_t rgb565(uint32_t c) {
  uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  return ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((b << 3) | (b >> 2));
}

// Blends the three colour bytes and leaves the top byte zero, so callers add the alpha themselves.
// Division truncates: 255 and 0 with weights 2 and 1 over 3 give 170.
uint32_t mix(uint32_t a, uint32_t b, int wa, int wb, int div) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t ca = (a >> shift) & 255, cb = (b >> shift) & 255;
    out |= ((ca * wa + cb * wb) / div) << shift;
  }
  return out;
}

// The 16 RGB values of a colour block (alpha 255, or 0 for DXT1's transparent entry).
void colour_block(const uint8_t* block, bool allow_transparent, uint32_t out[16]) {
  uint32_t c0 = block[0] | (block[1] << 8), c1 = block[2] | (block[3] << 8);
  uint32_t palette[4];
  palette[0] = 0xFF000000u | rgb565(c0);
  palette[1] = 0xFF000000u | rgb565(c1);
  // The order of the two end colours selects the mode: four opaque colours, or three and a
  // transparent entry. DXT3 and DXT5 pass false, because their alpha is stored separately and
  // their colours use the four-colour mode whatever the order.
  if (c0 > c1 || !allow_transparent) {
    palette[2] = 0xFF000000u | mix(palette[0], palette[1], 2, 1, 3);
    palette[3] = 0xFF000000u | mix(palette[0], palette[1], 1, 2, 3);
  } else {
    palette[2] = 0xFF000000u | mix(palette[0], palette[1], 1, 1, 2);
    palette[3] = 0;
  }
  uint32_t bits = u32(block + 4);
  // Two bits per pixel, the first pixel in the lowest bits, row by row.
  for (int i = 0; i < 16; ++i) out[i] = palette[(bits >> (2 * i)) & 3];
}

void alpha_explicit(const uint8_t* block, uint32_t px[16]) {
  for (int i = 0; i < 16; ++i) {
    // Two pixels share a byte, the low half first. Multiplying by 17 spreads 0..15 over 0..255, so
    // 8 becomes 136 and 15 becomes 255.
    uint32_t a = (block[i / 2] >> (i % 2 ? 4 : 0)) & 15;
    px[i] = (px[i] & 0x00FFFFFFu) | ((a * 17) << 24);
  }
}

void alpha_interpolated(const uint8_t* block, uint32_t px[16]) {
  uint32_t a[8];
  a[0] = block[0];
  a[1] = block[1];
  // With the first end value larger, six steps lie between the two: 255 and 0 give a[2] = 6 * 255
  // / 7 = 218. Otherwise there are four steps, and the last two entries are exactly 0 and 255.
  if (a[0] > a[1]) {
    for (int i = 1; i < 7; ++i) a[i + 1] = ((7 - i) * a[0] + i * a[1]) / 7;
  } else {
    for (int i = 1; i < 5; ++i) a[i + 1] = ((5 - i) * a[0] + i * a[1]) / 5;
    a[6] = 0;
    a[7] = 255;
  }
  uint64_t bits = 0;
  // Sixteen 3-bit indices fill these 48 bits, too many for a 32-bit word.
  for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) px[i] = (px[i] & 0x00FFFFFFu) | (a[(bits >> (3 * i)) & 7] << 24);
}

enum class Layout { dxt1, dxt3, dxt5, masks };

// Block counts round up, so a 5 × 5 DXT1 level takes 2 × 2 blocks, or 32 bytes. Mask layouts are
// taken as tightly packed, without row padding.
size_t level_bytes(Layout layout, int w, int h, int bits) {
  size_t bw = static_cast<size_t>((w + 3) / 4), bh = static_cast<size_t>((h + 3) / 4);
  switch (layout) {
    case Layout::dxt1: return bw * bh * 8;
    case Layout::dxt3:
    case Layout::dxt5: return bw * bh * 16;
    case Layout::masks: return static_cast<size_t>(w) * h * (bits / 8);
  }
  return 0;
}

// Entries 0 to 3 are red, green, blue and alpha.
struct Masks {
  uint32_t m[4];
  int shift[4];
  int bits[4];
};

uint32_t widen(uint32_t v, const Masks& k, int c) {
  // A channel without a mask reads as 0, except alpha, which reads as opaque.
  if (!k.bits[c]) return c == 3 ? 255 : 0;
  uint32_t x = (v & k.m[c]) >> k.shift[c];
  if (k.bits[c] >= 8) return x >> (k.bits[c] - 8);
  uint32_t max = (1u << k.bits[c]) - 1;
  return (x * 255 + max / 2) / max;
}

void decode_level(Layout layout, const uint8_t* src, int w, int h, int bits, const Masks& masks,
                  bool luminance, uint32_t* dst) {
  if (layout == Layout::masks) {
    int bytes = bits / 8;
    for (int i = 0; i < w * h; ++i, src += bytes) {
      uint32_t v = 0;
      for (int b = 0; b < bytes; ++b) v |= uint32_t(src[b]) << (8 * b);
      uint32_t r = widen(v, masks, 0);
      // Luminance pixels carry their grey value under the first mask, and it is copied to all
      // three colours.
      uint32_t g = luminance ? r : widen(v, masks, 1);
      uint32_t bl = luminance ? r : widen(v, masks, 2);
      dst[i] = (widen(v, masks, 3) << 24) | (r << 16) | (g << 8) | bl;
    }
    return;
  }
  size_t block_size = layout == Layout::dxt1 ? 8 : 16;
  for (int by = 0; by < (h + 3) / 4; ++by) {
    for (int bx = 0; bx < (w + 3) / 4; ++bx, src += block_size) {
      uint32_t px[16];
      if (layout == Layout::dxt1) {
        colour_block(src, true, px);
      } else {
        // The first eight bytes of a 16-byte block are alpha and the last eight are colour. Colour
        // must be unpacked first, since the alpha functions replace the top byte of pixels already
        // in px.
        colour_block(src + 8, false, px);
        if (layout == Layout::dxt3) alpha_explicit(src, px);
        else alpha_interpolated(src, px);
      }
      for (int i = 0; i < 16; ++i) {
        int x = bx * 4 + i % 4, y = by * 4 + i / 4;
        // Blocks at the right and bottom edges can reach past the level, and those pixels are
        // dropped.
        if (x < w && y < h) dst[y * w + x] = px[i];
      }
    }
  }
}

// The pixel format block: a compressed layout, or masks for RGB and luminance pixels.
bool read_pixel_format(const uint8_t* pf, int bits, const char* name, Layout& layout, Masks& masks,
                       bool& luminance) {
  uint32_t pf_flags = u32(pf + 4);
  uint32_t four = u32(pf + 8);
  // Compressed layouts return before the depth and mask checks, as their decoding uses neither.
  if (pf_flags & kPfFourCc) {
    if (four == fourcc('D', 'X', 'T', '1')) layout = Layout::dxt1;
    else if (four == fourcc('D', 'X', 'T', '2') || four == fourcc('D', 'X', 'T', '3'))
      layout = Layout::dxt3;
    else if (four == fourcc('D', 'X', 'T', '4') || four == fourcc('D', 'X', 'T', '5'))
      layout = Layout::dxt5;
    else return fail(name, "unsupported compression");
    return true;
  }
  if (!(pf_flags & (kPfRgb | kPfLuminance))) return fail(name, "unsupported pixel format");
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return fail(name, "unsupported bit depth");
  luminance = (pf_flags & kPfLuminance) != 0;
  masks.m[0] = u32(pf + 16);
  masks.m[1] = u32(pf + 20);
  masks.m[2] = u32(pf + 24);
  masks.m[3] = (pf_flags & kPfAlphaPixels) ? u32(pf + 28) : 0;
  for (int c = 0; c < 4; ++c) {
    uint32_t m = masks.m[c];
    masks.shift[c] = masks.bits[c] = 0;
    if (!m) continue;
    while (!((m >> masks.shift[c]) & 1)) ++masks.shift[c];
    while (masks.shift[c] + masks.bits[c] < 32 && ((m >> (masks.shift[c] + masks.bits[c])) & 1))
      ++masks.bits[c];
  }
  // Also covers luminance, which is read through the first mask.
  if (!masks.bits[0]) return fail(name, "no colour mask");
  return true;
}

}  // namespace

bool decode_dds(const uint8_t* data, size_t size, const char* name, Image& out) {
  out = Image{};
  // Four leading bytes and a 124-byte header; the pixel data starts right after them at 128.
  if (size < 128) return fail(name, "file is truncated");
  const uint8_t* h = data + 4;
  if (u32(h) != 124) return fail(name, "bad header");
  uint32_t flags = u32(h + 4);
  int height = static_cast<int>(u32(h + 8));
  int width = static_cast<int>(u32(h + 12));
  uint32_t mip_count = u32(h + 24);
  const uint8_t* pf = h + 72;
  int bits = static_cast<int>(u32(pf + 12));
  uint32_t caps2 = u32(h + 108);
  if (!check_image_size(width, height, name)) return false;

  Layout layout = Layout::masks;
  Masks masks{};
  bool luminance = false;
  if (!read_pixel_format(pf, bits, name, layout, masks, luminance)) return false;

  int faces = 1;
  if (caps2 & kCaps2Cube) {
    if ((caps2 & kCaps2AllFaces) != kCaps2AllFaces)
      return fail(name, "cube map without all six faces");
    if (width != height) return fail(name, "cube map faces are not square");
    faces = 6;
  }
  int chain = 1;
  // Counts the levels down to 1 × 1: 8 × 2 goes 8 × 2, 4 × 1, 2 × 1, 1 × 1, giving 4.
  for (int w = width, hh = height; w > 1 || hh > 1;
       w = std::max(1, w / 2), hh = std::max(1, hh / 2))
    ++chain;
  // A count past the chain down to 1 × 1 names levels that cannot exist.
  if ((flags & kFlagMipCount) && mip_count > static_cast<uint32_t>(chain))
    return fail(name, "bad mip count");
  int levels = (flags & kFlagMipCount) && mip_count > 0 ? static_cast<int>(mip_count) : 1;

  // Check the whole size first so that nothing is decoded from a short file.
  size_t need = 0;
  for (int l = 0; l < levels; ++l)
    need += level_bytes(layout, std::max(1, width >> l), std::max(1, height >> l), bits);
  // Dividing the available bytes by the face count avoids multiplying need, which covers one face
  // with all its levels.
  if (need > (size - 128) / static_cast<size_t>(faces)) return fail(name, "file is truncated");

  out.width = width;
  out.height = height;
  out.faces = faces;
  out.levels = levels;
  out.planes.resize(static_cast<size_t>(faces) * levels);
  const uint8_t* src = data + 128;
  // The file holds a face's whole mip chain before the next face, so levels must be the inner loop
  // for src to stay in step.
  for (int f = 0; f < faces; ++f) {
    for (int l = 0; l < levels; ++l) {
      int w = out.level_width(l), hh = out.level_height(l);
      std::vector<uint32_t>& plane = out.plane(f, l);
      plane.assign(static_cast<size_t>(w) * hh, 0u);
      decode_level(layout, src, w, hh, bits, masks, luminance, plane.data());
      src += level_bytes(layout, w, hh, bits);
    }
  }
  return true;
}
