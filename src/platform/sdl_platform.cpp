/*
 * Runs the desktop side of the program on SDL: a main window, an optional splash window, input,
 * cursors and the clock. poll_event pulls SDL events and passes them through translate, which
 * hands window and key events to their own helpers and drops what the program has no use for. The
 * key helper also keeps state between events: held keys, a lone Alt press and a pending control
 * character. After a failed start ok_ stays false, and the methods that need SDL's video check it
 * or find no window to work on.
 */
#include "platform/sdl_platform.h"

#include "platform/virtual_keys.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Drivers that show nothing. SDL falls back to them when there is no display, and a program
// that nobody can see would run on forever; they count only when asked for by name.
bool is_invisible_driver(const char* name) {
  return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

}  // namespace

SdlPlatform::SdlPlatform() {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::snprintf(error_, sizeof error_, "Cannot start the video system: %s", SDL_GetError());
    return;
  }
  // Works only after SDL_Init, when SDL has settled on a driver.
  if (!std::getenv("SDL_VIDEODRIVER") && is_invisible_driver(SDL_GetCurrentVideoDriver())) {
    std::snprintf(error_, sizeof error_, "No display");
    // ok_ stays false, so the destructor will not shut SDL down; it has to happen here.
    SDL_Quit();
    return;
  }
  // Reserves an event type of our own, which post_event sends and translate recognises.
  user_event_ = SDL_RegisterEvents(1);
  ok_ = true;
}

// Windows and cursors belong to SDL's video system, so they are released before SDL_Quit.
SdlPlatform::~SdlPlatform() {
  close_splash();
  close_window();
  for (void* c : cursors_)
    if (c) SDL_FreeCursor(static_cast<SDL_Cursor*>(c));
  if (ok_) SDL_Quit();
}

bool SdlPlatform::open_window(const WindowSpec& window_spec) {
  if (!ok_) return false;
  // Kept for later: show_window reads the fullscreen and maximised wishes, and client_size answers
  // from it while there is no window.
  spec_ = window_spec;
  // The window's own buffer can then be the render device's back buffer.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Both flag sets create the window hidden, so nothing appears before show_window or another call
  // that shows it. The GL attributes above have to be set first, as SDL reads them while creating
  // the window.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
  if (window_spec.borderless) flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL;
  window_ = SDL_CreateWindow(window_spec.title, window_spec.x, window_spec.y, window_spec.width,
                             window_spec.height, flags);
  if (!window_) {
    std::snprintf(error_, sizeof error_, "Cannot create the window: %s", SDL_GetError());
    return false;
  }
  return true;
}

void SdlPlatform::close_window() {
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

void SdlPlatform::show_window() {
  if (!window_) return;
  if (spec_.fullscreen) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN);
  SDL_ShowWindow(window_);
  if (spec_.maximised) SDL_MaximizeWindow(window_);
  SDL_RaiseWindow(window_);
}

void SdlPlatform::place_window(int x, int y, int width, int height) {
  if (!window_) return;
  // Leaves the maximised or minimised state first, so that size and position apply to the normal
  // window.
  SDL_RestoreWindow(window_);
  SDL_SetWindowSize(window_, width, height);
  SDL_SetWindowPosition(window_, x, y);
  SDL_ShowWindow(window_);
}

void SdlPlatform::set_maximised() {
  if (!window_) return;
  SDL_ShowWindow(window_);
  SDL_MaximizeWindow(window_);
}

void SdlPlatform::set_fullscreen(bool fullscreen) {
  if (window_) SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN : 0);
}

// Gives the size of the GL drawing area in pixels, or the size asked for in open_window while no
// window exists.
void SdlPlatform::client_size(int& width, int& height) const {
  width = spec_.width;
  height = spec_.height;
  if (window_) SDL_GL_GetDrawableSize(window_, &width, &height);
}

