/*
 * Owns the life of the render device and the text log that describes it. Creating a device builds
 * the present parameters, tries the wanted vertex processing and then software, and copies the
 * capabilities into fields and the log. Window changes go through the same parameter builder and
 * then a reset, with callbacks that drop and rebuild device objects around it. display_mode ties
 * these steps together: the builder fills or reads it, the capability checks use its format, and
 * the window code takes its size. Log lines gather in a fixed buffer that is written out as a
 * whole.
 */
#include "render/d3d_app.h"

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/render_device.h"
#include "platform/platform_log.h"
#include "platform/replace_file.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

D3DApp* g_d3d_app = nullptr;

// The platform hook is a plain function pointer, so the app is reached through the global; lines
// that arrive while it is null are dropped.
static void log_to_app(const char* line) {
  if (g_d3d_app) g_d3d_app->log_text(line);
}

D3DApp::D3DApp(int max_w, int max_h)
    : max_client_width(max_w), max_client_height(max_h), window_width(max_w), window_height(max_h) {
  g_platform_log = log_to_app;
}

// Textures belong to the device, so they go first. The log is written here only if write_log has
// not run yet, and the hook is cleared only while it still leads to this object.
D3DApp::~D3DApp() {
  release_all_textures();
  release_device();
  if (!log_written && !write_log()) report_failed_write_at_exit("Logfile.txt");
  if (g_platform_log == log_to_app && g_d3d_app == this) g_platform_log = nullptr;
}

void D3DApp::log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  log_v(format, args);
  va_end(args);
}

// The limit of 254 leaves at most 253 characters and the terminator, the same length log_text
// accepts; longer lines are cut.
void D3DApp::log_v(const char* format, va_list args) {
  char line[256];
  std::vsnprintf(line, 254, format, args);
  log_text(line);
}

// Forwards the argument list to log_v, since a variadic call cannot be passed on to log itself.
void app_log(const char* format, ...) {
  if (!g_d3d_app) return;
  va_list args;
  va_start(args, format);
  g_d3d_app->log_v(format, args);
  va_end(args);
}

void D3DApp::log_text(const char* text) {
  size_t n = strnlen(text, 253);
  // The 2 is for the line break, and >= keeps one more byte for the terminator. A line that does
  // not fit is dropped whole, though a later, shorter one may still go in.
  if (static_cast<size_t>(log_length_) + n + 2 >= static_cast<size_t>(kLogCapacity)) return;
  std::memcpy(log_ + log_length_, text, n);
  log_length_ += static_cast<int>(n);
  log_[log_length_++] = '\r';
  log_[log_length_++] = '\n';
  log_[log_length_] = '\0';
}

// Any code other than RESULT_OK counts as failure and leaves a line with its name and place in the
// log.
bool D3DApp::check_hr(Result result, const char* source_file, int line) {
  if (result == RESULT_OK) return true;
  char text[240];
  std::snprintf(text, sizeof text, "%s %s line %d", result_name(result), source_file, line);
  log_text(text);
  return false;
}

bool D3DApp::write_log() {
  // Set before the attempt, so the destructor does not try again even when this write fails; the
  // caller learns of that from the return value.
  log_written = true;
  return replace_file(data_root() / "Logfile.txt",
                      std::string_view(log_, static_cast<size_t>(log_length_)));
}

static const char* kSource = "d3d_app";

bool D3DApp::create_device(Platform& platform) {
  // Makes a repeated call start afresh instead of leaking the previous device and system.
  release_device();
  window = &platform;
  device_error[0] = '\0';
  d3d = system_factory ? system_factory(platform) : nullptr;
  if (!d3d) {
    std::snprintf(device_error, sizeof device_error, "Cannot start the graphics system");
    return false;
  }
  // Must precede both device creation and read_caps, which needs display_mode.format and
  // has_stencil from it.
  build_present_params();
  Result result = RESULT_OK;
  device = d3d->create_device(present_params, behaviour_flags | CREATE_MULTITHREADED, result);
  // A null device reported with RESULT_OK is turned into E_FAIL_RESULT, so the failure still
  // reaches the log and the fallback runs.
  if (!check_hr(device ? result : (result ? result : E_FAIL_RESULT), kSource, __LINE__) ||
      !device) {
    delete device;
    // Overwrites the member, so later creations start with software vertex processing too.
    behaviour_flags = CREATE_SOFTWARE_VERTEXPROCESSING;
    device = d3d->create_device(present_params, behaviour_flags | CREATE_MULTITHREADED, result);
    if (!check_hr(device ? result : (result ? result : E_FAIL_RESULT), kSource, __LINE__) ||
        !device) {
      delete device;
      device = nullptr;
      std::snprintf(device_error, sizeof device_error, "Cannot create the render device");
      return false;
    }
  }
  back_buffer_width = device->back_buffer_width();
  back_buffer_height = device->back_buffer_height();
  read_caps();
  return true;
}

