/*
 * Plays a desktop from memory on a clock that starts at zero. Scripted and posted events share one
 * queue sorted by due time, and poll_event() releases its front once the clock has reached it.
 * Window calls only change stored sizes and flags, which the size queries read back.
 */
#include "platform/headless_platform.h"

#include <algorithm>

// Window decorations of the pretend desktop, so that the maximised client area is smaller than
// the screen as it is on a real one.
static constexpr int kFrame = 4;
static constexpr int kCaption = 24;

void HeadlessPlatform::script_event(int at_ms, const Event& event) {
  // Keep the queue ordered by due time; events due at the same time keep their order.
  auto pos = std::upper_bound(queue_.begin(), queue_.end(), at_ms,
                              [](int t, const Scripted& s) { return t < s.at_ms; });
  // With 10, 20 and 30 queued, another event for 20 goes between the existing 20 and the 30.
  queue_.insert(pos, Scripted{at_ms, event});
}

void HeadlessPlatform::set_key_held(int key, bool held) {
  if (key >= 0 && key < 256) keys_[key] = held;
}

bool HeadlessPlatform::open_splash(const char*, int width, int height) {
  // A width or height of zero or less leaves the splash closed, and show_splash() then records
  // nothing.
  splash_open_ = width > 0 && height > 0;
  splash_pixels_ = splash_open_ ? static_cast<size_t>(width) * height : 0;
  return splash_open_;
}

void HeadlessPlatform::show_splash(const uint32_t* argb) {
  if (splash_open_ && argb) splash_frames_.emplace_back(argb, argb + splash_pixels_);
}

bool HeadlessPlatform::open_window(const WindowSpec& window_spec) {
  spec_ = window_spec;
  open_ = true;
  placed_x_ = window_spec.x;
  placed_y_ = window_spec.y;
  client_w_ = window_spec.width;
  client_h_ = window_spec.height;
  maximised_ = window_spec.maximised;
  fullscreen_ = window_spec.fullscreen;
  // Maximising replaces the requested client size but keeps the requested position.
  if (maximised_) max_client_size(client_w_, client_h_);
  return true;
}

void HeadlessPlatform::place_window(int x, int y, int width, int height) {
  placed_x_ = x;
  placed_y_ = y;
  client_w_ = width;
  client_h_ = height;
  maximised_ = false;
}

void HeadlessPlatform::set_maximised() {
  maximised_ = true;
  max_client_size(client_w_, client_h_);
}

void HeadlessPlatform::client_size(int& width, int& height) const {
  width = client_w_;
  height = client_h_;
}

void HeadlessPlatform::screen_size(int& width, int& height) const {
  width = screen_w_;
  height = screen_h_;
}

void HeadlessPlatform::max_client_size(int& width, int& height) const {
  // On the default 1920 x 1080 screen this gives 1912 x 1048.
  width = screen_w_ - 2 * kFrame;
  height = screen_h_ - 2 * kFrame - kCaption;
}

bool HeadlessPlatform::poll_event(Event& out) {
  if (queue_.empty() || queue_.front().at_ms > clock_ms_) return false;
  out = queue_.front().event;
  queue_.pop_front();
  // The client size changes when the event is taken out, not when it is queued, so client_size()
  // agrees with what the loop has been told.
  if (out.kind == EventKind::resized) {
    client_w_ = out.width;
    client_h_ = out.height;
  }
  return true;
}

// Due at once, but behind events already due at or before the present time.
void HeadlessPlatform::post_event(const Event& event) { script_event(clock_ms_, event); }

void HeadlessPlatform::sleep_ms(int ms) {
  if (ms <= 0) return;
  clock_ms_ += ms;
  slept_ms_ += ms;
}

bool HeadlessPlatform::key_held(int key) const { return key >= 0 && key < 256 && keys_[key]; }
