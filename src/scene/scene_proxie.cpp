/*
 * Keeps the state that subsystems share and forwards what needs higher layers to the painter or to
 * the services object. A status text waits in one buffer until take_status moves it into the log,
 * so a second set_status before then replaces the first. The frame timer turns clock readings into
 * smoothed step times. Painter, platform and device are each tested for null, so these calls also
 * work before those exist.
 */
#include "scene/scene_proxie.h"

#include "platform/platform.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "scene/scene_object.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

SceneProxie* g_scene_proxie = nullptr;
SceneServices SceneProxie::default_services;

void SceneServices::listener_space(SceneObject& object, Vector3& position, Vector3& velocity) {
  position = object.world_position();
  velocity = {};
}

SceneProxie::SceneProxie() = default;

int SceneProxie::log_message(const char* text) {
  // The lines past the count are still empty (cleared or never written), so only the lines
  // held move down: a print no longer moves the whole 128 KB.
  int held = std::clamp(log_count, 0, kLogLines - 1);
  std::memmove(log_lines[1], log_lines[0], sizeof(log_lines[0]) * held);
  size_t n = strnlen(text, kLogLineChars - 1);
  std::memcpy(log_lines[0], text, n);
  log_lines[0][n] = '\0';
  log_width = std::max(log_width, static_cast<int>(std::strlen(text)));
  return ++log_count;
}

void SceneProxie::clear_log() {
  std::memset(log_lines, 0, sizeof log_lines);
  log_count = 0;
  log_width = 0;
}

void SceneProxie::set_status(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(status_text, sizeof status_text, format, args);
  va_end(args);
}

void SceneProxie::begin_splash() {
  if (g_painter) g_painter->open_gdi_splash();
}

void SceneProxie::print_message(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(startup_message, sizeof startup_message, format, args);
  va_end(args);
  if (g_painter) g_painter->draw_gdi_splash(startup_message);
}

void SceneProxie::end_splash() {
  if (g_painter) g_painter->close_gdi_splash();
}

bool SceneProxie::take_status(char* shown, int shown_size) {
  if (status_text[0] == '\0') return false;
  log_message(status_text);
  if (shown && shown_size > 0)
    std::snprintf(shown, static_cast<size_t>(shown_size), "%s", status_text);
  // Emptied only after the log and the caller have their copies; the empty first character is what
  // makes the next call return false.
  status_text[0] = '\0';
  return true;
}

void SceneProxie::update_frame_timer() {
  int now = g_platform ? g_platform->now_ms() : 0;
  now_ms = now;
  // Unsigned difference: the tick count may wrap; a clock that steps back gives a negative raw.
  int raw = static_cast<int>(static_cast<unsigned>(now) - static_cast<unsigned>(last_tick));
  last_tick = now;
  smoothed_frame_ms = 0.9f * smoothed_frame_ms + 0.1f * static_cast<float>(raw);
  // A clock that stepped back can drive the average to zero or below: keep the rate finite.
  fps =
      smoothed_frame_ms > 0.0f ? static_cast<int>(std::min(1000.0f / smoothed_frame_ms, 1e6f)) : 0;
  // Bounds what one frame adds to the simulation step: a 3000 ms stall counts as 100 ms, and a
  // zero or negative difference as 1 ms, so frame_dt stays positive. From 0.1 s, a 20 ms frame
  // gives 0.09 + 0.002 = 0.092 s.
  int clamped = std::clamp(raw, 1, 100);
  frame_dt = 0.9f * frame_dt + 0.1f * (static_cast<float>(clamped) * 0.001f);
  step_dt = frame_dt * sim_rate;
}

bool SceneProxie::pixel_to_ndc(float& out_x, float& out_y, float x, float y) const {
  int w = g_d3d_app ? g_d3d_app->back_buffer_width : 0;
  int h = g_d3d_app ? g_d3d_app->back_buffer_height : 0;
  if (w <= 0 || h <= 0) return false;
  out_x = 2.0f * x / static_cast<float>(w) - 1.0f;
  // Pixel rows grow downward but device y grows upward, hence the sign: in a height of 600, y =
  // 150 gives 0.5.
  out_y = -(2.0f * y / static_cast<float>(h) - 1.0f);
  return true;
}

void SceneProxie::shift_origin(float dx, float dy, float dz) {
  origin_offset[0] += dx;
  origin_offset[1] += dy;
  origin_offset[2] += dz;
  services->move_world(-dx, -dy, -dz);
}

void SceneProxie::unpublish_camera() {
  camera_zoom = &no_camera_zoom;
  camera_fov = &no_camera_fov;
  camera_pitch = &no_camera_angle;
  camera_yaw = &no_camera_angle;
  camera_view = &identity;
  camera_projection = &identity;
  camera_world = &identity;
  camera_world_rotation = &identity;
  camera_pitch_matrix = &identity;
  camera_heading_matrix = &identity;
  camera_billboard = &identity;
}
