#pragma once
// Conversions between 32-bit ARGB and the texel formats textures are kept in.

#include "platform/render_device.h"

#include <cstdint>

// One texel of format at bytes as ARGB. Formats without alpha read as opaque; V8U8 reads as
// (du + 128) in red and (dv + 128) in green.
uint32_t texel_to_argb(PixelFormat format, const uint8_t* bytes);
// Writes argb as one texel of format (truncating each channel to the format's bits).
void argb_to_texel(PixelFormat format, uint32_t argb, uint8_t* bytes);
