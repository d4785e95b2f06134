// Keys that type a control character deliver it after their key-down event, as text input
// does not: edit boxes take Backspace, Enter and Tab as characters.

#include "platform/sdl_platform.h"
#include "platform/virtual_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

std::vector<Event> events_after_key(SdlPlatform& platform, SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
  std::vector<Event> out;
  Event event;
  while (platform.poll_event(event)) out.push_back(event);
  return out;
}

TEST(SdlTypedKeys, BackspaceEnterAndTabFollowTheirKeyWithTheirCharacter) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  SdlPlatform platform;
  ASSERT_TRUE(platform.ok()) << platform.error();
  struct Case {
    SDL_Keycode key;
    int vk, ch;
  } cases[] = {{SDLK_BACKSPACE, VK_BACK, 8}, {SDLK_RETURN, VK_RETURN, 13}, {SDLK_TAB, VK_TAB, 9}};
  for (const Case& c : cases) {
    std::vector<Event> events = events_after_key(platform, c.key);
    ASSERT_EQ(events.size(), 2u) << c.vk;
    EXPECT_EQ(events[0].kind, EventKind::key_down);
    EXPECT_EQ(events[0].key, c.vk);
    EXPECT_EQ(events[1].kind, EventKind::character);
    EXPECT_EQ(events[1].ch, c.ch);
  }
  std::vector<Event> left = events_after_key(platform, SDLK_LEFT);
  ASSERT_EQ(left.size(), 1u);  // other keys type nothing
  EXPECT_EQ(left[0].kind, EventKind::key_down);
}

}  // namespace
