// Compiles arbitrary bytes as a program, runs it for a bounded number of steps (every third in
// debug mode) with the tables' bounds checked after each, and lists and describes every line.

#include "program/program.h"

#include <cstddef>
#include <cstdint>

namespace {

class FuzzHost : public ProgramHost {
 public:
  uint32_t now_ms() override { return clock += 3; }
  uint32_t clock = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Program* program = [] {
    auto* p = new Program;
    p->allocate_buffers();
    return p;
  }();
  FuzzHost host;
  program->host = &host;
  program->clear();
  program->set_source(reinterpret_cast<const char*>(data), static_cast<int>(size));
  program->compile();
  program->reset();
  program->check_invariants();
  for (int k = 0; k < 2000 && program->step(k % 3 == 0); ++k) program->check_invariants();
  char text[256];
  for (int line = 0; line < program->line_count; ++line) {
    program->format_line(line, text, sizeof text, line % 2 == 0);
    for (int t = 0; t < 3; ++t) program->describe_token(line, t, text, sizeof text);
  }
  program->host = null_program_host();
  return 0;
}
