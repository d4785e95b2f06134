#include "render/d3d_app.h"

#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/render_device.h"
#include "platform/platform_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

D3DApp* g_d3d_app = nullptr;

static void log_to_app(const char* line) {
  if (g_d3d_app) g_d3d_app->log_text(line);
}

D3DApp::D3DApp(int max_w, int max_h)
    : max_client_width(max_w), max_client_height(max_h), window_width(max_w),
      window_height(max_h) {
  g_platform_log = log_to_app;
}

D3DApp::~D3DApp() {
  release_device();
  if (!log_written) write_log();
  if (g_platform_log == log_to_app && g_d3d_app == this) g_platform_log = nullptr;
}

void D3DApp::log(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, 254, format, args);
  va_end(args);
  log_text(line);
}

void D3DApp::log_text(const char* text) {
  size_t n = strnlen(text, 253);
  if (static_cast<size_t>(log_length_) + n + 2 >= static_cast<size_t>(kLogCapacity)) return;
  std::memcpy(log_ + log_length_, text, n);
  log_length_ += static_cast<int>(n);
  log_[log_length_++] = '\r';
  log_[log_length_++] = '\n';
  log_[log_length_] = '\0';
}

bool D3DApp::check_hr(Result result, const char* source_file, int line) {
  if (result == RESULT_OK) return true;
  char text[240];
  std::snprintf(text, sizeof text, "%s %s line %d", result_name(result), source_file, line);
  log_text(text);
  return false;
}

bool D3DApp::write_log() {
  log_written = true;
  std::filesystem::path path = data_root() / "Logfile.txt";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  size_t written = std::fwrite(log_, 1, static_cast<size_t>(log_length_), f);
  bool ok = std::fclose(f) == 0 && written == static_cast<size_t>(log_length_);
  return ok;
}

bool D3DApp::create_device(Platform& platform) {
  release_device();
  device_error[0] = '\0';
  if (device_factory) device = device_factory(platform, device_error, sizeof device_error);
  if (!device) {
    if (!device_error[0]) std::snprintf(device_error, sizeof device_error, "No render device");
    log("%s", device_error);
    return false;
  }
  platform.client_size(back_buffer_width, back_buffer_height);
  return true;
}

void D3DApp::release_device() {
  delete device;
  device = nullptr;
}
