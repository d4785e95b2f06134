#pragma once
// Names for parameterised cases that CTest can find again (ctest -R, --rerun-failed): without
// them gtest names a struct case by its raw bytes, pointers included, which change every build.
// Each case type has a PrintTo beside it; the name is made from what it prints.

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>

// "<index>_<text>": each run of characters other than letters and digits becomes one '_', and
// the text is cut to 40 characters. The index keeps cases of the same text apart.
inline std::string case_name(size_t index, const std::string& text) {
  std::string out = std::to_string(index) + "_";
  for (char c : text) {
    if (out.size() >= 44) break;
    if (std::isalnum(static_cast<unsigned char>(c))) out += c;
    else if (out.back() != '_') out += '_';
  }
  while (out.back() == '_') out.pop_back();
  return out;
}

// The name generator of INSTANTIATE_TEST_SUITE_P.
struct NamedByCase {
  template <class Info>
  std::string operator()(const Info& info) const {
    return case_name(info.index, ::testing::PrintToString(info.param));
  }
};
