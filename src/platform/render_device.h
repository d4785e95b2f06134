#pragma once
// The program's only way to draw, in the terms the renderers are written in (Direct3D 9 style):
// begin, clear, draw, end, present, and a device that may need a reset.

#include "platform/result_codes.h"

#include <cstdint>

enum ClearFlags : uint32_t {
  CLEAR_TARGET = 1,
  CLEAR_ZBUFFER = 2,
  CLEAR_STENCIL = 4,
};

enum class DeviceState : uint8_t {
  ok,
  lost,         // not usable now; try again later
  needs_reset,  // usable after a reset
};

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;

  // A null device stands for "no device": every call succeeds and draws nothing.
  virtual bool is_null() const = 0;
  virtual DeviceState state() = 0;
  // Re-creates what depends on the back buffer's size.
  virtual Result reset(int width, int height) = 0;

  virtual Result begin_scene() = 0;
  virtual Result end_scene() = 0;
  virtual Result clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) = 0;
  virtual Result present() = 0;
};

// Takes every call and draws nothing; counts frames so that tests can see what ran.
class NullRenderDevice : public RenderDevice {
 public:
  bool is_null() const override { return true; }
  DeviceState state() override { return device_state; }
  Result reset(int, int) override {
    ++resets;
    if (reset_result == RESULT_OK) device_state = DeviceState::ok;
    return reset_result;
  }
  Result begin_scene() override { return RESULT_OK; }
  Result end_scene() override { return RESULT_OK; }
  Result clear(uint32_t, uint32_t, float, uint32_t) override { return RESULT_OK; }
  Result present() override {
    ++presents;
    return RESULT_OK;
  }

  DeviceState device_state = DeviceState::ok;
  Result reset_result = RESULT_OK;
  int presents = 0;
  int resets = 0;
};

// The OpenGL device on the platform's window; null when it cannot be created (error says why).
RenderDevice* create_gl_render_device(void* native_window, char* error, int error_size);
