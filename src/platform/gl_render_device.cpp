// The render device over OpenGL (compatibility profile): the fixed-function pipeline stands in
// for the Direct3D one. Frames are drawn straight into the window's own back buffer when it is
// double-buffered, of the back buffer's size and has the depth and stencil the present
// parameters ask for; otherwise into an off-screen back buffer of our own that present() copies
// onto the window. Render targets (and that off-screen buffer) are drawn upside down, so that
// row 0 is the top of every picture read back; the window's buffer the right way up.

#include "platform/gl_device.h"
#include "platform/platform.h"
#include "platform/platform_log.h"

#include <algorithm>
#include <cstdio>

namespace qv_gl {

// Orphans the objects still registered before anything else, then gives back what the device made
// itself, and deletes the context last because the deletions need it.
GlRenderDevice::~GlRenderDevice() {
  for (GlObject* o : objects_) o->orphan();
  objects_.clear();
  // Deleting the context frees what it holds; without it current (the window closed first)
  // no OpenGL call may run.
  if (usable()) {
    release_back_buffer();
    // samplers_[0] tells whether init got as far as making them; they are made all at once, so one
    // stands for the rest.
    if (samplers_[0]) glDeleteSamplers(kMaxTextureStages, samplers_);
  }
  SDL_GL_DeleteContext(context_);
}

// Reads the limits of the context, which must already be current, into caps_ and then sets up
// samplers, back buffer and default states. It fails only if the back buffer cannot be made.
bool GlRenderDevice::init(const PresentParams& params, char* renderer, int renderer_size) {
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::snprintf(renderer, static_cast<size_t>(renderer_size), "%s", name ? name : "OpenGL");
  GLint value = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
  caps_.max_texture_width = caps_.max_texture_height = value;
  glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &value);
  caps_.max_volume_extent = value;
  caps_.volume_textures = value > 0;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &value);
  // The upper bound keeps loops over gl_units_ within the per-stage arrays, even when the driver
  // offers more units.
  gl_units_ = std::clamp(value, 1, kMaxTextureStages);
  caps_.max_simultaneous_textures = caps_.max_texture_blend_stages = gl_units_;
  glGetIntegerv(GL_MAX_CLIP_PLANES, &value);
  caps_.max_user_clip_planes = std::min(value, kMaxClipPlanes);
  glGetIntegerv(GL_MAX_LIGHTS, &value);
  gl_lights_ = std::clamp(value, 1, 8);
  caps_.max_active_lights = gl_lights_;
  // GLSL 1.20 carries the 2.0 shader model.
  caps_.vertex_shader_major = caps_.pixel_shader_major = 2;
  caps_.fog_table = caps_.fog_vertex = caps_.fog_z = caps_.fog_w = true;
  caps_.fog_range = false;
  caps_.bump_env_map = false;  // no fixed-function bump mapping; the shaders do it
  caps_.max_vertex_index = 0xFFFFFFFFu;
  if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
    GLint kb = 0;
    glGetIntegerv(0x9048 /* GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX */, &kb);
    // Both extensions answer in kilobytes. Widening before the multiplication matters, as 2097152
    // KB is 2147483648 bytes, one more than a 32-bit int holds. With neither extension the field
    // keeps its earlier value.
    caps_.available_texture_memory = static_cast<long long>(kb) * 1024;
  } else if (epoxy_has_gl_extension("GL_ATI_meminfo")) {
    GLint info[4] = {};
    glGetIntegerv(0x87FC /* TEXTURE_FREE_MEMORY_ATI */, info);
    caps_.available_texture_memory = static_cast<long long>(info[0]) * 1024;
  }

  glGenSamplers(kMaxTextureStages, samplers_);
  // A bound sampler overrides the texture's own filtering and wrapping, so these settings stay
  // with the stage when its texture changes, as in Direct3D.
  for (int i = 0; i < kMaxTextureStages; ++i) glBindSampler(i, samplers_[i]);
  if (!make_back_buffer(params)) return false;
  apply_defaults();
  return true;
}