void D3DApp::build_present_params() {
  present_params = PresentParams{};
  present_params.swap_discard = true;
  present_params.auto_depth_stencil = true;
  present_params.windowed = windowed != 0;
  present_params.device_window = window ? window->native_window() : nullptr;
  present_params.depth_stencil_format = use_24bit_depth ? FMT_D24X8 : FMT_D16;
  if (!d3d) return;
  // Windowed, the desktop's mode replaces display_mode and the back buffer follows the client
  // area. Full screen, display_mode is an input: its size, format and refresh rate are requested
  // as they stand.
  if (windowed) {
    display_mode = d3d->current_display_mode();
    int w = 0, h = 0;
    if (window) window->client_size(w, h);
    present_params.back_buffer_width = w;
    present_params.back_buffer_height = h;
    present_params.back_buffer_format = display_mode.format;
    present_params.interval = PRESENT_INTERVAL_IMMEDIATE;
  } else {
    present_params.back_buffer_width = display_mode.width;
    present_params.back_buffer_height = display_mode.height;
    present_params.back_buffer_format = display_mode.format;
    present_params.refresh_rate = display_mode.refresh_rate;
    present_params.interval = PRESENT_INTERVAL_DEFAULT;
  }
  // Worked out afresh on each build. The first stencil format the adapter accepts wins; if neither
  // is accepted, the depth format chosen above stays and has_stencil remains 0.
  has_stencil = 0;
  if (use_24bit_depth) {
    for (PixelFormat format : {FMT_D24S8, FMT_D24X4S4}) {
      if (d3d->check_depth_format(display_mode.format, format)) {
        present_params.depth_stencil_format = format;
        present_params.discard_depth_stencil = true;
        has_stencil = 1;
        break;
      }
    }
  }
}

void D3DApp::read_caps() {
  if (!device || !d3d) return;
  device->get_caps(caps);
  max_textures = caps.max_simultaneous_textures;
  max_stages = caps.max_texture_blend_stages;
  // The smaller side, so that a square texture of this size fits both limits.
  max_texture_size = caps.max_texture_width < caps.max_texture_height ? caps.max_texture_width
                                                                      : caps.max_texture_height;
  max_volume_size = caps.max_volume_extent;
  max_clip_planes = caps.max_user_clip_planes;
  max_active_lights = caps.max_active_lights;
  // Packs major and minor into one number, so 1.1 becomes 11 and 2.0 becomes 20; can_shaders below
  // compares against 11.
  vertex_shader_version = caps.vertex_shader_minor + 10 * caps.vertex_shader_major;
  pixel_shader_version = caps.pixel_shader_minor + 10 * caps.pixel_shader_major;
  // Bytes to megabytes: 268435456 >> 20 is 256.
  texture_memory_mb = static_cast<int>(caps.available_texture_memory >> 20);
  can_a8r8g8b8 = d3d->check_texture_format(display_mode.format, FMT_A8R8G8B8);
  can_v8u8 = d3d->check_texture_format(display_mode.format, FMT_V8U8);
  table_fog = caps.fog_table && (caps.fog_range || caps.fog_z || caps.fog_w);
  vertex_fog = caps.fog_vertex;
  bump_maps = caps.bump_env_map;
  can_shaders = vertex_shader_version >= 11 && pixel_shader_version >= 11;
  volume_textures = caps.volume_textures;
  // 16-bit indices reach 65535, so a higher limit means 32-bit index buffers work.
  index32 = caps.max_vertex_index > 65535;

  auto can = [](bool yes) { return yes ? "Can do" : "Cant do"; };
  const char* dashes = "------------------------------------------------";
  log("%s", "");
  log("%s", dashes);
  log("Adapter is %s", d3d->adapter_description());
  log("Texture memory = %d MB", texture_memory_mb);
  log("%s", "");
  log("Max texture size = %d", max_texture_size);
  log("Max volume size = %d", max_volume_size);
  log("Max textures = %d", max_textures);
  log("Max stages = %d", max_stages);
  log("Max clip planes = %d", max_clip_planes);
  log("Max active lights = %d", max_active_lights);
  log("%s", "");
  log("Vertex Shader Version = %d", vertex_shader_version);
  log("Pixel Shader Version = %d", pixel_shader_version);
  log("%s", "");
  log("Adapter %s A8R8G8B8", can(can_a8r8g8b8));
  log("Adapter %s V8U8", can(can_v8u8));
  log("%s", "");
  log("Adapter %s VertexFog", can(vertex_fog));
  log("Adapter %s TableFog", can(table_fog));
  log("Adapter %s BumpMaps", can(bump_maps));
  log("Adapter %s Shaders", can(can_shaders));
  log("Adapter %s VolumeTex", can(volume_textures));
  log("Adapter %s ShadowVolume", can(has_stencil));
  log("Adapter %s 32BitIndexBuffers", can(index32));
  log("%s", dashes);
  log("%s", "");
}

