/*
 * Turns a parsed model tree into a byte vector: a 16-byte header, one template declaration, then
 * the top-level objects in order. Objects are written recursively, each as its type, optional
 * name, values and children between an opening and a closing token. Everything is appended to one
 * buffer through the small word, dword and text helpers, which fix the byte order and the length
 * prefixes.
 */
#pragma once
// Writes a parsed model tree in the binary form of the .x format, for test fixtures: whole
// numbers go out as integer lists and the rest as float lists (32- or 64-bit), strings with their
// terminator, references as { name }. A template declaration leads, as real files have.

#include "platform/xfile_reader.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace xbin {

// Low byte first, whatever the host's byte order: 0x1234 goes out as 34 12.
inline void word(std::vector<uint8_t>& out, uint16_t w) {
  out.push_back(static_cast<uint8_t>(w));
  out.push_back(static_cast<uint8_t>(w >> 8));
}
inline void dword(std::vector<uint8_t>& out, uint32_t d) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(d >> (8 * i)));
}
inline void text(std::vector<uint8_t>& out, uint16_t token, const std::string& s) {
  word(out, token);
  dword(out, static_cast<uint32_t>(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}

// The upper bound is the largest 32-bit unsigned value, so the cast in values cannot overflow.
// Negative numbers, fractions and NaN fail the test and go out as floats.
inline bool whole(double v) { return v >= 0 && v <= 4294967295.0 && v == std::floor(v); }

// Neighbouring numbers of the same kind share one list, and a string ends the run. For example 3,
// 1, 0.5, 2 becomes an integer list of two, a float list of one and an integer list of one, so a
// float array holding a whole number is split.
inline void values(std::vector<uint8_t>& out, const XObject& o, int float_bytes) {
  size_t i = 0;
  while (i < o.values.size()) {
    const XValue& v = o.values[i];
    if (v.is_string()) {
      text(out, 2, o.strings[static_cast<size_t>(v.string_index)]);
      word(out, 20);  // ;
      ++i;
      continue;
    }
    bool ints = whole(v.number);
    size_t j = i;
    while (j < o.values.size() && !o.values[j].is_string() && whole(o.values[j].number) == ints)
      ++j;
    word(out, ints ? 6 : 7);
    dword(out, static_cast<uint32_t>(j - i));
    for (; i < j; ++i) {
      double d = o.values[i].number;
      if (ints) {
        dword(out, static_cast<uint32_t>(d));
      } else if (float_bytes == 4) {
        float f = static_cast<float>(d);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        dword(out, bits);
      } else {
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        // The low half goes first, which keeps all eight bytes in little-endian order.
        dword(out, static_cast<uint32_t>(bits));
        dword(out, static_cast<uint32_t>(bits >> 32));
      }
    }
  }
}

// A reference carries only its name; its type, values and children are not written.
inline void object(std::vector<uint8_t>& out, const XObject& o, int float_bytes) {
  if (o.is_reference) {
    word(out, 10);
    text(out, 1, o.name);
    word(out, 11);
    return;
  }
  text(out, 1, o.type);
  if (!o.name.empty()) text(out, 1, o.name);
  word(out, 10);
  values(out, o, float_bytes);
  for (const XObject& child : o.children) object(out, child, float_bytes);
  word(out, 11);
}

}  // namespace xbin

// Pass 4 or 8 for float_bytes: the header announces the float size, and it must match what values
// writes.
inline std::vector<uint8_t> write_binary_xfile(const XFile& file, int float_bytes = 4) {
  std::string header = float_bytes == 8 ? "xof 0303bin 0064" : "xof 0303bin 0032";
  std::vector<uint8_t> out(header.begin(), header.end());
  // template Header { <guid> WORD major; WORD minor; DWORD flags; }
  xbin::word(out, 31);
  xbin::text(out, 1, "Header");
  xbin::word(out, 10);
  xbin::word(out, 5);
  // The 16 identifier bytes, 0x40 to 0x4F, follow their token directly, without a length.
  for (int i = 0; i < 16; ++i) out.push_back(static_cast<uint8_t>(0x40 + i));
  for (const char* member : {"major", "minor", "flags"}) {
    xbin::word(out, std::strcmp(member, "flags") == 0 ? 41 : 40);
    xbin::text(out, 1, member);
    xbin::word(out, 20);
  }
  xbin::word(out, 11);
  for (const XObject& o : file.objects) xbin::object(out, o, float_bytes);
  return out;
}
