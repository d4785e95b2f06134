/*
 * Converts single texels to and from 32-bit ARGB by unpacking each channel, widening it to eight
 * bits or cutting it down, and packing it again. The two functions mirror each other, but narrow
 * formats lose their low bits on the way. Unknown formats read as 0 and write nothing.
 */
#include "platform/pixel_format.h"

#include <cstring>

// For 5 bits, 16 becomes 128 | 4 = 132. Two copies fill a byte only when bits is at least 4.
static uint32_t expand(uint32_t value, int bits) {
  // Replicates the top bits so that full scale stays full scale (31 -> 255).
  uint32_t v = value << (8 - bits);
  return v | (v >> bits);
}

uint32_t texel_to_argb(PixelFormat format, const uint8_t* b) {
  // Little-endian 16-bit texel. It is read for every format, so two bytes must be readable at b.
  uint16_t w = static_cast<uint16_t>(b[0] | (b[1] << 8));
  switch (format) {
    case FMT_A8R8G8B8: {
      uint32_t v;
      // memcpy allows b to be unaligned.
      std::memcpy(&v, b, 4);
      return v;
    }
    case FMT_X8R8G8B8: {
      uint32_t v;
      std::memcpy(&v, b, 4);
      return v | 0xFF000000u;
    }
    case FMT_R8G8B8: return 0xFF000000u | (b[2] << 16) | (b[1] << 8) | b[0];
    case FMT_R5G6B5:
      return 0xFF000000u | (expand((w >> 11) & 31, 5) << 16) | (expand((w >> 5) & 63, 6) << 8) |
             expand(w & 31, 5);
    case FMT_X1R5G5B5:
    case FMT_A1R5G5B5: {
      uint32_t a = (format == FMT_X1R5G5B5 || (w & 0x8000)) ? 0xFF000000u : 0;
      return a | (expand((w >> 10) & 31, 5) << 16) | (expand((w >> 5) & 31, 5) << 8) |
             expand(w & 31, 5);
    }
    case FMT_A4R4G4B4:
      return (expand((w >> 12) & 15, 4) << 24) | (expand((w >> 8) & 15, 4) << 16) |
             (expand((w >> 4) & 15, 4) << 8) | expand(w & 15, 4);
    case FMT_V8U8: {
      // Moves the signed range to 0..255: -128 becomes 0, 0 becomes 128 and 127 becomes 255.
      uint32_t du = static_cast<uint8_t>(static_cast<int8_t>(b[0]) + 128);
      uint32_t dv = static_cast<uint8_t>(static_cast<int8_t>(b[1]) + 128);
      return 0xFF000000u | (du << 16) | (dv << 8);
    }
    default: return 0;
  }
}

void argb_to_texel(PixelFormat format, uint32_t argb, uint8_t* b) {
  uint32_t a = argb >> 24, r = (argb >> 16) & 255, g = (argb >> 8) & 255, bl = argb & 255;
  uint16_t w = 0;
  switch (format) {
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8: std::memcpy(b, &argb, 4); return;
    case FMT_R8G8B8:
      b[0] = static_cast<uint8_t>(bl);
      b[1] = static_cast<uint8_t>(g);
      b[2] = static_cast<uint8_t>(r);
      return;
    case FMT_R5G6B5:
      w = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (bl >> 3));
      break;
    case FMT_X1R5G5B5:
    case FMT_A1R5G5B5:
      // One bit of alpha: 128 and above is opaque.
      w = static_cast<uint16_t>(((a >= 128 ? 1u : 0u) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) |
                                (bl >> 3));
      break;
    case FMT_A4R4G4B4:
      w = static_cast<uint16_t>(((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (bl >> 4));
      break;
    case FMT_V8U8:
      // Undoes the offset of 128: red 128 is stored as 0, and red 0 as the byte 0x80, which is
      // -128.
      b[0] = static_cast<uint8_t>(static_cast<int>(r) - 128);
      b[1] = static_cast<uint8_t>(static_cast<int>(g) - 128);
      return;
    default: return;
  }
  b[0] = static_cast<uint8_t>(w & 255);
  b[1] = static_cast<uint8_t>(w >> 8);
}