bool D3DApp::reset_device() {
  // Having no device to reset counts as success here, while reset_and_restore returns false for
  // it.
  if (!device) return true;
  build_present_params();
  return reset_and_restore();
}

bool D3DApp::reset_and_restore() {
  if (!device) return false;
  // Direct3D refuses a reset while default-pool resources are alive, so they are released first.
  // They are restored only after a successful reset; on failure they stay released and the old
  // back buffer size is kept.
  if (invalidate_device_objects) invalidate_device_objects();
  if (!check_hr(device->reset(present_params), kSource, __LINE__)) return false;
  back_buffer_width = device->back_buffer_width();
  back_buffer_height = device->back_buffer_height();
  if (restore_device_objects) restore_device_objects();
  return true;
}

void D3DApp::apply_window_style() {
  if (window) {
    if (windowed) {
      window->set_fullscreen(false);
      window->place_window(0, 0, max_client_width, max_client_height);
    } else {
      // A window of the display mode's size over the whole screen.
      window->place_window(0, 0, display_mode.width, display_mode.height);
      window->set_fullscreen(true);
    }
  }
  // Comes after the window has changed, because the windowed parameters take their back buffer
  // size from the client area.
  reset_device();
}

void D3DApp::centre_window() {
  if (!window) return;
  int desk_w = 0, desk_h = 0;
  window->screen_size(desk_w, desk_h);
  if (display_mode.width == desk_w && display_mode.height == desk_h) {
    window->place_window(0, 0, desk_w, desk_h);
    return;
  }
  // The frame around a maximised client area: both sides, and top and bottom with the caption.
  int frame_w = desk_w - max_client_width;
  int frame_h = desk_h - max_client_height;
  int outer_w = display_mode.width + frame_w;
  int outer_h = display_mode.height + frame_h;
  window->place_window((desk_w - outer_w) / 2, (desk_h - outer_h) / 2, display_mode.width,
                       display_mode.height);
}

void D3DApp::show_main_window() {
  if (!window) return;
  if (window_mode >= WINDOW_MAXIMISED) {
    window->set_maximised();
    return;
  }
  windowed = window_mode;  // WINDOW_CENTRED is 1, full screen 0
  if (window_mode == WINDOW_FULL_SCREEN) {
    // Set before apply_window_style, which sizes the window from display_mode and whose reset asks
    // for the same full-screen size.
    display_mode.width = window_width;
    display_mode.height = window_height;
    apply_window_style();
    return;
  }
  if (window_width < max_client_width || window_height < max_client_height) {
    // A margin under 50 is not worth keeping, so that axis fills the whole client range. With a
    // maximum of 1280, a width of 1200 gives x = 40 and becomes 0 and 1280, while 1000 keeps x =
    // 140. A width above the maximum gives a negative x and is filled likewise.
    int x = (max_client_width - window_width) / 2, w = window_width;
    if (x < 50) {
      x = 0;
      w = max_client_width;
    }
    int y = (max_client_height - window_height) / 2, h = window_height;
    if (y < 50) {
      y = 0;
      h = max_client_height;
    }
    window->place_window(x, y, w, h);
    window->show_window();
  } else {
    window->set_maximised();
  }
}

