/*
 * Answers rendering calls by checking arguments, counting calls and returning result codes,
 * without drawing. NullRenderSystem::create_device records the requested flags and hands out a
 * NullRenderDevice, whose create methods validate their arguments and return objects with empty
 * uploads. begin_scene and end_scene switch in_scene, which the draw calls and present consult to
 * count calls made in the wrong order. A refused creation gives both a failure code and a null
 * pointer, so callers can run their usual error paths.
 */
#include "platform/null_render_device.h"

#include "platform/pixel_format.h"

#include <algorithm>

namespace {

// Only the upload is emptied; locking is inherited from DeviceTexture, which is how read_texture
// can still get at texels.
class NullTexture : public DeviceTexture {
 public:
  NullTexture(int w, int h, int levels, PixelFormat format, bool cube, TexturePool pool)
      : DeviceTexture(w, h, levels, format, cube, pool) {}

 protected:
  void upload(int, int, const uint8_t*) override {}
};

class NullVertexBuffer : public DeviceVertexBuffer {
 public:
  NullVertexBuffer(int size, uint32_t fvf) : DeviceVertexBuffer(size, fvf) {}

 protected:
  void upload(const uint8_t*) override {}
};

class NullIndexBuffer : public DeviceIndexBuffer {
 public:
  NullIndexBuffer(int size, PixelFormat format) : DeviceIndexBuffer(size, format) {}

 protected:
  void upload(const uint8_t*) override {}
};

class NullRenderToSurface : public RenderToSurface {
 public:
  NullRenderToSurface(int w, int h) : RenderToSurface(w, h) {}
  // Checks the target alone and leaves the device's in_scene as it was, so this call never adds to
  // misuses.
  Result begin_scene(DeviceTexture* target) override {
    return target ? RESULT_OK : D3DERR_INVALIDCALL_RESULT;
  }
  Result end_scene() override { return RESULT_OK; }
};

class NullShaderPair : public ShaderPair {};

}  // namespace

NullRenderDevice::NullRenderDevice(const PresentParams& params) {
  present_ = params;
  viewport_.width = params.back_buffer_width;
  viewport_.height = params.back_buffer_height;
  caps.max_texture_width = caps.max_texture_height = 4096;
  caps.max_simultaneous_textures = caps.max_texture_blend_stages = 8;
  caps.max_user_clip_planes = kMaxClipPlanes;
  caps.max_active_lights = 8;
  caps.max_vertex_index = 0xFFFFFF;
}

Result NullRenderDevice::reset(const PresentParams& params) {
  ++resets;
  // The attempt is already counted here, so a failing reset still raises resets, while present_,
  // viewport_ and device_state keep their old values.
  if (reset_result != RESULT_OK) return reset_result;
  present_ = params;
  // Starting from a fresh Viewport drops whatever was set before the reset; the size then follows
  // the new back buffer.
  viewport_ = Viewport{};
  viewport_.width = params.back_buffer_width;
  viewport_.height = params.back_buffer_height;
  device_state = DeviceState::ok;
  return RESULT_OK;
}

Result NullRenderDevice::begin_scene() {
  // A nested begin is refused but the open scene stays open, so a single end_scene still closes
  // it.
  if (in_scene) {
    ++misuses;
    return D3DERR_INVALIDCALL_RESULT;
  }
  in_scene = true;
  return RESULT_OK;
}

Result NullRenderDevice::end_scene() {
  if (!in_scene) {
    ++misuses;
    return D3DERR_INVALIDCALL_RESULT;
  }
  in_scene = false;
  return RESULT_OK;
}

Result NullRenderDevice::clear(uint32_t, uint32_t, float, uint32_t) {
  ++clears;
  return RESULT_OK;
}

Result NullRenderDevice::present() {
  // Unlike a nested begin, this is only counted: the call succeeds and the scene stays open.
  if (in_scene) ++misuses;
  ++presents;
  return RESULT_OK;
}

