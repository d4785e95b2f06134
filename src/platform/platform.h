#pragma once
// The window, its events, the clock and the keyboard state: the program's only view of the
// desktop. The SDL implementation drives the real program; the headless one drives tests.

#include <cstdint>

enum class EventKind : uint8_t {
  none,
  close,  // the user asked to close the window
  minimised,
  restored,
  resized,  // width, height: the new client size
  activated,
  deactivated,
  system_menu_key,  // Alt pressed and released alone, or F10
  key_down,         // key: Windows virtual-key code; repeat: auto-repeat
  key_up,
  character,   // ch: the typed character (Latin-1; other characters are not delivered)
  mouse_move,  // x, y: client pixels
  mouse_down,  // button: 0 left, 1 right, 2 middle
  mouse_up,
  mouse_wheel,  // wheel: +120 per notch away from the user, as Windows reports it
  music_ended,  // the current music track finished
  quit,         // key: the exit code; the main loop ends when it removes this event
};

struct Event {
  EventKind kind = EventKind::none;
  int key = 0;
  int ch = 0;
  int x = 0, y = 0;
  int button = 0;
  int wheel = 0;
  int width = 0, height = 0;
  bool repeat = false;
  bool shift = false;  // key_down, key_up: Shift was held when the key went down or up
};

enum class CursorKind : uint8_t { arrow, four_way, left_right, up_down };

// Where and how the main window opens. Sizes are of the client area.
struct WindowSpec {
  const char* title = "";
  int x = 0, y = 0;
  int width = 640, height = 480;
  bool maximised = false;
  bool fullscreen = false;
  bool borderless = false;
};

class Platform {
 public:
  virtual ~Platform() = default;

  virtual bool open_window(const WindowSpec& window_spec) = 0;
  virtual void close_window() = 0;
  virtual bool has_window() const = 0;
  // Shows the window as the window_spec said, or places it anew.
  virtual void show_window() = 0;
  virtual void place_window(int x, int y, int width, int height) = 0;
  virtual void set_maximised() = 0;
  virtual void set_fullscreen(bool fullscreen) = 0;
  virtual void client_size(int& width, int& height) const = 0;
  virtual void screen_size(int& width, int& height) const = 0;
  // The client size of a maximised window on this screen.
  virtual void max_client_size(int& width, int& height) const = 0;
  virtual void set_title(const char* title) = 0;
  // The window's icon: width x height ARGB pixels, row 0 at the top.
  virtual void set_icon(const uint32_t* argb, int width, int height) = 0;

  // The start-up splash: a borderless window of width x height centred on the screen, shown
  // before the main window, with a picture drawn by the program. False when it cannot open.
  virtual bool open_splash(const char* title, int width, int height) = 0;
  // Shows width x height ARGB pixels (row 0 at the top) of the size it was opened with.
  virtual void show_splash(const uint32_t* argb) = 0;
  virtual void close_splash() = 0;

  // Removes the next waiting event; false when none is waiting. Never blocks.
  virtual bool poll_event(Event& out) = 0;
  // Queues an event for the main loop (music end is posted this way).
  virtual void post_event(const Event& event) = 0;

  virtual int now_ms() = 0;
  virtual void sleep_ms(int ms) = 0;
  // Whether a key (Windows virtual-key code) is held now.
  virtual bool key_held(int key) const = 0;
  virtual void set_cursor(CursorKind cursor) = 0;

  // The library window behind the platform, for the render device (null when headless).
  virtual void* native_window() const = 0;
};

// The platform the program runs on; set by whoever owns it (the entry point or a test).
extern Platform* g_platform;

// Whether a key (Windows virtual-key code) is held now; false without a platform.
bool key_held_now(int key);