// Measures the first display's desktop; 640 x 480 is the fallback when SDL cannot tell.
void SdlPlatform::screen_size(int& width, int& height) const {
  SDL_DisplayMode mode;
  if (ok_ && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    width = mode.w;
    height = mode.h;
  } else {
    width = 640;
    height = 480;
  }
}

// Starts from the whole screen and narrows it to the area left free by task bars, if SDL knows it.
// With 1920 x 1040 usable, side borders of 8, a caption of 31 and a bottom border of 8, the result
// is 1904 x 1001.
void SdlPlatform::max_client_size(int& width, int& height) const {
  SDL_Rect usable;
  screen_size(width, height);
  if (ok_ && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    width = usable.w;
    height = usable.h;
  }
  // Leave room for a frame and caption as a maximised window has them.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (window_ && SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
    width -= left + right;
    height -= top + bottom;
  }
}

void SdlPlatform::set_title(const char* title) {
  if (window_) SDL_SetWindowTitle(window_, title);
}

void SdlPlatform::set_icon(const uint32_t* argb, int width, int height) {
  if (!window_ || !argb || width <= 0 || height <= 0) return;
  // The surface only points at the caller's pixels, 4 bytes each without row padding. Freeing it
  // leaves that array alone, and SDL keeps its own copy for the icon.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height,
                                                         32, width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

// Replaces a splash that is already open; a bad size is turned down before the old one is touched.
bool SdlPlatform::open_splash(const char* title, int width, int height) {
  if (!ok_ || width <= 0 || height <= 0) return false;
  close_splash();
  // The picture goes through the window system's own framebuffer: a renderer behind it would
  // make its GL context current and take the render device's away.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  splash_ = SDL_CreateWindow(
      title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
      SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP);
  // show_splash takes these as the picture's dimensions, so its array must hold width * height
  // pixels.
  splash_width_ = width;
  splash_height_ = height;
  return splash_ != nullptr;
}

// Copies the picture into the window's surface and presents it. The surface belongs to the window
// and must not be freed here, unlike the temporary one wrapped around argb.
void SdlPlatform::show_splash(const uint32_t* argb) {
  if (!splash_ || !argb) return;
  SDL_Surface* surface = SDL_GetWindowSurface(splash_);
  if (!surface) return;
  SDL_Surface* picture =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), splash_width_, splash_height_,
                                         32, splash_width_ * 4, SDL_PIXELFORMAT_ARGB8888);
  if (picture) {
    SDL_BlitSurface(picture, nullptr, surface, nullptr);
    SDL_FreeSurface(picture);
  }
  SDL_UpdateWindowSurface(splash_);
  // Lets the window system process the new window even if the program is busy and not polling;
  // events gathered here stay queued for poll_event.
  SDL_PumpEvents();
}

void SdlPlatform::close_splash() {
  if (splash_) SDL_DestroyWindow(splash_);
  splash_ = nullptr;
}

// Returns one event per call. Events that translate to nothing are skipped, so false means the
// queue is empty rather than that an event was ignored.
bool SdlPlatform::poll_event(Event& out) {
  if (!ok_) return false;
  // Handed out before the next SDL event is fetched, so the character directly follows its
  // key-down and a single slot is enough.
  if (typed_control_) {
    out = Event{};
    out.kind = EventKind::character;
    out.ch = typed_control_;
    typed_control_ = 0;
    return true;
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (translate(&e, out)) return true;
  }
  return false;
}

void SdlPlatform::post_event(const Event& event) {
  if (!ok_) return;
  // SDL_PushEvent is safe from other threads (the music callback posts from the audio thread).
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = user_event_;
  // Only the kind travels through SDL's queue; the receiver gets an Event whose other fields have
  // their defaults.
  e.user.code = static_cast<int>(event.kind);
  SDL_PushEvent(&e);
}

// The left button and any extra buttons count as 0.
static int mouse_button_index(Uint8 sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return 0;
  }
}