// Vertices that count primitives of the type take.
static int primitive_vertices(PrimitiveType type, int count) {
  switch (type) {
    case PT_POINTLIST: return count;
    case PT_LINELIST: return 2 * count;
    case PT_LINESTRIP: return count + 1;
    case PT_TRIANGLELIST: return 3 * count;
    // Strips and fans of triangles: the first takes three vertices and each further one adds one,
    // so 4 triangles take 6 vertices.
    default: return count + 2;
  }
}

void NullRenderDevice::count_draw() {
  ++draws;
  // The fill mode is read at the moment of the draw, so a later state change does not alter what
  // was counted.
  if (render_state(RS_FILLMODE) == FILL_WIREFRAME) ++wireframe_draws;
}

Result NullRenderDevice::draw_primitive_up(PrimitiveType type, int count, const void* vertices,
                                           int stride) {
  // A draw outside a scene is noted, not refused, so one call can raise both misuses and draws. If
  // the arguments are then rejected, the misuse stays counted but draws does not move.
  if (!in_scene) ++misuses;
  if (count < 0 || (count > 0 && !vertices)) return D3DERR_INVALIDCALL_RESULT;
  count_draw();
  ++counters.draws;
  // Two listed triangles at a stride of 32 add 6 * 32 = 192 bytes. The cast makes the product
  // 64-bit, so a large draw does not overflow int there.
  counters.bytes += static_cast<long long>(primitive_vertices(type, count)) * stride;
  return RESULT_OK;
}

Result NullRenderDevice::draw_indexed_primitive_up(PrimitiveType, int, int, int count,
                                                   const uint16_t* indices, const void* vertices,
                                                   int) {
  if (!in_scene) ++misuses;
  if (count < 0 || (count > 0 && (!indices || !vertices))) return D3DERR_INVALIDCALL_RESULT;
  count_draw();
  return RESULT_OK;
}

Result NullRenderDevice::draw_primitive(PrimitiveType, int, int count) {
  if (!in_scene) ++misuses;
  // Needs a vertex stream set beforehand; the indexed version below needs indices as well.
  if (!stream_ || count < 0) return D3DERR_INVALIDCALL_RESULT;
  count_draw();
  return RESULT_OK;
}

Result NullRenderDevice::draw_indexed_primitive(PrimitiveType, int, int, int, int, int count) {
  if (!in_scene) ++misuses;
  if (!stream_ || !indices_ || count < 0) return D3DERR_INVALIDCALL_RESULT;
  count_draw();
  return RESULT_OK;
}

DeviceTexture* NullRenderDevice::create_texture(int width, int height, int levels,
                                                PixelFormat format, TexturePool pool,
                                                Result* result) {
  // A format whose byte size is reported as 0 is refused, since its texels could not be addressed.
  // Refused requests do not raise textures_created.
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192 ||
      pixel_format_bytes(format) == 0) {
    set_result(result, D3DERR_INVALIDCALL_RESULT);
    return nullptr;
  }
  ++textures_created;
  set_result(result, RESULT_OK);
  return new NullTexture(width, height, levels, format, false, pool);
}

DeviceTexture* NullRenderDevice::create_cube_texture(int edge, int levels, PixelFormat format,
                                                     Result* result) {
  if (edge <= 0 || edge > 8192 || pixel_format_bytes(format) == 0) {
    set_result(result, D3DERR_INVALIDCALL_RESULT);
    return nullptr;
  }
  ++textures_created;
  set_result(result, RESULT_OK);
  // Both sides take the edge length, and the pool is fixed to managed, so the render-target
  // fallback in read_texture does not apply to cubes made here.
  return new NullTexture(edge, edge, levels, format, true, TexturePool::managed);
}

DeviceVertexBuffer* NullRenderDevice::create_vertex_buffer(int size, uint32_t fvf, Result* result) {
  if (size <= 0) {
    set_result(result, D3DERR_INVALIDCALL_RESULT);
    return nullptr;
  }
  set_result(result, RESULT_OK);
  return new NullVertexBuffer(size, fvf);
}

