#pragma once
// Rendering tests draw through SDL's offscreen video driver (EGL into memory, no X server).

class SdlPlatform;

// One video system and window for the whole run: quitting it unloads the GL driver, whose own
// allocations would then show up as leaks under the sanitizer build.
SdlPlatform* shared_offscreen_platform();
// That platform with its window of width x height (opened the first time, kept for the run:
// closing the last window unloads the driver); false when there is no video system or window.
bool offscreen_window(int width, int height);

struct Rgb {
  int r, g, b;
};
