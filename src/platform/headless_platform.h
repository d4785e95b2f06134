/*
 * Holds the state behind the pretend desktop and the accessors through which a test steers it and
 * looks at the outcome. A test scripts events and moves the clock, the program's loop polls and
 * sleeps through the Platform interface, and both act on the same queue and clock.
 */
#pragma once
// A platform without a desktop: events come from a script, each due at a time on a clock that
// moves only when the loop sleeps or the test advances it.

#include "platform/platform.h"

#include <cstddef>
#include <deque>
#include <vector>

class HeadlessPlatform : public Platform {
 public:
  // Queues an event that becomes visible once the clock reaches at_ms.
  void script_event(int at_ms, const Event& event);
  // Moves time without adding to slept_ms(), which counts only what sleep_ms() was asked for.
  void advance(int ms) { clock_ms_ += ms; }
  void set_clock(int ms) { clock_ms_ = ms; }
  void set_key_held(int key, bool held);
  // A window that is already maximised keeps its client size until it is maximised or opened
  // again.
  void set_screen(int width, int height) {
    screen_w_ = width;
    screen_h_ = height;
  }

  int slept_ms() const { return slept_ms_; }
  const WindowSpec& last_spec() const { return spec_; }
  int placed_x() const { return placed_x_; }
  int placed_y() const { return placed_y_; }
  bool maximised() const { return maximised_; }
  bool fullscreen() const { return fullscreen_; }

  bool open_window(const WindowSpec& window_spec) override;
  // Only the flag drops: the last spec, position and client size stay readable.
  void close_window() override { open_ = false; }
  bool has_window() const override { return open_; }
  void show_window() override {}
  void place_window(int x, int y, int width, int height) override;
  void set_maximised() override;
  // Only the flag changes; client_size() reports the same size as before.
  void set_fullscreen(bool fullscreen) override { fullscreen_ = fullscreen; }
  void client_size(int& width, int& height) const override;
  void screen_size(int& width, int& height) const override;
  void max_client_size(int& width, int& height) const override;
  void set_title(const char*) override {}
  void set_icon(const uint32_t*, int, int) override {}
  bool open_splash(const char* title, int width, int height) override;
  void show_splash(const uint32_t* argb) override;
  // The recorded frames are kept, and a later splash adds to them.
  void close_splash() override { splash_open_ = false; }
  bool splash_open() const { return splash_open_; }
  // Every picture the splash showed, in order.
  const std::vector<std::vector<uint32_t>>& splash_frames() const { return splash_frames_; }

  bool poll_event(Event& out) override;
  void post_event(const Event& event) override;

  int now_ms() override { return clock_ms_; }
  void sleep_ms(int ms) override;
  bool key_held(int key) const override;
  void set_cursor(CursorKind) override {}
  void* native_window() const override { return nullptr; }

 private:
  struct Scripted {
    int at_ms;
    Event event;
  };
  // Sorted by at_ms, so checking the front is enough to know whether anything is due.
  std::deque<Scripted> queue_;
  int clock_ms_ = 0;
  int slept_ms_ = 0;
  bool keys_[256] = {};
  bool open_ = false;
  bool maximised_ = false;
  bool fullscreen_ = false;
  WindowSpec spec_;
  bool splash_open_ = false;
  // Pixels copied for each splash frame, so the picture given to show_splash() must hold at least
  // this many.
  size_t splash_pixels_ = 0;
  std::vector<std::vector<uint32_t>> splash_frames_;
  int placed_x_ = 0, placed_y_ = 0;
  // The client size reported until a window is opened, placed or resized.
  int client_w_ = 640, client_h_ = 480;
  int screen_w_ = 1920, screen_h_ = 1080;
};