// Whether the window's own buffer can be the back buffer: double-buffered, of the size asked
// for, with at least the depth and stencil bits of the format asked for.
bool GlRenderDevice::window_buffer_fits(const PresentParams& params, int width, int height) {
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  // The queries below answer for the bound framebuffer, so the window's must be bound. It stays
  // bound afterwards; make_back_buffer binds the target it settles on.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLboolean doubled = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &doubled);
  if (dw != width || dh != height || !doubled) return false;
  if (!params.auto_depth_stencil) return true;
  // More bits than asked for are fine: a 24-bit window serves a D16 request. Any other format asks
  // for 24.
  int want_depth = params.depth_stencil_format == FMT_D16 ? 16 : 24;
  int want_stencil = depth_has_stencil(params.depth_stencil_format) ? 8 : 0;
  GLint depth = 0, stencil = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                        GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth);
  if (want_stencil)
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL,
                                          GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencil);
  // Left in the queue, that error would later make read_back_buffer report a failure that is not
  // its own.
  glGetError();  // a framebuffer without that attachment answers with an error: then it does not
                 // fit
  return depth >= want_depth && stencil >= want_stencil;
}

// Settles the size, chooses between window and off-screen buffer, and makes that the target with a
// viewport covering all of it. Names from an earlier off-screen buffer are overwritten here, so
// reset releases them first.
bool GlRenderDevice::make_back_buffer(const PresentParams& params) {
  present_ = params;
  int w = params.back_buffer_width, h = params.back_buffer_height;
  // A missing size is taken from the window, and 1 x 1 is used if that is empty too, as OpenGL
  // cannot complete a framebuffer of no size. The settled size goes into present_, which present
  // and read_back_buffer rely on.
  if (w <= 0 || h <= 0) SDL_GL_GetDrawableSize(window_, &w, &h);
  if (w <= 0 || h <= 0) w = h = 1;
  present_.back_buffer_width = w;
  present_.back_buffer_height = h;
  bool stencil = params.auto_depth_stencil && depth_has_stencil(params.depth_stencil_format);
  direct_ = window_buffer_fits(params, w, h);
  platform_log(direct_ ? "Frames of %d x %d go straight into the window"
                       : "Frames of %d x %d are drawn off screen and copied to the window",
               w, h);
  if (direct_) {
    bind_target(0, stencil);
    viewport_ = Viewport{};
    viewport_.width = w;
    viewport_.height = h;
    on_viewport();
    return true;
  }
  GLenum depth = params.auto_depth_stencil ? depth_internal(params.depth_stencil_format) : 0;
  glGenFramebuffers(1, &back_fbo_);
  glGenRenderbuffers(1, &back_colour_);
  glBindRenderbuffer(GL_RENDERBUFFER, back_colour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, back_fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, back_colour_);
  // Without a depth format nothing is attached, and the framebuffer is still complete with its
  // colour alone.
  if (depth) {
    glGenRenderbuffers(1, &back_depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, back_depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, depth, w, h);
    bool stencil = depth_has_stencil(params.depth_stencil_format);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                              stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, back_depth_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    platform_log("The back buffer of %d x %d cannot be made", w, h);
    // Frees the half-made buffer and zeroes its names, so a later release or another attempt
    // starts from nothing.
    release_back_buffer();
    return false;
  }
  bind_target(back_fbo_, depth_has_stencil(params.depth_stencil_format));
  viewport_ = Viewport{};
  viewport_.width = w;
  viewport_.height = h;
  on_viewport();
  return true;
}

// Zeroing the names makes a second call harmless. When frames go straight into the window they are
// 0 already and nothing is deleted.
void GlRenderDevice::release_back_buffer() {
  if (back_fbo_) glDeleteFramebuffers(1, &back_fbo_);
  if (back_colour_) glDeleteRenderbuffers(1, &back_colour_);
  if (back_depth_) glDeleteRenderbuffers(1, &back_depth_);
  back_fbo_ = back_colour_ = back_depth_ = 0;
}

