#pragma once
// The format record of a wave file ("fmt " chunk), with the extra bytes that non-PCM formats
// carry behind it.

#include <cstdint>
#include <vector>

constexpr uint16_t WAVE_FORMAT_PCM_TAG = 1;
constexpr uint16_t WAVE_FORMAT_IEEE_FLOAT_TAG = 3;
constexpr uint16_t WAVE_FORMAT_EXTENSIBLE_TAG = 0xFFFE;

struct WaveFormat {
  uint16_t format_tag = 0;
  uint16_t channels = 0;
  uint32_t samples_per_sec = 0;
  uint32_t avg_bytes_per_sec = 0;
  uint16_t block_align = 0;
  uint16_t bits_per_sample = 0;
  uint16_t extra_size = 0;
  std::vector<uint8_t> extra;  // extra_size bytes
};
