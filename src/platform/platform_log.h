#pragma once
// The platform sits below the program's log; whoever owns the log points this hook at it.

using PlatformLogHook = void (*)(const char* line);
extern PlatformLogHook g_platform_log;

// Formats one line (at most 255 characters) and hands it to the hook, if one is set.
void platform_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
