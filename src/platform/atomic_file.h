#pragma once
// Writing a data file so that a failure never costs the old one: the text goes to a temporary
// file in the same folder, which then replaces the old file in one rename.

#include <cstddef>
#include <string>

// Writes size bytes to the data name (for example "situations\a.txt"). On failure the old file
// stays as it was, "Could not write <name>" is logged and the result is false.
bool write_data_file(const std::string& name, const void* data, size_t size);
inline bool write_data_file(const std::string& name, const std::string& text) {
  return write_data_file(name, text.data(), text.size());
}

// Appends a printf-style piece (at most 511 characters) to the text of a file being built.
void append_format(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A write that failed while the program ends, when no status line is left to show it and the
// log may not reach the disk either: "quorvane: Could not write <name>" on standard error.
void report_failed_write_at_exit(const char* name);
