#pragma once
// The platform sits below the program's log; whoever owns the log points this hook at it.

#include <cstdarg>

using PlatformLogHook = void (*)(const char* line);
extern PlatformLogHook g_platform_log;

// Formats one line (at most 255 characters) and hands it to the hook, if one is set.
void platform_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same after a prefix, for the loggers that say where a line comes from.
void platform_log_v(const char* prefix, const char* format, va_list args);
