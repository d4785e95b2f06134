/*
 * Builds picture files as byte vectors, so that decoder tests know each pixel they should get
 * back. Pixels go in as 0xAARRGGBB values, row 0 first. The BMP and DDS writers lay out their
 * headers field by field through put16 and put32, while png leaves the encoding to libpng.
 * dds_header writes no picture data: the caller appends it, face by face and within a face from
 * the largest level down.
 */
#pragma once
// Small image files authored in the tests: BMP, DDS and PNG writers for known pixels.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

namespace test_images {

// Writes the low 16 bits, low byte first, whatever the byte order of the machine: 0x1234 becomes
// 34 12.
inline void put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
inline void put32(std::vector<uint8_t>& v, uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}

// A BMP of ARGB pixels (row 0 at the top) at 24 or 32 bits, stored bottom-up unless top_down.
inline std::vector<uint8_t> bmp(const std::vector<uint32_t>& px, int w, int h, int bits,
                                bool top_down = false) {
  // BMP rows are padded to a multiple of 4 bytes. Three pixels at 24 bits take 9 bytes and give
  // (72 + 31) / 32 * 4 = 12.
  int row = ((w * bits + 31) / 32) * 4;
  std::vector<uint8_t> v;
  v.push_back('B');
  v.push_back('M');
  put32(v, 54 + row * h);
  put32(v, 0);
  put32(v, 54);
  put32(v, 40);
  put32(v, static_cast<uint32_t>(w));
  // A negative height is how a BMP says that its first stored row is the top one.
  put32(v, static_cast<uint32_t>(top_down ? -h : h));
  put16(v, 1);
  put16(v, static_cast<uint32_t>(bits));
  put32(v, 0);
  put32(v, static_cast<uint32_t>(row * h));
  put32(v, 2835);
  put32(v, 2835);
  put32(v, 0);
  put32(v, 0);
  for (int i = 0; i < h; ++i) {
    // With h = 3 the bottom-up order takes rows 2, 1, 0.
    int y = top_down ? i : h - 1 - i;
    size_t start = v.size();
    for (int x = 0; x < w; ++x) {
      uint32_t p = px[static_cast<size_t>(y) * w + x];
      v.push_back(static_cast<uint8_t>(p));
      v.push_back(static_cast<uint8_t>(p >> 8));
      v.push_back(static_cast<uint8_t>(p >> 16));
      // The alpha is stored although the header declares no masks, so a decoder that wrongly uses
      // this byte is found out.
      if (bits == 32) v.push_back(static_cast<uint8_t>(p >> 24));
    }
    while (v.size() - start < static_cast<size_t>(row)) v.push_back(0);
  }
  return v;
}

// An 8-bit palette BMP.
inline std::vector<uint8_t> bmp8(const std::vector<uint8_t>& indices, int w, int h,
                                 const std::vector<uint32_t>& palette) {
  int row = ((w * 8 + 31) / 32) * 4;
  // The palette sits between the 54 header bytes and the pixels: with 3 colours the pixels start
  // at 66.
  uint32_t offset = 54 + 4 * static_cast<uint32_t>(palette.size());
  std::vector<uint8_t> v;
  v.push_back('B');
  v.push_back('M');
  put32(v, offset + row * h);
  put32(v, 0);
  put32(v, offset);
  put32(v, 40);
  put32(v, static_cast<uint32_t>(w));
  put32(v, static_cast<uint32_t>(h));
  put16(v, 1);
  put16(v, 8);
  put32(v, 0);
  put32(v, static_cast<uint32_t>(row * h));
  put32(v, 0);
  put32(v, 0);
  // The stored count allows fewer than 256 palette entries; the indices must stay below it.
  put32(v, static_cast<uint32_t>(palette.size()));
  put32(v, 0);
  for (uint32_t c : palette) put32(v, c & 0x00FFFFFFu);
  for (int y = h - 1; y >= 0; --y) {
    size_t start = v.size();
    for (int x = 0; x < w; ++x) v.push_back(indices[static_cast<size_t>(y) * w + x]);
    while (v.size() - start < static_cast<size_t>(row)) v.push_back(0);
  }
  return v;
}

enum class DdsKind { argb32, dxt1, dxt3, dxt5 };

// A DDS header; the data (levels of each face) follows.
inline std::vector<uint8_t> dds_header(int w, int h, DdsKind kind, int mips, bool cube) {
  std::vector<uint8_t> v = {'D', 'D', 'S', ' '};
  // The size leaves out the four signature bytes, so the data starts at byte 128.
  put32(v, 124);
  put32(v, 0x1 | 0x2 | 0x4 | 0x1000 | (mips > 1 ? 0x20000 : 0));
  // Height comes before width in this header.
  put32(v, static_cast<uint32_t>(h));
  put32(v, static_cast<uint32_t>(w));
  put32(v, 0);
  put32(v, 0);
  put32(v, static_cast<uint32_t>(mips));
  for (int i = 0; i < 11; ++i) put32(v, 0);
  put32(v, 32);
  // Uncompressed pixels are described by their channel masks, compressed ones by a four-letter
  // code. Both branches write seven values, which with the size before them make the 32 bytes
  // announced.
  if (kind == DdsKind::argb32) {
    put32(v, 0x40 | 0x1);
    put32(v, 0);
    put32(v, 32);
    put32(v, 0x00FF0000);
    put32(v, 0x0000FF00);
    put32(v, 0x000000FF);
    put32(v, 0xFF000000);
  } else {
    put32(v, 0x4);
    const char* cc = kind == DdsKind::dxt1 ? "DXT1" : kind == DdsKind::dxt3 ? "DXT3" : "DXT5";
    v.insert(v.end(), cc, cc + 4);
    for (int i = 0; i < 5; ++i) put32(v, 0);
  }
  put32(v, 0x1000 | (mips > 1 ? 0x400008 : 0) | (cube ? 0x8 : 0));
  // The six bits of 0xFC00 declare one face each, so the data must contain six faces.
  put32(v, cube ? 0x200 | 0xFC00 : 0);
  put32(v, 0);
  put32(v, 0);
  put32(v, 0);
  return v;
}

inline std::vector<uint8_t> dds_argb(const std::vector<uint32_t>& px, int w, int h) {
  std::vector<uint8_t> v = dds_header(w, h, DdsKind::argb32, 1, false);
  // Low byte first, a pixel is stored as blue, green, red, alpha, which matches the masks in the
  // header.
  for (uint32_t p : px) put32(v, p);
  return v;
}

// Six faces of edge × edge, each one colour with its top half marked by top_colours.
inline std::vector<uint8_t> dds_cube(int edge, const uint32_t colours[6],
                                     const uint32_t top_colours[6]) {
  std::vector<uint8_t> v = dds_header(edge, edge, DdsKind::argb32, 1, true);
  // Rows above edge / 2 get the top colour: with edge 4 these are rows 0 and 1.
  for (int f = 0; f < 6; ++f)
    for (int y = 0; y < edge; ++y)
      for (int x = 0; x < edge; ++x) put32(v, y < edge / 2 ? top_colours[f] : colours[f]);
  return v;
}

inline std::vector<uint8_t> png(const std::vector<uint32_t>& px, int w, int h) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  // On a little-endian machine a 0xAARRGGBB value lies in memory as blue, green, red, alpha.
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  // Without a buffer libpng only reports the size needed; the second call writes the file. A row
  // stride of 0 means tightly packed rows.
  png_image_write_to_memory(&image, nullptr, &size, 0, px.data(), 0, nullptr);
  std::vector<uint8_t> v(size);
  if (!png_image_write_to_memory(&image, v.data(), &size, 0, px.data(), 0, nullptr)) v.clear();
  v.resize(size);
  return v;
}

}  // namespace test_images
