// The full-screen modes from SDL's mode list, through the video driver that needs no display.

#include "platform/render_device.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(DisplayModes, ListsTheDisplaysModesOfAFormatWithinTheCallersRoom) {
  DisplayMode modes[8];
  EXPECT_EQ(display_modes(FMT_X8R8G8B8, modes, 8), 0);  // no video system yet
  const char* before = std::getenv("SDL_VIDEODRIVER");
  std::string saved = before ? before : "";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  int wide = display_modes(FMT_X8R8G8B8, modes, 8);
  int narrow = display_modes(FMT_R5G6B5, modes + wide, 8 - wide);
  ASSERT_GE(wide + narrow, 1);
  for (int i = 0; i < wide + narrow; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(modes[i].width, 0);
    EXPECT_GT(modes[i].height, 0);
    EXPECT_GT(modes[i].refresh_rate, 0);  // never left unknown
    EXPECT_EQ(modes[i].format, i < wide ? FMT_X8R8G8B8 : FMT_R5G6B5);
  }
  EXPECT_EQ(display_modes(FMT_X8R8G8B8, modes, 0), 0);
  EXPECT_EQ(display_modes(FMT_X8R8G8B8, nullptr, 8), 0);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (before) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
