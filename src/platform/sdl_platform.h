#pragma once
// The desktop through SDL2: one window, its events in Windows terms, the millisecond clock.

#include "platform/platform.h"

struct SDL_Window;

class SdlPlatform : public Platform {
 public:
  SdlPlatform();
  ~SdlPlatform() override;

  // False when SDL's video could not start, or found no display and fell back to a driver that
  // shows nothing without being asked to (SDL_VIDEODRIVER unset); error() says why.
  bool ok() const { return ok_; }
  const char* error() const { return error_; }

  bool open_window(const WindowSpec& window_spec) override;
  void close_window() override;
  bool has_window() const override { return window_ != nullptr; }
  void show_window() override;
  void place_window(int x, int y, int width, int height) override;
  void set_maximised() override;
  void set_fullscreen(bool fullscreen) override;
  void client_size(int& width, int& height) const override;
  void screen_size(int& width, int& height) const override;
  void max_client_size(int& width, int& height) const override;
  void set_title(const char* title) override;
  void set_icon(const uint32_t* argb, int width, int height) override;
  bool open_splash(const char* title, int width, int height) override;
  void show_splash(const uint32_t* argb) override;
  void close_splash() override;

  bool poll_event(Event& out) override;
  void post_event(const Event& event) override;

  int now_ms() override;
  void sleep_ms(int ms) override;
  bool key_held(int key) const override;
  void set_cursor(CursorKind cursor) override;
  void* native_window() const override { return window_; }

 private:
  bool translate(const void* sdl_event, Event& out);
  bool translate_window(int window_event, Event& out);
  bool translate_key(int vk, bool down, bool repeat, bool shift, Event& out);

  bool ok_ = false;
  char error_[256] = {};
  SDL_Window* window_ = nullptr;
  SDL_Window* splash_ = nullptr;
  int splash_width_ = 0, splash_height_ = 0;
  WindowSpec spec_;
  unsigned user_event_ = 0;
  bool alt_alone_ = false;  // Alt is down and nothing else was pressed since
  bool keys_[256] = {};
  // The character a key typed that SDL's text input leaves out (Backspace, Enter, Tab), handed
  // out after its key-down event, as the key's character message follows it on Windows.
  int typed_control_ = 0;
  void* cursors_[4] = {};
};

// Maps an SDL keycode to a Windows virtual-key code; 0 when it has none.
int sdl_key_to_virtual_key(int sdl_keycode);