// A Direct3D reset returns states to the device's defaults, so these have to be set again after
// one.
void D3DApp::set_default_states(bool normal) {
  if (!device) return;
  RenderDevice& d = *device;
  for (int s = 0; s < 8; ++s) {
    d.set_sampler_state(s, SAMP_MINFILTER, TEXF_LINEAR);
    d.set_sampler_state(s, SAMP_MAGFILTER, TEXF_LINEAR);
    d.set_sampler_state(s, SAMP_MIPFILTER, use_mipmaps ? TEXF_LINEAR : TEXF_NONE);
  }
  d.set_render_state(RS_SHADEMODE, SHADE_GOURAUD);
  d.set_render_state(RS_ZENABLE, 1);
  d.set_render_state(RS_ALPHABLENDENABLE, 1);
  d.set_render_state(RS_SRCBLEND, BLEND_SRCALPHA);
  d.set_render_state(RS_DESTBLEND, BLEND_INVSRCALPHA);
  d.set_texture_stage_state(0, TSS_COLOROP, TOP_MODULATE);
  d.set_texture_stage_state(0, TSS_COLORARG1, TA_TEXTURE);
  d.set_texture_stage_state(0, TSS_COLORARG2, TA_CURRENT);
  d.set_texture_stage_state(0, TSS_ALPHAOP, TOP_MODULATE);
  d.set_texture_stage_state(0, TSS_ALPHAARG1, TA_TEXTURE);
  d.set_texture_stage_state(0, TSS_ALPHAARG2, TA_CURRENT);
  // Texture blending ends at the first disabled stage, so only stage 0 contributes: texture times
  // the incoming colour.
  for (int s = 1; s <= 3; ++s) {
    d.set_texture_stage_state(s, TSS_COLOROP, TOP_DISABLE);
    d.set_texture_stage_state(s, TSS_ALPHAOP, TOP_DISABLE);
  }
  // With a reference of 1 and greater-or-equal, just the pixels whose alpha is 0 are rejected.
  d.set_render_state(RS_ALPHATESTENABLE, 1);
  d.set_render_state(RS_ALPHAREF, 1);
  d.set_render_state(RS_ALPHAFUNC, CMP_GREATEREQUAL);
  d.set_render_state(RS_LIGHTING, 1);
  d.set_render_state(RS_SPECULARENABLE, 0);
  d.set_render_state(RS_DITHERENABLE, 1);
  d.set_render_state(RS_FOGENABLE, 1);
  d.set_render_state(RS_FOGTABLEMODE, FOG_EXP);
  d.set_render_state(RS_FOGVERTEXMODE, FOG_NONE);
  // A distance of zero or less (a broken setting) means no fog rather than an infinite density.
  d.set_render_state(RS_FOGDENSITY, float_bits(fog_distance > 0 ? 2.3f / fog_distance : 0.0f));
  d.set_render_state(RS_FOGCOLOR, fog_colour);
  d.set_render_state(RS_FILLMODE, wireframe ? FILL_WIREFRAME : FILL_SOLID);
  // Passing false culls the opposite winding; the choice is also kept in cull_mode.
  cull_mode = normal ? CULL_CCW : CULL_CW;
  d.set_render_state(RS_CULLMODE, static_cast<uint32_t>(cull_mode));
}

// The device goes before the system that created it. Nulling both pointers makes a second call
// harmless, as when the destructor follows a failed create_device.
void D3DApp::release_device() {
  delete device;
  device = nullptr;
  delete d3d;
  d3d = nullptr;
}