DeviceIndexBuffer* NullRenderDevice::create_index_buffer(int size, PixelFormat format,
                                                         Result* result) {
  if (size <= 0 || (format != FMT_INDEX16 && format != FMT_INDEX32)) {
    set_result(result, D3DERR_INVALIDCALL_RESULT);
    return nullptr;
  }
  set_result(result, RESULT_OK);
  return new NullIndexBuffer(size, format);
}

RenderToSurface* NullRenderDevice::create_render_to_surface(int width, int height, PixelFormat,
                                                            PixelFormat, Result* result) {
  if (width <= 0 || height <= 0) {
    set_result(result, D3DERR_INVALIDCALL_RESULT);
    return nullptr;
  }
  set_result(result, RESULT_OK);
  return new NullRenderToSurface(width, height);
}

ShaderPair* NullRenderDevice::create_shader_pair(const char* vs, const char* ps, Result* result) {
  // The sources are only tested for null and never compiled, so even invalid shader text succeeds.
  if (!vs || !ps) {
    set_result(result, D3DERR_INVALIDCALL_RESULT);
    return nullptr;
  }
  set_result(result, RESULT_OK);
  return new NullShaderPair();
}

bool NullRenderDevice::read_back_buffer(uint32_t*, int, int) { return false; }

bool NullRenderDevice::read_texture(DeviceTexture* texture, uint32_t* argb, int width, int height) {
  // The size must match the texture exactly; nothing is scaled or cropped.
  if (!texture || !argb || width != texture->width() || height != texture->height()) return false;
  LockedRect rect;
  if (!texture->lock(0, rect)) {
    // Nothing draws into a render target here: it reads back as cleared, as a picture would.
    if (texture->pool() != TexturePool::render_target) return false;
    std::fill(argb, argb + static_cast<size_t>(width) * height, 0xFF000000u);
    return true;
  }
  int bytes = pixel_format_bytes(texture->format());
  // Rows are stepped by the pitch, not by width times bytes. With 4 bytes per texel and a pitch of
  // 64, the texel at x = 3, y = 2 is read from byte 2 * 64 + 3 * 4 = 140.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      argb[y * width + x] = texel_to_argb(
          texture->format(), static_cast<uint8_t*>(rect.bits) + y * rect.pitch + x * bytes);
  return true;
}

bool NullRenderSystem::check_depth_format(PixelFormat, PixelFormat depth_format) {
  for (PixelFormat f : depth_formats)
    if (f != FMT_UNKNOWN && f == depth_format) return true;
  return false;
}

bool NullRenderSystem::check_texture_format(PixelFormat, PixelFormat texture_format) {
  // The same format test as in create_texture, so a format accepted here is not refused there for
  // its format.
  return pixel_format_bytes(texture_format) > 0;
}

int NullRenderSystem::display_modes(PixelFormat format, DisplayMode* out, int capacity) {
  int count = 0;
  for (const DisplayMode& mode : modes)
    if (mode.width > 0 && mode.format == format && count < capacity) out[count++] = mode;
  return count;
}

RenderDevice* NullRenderSystem::create_device(const PresentParams& params, uint32_t behaviour_flags,
                                              Result& result) {
  // Only the first 8 attempts have their flags stored, but attempt_count keeps rising, so it can
  // exceed the array size and must not be used unchecked as an index.
  if (attempt_count < 8) attempts[attempt_count] = behaviour_flags;
  ++attempt_count;
  // One shared bit is enough to refuse: flags 0x50 fail against a mask of 0x40.
  if (behaviour_flags & refused_behaviour) {
    result = D3DERR_NOTAVAILABLE_RESULT;
    return nullptr;
  }
  result = RESULT_OK;
  return new NullRenderDevice(params);
}

RenderSystem* make_null_render_system(Platform&) { return new NullRenderSystem; }

RenderSystem* make_refusing_render_system(Platform&) {
  auto* system = new NullRenderSystem;
  // With every bit set in the mask, any non-zero behaviour_flags is refused.
  system->refused_behaviour = 0xFFFFFFFFu;
  return system;
}
