#include "platform/platform.h"
#include "platform/platform_log.h"

#include <cstdarg>
#include <cstdio>

Platform* g_platform = nullptr;
PlatformLogHook g_platform_log = nullptr;

void platform_log(const char* format, ...) {
  if (!g_platform_log) return;
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  g_platform_log(line);
}
