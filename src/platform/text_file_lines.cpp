/*
 * Bytes are read one at a time from a file opened in binary mode, so the three kinds of line end
 * are told apart here and not by the C library.
 */
#include "platform/text_file_lines.h"

#include "platform/paths.h"

#include <cmath>
#include <filesystem>

TextFileLines::~TextFileLines() { close(); }

bool TextFileLines::open(const char* data_name) {
  close();
  line_number_ = 0;
  std::filesystem::path path;
  if (!data_name || !resolve_data_path(data_name, path)) return false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  file_ = std::fopen(path.c_str(), "rb");
  return file_ != nullptr;
}

void TextFileLines::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool TextFileLines::next(char* text, int size, bool& overlong) {
  overlong = false;
  if (!file_ || !text || size <= 0) return false;
  int length = 0;
  int c = std::fgetc(file_);
  // Only an end of file before the first byte ends the reading: a last line without a line end is
  // still returned, and a final line end adds no empty line.
  if (c == EOF) return false;
  while (c != EOF && c != '\n' && c != '\r') {
    if (length < size - 1) text[length++] = static_cast<char>(c);
    else overlong = true;
    c = std::fgetc(file_);
  }
  if (c == '\r') {
    int after = std::fgetc(file_);
    // The byte after a lone CR already belongs to the next line, so it goes back.
    if (after != '\n' && after != EOF) std::ungetc(after, file_);
  }
  text[length] = '\0';
  ++line_number_;
  return true;
}

bool file_numbers_in_range(const float* values, int n) {
  for (int i = 0; i < n; ++i)
    if (!(std::fabs(values[i]) <= kLargestFileNumber)) return false;  // NaN fails too
  return true;
}
