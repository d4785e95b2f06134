#pragma once
// Reads a data file line by line. CR LF, LF alone and CR alone all end a line; a line longer
// than the caller's buffer is reported as overlong and its rest is dropped, so it never turns
// into further lines.

#include <cstdio>

// The largest magnitude a number read from a situation, robot or component file may have
// (positions, sizes, scales). Larger ones, NaN and infinity are refused where they are read:
// past this the physics world's space cannot place a body.
constexpr float kLargestFileNumber = 1e9f;
// Whether each of the n values is finite and within ±kLargestFileNumber.
bool file_numbers_in_range(const float* values, int n);

class TextFileLines {
 public:
  TextFileLines() = default;
  ~TextFileLines();
  TextFileLines(const TextFileLines&) = delete;
  TextFileLines& operator=(const TextFileLines&) = delete;

  // Opens a data name ("components\cart.cfg") through the data folder; false when refused or
  // missing.
  bool open(const char* data_name);
  void close();
  // The next line into text (at most size - 1 characters, zero-terminated, without its end).
  // overlong is set when characters were dropped. False at the end of the file.
  bool next(char* text, int size, bool& overlong);
  // Number of the line next() returned last, from 1.
  int line_number() const { return line_number_; }

 private:
  std::FILE* file_ = nullptr;
  int line_number_ = 0;
};
