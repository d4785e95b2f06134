// Converts a text model file into the binary form (fixtures for tests and the fuzz corpus).
// Build: g++ -std=c++20 -Isrc tools/x_to_binary.cpp src/platform/xfile_reader.cpp -o x_to_binary
// Use:   x_to_binary in.x out.x [64]

#include "xfile_binary_writer.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s in.x out.x [64]\n", argv[0]);
    return 2;
  }
  XFile file;
  std::string error;
  if (!read_xfile(argv[1], file, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::vector<uint8_t> bytes =
      write_binary_xfile(file, argc > 3 && std::string(argv[3]) == "64" ? 8 : 4);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 1;
}
