#pragma once
// Pictures of the GUI as a user sees it: the program's own window on a real X server, the GUI
// drawn over the start screen's black and read back from the window, written as PNG files.
//
// The drawing runs in a child process: the desktop's GL driver keeps allocations until exit,
// which are not ours to report.

#include <filesystem>
#include <cstdint>
#include <functional>
#include <string>

class App;
struct Image;
class Platform;

// Starts the program in a window of width x height on display, in a child process, and runs
// draw there on the start screen. Returns the child's exit code: draw's result once the
// program started (0 when every picture was written), 2 to 4 when the window or the start-up
// failed, -1 when the child did not end normally.
int draw_gui_pictures(const std::string& display, int width, int height,
                      const std::function<int(App&, Platform&)>& draw);

// A folder beside the build for the running test's pictures, <suite>/<test>, made when missing.
// Each test has its own: CTest runs them at once.
std::filesystem::path gui_pictures_folder();

// One frame of the GUI over black, read back and written to file; false when either failed.
bool write_gui_picture(App& app, Platform& platform, const std::filesystem::path& file);

// The colour of a picture's pixel as 0xRRGGBB, and one of its channels (shift 16 red, 8 green,
// 0 blue).
uint32_t picture_pixel(const Image& picture, int x, int y);
inline int channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }
// Pixels in [x1, x2) x [y1, y2) whose colour passes the test.
int count_pixels(const Image& picture, int x1, int y1, int x2, int y2,
                 const std::function<bool(uint32_t)>& test);
// Darker than mid grey, as text on the light fields is.
inline bool is_dark(uint32_t rgb) {
  return channel(rgb, 16) + channel(rgb, 8) + channel(rgb, 0) < 300;
}
// Expects the colour (0xRRGGBB) at a pixel, each channel within tolerance.
void expect_colour(const Image& picture, int x, int y, uint32_t rgb, int tolerance = 6);
// The share of pixels whose channels all lie within tolerance of the reference; 0 when the
// sizes differ.
double matching_share(const Image& actual, const Image& reference, int tolerance);
