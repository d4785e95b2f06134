#pragma once
// The application object: the main window's sizes and mode, the flags that steer the main loop,
// the user's display options, the per-frame rendering switches and the technical log.
// Light on purpose: every layer includes it.

#include "platform/result_codes.h"

#include <cstdint>

class Platform;
class RenderDevice;

// Makes the render device for the platform's window; null on failure with the reason in error.
using RenderDeviceFactory = RenderDevice* (*)(Platform& platform, char* error, int error_size);

// Which path the object renderers take in the current pass.
enum ShaderMode : int {
  SHADER_FIXED = 0,
  SHADER_SHADOW_DEPTH = 1,
  SHADER_LIT_SHADOWED = 2,
  SHADER_LIT = 3,
};

constexpr int kLogCapacity = 64000;

class D3DApp {
 public:
  // max_client_width/height: the client size of a maximised window on this desktop.
  explicit D3DApp(int max_client_width = 1024, int max_client_height = 720);
  ~D3DApp();
  D3DApp(const D3DApp&) = delete;
  D3DApp& operator=(const D3DApp&) = delete;

  // printf-style; one line, cut at 253 characters, ended by CR LF. Dropped when it would not fit.
  void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Appends a line as it stands (no formatting).
  void log_text(const char* text);
  // True only for 0; anything else logs "<name> <source_file> line <line>" and gives false.
  bool check_hr(Result result, const char* source_file, int line);
  // Writes the log to Logfile.txt in the data folder. Returns whether it was written.
  bool write_log();
  int log_length() const { return log_length_; }
  const char* log_buffer() const { return log_; }

  char title[40] = {};
  char version_text[40] = {};

  // Switches and options.
  int sleep_time = 10;
  int max_client_width;
  int max_client_height;
  int window_width;
  int window_height;
  int window_mode = 2;  // 0 full screen, 1 centred window, 2 maximised window
  uint8_t suspended = 0;
  uint8_t paused = 0;
  uint8_t start_screen = 0;
  uint8_t use_mipmaps = 1;
  uint8_t wireframe = 0;
  uint8_t use_joystick = 0;
  uint8_t use_shaders = 1;
  uint8_t use_shadow = 1;
  uint8_t use_path = 1;
  uint8_t use_editor = 1;
  uint8_t use_reflection = 1;
  uint8_t sky_box_complete = 1;
  int shader_mode = SHADER_FIXED;
  uint8_t culling_off = 0;
  uint8_t draw_ground = 0;
  uint8_t reflection_pass = 0;
  float fog_distance = 10000.0f;
  uint32_t fog_colour = 0xFFFFFFFFu;
  uint32_t clear_colour = 0xFFFFFFFFu;
  int color_scheme = 3;
  int cull_mode = 3;  // 3 counter-clockwise (normal), 2 clockwise (mirrored)

  int windowed = 1;
  int back_buffer_width = 0;
  int back_buffer_height = 0;
  int use_24bit_depth = 1;

  // Creates the render device through device_factory; false (with the reason logged and kept in
  // device_error) when it cannot be made.
  bool create_device(Platform& platform);
  void release_device();

  RenderDeviceFactory device_factory = nullptr;
  RenderDevice* device = nullptr;
  char device_error[256] = {};

  // Whether the log was already written (it is written once, at exit).
  bool log_written = false;

 private:
  char log_[kLogCapacity] = {};
  int log_length_ = 0;
};

extern D3DApp* g_d3d_app;

// Traces a device call's result with this source file's component name and the line.
#define QV_CHECK(result, component) g_d3d_app->check_hr((result), (component), __LINE__)