// The first UTF-8 character of text as Latin-1 (the program's 8-bit text); -1 beyond it.
static int latin1_of(const char* text) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  int c = s[0];
  // Joins a two-byte sequence: C3 A9 gives (3 << 6) | 0x29 = 0xE9. Longer sequences and stray
  // bytes from 0x80 up give -1.
  if (c >= 0xC0 && c < 0xE0 && s[1]) c = ((c & 0x1F) << 6) | (s[1] & 0x3F);
  else if (c >= 0x80) return -1;
  // Two bytes can reach beyond Latin-1: C4 80 decodes to 256 and is refused.
  return c > 255 ? -1 : c;
}

bool SdlPlatform::translate_window(int window_event, Event& out) {
  switch (window_event) {
    case SDL_WINDOWEVENT_CLOSE: out.kind = EventKind::close; return true;
    case SDL_WINDOWEVENT_MINIMIZED: out.kind = EventKind::minimised; return true;
    case SDL_WINDOWEVENT_RESTORED: out.kind = EventKind::restored; return true;
    // Sent for resizing by the user and by the program alike. The size comes from client_size, so
    // it is in drawing pixels like the rest of the program's sizes.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      out.kind = EventKind::resized;
      client_size(out.width, out.height);
      return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED: out.kind = EventKind::activated; return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // An Alt used to switch windows must not open the menu when it is let go, and key_held must
      // not go on reporting keys released elsewhere.
      alt_alone_ = false;
      std::memset(keys_, 0, sizeof keys_);
      out.kind = EventKind::deactivated;
      return true;
    default: return false;
  }
}

// Updates the key state and turns one key event into at most one Event. Alt pressed and released
// alone gives key_down and then system_menu_key instead of key_up; with F pressed in between,
// Alt's release is an ordinary key_up.
bool SdlPlatform::translate_key(int vk, bool down, bool repeat, bool shift, Event& out) {
  bool is_alt = vk == VK_MENU;
  // Recorded before any return, so key state stays right for keys whose event is replaced or
  // dropped.
  if (vk > 0 && vk < 256) keys_[vk] = down;
  // Auto-repeat of Alt must not set the flag again after another key has cleared it.
  if (down && is_alt && !repeat) alt_alone_ = true;
  else if (down && !is_alt) alt_alone_ = false;
  if (vk == VK_F10) {
    // F10 opens the system menu on Windows: it is not an ordinary key.
    if (!down) return false;
    out.kind = EventKind::system_menu_key;
    return true;
  }
  if (!down && is_alt && alt_alone_) {
    alt_alone_ = false;
    out.kind = EventKind::system_menu_key;
    return true;
  }
  // Tested this late so that a key without a virtual-key code still ends a lone Alt press.
  if (vk == 0) return false;
  out.kind = down ? EventKind::key_down : EventKind::key_up;
  out.key = vk;
  // For these three the virtual-key code equals the ASCII control character (8, 13 and 9), so vk
  // serves as the character. Repeats set it too, so a held Backspace keeps typing.
  if (down && (vk == VK_BACK || vk == VK_RETURN || vk == VK_TAB)) typed_control_ = vk;
  out.repeat = repeat;
  out.shift = shift;
  return true;
}

