#pragma once
// The head-up overlay of the simulation: the frame rate, the latest status message for three
// seconds, the indicators of a raised simulation rate and of switched-off joystick and sound,
// and the console (the message log along the left of the view). It is also where the status
// line that any subsystem writes is taken, shown and moved into the log, once per frame.

constexpr int kStatusLineChars = 256;
constexpr int kStatusShownMs = 3000;
constexpr int kOverlayTexts = 5;  // the rate, the status line and three indicators at most
constexpr unsigned kOverlayYellow = 0xFFFFFF00u;

// The status message being shown and the time (now_ms) until which it shows.
extern char g_status_line[kStatusLineChars];
extern int g_status_line_until;

// One text of the overlay's top lines, in GUI units of the whole view.
struct OverlayText {
  char text[kStatusLineChars];
  float x1, y1, x2, y2;
  bool centred;  // centred in its rectangle; otherwise left-aligned and centred vertically
};

// A non-empty status text goes into the log; unless the console is on it also becomes the shown
// line for kStatusShownMs; the status text is emptied.
void take_status_line();
// The top lines' texts this frame, in drawing order; returns how many.
int status_overlay_texts(OverlayText (&out)[kOverlayTexts]);
// How many log lines the console shows, and where its lines start across.
int console_line_count();
float console_left();
