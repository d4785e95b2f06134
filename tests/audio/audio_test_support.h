#pragma once
// Authoring wave files and measuring what a loopback sound device renders.

#include "platform/sound_device.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace audio_test {

// The pieces of a wave file; the sizes in the headers can be made to lie.
struct WaveSpec {
  uint16_t format_tag = WAVE_FORMAT_PCM_TAG;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 16;
  int block_align = -1;           // -1: channels * bits / 8
  bool write_extra_size = false;  // non-PCM records carry their extra size
  std::vector<uint8_t> extra;     // bytes behind the extra size
  int fmt_size = -1;              // -1: the real size
  std::vector<uint8_t> data;
  int data_size = -1;             // -1: the real size
  int riff_size = -1;             // -1: the real size
  std::string chunk_before_data;  // raw bytes of a chunk placed between fmt and data
  bool omit_data = false;
};

inline void put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

inline std::string make_wave(const WaveSpec& w) {
  std::string fmt;
  put16(fmt, w.format_tag);
  put16(fmt, w.channels);
  put32(fmt, w.rate);
  int align = w.block_align >= 0 ? w.block_align : w.channels * w.bits / 8;
  put32(fmt, w.rate * static_cast<uint32_t>(align));
  put16(fmt, static_cast<uint32_t>(align));
  put16(fmt, w.bits);
  if (w.write_extra_size) {
    put16(fmt, static_cast<uint32_t>(w.extra.size()));
    fmt.append(w.extra.begin(), w.extra.end());
  }
  std::string body = "WAVE";
  body += "fmt ";
  put32(body,
        w.fmt_size >= 0 ? static_cast<uint32_t>(w.fmt_size) : static_cast<uint32_t>(fmt.size()));
  body += fmt;
  if (fmt.size() & 1) body += '\0';
  body += w.chunk_before_data;
  if (!w.omit_data) {
    body += "data";
    put32(body, w.data_size >= 0 ? static_cast<uint32_t>(w.data_size)
                                 : static_cast<uint32_t>(w.data.size()));
    body.append(w.data.begin(), w.data.end());
  }
  std::string file = "RIFF";
  put32(file,
        w.riff_size >= 0 ? static_cast<uint32_t>(w.riff_size) : static_cast<uint32_t>(body.size()));
  return file + body;
}

// 16-bit mono sine samples as little-endian bytes.
inline std::vector<uint8_t> sine16(double frequency, uint32_t rate, int frames,
                                   double amplitude = 0.5) {
  std::vector<uint8_t> out;
  for (int i = 0; i < frames; ++i) {
    double v = amplitude * std::sin(2.0 * M_PI * frequency * i / rate);
    auto s = static_cast<int16_t>(std::lround(v * 32767.0));
    out.push_back(static_cast<uint8_t>(s & 0xFF));
    out.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
  }
  return out;
}

inline WaveFormat pcm16_mono(uint32_t rate) {
  WaveFormat f;
  f.format_tag = WAVE_FORMAT_PCM_TAG;
  f.channels = 1;
  f.samples_per_sec = rate;
  f.bits_per_sample = 16;
  f.block_align = 2;
  f.avg_bytes_per_sec = rate * 2;
  return f;
}

inline std::vector<float> render(SoundDevice& device, int frames) {
  std::vector<float> out(static_cast<size_t>(frames));
  device.render(out.data(), frames);
  return out;
}

inline double rms(const std::vector<float>& s) {
  double sum = 0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

// The dominant frequency from the rising zero crossings (interpolated) of a clean tone.
inline double tone_frequency(const std::vector<float>& s, int rate) {
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      double t = static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  return (crossings - 1) * rate / (last - first);
}

}  // namespace audio_test
