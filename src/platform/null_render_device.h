#pragma once
// A device that takes every call and draws nothing, and the system that makes it. Managed
// textures and buffers still hold their bytes, so loaders can be tested without a display.
// Counters and switches let tests see what ran and make creation fail.

#include "platform/render_device.h"

class NullRenderDevice : public RenderDevice {
 public:
  explicit NullRenderDevice(const PresentParams& params = PresentParams());

  bool is_null() const override { return true; }
  DeviceState state() override { return device_state; }
  Result reset(const PresentParams& params) override;
  void get_caps(DeviceCaps& out) const override { out = caps; }

  Result begin_scene() override;
  Result end_scene() override;
  Result clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) override;
  Result present() override;

  Result draw_primitive_up(PrimitiveType type, int count, const void* vertices,
                           int stride) override;
  Result draw_indexed_primitive_up(PrimitiveType type, int min_index, int vertex_count, int count,
                                   const uint16_t* indices, const void* vertices,
                                   int stride) override;
  Result draw_primitive(PrimitiveType type, int start_vertex, int count) override;
  Result draw_indexed_primitive(PrimitiveType type, int base_vertex, int min_index,
                                int vertex_count, int start_index, int count) override;

  DeviceTexture* create_texture(int width, int height, int levels, PixelFormat format,
                                TexturePool pool, Result* result) override;
  DeviceTexture* create_cube_texture(int edge, int levels, PixelFormat format,
                                     Result* result) override;
  DeviceVertexBuffer* create_vertex_buffer(int size, uint32_t fvf, Result* result) override;
  DeviceIndexBuffer* create_index_buffer(int size, PixelFormat format, Result* result) override;
  RenderToSurface* create_render_to_surface(int width, int height, PixelFormat format,
                                            PixelFormat depth_format, Result* result) override;
  ShaderPair* create_shader_pair(const char* vertex_source, const char* pixel_source,
                                 Result* result) override;

  bool read_back_buffer(uint32_t* argb, int width, int height) override;
  bool read_texture(DeviceTexture* texture, uint32_t* argb, int width, int height) override;

  DeviceState device_state = DeviceState::ok;
  Result reset_result = RESULT_OK;
  DeviceCaps caps;
  int presents = 0;
  int resets = 0;
  int draws = 0;
  int wireframe_draws = 0;  // of those, the ones made with the wireframe fill mode
  int clears = 0;
  int textures_created = 0;
  bool in_scene = false;
  // Calls made in a wrong order (end without begin, draw outside a scene).
  int misuses = 0;

 private:
  void count_draw();
};

class NullRenderSystem : public RenderSystem {
 public:
  const char* adapter_description() const override { return "Null device"; }
  DisplayMode current_display_mode() override { return display; }
  int display_modes(PixelFormat format, DisplayMode* out, int capacity) override;
  bool check_depth_format(PixelFormat display_format, PixelFormat depth_format) override;
  bool check_texture_format(PixelFormat, PixelFormat texture_format) override;
  RenderDevice* create_device(const PresentParams& params, uint32_t behaviour_flags,
                              Result& result) override;

  DisplayMode display{1024, 768, 60, FMT_X8R8G8B8};
  // The modes the system offers, in order, of both formats; the unused entries are zero.
  static constexpr int kModeCapacity = 16;
  DisplayMode modes[kModeCapacity] = {{640, 480, 60, FMT_R5G6B5},
                                      {800, 600, 60, FMT_R5G6B5},
                                      {640, 480, 60, FMT_X8R8G8B8},
                                      {800, 600, 60, FMT_X8R8G8B8},
                                      {1024, 768, 60, FMT_X8R8G8B8}};
  // Depth formats the system accepts.
  PixelFormat depth_formats[4] = {FMT_D16, FMT_D24X8, FMT_D24S8, FMT_UNKNOWN};
  // A creation whose flags include any of these bits fails.
  uint32_t refused_behaviour = 0;
  // Every creation attempt's flags, in order.
  uint32_t attempts[8] = {};
  int attempt_count = 0;
};

class Platform;

// The render-system factory of tests and benchmarks: a fresh NullRenderSystem for every device.
RenderSystem* make_null_render_system(Platform& platform);
// As make_null_render_system, but the system refuses every kind of device it is asked for.
RenderSystem* make_refusing_render_system(Platform& platform);
