/*
 * Holds the global platform and log hook; while they are null, keys read as released and log lines
 * are dropped.
 */
#include "platform/platform.h"
#include "platform/platform_log.h"

#include <cstdarg>
#include <cstdio>

Platform* g_platform = nullptr;
PlatformLogHook g_platform_log = nullptr;

bool key_held_now(int key) { return g_platform && g_platform->key_held(key); }

void platform_log_v(const char* prefix, const char* format, va_list args) {
  if (!g_platform_log) return;
  char line[256];
  int n = std::snprintf(line, sizeof line, "%s", prefix);
  if (n < 0) n = 0;
  // snprintf returns the full length wanted, so a prefix of 256 or more skips the message.
  if (n < static_cast<int>(sizeof line)) std::vsnprintf(line + n, sizeof line - n, format, args);
  g_platform_log(line);
}

void platform_log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  platform_log_v("", format, args);
  va_end(args);
}
