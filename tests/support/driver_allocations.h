#pragma once
// The GL driver keeps some allocations until the process ends, and unloads the module that made
// them, so the leak checker cannot name them. Allocations made while one of these lives are not
// reported; our own code's leaks are found by the tests that run without a driver.

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
struct IgnoreDriverAllocations {
  IgnoreDriverAllocations() { __lsan_disable(); }
  ~IgnoreDriverAllocations() { __lsan_enable(); }
  IgnoreDriverAllocations(const IgnoreDriverAllocations&) = delete;
  IgnoreDriverAllocations& operator=(const IgnoreDriverAllocations&) = delete;
};
#else
struct IgnoreDriverAllocations {};
#endif
