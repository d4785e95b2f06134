// Running a compiled program allocates nothing: every stack is a fixed array in the Program.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "program_test_host.h"

namespace {
// Initialised at compile time, so allocations made before main can already be counted.
std::atomic<long> g_allocations{0};
}

// Replaces the global operator for the whole test program, so the framework's allocations are
// counted too and only differences mean anything. Size 0 becomes 1 because malloc(0) may return
// null, which would look like a failure.
void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Memory from malloc must go back through free, so every matching form of delete is replaced as
// well.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(Allocation, NoneDuring100000Steps) {
  TestHost host;
  host.record_log = false;
  auto p = make_program(&host);
  load_text(*p,
            "top\r\n"
            "for i = 1 to 10 step 2\r\n"
            "x = x + sin(i) * 2 - min(i, 3) ^ 2\r\n"
            "if x > 100 then x = 0 else y = y + 1\r\n"
            "call sub\r\n"
            "next\r\n"
            "while n < 3\r\n"
            "n++\r\n"
            "if n == 2 then continue\r\n"
            "z = var(#x + 1) + rand + time\r\n"
            "next\r\n"
            "n = 0\r\n"
            "goto top\r\n"
            "sub\r\n"
            ">>>\r\n"
            "k = (k + 1) % 7\r\n"
            "<<<\r\n"
            "return\r\n");
  // Taken after loading, so what compiling allocates does not count.
  long before = g_allocations.load();
  int steps = 0;
  for (; steps < 100000; ++steps) {
    host.clock += 1;
    if (!p->step(false)) break;
  }
  // Read before the checks, which may allocate themselves.
  long after = g_allocations.load();
  EXPECT_EQ(steps, 100000);
  EXPECT_EQ(after - before, 0);
  // Shows that the else branch really ran.
  EXPECT_GT(value_of(*p, "y"), 0.0f);
}

}  // namespace