// The old buffer goes first, so the two never take up video memory together; if the new one fails,
// there is no old one to return to. The context itself is kept.
Result GlRenderDevice::reset(const PresentParams& params) {
  release_back_buffer();
  if (!make_back_buffer(params)) return D3DERR_INVALIDCALL_RESULT;
  if (params.windowed)
    SDL_GL_SetSwapInterval(params.interval == PRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
  return RESULT_OK;
}

Result GlRenderDevice::clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
  if (!usable()) return D3DERR_DEVICELOST_RESULT;
  // A clear covers the viewport and ignores the write masks.
  GLbitfield mask = 0;
  glEnable(GL_SCISSOR_TEST);
  // glClear pays no heed to the viewport, only to the scissor, so the viewport is set as the
  // scissor box, with its y converted to OpenGL's rows.
  glScissor(viewport_.x, gl_row(viewport_.y, viewport_.height), viewport_.width, viewport_.height);
  presented_ = false;
  if (flags & CLEAR_TARGET) {
    float c[4];
    colour4(argb, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    glColorMask(1, 1, 1, 1);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & CLEAR_ZBUFFER) {
    glClearDepth(z);
    glDepthMask(GL_TRUE);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  // The stencil is cleared only if the current target has one; asking for it otherwise is ignored
  // without an error.
  if ((flags & CLEAR_STENCIL) && target_has_stencil_) {
    glClearStencil(static_cast<GLint>(stencil));
    glStencilMask(0xFFFFFFFFu);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  glClear(mask);
  // The masks and the scissor were opened for the clear alone. Passing the unchanged render states
  // through on_render_state puts back what the next draw expects.
  on_render_state(RS_COLORWRITEENABLE, render_states_[RS_COLORWRITEENABLE]);
  on_render_state(RS_ZWRITEENABLE, render_states_[RS_ZWRITEENABLE]);
  on_render_state(RS_STENCILWRITEMASK, render_states_[RS_STENCILWRITEMASK]);
  on_render_state(RS_SCISSORTESTENABLE, render_states_[RS_SCISSORTESTENABLE]);
  return RESULT_OK;
}

Result GlRenderDevice::present() {
  if (!usable()) return D3DERR_DEVICELOST_RESULT;
  if (direct_) {
    SDL_GL_SwapWindow(window_);
    presented_ = true;
    return RESULT_OK;
  }
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  int w = present_.back_buffer_width, h = present_.back_buffer_height;
  // The scissor test would cut the copy as well, so it is off until the render state is put back
  // at the end.
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, back_fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Row 0 of the source is the top, so the target's y runs from dh down to 0 to turn the picture
  // over. Equal sizes copy pixel for pixel; others are smoothed.
  glBlitFramebuffer(0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT,
                    dw == w && dh == h ? GL_NEAREST : GL_LINEAR);
  SDL_GL_SwapWindow(window_);
  // A render target may be current during present, so drawing goes back to it and not to the
  // window.
  glBindFramebuffer(GL_FRAMEBUFFER, current_fbo_);
  on_render_state(RS_SCISSORTESTENABLE, render_states_[RS_SCISSORTESTENABLE]);
  return RESULT_OK;
}

// Copies the frame as packed ARGB with the top row first. The size must match the back buffer
// exactly, since argb is filled without any scaling or cropping.
bool GlRenderDevice::read_back_buffer(uint32_t* argb, int width, int height) {
  if (!argb || width != present_.back_buffer_width || height != present_.back_buffer_height)
    return false;
  // back_fbo_ is 0 when frames go straight into the window, so the same call selects either
  // source.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, back_fbo_);
  // After a swap the frame just shown is in the front buffer.
  if (direct_) glReadBuffer(presented_ ? GL_FRONT : GL_BACK);
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
  // An off-screen buffer already has its top row first and is left alone. For the window, rows are
  // swapped in pairs: with a height of 5, 0 goes with 4 and 1 with 3, while row 2 stays.
  if (direct_) {
    glReadBuffer(GL_BACK);
    // The window's rows come bottom first.
    for (int y = 0; y < height / 2; ++y)
      std::swap_ranges(argb + static_cast<size_t>(y) * width,
                       argb + static_cast<size_t>(y + 1) * width,
                       argb + static_cast<size_t>(height - 1 - y) * width);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, current_fbo_);
  return glGetError() == GL_NO_ERROR;
}

// ---- system ----

class GlRenderSystem : public RenderSystem {
 public:
  // The real name is known only once a context exists, so this one stands until create_device has
  // init write the renderer's name into the same buffer.
  explicit GlRenderSystem(Platform& platform) : platform_(platform) {
    std::snprintf(adapter_, sizeof adapter_, "OpenGL");
  }
  const char* adapter_description() const override { return adapter_; }
  DisplayMode current_display_mode() override {
    DisplayMode mode;
    platform_.screen_size(mode.width, mode.height);
    // The refresh rate and format are fixed answers; only the size is asked of the platform.
    mode.refresh_rate = 60;
    mode.format = FMT_X8R8G8B8;
    return mode;
  }
  int display_modes(PixelFormat format, DisplayMode* out, int capacity) override {
    // The leading :: reaches the free function; without it the name would find this method itself.
    return ::display_modes(format, out, capacity);
  }
  bool check_depth_format(PixelFormat, PixelFormat depth) override {
    // Uses the same table as make_back_buffer, where 0 means no matching OpenGL format.
    return depth_internal(depth) != 0;
  }
  bool check_texture_format(PixelFormat, PixelFormat format) override {
    GlFormat f;
    return gl_format(format, f);
  }
  // Every path sets result, and a null return always comes with an error. The caller owns the
  // device it gets.
  RenderDevice* create_device(const PresentParams& params, uint32_t, Result& result) override {
    auto* window = static_cast<SDL_Window*>(params.device_window ? params.device_window
                                                                 : platform_.native_window());
    if (!window) {
      platform_log("No window to draw into");
      result = D3DERR_INVALIDCALL_RESULT;
      return nullptr;
    }
    // Attributes count only for contexts created after them. The compatibility profile is required
    // because the device uses the matrix stacks, lights and combiners, which the core profile
    // lacks.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
      platform_log("Cannot create the OpenGL context: %s", SDL_GetError());
      result = D3DERR_NOTAVAILABLE_RESULT;
      return nullptr;
    }
    SDL_GL_MakeCurrent(window, context);
    // The version is ten times the major number plus the minor, so 30 is 3.0. It can be asked only
    // with the context current.
    if (epoxy_gl_version() < 30) {
      platform_log("OpenGL %d.%d is too old", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
      SDL_GL_DeleteContext(context);
      result = D3DERR_NOTAVAILABLE_RESULT;
      return nullptr;
    }
    SDL_GL_SetSwapInterval(params.interval == PRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    auto* device = new GlRenderDevice(window, context);
    if (!device->init(params, adapter_, sizeof adapter_)) {
      // The device owns the context by now and its destructor deletes it, so there is no separate
      // SDL_GL_DeleteContext here.
      delete device;
      result = D3DERR_OUTOFVIDEOMEMORY_RESULT;
      return nullptr;
    }
    result = RESULT_OK;
    return device;
  }

 private:
  Platform& platform_;
  char adapter_[128];
};

}  // namespace qv_gl

// Gives null without a window to draw into. The caller owns the result, which keeps a reference to
// platform and so must not outlive it.
RenderSystem* create_gl_render_system(Platform& platform) {
  if (!platform.native_window()) return nullptr;
  return new qv_gl::GlRenderSystem(platform);
}