// Turns an SDL event into the program's Event; false means it is to be ignored. out is reset
// first, so fields an event kind does not use hold their defaults.
bool SdlPlatform::translate(const void* sdl_event, Event& out) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdl_event);
  out = Event{};
  // The registered type is known only at run time, so it cannot be a case of the switch.
  if (e.type == user_event_) {
    out.kind = static_cast<EventKind>(e.user.code);
    return true;
  }
  switch (e.type) {
    case SDL_QUIT: out.kind = EventKind::close; return true;
    case SDL_WINDOWEVENT:
      // The splash's own window events are not the program's.
      if (!window_ || e.window.windowID != SDL_GetWindowID(window_)) return false;
      return translate_window(e.window.event, out);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Shift as the key event carries it: read later, a quick Shift+key has often been let go.
      return translate_key(sdl_key_to_virtual_key(e.key.keysym.sym), e.type == SDL_KEYDOWN,
                           e.key.repeat != 0, (e.key.keysym.mod & KMOD_SHIFT) != 0, out);
    case SDL_TEXTINPUT: {
      int c = latin1_of(e.text.text);
      // Characters beyond Latin-1 are dropped without an event.
      if (c < 0) return false;
      out.kind = EventKind::character;
      out.ch = c;
      return true;
    }
    case SDL_MOUSEMOTION:
      out.kind = EventKind::mouse_move;
      out.x = e.motion.x;
      out.y = e.motion.y;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out.kind = e.type == SDL_MOUSEBUTTONDOWN ? EventKind::mouse_down : EventKind::mouse_up;
      out.button = mouse_button_index(e.button.button);
      out.x = e.button.x;
      out.y = e.button.y;
      // A click while Alt is held makes it a combination, so its release does not open the menu;
      // mere mouse movement does not count.
      alt_alone_ = false;
      return true;
    case SDL_MOUSEWHEEL:
      out.kind = EventKind::mouse_wheel;
      // Windows counts 120 per wheel notch. SDL reports a flipped direction separately, so one
      // notch of y = 1 becomes -120 when flipped.
      out.wheel = e.wheel.y * 120 * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1);
      SDL_GetMouseState(&out.x, &out.y);
      return true;
    default: return false;
  }
}

int SdlPlatform::now_ms() { return static_cast<int>(SDL_GetTicks()); }

void SdlPlatform::sleep_ms(int ms) {
  if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
}

// Modifiers come from SDL's own state: left and right share one code, so releasing one Shift would
// clear keys_ while the other is still down. Other keys come from keys_, which changes only as
// poll_event translates events.
bool SdlPlatform::key_held(int key) const {
  if (key == VK_SHIFT) return (SDL_GetModState() & KMOD_SHIFT) != 0;
  if (key == VK_CONTROL) return (SDL_GetModState() & KMOD_CTRL) != 0;
  if (key == VK_MENU) return (SDL_GetModState() & KMOD_ALT) != 0;
  return key > 0 && key < 256 && keys_[key];
}

void SdlPlatform::set_cursor(CursorKind cursor) {
  // Indexed by the value of CursorKind, so the order has to match that enum; a value outside 0..3
  // is ignored.
  static const SDL_SystemCursor ids[4] = {SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_SIZEALL,
                                          SDL_SYSTEM_CURSOR_SIZEWE, SDL_SYSTEM_CURSOR_SIZENS};
  int i = static_cast<int>(cursor);
  if (!ok_ || i < 0 || i > 3) return;
  // Created on first use and kept for reuse until the destructor frees it.
  if (!cursors_[i]) cursors_[i] = SDL_CreateSystemCursor(ids[i]);
  if (cursors_[i]) SDL_SetCursor(static_cast<SDL_Cursor*>(cursors_[i]));
}

// Works from keycodes, which follow the keyboard layout, not from key positions.
int sdl_key_to_virtual_key(int k) {
  // SDL names letter keys by lower-case ASCII and Windows by upper-case: 'q' becomes 'Q'. Digits
  // are the same in both.
  if (k >= 'a' && k <= 'z') return k - 'a' + 'A';
  if (k >= '0' && k <= '9') return k;
  // Function keys are consecutive on both sides: F5 is VK_F1 + 4.
  if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
  // SDL places keypad 0 after 9 where Windows has it before 1, so 0 needs its own case below.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return VK_NUMPAD1 + (k - SDLK_KP_1);
  switch (k) {
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    // Left and right modifiers fall together, as do both Enter keys, so callers cannot tell them
    // apart.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    // translate_key still lets such a key end a lone Alt, but passes no event on.
    default: return 0;
  }
}
