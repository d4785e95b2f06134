/*
 * Reads game controllers through SDL and scales them to the program's own units. open_all fills a
 * gapless list of devices, and the index given to the other methods is a place in that list. read
 * delivers nothing until acquire(true) has been called, while source_mask and name work on open
 * devices regardless.
 */
#include "platform/joystick_devices.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

namespace {

// SDL numbers a controller's axes; they are taken in the order the sources are numbered.
constexpr int kSdlAxisRange = 32768;

// Angles are hundredths of a degree clockwise from up, so right-down is 13500. The centred hat
// falls to the default.
uint32_t hat_to_pov(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return kPovCentred;
  }
}

class SdlJoystickDevices : public JoystickDevices {
 public:
  SdlJoystickDevices() { started_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0; }
  ~SdlJoystickDevices() override {
    close_all();
    if (started_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }

  int open_all() override {
    close_all();
    if (!started_) return 0;
    int n = SDL_NumJoysticks();
    // A device that fails to open is skipped, so an index here can differ from SDL's device index.
    for (int i = 0; i < n && count_ < kMaxJoysticks; ++i) {
      SDL_Joystick* j = SDL_JoystickOpen(i);
      if (j) devices_[count_++] = j;
    }
    return count_;
  }

  void close_all() override {
    for (int i = 0; i < count_; ++i)
      if (devices_[i]) SDL_JoystickClose(devices_[i]);
    std::fill(devices_, devices_ + kMaxJoysticks, nullptr);
    count_ = 0;
  }

  bool read(int i, JoystickState& out) override {
    if (!acquired_ || i < 0 || i >= count_ || !devices_[i]) return false;
    SDL_Joystick* j = devices_[i];
    // Refreshes the state at once, so the values do not depend on when events were last polled.
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(j)) return false;
    out = JoystickState{};
    int axes = std::min(SDL_JoystickNumAxes(j), kJoystickSources);
    for (int a = 0; a < axes; ++a) {
      int raw = SDL_JoystickGetAxis(j, a);
      // The full left -32768 gives -1000; the full right 32767 gives 999, because the division
      // drops the fraction.
      out.source[a] = std::clamp(raw * 1000 / kSdlAxisRange, -1000, 1000);
    }
    int buttons = std::min(SDL_JoystickNumButtons(j), kJoystickButtons);
    for (int b = 0; b < buttons; ++b) out.button[b] = SDL_JoystickGetButton(j, b) != 0;
    if (SDL_JoystickNumHats(j) > 0) out.pov = hat_to_pov(SDL_JoystickGetHat(j, 0));
    return true;
  }

  uint16_t source_mask(int i) const override {
    if (i < 0 || i >= count_ || !devices_[i]) return 0;
    int axes = std::min(SDL_JoystickNumAxes(devices_[i]), kJoystickSources);
    // One bit per axis: three axes give (1 << 3) - 1 = 0x07, and a hat adds bit 7. The max keeps
    // SDL's negative error count out of the shift.
    uint16_t mask = static_cast<uint16_t>((1u << std::max(axes, 0)) - 1u);
    if (SDL_JoystickNumHats(devices_[i]) > 0) mask |= 0x80;
    return mask;
  }

  bool name(int i, char* out, int size) const override {
    if (size <= 0) return false;
    // A bad index still leaves out as an empty string.
    out[0] = '\0';
    if (i < 0 || i >= count_ || !devices_[i]) return false;
    const char* n = SDL_JoystickName(devices_[i]);
    std::snprintf(out, static_cast<size_t>(size), "%s", n ? n : "");
    return true;
  }

  void acquire(bool on) override { acquired_ = on; }

 private:
  bool started_ = false;
  bool acquired_ = false;
  int count_ = 0;
  SDL_Joystick* devices_[kMaxJoysticks] = {};
};

}  // namespace

JoystickDevices* create_sdl_joystick_devices() { return new SdlJoystickDevices; }
