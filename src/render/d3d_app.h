#pragma once
// The graphics hub (g_d3d_app): the main window's sizes and mode, the render device, the flags
// that steer the main loop, the user's display options, the per-frame rendering switches and
// the technical log. The world it draws is the Scene's, in the shell.
// Light on purpose: every layer includes it.

#include "platform/result_codes.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

class Platform;
class RenderDevice;
class RenderSystem;
class DeviceTexture;
class RenderToSurface;

#include "platform/render_device.h"

// Makes the graphics system (the "Direct3D object") for the platform's window; null when there
// is none.
using RenderSystemFactory = RenderSystem* (*)(Platform& platform);

// How a cached texture was treated when it was loaded; chosen by marks in model texture names.
enum TextureKind : int {
  TEXTURE_OPAQUE = 0,        // R5G6B5
  TEXTURE_COLOUR_KEY = 1,    // A1R5G5B5, opaque black transparent; mark '_'
  TEXTURE_WHITE_ALPHA = 2,   // white with alpha = brightness; mark '='
  TEXTURE_COLOUR_ALPHA = 3,  // colour kept, alpha = min(255, (r + g + b) / 2); mark '#'
};

constexpr int kTextureSlots = 1024;
constexpr int kTextureNameSize = 128;

// Which path the object renderers take in the current pass.
enum ShaderMode : int {
  SHADER_FIXED = 0,
  SHADER_SHADOW_DEPTH = 1,
  SHADER_LIT_SHADOWED = 2,
  SHADER_LIT = 3,
};

constexpr int kLogCapacity = 64000;

// How the main window shows; the numbers are those of the settings file.
enum WindowMode : int { WINDOW_FULL_SCREEN = 0, WINDOW_CENTRED = 1, WINDOW_MAXIMISED = 2 };

class D3DApp {
 public:
  // max_client_width/height: the client size of a maximised window on this desktop.
  explicit D3DApp(int max_client_width = 1024, int max_client_height = 720);
  ~D3DApp();
  D3DApp(const D3DApp&) = delete;
  D3DApp& operator=(const D3DApp&) = delete;

  // printf-style; one line, cut at 253 characters, ended by CR LF. Dropped when it would not fit.
  void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void log_v(const char* format, va_list args);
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
  int window_mode = WINDOW_MAXIMISED;  // a WindowMode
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
  // The size of the device's back buffer (kept from the present parameters).
  int back_buffer_width = 0;
  int back_buffer_height = 0;
  int use_24bit_depth = 1;

  // Device and window. create_device makes the system through system_factory, then the device
  // (mixed vertex processing, falling back to software); false when either cannot be made
  // (device_error says why, for the start-up message).
  bool create_device(Platform& platform);
  void build_present_params();
  void read_caps();
  bool reset_device();
  bool reset_and_restore();
  void apply_window_style();
  void centre_window();
  void show_main_window();
  void set_default_states(bool normal);
  void release_device();

  RenderSystemFactory system_factory = nullptr;
  // The scene's device objects, released and restored around a reset (set by the shell).
  void (*invalidate_device_objects)() = nullptr;
  void (*restore_device_objects)() = nullptr;

  Platform* window = nullptr;  // the main window
  unsigned adapter = 0;
  RenderSystem* d3d = nullptr;
  RenderDevice* device = nullptr;
  uint32_t behaviour_flags = CREATE_MIXED_VERTEXPROCESSING;
  PresentParams present_params;
  DeviceCaps caps;
  DisplayMode display_mode;
  char device_error[256] = {};

  // Capability summary.
  int max_textures = 0;
  int max_stages = 0;
  int max_texture_size = 0;
  int max_volume_size = 0;
  int max_clip_planes = 0;
  int max_active_lights = 0;
  int vertex_shader_version = 0;
  int pixel_shader_version = 0;
  int texture_memory_mb = 0;
  uint8_t can_a8r8g8b8 = 0;
  uint8_t can_v8u8 = 0;
  uint8_t table_fog = 0;
  uint8_t vertex_fog = 0;
  uint8_t bump_maps = 0;
  uint8_t can_shaders = 0;
  uint8_t volume_textures = 0;
  uint8_t has_stencil = 0;
  uint8_t index32 = 0;

  // Texture cache: textures shared by path and kind, with reference counts.
  // Paths are data names ("graphics\sun.dds"). Every result is null on failure.
  bool load_texture(const char* path, DeviceTexture** out, int kind, bool cached);
  // The kind from the marks of name, the lower-cased path "folder\name", then the .jpg and
  // .dds fallbacks. Returns the kind, or 0 with *out null when no file was found.
  int load_texture_in(const char* folder, const char* name, DeviceTexture** out, bool cached);
  bool load_texture_plain(const char* path, DeviceTexture** out);
  // A texture from an image held in memory (a resource of the program); name is for the log.
  // With colour_keyed: one level, A1R5G5B5, opaque black transparent. Otherwise A8R8G8B8 with
  // the mip chain when mipmaps are on.
  bool load_texture_from_memory(const uint8_t* bytes, size_t size, const char* name,
                                DeviceTexture** out, bool colour_keyed);
  // A cube texture from a DDS cube map (or one picture on all six faces).
  bool load_cube_texture(const char* path, DeviceTexture** out);
  // Gives a texture back; the holder is cleared. True when the texture itself was released.
  bool release_texture(DeviceTexture*& holder);
  bool create_texture(DeviceTexture** out, int width, int height, bool fill, uint32_t value);
  bool create_render_texture(DeviceTexture*& holder, int width, int height, PixelFormat format);
  bool create_render_to_surface(RenderToSurface*& holder, int width, int height,
                                PixelFormat format);
  bool load_bump_map(const char* path, DeviceTexture** out, bool mipmaps, bool direct);
  // Level 0 of a texture (a render target too) written as a JPEG under a data name.
  bool save_texture_jpeg(DeviceTexture* texture, const char* path);
  // Releases every cached texture whatever its count, and empties the table.
  void release_all_textures();

  int texture_refs[kTextureSlots] = {};
  int texture_kinds[kTextureSlots] = {};
  char texture_names[kTextureSlots][kTextureNameSize] = {};
  DeviceTexture* textures[kTextureSlots] = {};

  // Whether the log was already written (it is written once, at exit).
  bool log_written = false;

 private:
  char log_[kLogCapacity] = {};
  int log_length_ = 0;
};

extern D3DApp* g_d3d_app;

// One line for the technical log of g_d3d_app; nothing while there is none.
void app_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Traces a device call's result with this source file's component name and the line.
#define QV_CHECK(result, component) g_d3d_app->check_hr((result), (component), __LINE__)
