// The render device over OpenGL (compatibility profile): the fixed-function pipeline stands in
// for the Direct3D one. Frames are drawn straight into the window's own back buffer when it is
// double-buffered, of the back buffer's size and has the depth and stencil the present
// parameters ask for; otherwise into an off-screen back buffer of our own that present() copies
// onto the window. Render targets (and that off-screen buffer) are drawn upside down, so that
// row 0 is the top of every picture read back; the window's buffer the right way up.

#include "platform/pixel_format.h"
#include "platform/platform.h"
#include "platform/platform_log.h"
#include "platform/render_device.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

class GlRenderDevice;

// Resources that hold OpenGL names; the device orphans them when it goes first.
class GlObject {
 public:
  virtual ~GlObject() = default;
  virtual void orphan() = 0;
};

void mat_mul(const float* a, const float* b, float* out) {
  float r[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[i * 4 + k] * b[k * 4 + j];
      r[i * 4 + j] = s;
    }
  std::memcpy(out, r, sizeof r);
}

void set_result(Result* out, Result value) {
  if (out) *out = value;
}

struct GlFormat {
  GLint internal;
  GLenum format;
  GLenum type;
};

bool gl_format(PixelFormat f, GlFormat& out) {
  switch (f) {
    case FMT_A8R8G8B8: out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV}; return true;
    case FMT_X8R8G8B8: out = {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV}; return true;
    case FMT_R8G8B8: out = {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE}; return true;
    case FMT_R5G6B5: out = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5}; return true;
    case FMT_A1R5G5B5: out = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV}; return true;
    case FMT_X1R5G5B5: out = {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV}; return true;
    case FMT_A4R4G4B4: out = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV}; return true;
    case FMT_V8U8: out = {GL_RG8_SNORM, GL_RG, GL_BYTE}; return true;
    default: return false;
  }
}

GLenum depth_internal(PixelFormat f) {
  switch (f) {
    case FMT_D16: return GL_DEPTH_COMPONENT16;
    case FMT_D24X8: return GL_DEPTH_COMPONENT24;
    case FMT_D24S8: return GL_DEPTH24_STENCIL8;
    default: return 0;
  }
}

bool depth_has_stencil(PixelFormat f) { return f == FMT_D24S8; }

GLenum gl_cmp(uint32_t f) {
  static const GLenum table[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                 GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return f <= 8 ? table[f] : GL_ALWAYS;
}

GLenum gl_blend(uint32_t b) {
  switch (b) {
    case BLEND_ZERO: return GL_ZERO;
    case BLEND_ONE: return GL_ONE;
    case BLEND_SRCCOLOR: return GL_SRC_COLOR;
    case BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case BLEND_SRCALPHA: return GL_SRC_ALPHA;
    case BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_DESTALPHA: return GL_DST_ALPHA;
    case BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case BLEND_DESTCOLOR: return GL_DST_COLOR;
    case BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case BLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

GLenum gl_stencil_op(uint32_t op) {
  switch (op) {
    case STENCILOP_ZERO: return GL_ZERO;
    case STENCILOP_REPLACE: return GL_REPLACE;
    case STENCILOP_INCRSAT: return GL_INCR;
    case STENCILOP_DECRSAT: return GL_DECR;
    case STENCILOP_INVERT: return GL_INVERT;
    case STENCILOP_INCR: return GL_INCR_WRAP;
    case STENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

GLenum gl_primitive(PrimitiveType type, int count, int& vertices) {
  switch (type) {
    case PT_POINTLIST: vertices = count; return GL_POINTS;
    case PT_LINELIST: vertices = 2 * count; return GL_LINES;
    case PT_LINESTRIP: vertices = count + 1; return GL_LINE_STRIP;
    case PT_TRIANGLELIST: vertices = 3 * count; return GL_TRIANGLES;
    case PT_TRIANGLESTRIP: vertices = count + 2; return GL_TRIANGLE_STRIP;
    case PT_TRIANGLEFAN: vertices = count + 2; return GL_TRIANGLE_FAN;
  }
  vertices = 0;
  return GL_POINTS;
}

void colour4(uint32_t argb, float out[4]) {
  out[0] = ((argb >> 16) & 255) / 255.0f;
  out[1] = ((argb >> 8) & 255) / 255.0f;
  out[2] = (argb & 255) / 255.0f;
  out[3] = ((argb >> 24) & 255) / 255.0f;
}

void colour4(const ColorValue& c, float out[4]) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

// ---- resources ----

class GlTexture : public DeviceTexture, public GlObject {
 public:
  GlTexture(GlRenderDevice* device, int w, int h, int levels, PixelFormat format, bool cube,
            TexturePool pool);
  ~GlTexture() override;
  void orphan() override {
    device_ = nullptr;
    id = 0;
  }
  GLuint id = 0;
  GLenum target;

 protected:
  void upload(int level, int face, const uint8_t* texels) override;

 private:
  GlRenderDevice* device_;
};

// A vertex or an index buffer (Base holds the memory copy) in one GL buffer object bound at
// kTarget; every unlock hands the memory copy to it.
template <class Base, GLenum kTarget>
class GlBuffer : public Base, public GlObject {
 public:
  // layout: the vertex format (FVF) or the index format.
  template <class Layout>
  GlBuffer(GlRenderDevice* device, int size, Layout layout);
  ~GlBuffer() override;
  void orphan() override {
    device_ = nullptr;
    id = 0;
  }
  GLuint id = 0;

 protected:
  void upload(const uint8_t* bytes) override;

 private:
  GlRenderDevice* device_;
};

using GlVertexBuffer = GlBuffer<DeviceVertexBuffer, GL_ARRAY_BUFFER>;
using GlIndexBuffer = GlBuffer<DeviceIndexBuffer, GL_ELEMENT_ARRAY_BUFFER>;

class GlShaderPair : public ShaderPair, public GlObject {
 public:
  GlShaderPair(GlRenderDevice* device, GLuint program);
  ~GlShaderPair() override;
  void orphan() override {
    device_ = nullptr;
    program = 0;
  }
  GLuint program;
  GLint vc = -1, pc = -1, flip_y = -1;

 private:
  GlRenderDevice* device_;
};

class GlRenderToSurface : public RenderToSurface, public GlObject {
 public:
  GlRenderToSurface(GlRenderDevice* device, int w, int h, PixelFormat depth);
  ~GlRenderToSurface() override;
  void orphan() override {
    device_ = nullptr;
    fbo_ = depth_ = 0;
  }
  bool ok() const { return fbo_ != 0 && depth_ != 0; }
  Result begin_scene(DeviceTexture* target) override;
  Result end_scene() override;

 private:
  GlRenderDevice* device_;
  GLuint fbo_ = 0, depth_ = 0;
  bool stencil_;
  bool active_ = false;
  // The target drawn into before begin_scene, so that surfaces may nest (a picture's frame
  // draws its shadow map and reflection inside it).
  GLuint previous_fbo_ = 0;
  bool previous_stencil_ = false;
  Viewport saved_viewport_;
};

// ---- device ----

class GlRenderDevice : public RenderDevice {
 public:
  GlRenderDevice(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
  ~GlRenderDevice() override {
    for (GlObject* o : objects_) o->orphan();
    objects_.clear();
    // Deleting the context frees what it holds; without it current (the window closed first)
    // no OpenGL call may run.
    if (usable()) {
      release_back_buffer();
      if (samplers_[0]) glDeleteSamplers(kMaxTextureStages, samplers_);
    }
    SDL_GL_DeleteContext(context_);
  }
  // Whether OpenGL calls reach this device's context: closing the window takes it away.
  bool usable() const { return SDL_GL_GetCurrentContext() == context_; }

  bool init(const PresentParams& params, char* renderer, int renderer_size);

  bool is_null() const override { return false; }
  // An OpenGL context is never lost.
  // A closed window took the context with it: nothing can be drawn until the program ends.
  DeviceState state() override { return usable() ? DeviceState::ok : DeviceState::lost; }
  Result reset(const PresentParams& params) override;
  void get_caps(DeviceCaps& out) const override { out = caps_; }

  Result begin_scene() override {
    if (in_scene_) return D3DERR_INVALIDCALL_RESULT;
    in_scene_ = true;
    return RESULT_OK;
  }
  Result end_scene() override {
    if (!in_scene_) return D3DERR_INVALIDCALL_RESULT;
    in_scene_ = false;
    return RESULT_OK;
  }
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

  void track(GlObject* o) { objects_.insert(o); }
  // A texture was bound behind the units' backs, or deleted: every unit is set again at the
  // next draw.
  void forget_units();
  void count_draw(long long bytes) {
    ++counters.draws;
    counters.bytes += bytes;
  }
  void count_upload(long long bytes) { counters.bytes += bytes; }
  void forget(GlObject* o) { objects_.erase(o); }

  // Render-to-surface objects switch the target through these.
  GLuint current_fbo() const { return current_fbo_; }
  bool current_has_stencil() const { return target_has_stencil_; }
  void bind_target(GLuint fbo, bool stencil) {
    current_fbo_ = fbo;
    target_has_stencil_ = stencil;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    apply_cull();  // the winding depends on which way up the target is drawn
  }
  Viewport& viewport_ref() { return viewport_; }
  void apply_viewport() { on_viewport(); }

 protected:
  void on_render_state(RenderState state, uint32_t value) override;
  void on_sampler_state(int sampler, SamplerState state, uint32_t value) override;
  void on_viewport() override {
    if (!usable()) return;
    glViewport(viewport_.x, gl_row(viewport_.y, viewport_.height), viewport_.width, viewport_.height);
    glDepthRange(viewport_.min_z, viewport_.max_z);
  }
  // Drawing into a render target (or the off-screen back buffer) is upside down; into the
  // window's buffer the right way up.
  bool upside_down() const { return current_fbo_ != 0; }
  // OpenGL's first row of a band of rows that starts at row y from the top.
  int gl_row(int y, int rows) const {
    return upside_down() ? y : present_.back_buffer_height - y - rows;
  }

 private:
  bool window_buffer_fits(const PresentParams& params, int width, int height);
  bool make_back_buffer(const PresentParams& params);
  void release_back_buffer();
  void apply_defaults();
  void apply_fog();
  void apply_cull();
  void apply_blend();
  void prepare_draw(const uint8_t* base, int stride, bool rhw);
  void apply_transforms(bool rhw);
  void apply_lights_and_planes();
  void apply_lighting(bool rhw);
  // The state of a texture unit that its draws depend on; zero beyond what is used.
  struct UnitState {
    const GlTexture* texture = nullptr;
    GLuint id = 0;
    uint32_t stage[8] = {};
    uint32_t factor = 0;
    float matrix[16] = {};
  };
  static_assert(sizeof(UnitState) == 112, "compared byte for byte: no padding");
  UnitState unit_state(int u, bool& enabled) const;
  void apply_stages();
  void apply_unit(int u, const UnitState& state);
  void apply_combine(int unit, bool alpha, uint32_t op, uint32_t arg1, uint32_t arg2);
  void bind_arrays(const uint8_t* base, int stride);
  void apply_shader();

  SDL_Window* window_;
  SDL_GLContext context_;
  DeviceCaps caps_;
  std::unordered_set<GlObject*> objects_;
  GLuint back_fbo_ = 0, back_colour_ = 0, back_depth_ = 0;
  GLuint current_fbo_ = 0;
  bool target_has_stencil_ = false;
  bool direct_ = false;     // the window's own buffer is the back buffer
  bool presented_ = false;  // it was swapped since the last drawing: its picture is in front
  GLuint samplers_[kMaxTextureStages] = {};
  int gl_units_ = 4;
  int gl_lights_ = 8;
  bool in_scene_ = false;
  UnitState applied_units_[kMaxTextureStages];
  bool unit_known_[kMaxTextureStages] = {};
  unsigned applied_light_serial_ = 0;
  unsigned applied_constants_serial_ = 0;
  ShaderPair* applied_shader_ = nullptr;
};

GlTexture::GlTexture(GlRenderDevice* device, int w, int h, int levels, PixelFormat format,
                     bool cube, TexturePool pool)
    : DeviceTexture(w, h, levels, format, cube, pool), target(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D),
      device_(device) {
  GlFormat f;
  if (!gl_format(format, f)) return;
  glGenTextures(1, &id);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(target, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int face = 0; face < (cube ? 6 : 1); ++face) {
    GLenum t = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
    for (int l = 0; l < this->levels(); ++l)
      glTexImage2D(t, l, f.internal, level_width(l), level_height(l), 0, f.format, f.type, nullptr);
  }
  // A texture is complete with the levels it has, so a mip filter never samples black.
  glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, this->levels() - 1);
  if (format == FMT_V8U8) {
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, GL_ONE);
  }
  if (cube) glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  glBindTexture(target, 0);
  device->forget_units();
  device->track(this);
}

GlTexture::~GlTexture() {
  if (device_) {
    device_->forget(this);
    device_->forget_units();
    if (device_->usable()) glDeleteTextures(1, &id);
  }
}

void GlTexture::upload(int level, int face, const uint8_t* texels) {
  GlFormat f;
  if (!device_ || !id || !device_->usable() || !gl_format(format(), f)) return;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(target, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLenum t = is_cube() ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
  glTexSubImage2D(t, level, 0, 0, level_width(level), level_height(level), f.format, f.type, texels);
  glBindTexture(target, 0);
  device_->forget_units();
}

template <class Base, GLenum kTarget>
template <class Layout>
GlBuffer<Base, kTarget>::GlBuffer(GlRenderDevice* device, int size, Layout layout)
    : Base(size, layout), device_(device) {
  glGenBuffers(1, &id);
  glBindBuffer(kTarget, id);
  glBufferData(kTarget, size, this->data(), GL_DYNAMIC_DRAW);
  glBindBuffer(kTarget, 0);
  device->track(this);
}

template <class Base, GLenum kTarget>
GlBuffer<Base, kTarget>::~GlBuffer() {
  if (device_) {
    device_->forget(this);
    if (device_->usable()) glDeleteBuffers(1, &id);
  }
}

template <class Base, GLenum kTarget>
void GlBuffer<Base, kTarget>::upload(const uint8_t* bytes) {
  if (!device_ || !device_->usable()) return;
  glBindBuffer(kTarget, id);
  glBufferSubData(kTarget, 0, this->size(), bytes);
  glBindBuffer(kTarget, 0);
  device_->count_upload(this->size());
}

GlShaderPair::GlShaderPair(GlRenderDevice* device, GLuint p) : program(p), device_(device) {
  vc = glGetUniformLocation(program, "vc");
  pc = glGetUniformLocation(program, "pc");
  flip_y = glGetUniformLocation(program, "qv_flip_y");
  glUseProgram(program);
  for (int i = 0; i < 4; ++i) {
    char name[4] = {'s', static_cast<char>('0' + i), 0, 0};
    GLint loc = glGetUniformLocation(program, name);
    if (loc >= 0) glUniform1i(loc, i);
  }
  glUseProgram(0);
  device->track(this);
}

GlShaderPair::~GlShaderPair() {
  if (device_) {
    device_->forget(this);
    if (device_->usable()) glDeleteProgram(program);
  }
}

GlRenderToSurface::GlRenderToSurface(GlRenderDevice* device, int w, int h, PixelFormat depth)
    : RenderToSurface(w, h), device_(device), stencil_(depth_has_stencil(depth)) {
  GLenum internal = depth_internal(depth);
  if (!internal) internal = GL_DEPTH_COMPONENT16;
  glGenFramebuffers(1, &fbo_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, internal, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, stencil_ ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                            GL_RENDERBUFFER, depth_);
  glBindFramebuffer(GL_FRAMEBUFFER, device->current_fbo());
  device->track(this);
}

GlRenderToSurface::~GlRenderToSurface() {
  if (device_) {
    device_->forget(this);
    if (device_->usable()) {
      if (active_) end_scene();
      glDeleteFramebuffers(1, &fbo_);
      glDeleteRenderbuffers(1, &depth_);
    }
  }
}

Result GlRenderToSurface::begin_scene(DeviceTexture* target) {
  auto* texture = dynamic_cast<GlTexture*>(target);
  if (!device_ || active_ || !texture || texture->is_cube() ||
      texture->pool() != TexturePool::render_target || texture->width() != width_ ||
      texture->height() != height_)
    return D3DERR_INVALIDCALL_RESULT;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->id, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glBindFramebuffer(GL_FRAMEBUFFER, device_->current_fbo());
    return D3DERR_INVALIDCALL_RESULT;
  }
  previous_fbo_ = device_->current_fbo();
  previous_stencil_ = device_->current_has_stencil();
  device_->bind_target(fbo_, stencil_);
  saved_viewport_ = device_->viewport();
  Viewport full;
  full.width = width_;
  full.height = height_;
  device_->viewport_ref() = full;
  device_->apply_viewport();
  active_ = true;
  return RESULT_OK;
}

Result GlRenderToSurface::end_scene() {
  if (!device_ || !active_) return D3DERR_INVALIDCALL_RESULT;
  active_ = false;
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  device_->bind_target(previous_fbo_, previous_stencil_);
  device_->viewport_ref() = saved_viewport_;
  device_->apply_viewport();
  return RESULT_OK;
}

// ---- device implementation ----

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
    caps_.available_texture_memory = static_cast<long long>(kb) * 1024;
  } else if (epoxy_has_gl_extension("GL_ATI_meminfo")) {
    GLint info[4] = {};
    glGetIntegerv(0x87FC /* TEXTURE_FREE_MEMORY_ATI */, info);
    caps_.available_texture_memory = static_cast<long long>(info[0]) * 1024;
  }

  glGenSamplers(kMaxTextureStages, samplers_);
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
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLboolean doubled = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &doubled);
  if (dw != width || dh != height || !doubled) return false;
  if (!params.auto_depth_stencil) return true;
  int want_depth = params.depth_stencil_format == FMT_D16 ? 16 : 24;
  int want_stencil = depth_has_stencil(params.depth_stencil_format) ? 8 : 0;
  GLint depth = 0, stencil = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth);
  if (want_stencil)
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencil);
  glGetError();  // a framebuffer without that attachment answers with an error: then it does not fit
  return depth >= want_depth && stencil >= want_stencil;
}

bool GlRenderDevice::make_back_buffer(const PresentParams& params) {
  present_ = params;
  int w = params.back_buffer_width, h = params.back_buffer_height;
  if (w <= 0 || h <= 0) SDL_GL_GetDrawableSize(window_, &w, &h);
  if (w <= 0 || h <= 0) w = h = 1;
  present_.back_buffer_width = w;
  present_.back_buffer_height = h;
  bool stencil = params.auto_depth_stencil && depth_has_stencil(params.depth_stencil_format);
  direct_ = window_buffer_fits(params, w, h);
  platform_log(direct_ ? "Frames of %d x %d go straight into the window"
                       : "Frames of %d x %d are drawn off screen and copied to the window", w, h);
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
  if (depth) {
    glGenRenderbuffers(1, &back_depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, back_depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, depth, w, h);
    bool stencil = depth_has_stencil(params.depth_stencil_format);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, back_depth_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    platform_log("The back buffer of %d x %d cannot be made", w, h);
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

void GlRenderDevice::release_back_buffer() {
  if (back_fbo_) glDeleteFramebuffers(1, &back_fbo_);
  if (back_colour_) glDeleteRenderbuffers(1, &back_colour_);
  if (back_depth_) glDeleteRenderbuffers(1, &back_depth_);
  back_fbo_ = back_colour_ = back_depth_ = 0;
}

Result GlRenderDevice::reset(const PresentParams& params) {
  release_back_buffer();
  if (!make_back_buffer(params)) return D3DERR_INVALIDCALL_RESULT;
  if (params.windowed) SDL_GL_SetSwapInterval(params.interval == PRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
  return RESULT_OK;
}

void GlRenderDevice::apply_defaults() {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  float zero[4] = {0, 0, 0, 0};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, zero);
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  glHint(GL_FOG_HINT, GL_NICEST);
  glFogi(GL_FOG_COORD_SRC, GL_FRAGMENT_DEPTH);
  for (int s = 0; s < static_cast<int>(RS_COUNT); ++s) on_render_state(static_cast<RenderState>(s), render_states_[s]);
  for (int i = 0; i < kMaxTextureStages; ++i)
    for (int s = 1; s < static_cast<int>(SAMP_COUNT); ++s)
      on_sampler_state(i, static_cast<SamplerState>(s), sampler_states_[i][s]);
}

void GlRenderDevice::apply_fog() {
  const uint32_t* rs = render_states_;
  uint32_t mode = rs[RS_FOGTABLEMODE] != FOG_NONE ? rs[RS_FOGTABLEMODE] : rs[RS_FOGVERTEXMODE];
  if (!rs[RS_FOGENABLE] || mode == FOG_NONE) {
    glDisable(GL_FOG);
    return;
  }
  glEnable(GL_FOG);
  glFogi(GL_FOG_MODE, mode == FOG_EXP ? GL_EXP : mode == FOG_EXP2 ? GL_EXP2 : GL_LINEAR);
  glFogf(GL_FOG_DENSITY, bits_float(rs[RS_FOGDENSITY]));
  glFogf(GL_FOG_START, bits_float(rs[RS_FOGSTART]));
  glFogf(GL_FOG_END, bits_float(rs[RS_FOGEND]));
  float c[4];
  colour4(rs[RS_FOGCOLOR], c);
  glFogfv(GL_FOG_COLOR, c);
}

void GlRenderDevice::apply_cull() {
  // Drawing upside down turns the winding seen on screen around; the right way up it stays as
  // Direct3D sees it, with y pointing the other way.
  GLenum cw = upside_down() ? GL_CW : GL_CCW, ccw = upside_down() ? GL_CCW : GL_CW;
  switch (render_states_[RS_CULLMODE]) {
    case CULL_CW:
      glEnable(GL_CULL_FACE);
      glFrontFace(cw);
      glCullFace(GL_BACK);
      break;
    case CULL_CCW:
      glEnable(GL_CULL_FACE);
      glFrontFace(ccw);
      glCullFace(GL_BACK);
      break;
    default: glDisable(GL_CULL_FACE); break;
  }
}

void GlRenderDevice::apply_blend() {
  glBlendFunc(gl_blend(render_states_[RS_SRCBLEND]), gl_blend(render_states_[RS_DESTBLEND]));
  switch (render_states_[RS_BLENDOP]) {
    case BLENDOP_SUBTRACT: glBlendEquation(GL_FUNC_SUBTRACT); break;
    case BLENDOP_REVSUBTRACT: glBlendEquation(GL_FUNC_REVERSE_SUBTRACT); break;
    case BLENDOP_MIN: glBlendEquation(GL_MIN); break;
    case BLENDOP_MAX: glBlendEquation(GL_MAX); break;
    default: glBlendEquation(GL_FUNC_ADD); break;
  }
}

void GlRenderDevice::on_render_state(RenderState state, uint32_t value) {
  if (!usable()) return;
  const uint32_t* rs = render_states_;
  auto enable = [](GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); };
  switch (state) {
    case RS_ZENABLE: enable(GL_DEPTH_TEST, value != 0); break;
    case RS_ZWRITEENABLE: glDepthMask(value ? GL_TRUE : GL_FALSE); break;
    case RS_ZFUNC: glDepthFunc(gl_cmp(value)); break;
    case RS_FILLMODE:
      glPolygonMode(GL_FRONT_AND_BACK, value == FILL_POINT ? GL_POINT : value == FILL_WIREFRAME ? GL_LINE : GL_FILL);
      break;
    case RS_SHADEMODE: glShadeModel(value == SHADE_FLAT ? GL_FLAT : GL_SMOOTH); break;
    case RS_ALPHATESTENABLE: enable(GL_ALPHA_TEST, value != 0); break;
    case RS_ALPHAREF:
    case RS_ALPHAFUNC: glAlphaFunc(gl_cmp(rs[RS_ALPHAFUNC]), (rs[RS_ALPHAREF] & 255) / 255.0f); break;
    case RS_SRCBLEND:
    case RS_DESTBLEND:
    case RS_BLENDOP: apply_blend(); break;
    case RS_ALPHABLENDENABLE: enable(GL_BLEND, value != 0); break;
    case RS_CULLMODE: apply_cull(); break;
    case RS_DITHERENABLE: enable(GL_DITHER, value != 0); break;
    case RS_FOGENABLE:
    case RS_FOGCOLOR:
    case RS_FOGTABLEMODE:
    case RS_FOGVERTEXMODE:
    case RS_FOGSTART:
    case RS_FOGEND:
    case RS_FOGDENSITY: apply_fog(); break;
    case RS_STENCILENABLE: enable(GL_STENCIL_TEST, value != 0); break;
    case RS_STENCILFUNC:
    case RS_STENCILREF:
    case RS_STENCILMASK:
      glStencilFunc(gl_cmp(rs[RS_STENCILFUNC]), static_cast<GLint>(rs[RS_STENCILREF]), rs[RS_STENCILMASK]);
      break;
    case RS_STENCILFAIL:
    case RS_STENCILZFAIL:
    case RS_STENCILPASS:
      glStencilOp(gl_stencil_op(rs[RS_STENCILFAIL]), gl_stencil_op(rs[RS_STENCILZFAIL]),
                  gl_stencil_op(rs[RS_STENCILPASS]));
      break;
    case RS_STENCILWRITEMASK: glStencilMask(value); break;
    case RS_AMBIENT: {
      float c[4];
      colour4(value, c);
      glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
      break;
    }
    case RS_LOCALVIEWER: glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, value ? 1 : 0); break;
    case RS_NORMALIZENORMALS: enable(GL_NORMALIZE, value != 0); break;
    case RS_CLIPPLANEENABLE:
      for (int i = 0; i < caps_.max_user_clip_planes; ++i) enable(GL_CLIP_PLANE0 + i, (value >> i) & 1);
      break;
    case RS_COLORWRITEENABLE:
      glColorMask(value & COLORWRITE_RED ? 1 : 0, value & COLORWRITE_GREEN ? 1 : 0,
                  value & COLORWRITE_BLUE ? 1 : 0, value & COLORWRITE_ALPHA ? 1 : 0);
      break;
    case RS_SCISSORTESTENABLE: enable(GL_SCISSOR_TEST, value != 0); break;
    case RS_DEPTHBIAS:
    case RS_SLOPESCALEDEPTHBIAS: {
      float bias = bits_float(rs[RS_DEPTHBIAS]), slope = bits_float(rs[RS_SLOPESCALEDEPTHBIAS]);
      enable(GL_POLYGON_OFFSET_FILL, bias != 0 || slope != 0);
      glPolygonOffset(slope, bias * 16777215.0f);
      break;
    }
    default: break;
  }
}

void GlRenderDevice::on_sampler_state(int sampler, SamplerState state, uint32_t value) {
  if (!usable()) return;
  GLuint s = samplers_[sampler];
  if (!s) return;
  const uint32_t* ss = sampler_states_[sampler];
  auto address = [](uint32_t a) -> GLint {
    switch (a) {
      case TADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
      case TADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
      case TADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
      case TADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
      default: return GL_REPEAT;
    }
  };
  switch (state) {
    case SAMP_ADDRESSU: glSamplerParameteri(s, GL_TEXTURE_WRAP_S, address(value)); break;
    case SAMP_ADDRESSV: glSamplerParameteri(s, GL_TEXTURE_WRAP_T, address(value)); break;
    case SAMP_ADDRESSW: glSamplerParameteri(s, GL_TEXTURE_WRAP_R, address(value)); break;
    case SAMP_BORDERCOLOR: {
      float c[4];
      colour4(value, c);
      glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, c);
      break;
    }
    case SAMP_MAGFILTER:
      glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, value == TEXF_POINT || value == TEXF_NONE ? GL_NEAREST : GL_LINEAR);
      break;
    case SAMP_MINFILTER:
    case SAMP_MIPFILTER: {
      bool linear = ss[SAMP_MINFILTER] >= TEXF_LINEAR;
      GLint f;
      switch (ss[SAMP_MIPFILTER]) {
        case TEXF_POINT: f = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST; break;
        case TEXF_LINEAR:
        case TEXF_ANISOTROPIC: f = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR; break;
        default: f = linear ? GL_LINEAR : GL_NEAREST; break;
      }
      glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, f);
      break;
    }
    default: break;
  }
}

Result GlRenderDevice::clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
  if (!usable()) return D3DERR_DEVICELOST_RESULT;
  // A clear covers the viewport and ignores the write masks.
  GLbitfield mask = 0;
  glEnable(GL_SCISSOR_TEST);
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
  if ((flags & CLEAR_STENCIL) && target_has_stencil_) {
    glClearStencil(static_cast<GLint>(stencil));
    glStencilMask(0xFFFFFFFFu);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  glClear(mask);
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
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, back_fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT,
                    dw == w && dh == h ? GL_NEAREST : GL_LINEAR);
  SDL_GL_SwapWindow(window_);
  glBindFramebuffer(GL_FRAMEBUFFER, current_fbo_);
  on_render_state(RS_SCISSORTESTENABLE, render_states_[RS_SCISSORTESTENABLE]);
  return RESULT_OK;
}

void GlRenderDevice::apply_transforms(bool rhw) {
  glMatrixMode(GL_PROJECTION);
  if (rhw) {
    // Screen positions in pixels of the target; D3D puts pixel centres on whole numbers.
    float m[16] = {};
    float rows = upside_down() ? 1.0f : -1.0f;
    m[0] = 2.0f / viewport_.width;
    m[5] = rows * 2.0f / viewport_.height;
    m[10] = 2.0f;
    m[12] = 2.0f * (0.5f - viewport_.x) / viewport_.width - 1.0f;
    m[13] = rows * (2.0f * (0.5f - viewport_.y) / viewport_.height - 1.0f);
    m[14] = -1.0f;
    m[15] = 1.0f;
    glLoadMatrixf(m);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    return;
  }
  // Depth 0..1 becomes OpenGL's -1..1, and y turns over when drawing upside down.
  float fix[16] = {1, 0, 0, 0, 0, upside_down() ? -1.0f : 1.0f, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1};
  float p[16];
  mat_mul(transforms_[2], fix, p);
  glLoadMatrixf(p);
  glMatrixMode(GL_MODELVIEW);
  float mv[16];
  mat_mul(transforms_[0], transforms_[1], mv);
  glLoadMatrixf(mv);
}

void GlRenderDevice::apply_lights_and_planes() {
  if (applied_light_serial_ == light_serial_) return;
  applied_light_serial_ = light_serial_;
  glMatrixMode(GL_MODELVIEW);
  // Eye-space texture coordinate planes are given with an identity model-view.
  glLoadIdentity();
  static const float planes[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  for (int u = 0; u < gl_units_; ++u) {
    glActiveTexture(GL_TEXTURE0 + u);
    glTexGenfv(GL_S, GL_EYE_PLANE, planes[0]);
    glTexGenfv(GL_T, GL_EYE_PLANE, planes[1]);
    glTexGenfv(GL_R, GL_EYE_PLANE, planes[2]);
    glTexGenfv(GL_Q, GL_EYE_PLANE, planes[3]);
  }
  // Lights and clip planes are in world space: give them with the view as the model-view.
  glLoadMatrixf(transforms_[1]);
  int gl_index = 0;
  for (int i = 0; i < kMaxLightIndex && gl_index < gl_lights_; ++i) {
    if (!light_on_[i]) continue;
    const DeviceLight& l = lights_[i];
    GLenum id = GL_LIGHT0 + gl_index++;
    glEnable(id);
    float c[4];
    colour4(l.diffuse, c);
    glLightfv(id, GL_DIFFUSE, c);
    colour4(l.specular, c);
    glLightfv(id, GL_SPECULAR, c);
    colour4(l.ambient, c);
    glLightfv(id, GL_AMBIENT, c);
    if (l.type == LIGHT_DIRECTIONAL) {
      float p[4] = {-l.direction[0], -l.direction[1], -l.direction[2], 0};
      glLightfv(id, GL_POSITION, p);
      glLightf(id, GL_SPOT_CUTOFF, 180.0f);
      glLightf(id, GL_CONSTANT_ATTENUATION, 1);
      glLightf(id, GL_LINEAR_ATTENUATION, 0);
      glLightf(id, GL_QUADRATIC_ATTENUATION, 0);
    } else {
      float p[4] = {l.position[0], l.position[1], l.position[2], 1};
      glLightfv(id, GL_POSITION, p);
      bool none = l.attenuation0 == 0 && l.attenuation1 == 0 && l.attenuation2 == 0;
      glLightf(id, GL_CONSTANT_ATTENUATION, none ? 1.0f : l.attenuation0);
      glLightf(id, GL_LINEAR_ATTENUATION, l.attenuation1);
      glLightf(id, GL_QUADRATIC_ATTENUATION, l.attenuation2);
      if (l.type == LIGHT_SPOT) {
        glLightfv(id, GL_SPOT_DIRECTION, l.direction);
        float cutoff = std::clamp(l.phi * 0.5f * 57.29578f, 0.0f, 90.0f);
        glLightf(id, GL_SPOT_CUTOFF, cutoff);
        glLightf(id, GL_SPOT_EXPONENT, std::clamp(l.falloff, 0.0f, 128.0f));
      } else {
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
      }
    }
  }
  for (; gl_index < gl_lights_; ++gl_index) glDisable(GL_LIGHT0 + gl_index);
  for (int i = 0; i < caps_.max_user_clip_planes; ++i) {
    double plane[4] = {clip_planes_[i][0], clip_planes_[i][1], clip_planes_[i][2], clip_planes_[i][3]};
    glClipPlane(GL_CLIP_PLANE0 + i, plane);
  }
}

void GlRenderDevice::apply_lighting(bool rhw) {
  const uint32_t* rs = render_states_;
  bool lit = rs[RS_LIGHTING] && !rhw && (fvf_ & FVF_NORMAL);
  bool colours = (fvf_ & FVF_DIFFUSE) != 0;
  if (!lit) {
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    if (!colours) glColor4f(1, 1, 1, 1);
    bool specular = rs[RS_SPECULARENABLE] && (fvf_ & FVF_SPECULAR);
    specular ? glEnable(GL_COLOR_SUM) : glDisable(GL_COLOR_SUM);
    return;
  }
  glDisable(GL_COLOR_SUM);
  glEnable(GL_LIGHTING);
  float c[4];
  colour4(material_.ambient, c);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
  colour4(material_.diffuse, c);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
  ColorValue none;
  colour4(rs[RS_SPECULARENABLE] ? material_.specular : none, c);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, c);
  colour4(material_.emissive, c);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(material_.power, 0.0f, 128.0f));
  bool diffuse_from_vertex = colours && rs[RS_COLORVERTEX] && rs[RS_DIFFUSEMATERIALSOURCE] == MCS_COLOR1;
  bool ambient_from_vertex = colours && rs[RS_COLORVERTEX] && rs[RS_AMBIENTMATERIALSOURCE] == MCS_COLOR1;
  bool emissive_from_vertex = colours && rs[RS_COLORVERTEX] && rs[RS_EMISSIVEMATERIALSOURCE] == MCS_COLOR1;
  if (diffuse_from_vertex || ambient_from_vertex || emissive_from_vertex) {
    glColorMaterial(GL_FRONT_AND_BACK, diffuse_from_vertex && ambient_from_vertex ? GL_AMBIENT_AND_DIFFUSE
                                       : diffuse_from_vertex                      ? GL_DIFFUSE
                                       : ambient_from_vertex                      ? GL_AMBIENT
                                                                                  : GL_EMISSION);
    glEnable(GL_COLOR_MATERIAL);
  } else {
    glDisable(GL_COLOR_MATERIAL);
  }
}

void GlRenderDevice::apply_combine(int unit, bool alpha, uint32_t op, uint32_t arg1, uint32_t arg2) {
  auto source = [](uint32_t arg) -> GLint {
    switch (arg & 0xF) {
      case TA_DIFFUSE:
      case TA_SPECULAR: return GL_PRIMARY_COLOR;
      case TA_TEXTURE: return GL_TEXTURE;
      case TA_TFACTOR: return GL_CONSTANT;
      default: return GL_PREVIOUS;
    }
  };
  auto operand = [alpha](uint32_t arg) -> GLint {
    bool a = alpha || (arg & TA_ALPHAREPLICATE);
    bool inv = (arg & TA_COMPLEMENT) != 0;
    return a ? (inv ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA) : (inv ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR);
  };
  GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
  static const GLenum rgb_src[3] = {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB};
  static const GLenum alpha_src[3] = {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA};
  static const GLenum rgb_opr[3] = {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB};
  static const GLenum alpha_opr[3] = {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA};
  const GLenum* src = alpha ? alpha_src : rgb_src;
  const GLenum* opr = alpha ? alpha_opr : rgb_opr;
  GLenum scale = alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE;
  GLint mode = GL_MODULATE;
  float factor = 1.0f;
  GLint third = -1;  // source of the blend weight for the interpolating operations
  if (op == TOP_DISABLE) {  // alpha disabled on an enabled stage: keep the current alpha
    op = TOP_SELECTARG1;
    arg1 = TA_CURRENT;
  }
  switch (op) {
    case TOP_SELECTARG1: mode = GL_REPLACE; break;
    case TOP_SELECTARG2: mode = GL_REPLACE; arg1 = arg2; break;
    case TOP_MODULATE2X: factor = 2; break;
    case TOP_MODULATE4X: factor = 4; break;
    case TOP_ADD: mode = GL_ADD; break;
    case TOP_ADDSIGNED: mode = GL_ADD_SIGNED; break;
    case TOP_ADDSIGNED2X: mode = GL_ADD_SIGNED; factor = 2; break;
    case TOP_SUBTRACT: mode = GL_SUBTRACT; break;
    case TOP_BLENDDIFFUSEALPHA: mode = GL_INTERPOLATE; third = GL_PRIMARY_COLOR; break;
    case TOP_BLENDTEXTUREALPHA: mode = GL_INTERPOLATE; third = GL_TEXTURE; break;
    case TOP_BLENDFACTORALPHA: mode = GL_INTERPOLATE; third = GL_CONSTANT; break;
    case TOP_BLENDCURRENTALPHA: mode = GL_INTERPOLATE; third = GL_PREVIOUS; break;
    case TOP_DOTPRODUCT3: mode = alpha ? GL_MODULATE : GL_DOT3_RGBA; break;
    default: break;
  }
  (void)unit;
  glTexEnvi(GL_TEXTURE_ENV, combine, mode);
  glTexEnvi(GL_TEXTURE_ENV, src[0], source(arg1));
  glTexEnvi(GL_TEXTURE_ENV, opr[0], operand(arg1));
  glTexEnvi(GL_TEXTURE_ENV, src[1], source(arg2));
  glTexEnvi(GL_TEXTURE_ENV, opr[1], operand(arg2));
  if (third >= 0) {
    glTexEnvi(GL_TEXTURE_ENV, src[2], third);
    glTexEnvi(GL_TEXTURE_ENV, opr[2], GL_SRC_ALPHA);
  }
  glTexEnvf(GL_TEXTURE_ENV, scale, factor);
}

// What one texture unit was last set to: a unit whose state is unchanged is left alone, since a
// frame has hundreds of draws and most units stay unused.
GlRenderDevice::UnitState GlRenderDevice::unit_state(int u, bool& enabled) const {
  UnitState state;
  const uint32_t* st = stage_states_[u];
  if (st[TSS_COLOROP] == TOP_DISABLE) enabled = false;
  auto* texture = dynamic_cast<GlTexture*>(textures_[u]);
  // A shader reads every stage's texture, whatever the fixed-function stages say.
  if (!(enabled || shader_) || !texture || !texture->id) return state;
  state.texture = texture;
  state.id = texture->id;
  static const TextureStageState kKept[8] = {TSS_COLOROP,   TSS_COLORARG1, TSS_COLORARG2, TSS_ALPHAOP,
                                             TSS_ALPHAARG1, TSS_ALPHAARG2, TSS_TEXCOORDINDEX,
                                             TSS_TEXTURETRANSFORMFLAGS};
  for (int i = 0; i < 8; ++i) state.stage[i] = st[kKept[i]];
  state.factor = render_states_[RS_TEXTUREFACTOR];
  if (u == 0) std::memcpy(state.matrix, transforms_[3], sizeof state.matrix);
  return state;
}

void GlRenderDevice::apply_stages() {
  bool enabled = true;
  for (int u = 0; u < gl_units_; ++u) {
    UnitState state = unit_state(u, enabled);
    if (unit_known_[u] && std::memcmp(&state, &applied_units_[u], sizeof state) == 0) continue;
    glActiveTexture(GL_TEXTURE0 + u);
    apply_unit(u, state);
    applied_units_[u] = state;
    unit_known_[u] = true;
  }
}

void GlRenderDevice::forget_units() {
  for (bool& known : unit_known_) known = false;
}

void GlRenderDevice::apply_unit(int u, const UnitState& state) {
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glDisable(GL_TEXTURE_GEN_R);
  glDisable(GL_TEXTURE_GEN_Q);
  const GlTexture* texture = state.texture;
  if (!texture) {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    // A stage without a texture passes the colour on, as if its texture were white.
    return;
  }
  const uint32_t* st = stage_states_[u];
  float factor[4];
  colour4(state.factor, factor);
  bool cube = texture->is_cube();
  glDisable(cube ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP);
  glEnable(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D);
  glBindTexture(texture->target, texture->id);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
  apply_combine(u, false, st[TSS_COLOROP], st[TSS_COLORARG1], st[TSS_COLORARG2]);
  apply_combine(u, true, st[TSS_ALPHAOP], st[TSS_ALPHAARG1], st[TSS_ALPHAARG2]);

  uint32_t gen = st[TSS_TEXCOORDINDEX] & 0xFFFF0000u;
  GLint mode = 0;
  switch (gen) {
    case TCI_CAMERASPACENORMAL: mode = GL_NORMAL_MAP; break;
    case TCI_CAMERASPACEPOSITION: mode = GL_EYE_LINEAR; break;
    case TCI_CAMERASPACEREFLECTIONVECTOR: mode = GL_REFLECTION_MAP; break;
    case TCI_SPHEREMAP: mode = GL_SPHERE_MAP; break;
    default: break;
  }
  if (mode) {
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, mode);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, mode);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    if (mode != GL_SPHERE_MAP) {
      glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, mode);
      glEnable(GL_TEXTURE_GEN_R);
    }
  }
  glMatrixMode(GL_TEXTURE);
  uint32_t flags = st[TSS_TEXTURETRANSFORMFLAGS] & 0xFF;
  if (u == 0 && flags != TTFF_DISABLE) {
    const float* t = state.matrix;
    if (!mode) {
      // Two given coordinates enter as (u, v, 1): the third row carries the offset.
      float m[16] = {t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7],
                     0, 0, 0, 0, t[8], t[9], t[10], t[11]};
      glLoadMatrixf(m);
    } else {
      glLoadMatrixf(t);
    }
  } else {
    glLoadIdentity();
  }
  glMatrixMode(GL_MODELVIEW);
}

void GlRenderDevice::bind_arrays(const uint8_t* base, int stride) {
  int offset = 0;
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, base);
  offset += (fvf_ & FVF_XYZRHW) ? 16 : 12;
  if (fvf_ & FVF_PSIZE) offset += 4;
  if (fvf_ & FVF_NORMAL) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, stride, base + offset);
    offset += 12;
  } else {
    glDisableClientState(GL_NORMAL_ARRAY);
    glNormal3f(0, 0, 0);
  }
  if (fvf_ & FVF_DIFFUSE) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, base + offset);
    offset += 4;
  } else {
    glDisableClientState(GL_COLOR_ARRAY);
  }
  if (fvf_ & FVF_SPECULAR) {
    glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
    glSecondaryColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, base + offset);
    offset += 4;
  } else {
    glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
  }
  int sets = static_cast<int>((fvf_ & FVF_TEXCOUNT_MASK) >> FVF_TEXCOUNT_SHIFT);
  int set_offset[8] = {}, set_size[8] = {};
  for (int i = 0; i < sets && i < 8; ++i) {
    static const int sizes[4] = {2, 3, 4, 1};
    set_size[i] = sizes[(fvf_ >> (16 + 2 * i)) & 3];
    set_offset[i] = offset;
    offset += 4 * set_size[i];
  }
  for (int u = 0; u < gl_units_; ++u) {
    glClientActiveTexture(GL_TEXTURE0 + u);
    int set = static_cast<int>(stage_states_[u][TSS_TEXCOORDINDEX] & 0xFFFF);
    if (set < sets && set < 8) {
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(set_size[set], GL_FLOAT, stride, base + set_offset[set]);
    } else {
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
  }
  glClientActiveTexture(GL_TEXTURE0);
}

void GlRenderDevice::apply_shader() {
  auto* pair = dynamic_cast<GlShaderPair*>(shader_);
  if (shader_ != applied_shader_) {
    glUseProgram(pair ? pair->program : 0);
    applied_shader_ = shader_;
    applied_constants_serial_ = 0;
  }
  // Every target is drawn upside down, so that row 0 is the top.
  if (pair && pair->flip_y >= 0) glUniform1f(pair->flip_y, upside_down() ? -1.0f : 1.0f);
  if (pair && applied_constants_serial_ != constants_serial_) {
    if (pair->vc >= 0) glUniform4fv(pair->vc, kVertexConstants, &vertex_constants_[0][0]);
    if (pair->pc >= 0) glUniform4fv(pair->pc, kPixelConstants, &pixel_constants_[0][0]);
    applied_constants_serial_ = constants_serial_;
  }
}

void GlRenderDevice::prepare_draw(const uint8_t* base, int stride, bool rhw) {
  if (!upside_down()) presented_ = false;
  apply_lights_and_planes();
  apply_transforms(rhw);
  apply_lighting(rhw);
  apply_stages();
  apply_shader();
  const uint32_t* rs = render_states_;
  if (rs[RS_POINTSPRITEENABLE]) {
    glEnable(GL_POINT_SPRITE);
    glActiveTexture(GL_TEXTURE0);
    glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
  } else {
    glDisable(GL_POINT_SPRITE);
  }
  float size = bits_float(rs[RS_POINTSIZE]);
  glPointSize(std::clamp(size, std::max(1.0f, bits_float(rs[RS_POINTSIZE_MIN])),
                         std::max(1.0f, bits_float(rs[RS_POINTSIZE_MAX]))));
  if (rs[RS_POINTSCALEENABLE] && !rhw) {
    // Direct3D scales by the viewport height; OpenGL's attenuation takes the factors squared.
    float h2 = static_cast<float>(viewport_.height) * viewport_.height;
    float att[3] = {bits_float(rs[RS_POINTSCALE_A]) / h2, bits_float(rs[RS_POINTSCALE_B]) / h2,
                    bits_float(rs[RS_POINTSCALE_C]) / h2};
    glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, att);
    glPointSize(std::max(1.0f, size));
  } else {
    float att[3] = {1, 0, 0};
    glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, att);
  }
  glPointParameterf(GL_POINT_SIZE_MIN, bits_float(rs[RS_POINTSIZE_MIN]));
  glPointParameterf(GL_POINT_SIZE_MAX, bits_float(rs[RS_POINTSIZE_MAX]));
  bind_arrays(base, stride);
}

Result GlRenderDevice::draw_primitive_up(PrimitiveType type, int count, const void* vertices,
                                         int stride) {
  if (!usable()) return D3DERR_DEVICELOST_RESULT;
  if (count <= 0) return count == 0 ? RESULT_OK : D3DERR_INVALIDCALL_RESULT;
  if (!vertices || stride <= 0) return D3DERR_INVALIDCALL_RESULT;
  int n;
  GLenum mode = gl_primitive(type, count, n);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  prepare_draw(static_cast<const uint8_t*>(vertices), stride, (fvf_ & FVF_XYZRHW) != 0);
  glDrawArrays(mode, 0, n);
  count_draw(static_cast<long long>(n) * stride);
  return RESULT_OK;
}

Result GlRenderDevice::draw_indexed_primitive_up(PrimitiveType type, int min_index, int vertex_count,
                                                 int count, const uint16_t* indices,
                                                 const void* vertices, int stride) {
  if (!usable()) return D3DERR_DEVICELOST_RESULT;
  if (count <= 0) return count == 0 ? RESULT_OK : D3DERR_INVALIDCALL_RESULT;
  if (!vertices || !indices || stride <= 0 || vertex_count <= 0) return D3DERR_INVALIDCALL_RESULT;
  int n;
  GLenum mode = gl_primitive(type, count, n);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  prepare_draw(static_cast<const uint8_t*>(vertices), stride, (fvf_ & FVF_XYZRHW) != 0);
  glDrawRangeElements(mode, static_cast<GLuint>(min_index), static_cast<GLuint>(min_index + vertex_count - 1),
                      n, GL_UNSIGNED_SHORT, indices);
  count_draw(static_cast<long long>(vertex_count) * stride + 2LL * n);
  return RESULT_OK;
}

Result GlRenderDevice::draw_primitive(PrimitiveType type, int start_vertex, int count) {
  if (!usable()) return D3DERR_DEVICELOST_RESULT;
  auto* vb = dynamic_cast<GlVertexBuffer*>(stream_);
  if (count <= 0) return count == 0 ? RESULT_OK : D3DERR_INVALIDCALL_RESULT;
  if (!vb || !vb->id || stream_stride_ <= 0 || start_vertex < 0) return D3DERR_INVALIDCALL_RESULT;
  int n;
  GLenum mode = gl_primitive(type, count, n);
  if (static_cast<long long>(start_vertex + n) * stream_stride_ > vb->size()) return D3DERR_INVALIDCALL_RESULT;
  glBindBuffer(GL_ARRAY_BUFFER, vb->id);
  prepare_draw(nullptr, stream_stride_, (fvf_ & FVF_XYZRHW) != 0);
  glDrawArrays(mode, start_vertex, n);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  count_draw(0);
  return RESULT_OK;
}

Result GlRenderDevice::draw_indexed_primitive(PrimitiveType type, int base_vertex, int min_index,
                                              int vertex_count, int start_index, int count) {
  if (!usable()) return D3DERR_DEVICELOST_RESULT;
  auto* vb = dynamic_cast<GlVertexBuffer*>(stream_);
  auto* ib = dynamic_cast<GlIndexBuffer*>(indices_);
  if (count <= 0) return count == 0 ? RESULT_OK : D3DERR_INVALIDCALL_RESULT;
  if (!vb || !vb->id || !ib || !ib->id || stream_stride_ <= 0 || start_index < 0 || vertex_count <= 0)
    return D3DERR_INVALIDCALL_RESULT;
  int n;
  GLenum mode = gl_primitive(type, count, n);
  bool wide = ib->format() == FMT_INDEX32;
  int index_size = wide ? 4 : 2;
  if (static_cast<long long>(start_index + n) * index_size > ib->size()) return D3DERR_INVALIDCALL_RESULT;
  glBindBuffer(GL_ARRAY_BUFFER, vb->id);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->id);
  prepare_draw(nullptr, stream_stride_, (fvf_ & FVF_XYZRHW) != 0);
  glDrawRangeElementsBaseVertex(mode, static_cast<GLuint>(min_index),
                                static_cast<GLuint>(min_index + vertex_count - 1), n,
                                wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                reinterpret_cast<const void*>(static_cast<uintptr_t>(start_index * index_size)),
                                base_vertex);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  count_draw(0);
  return RESULT_OK;
}

DeviceTexture* GlRenderDevice::create_texture(int width, int height, int levels, PixelFormat format,
                                              TexturePool pool, Result* result) {
  GlFormat f;
  if (width <= 0 || height <= 0 || width > caps_.max_texture_width || height > caps_.max_texture_height ||
      !gl_format(format, f)) {
    set_result(result, D3DERR_INVALIDCALL_RESULT);
    return nullptr;
  }
  if (pool == TexturePool::render_target) levels = 1;
  auto* t = new GlTexture(this, width, height, levels, format, false, pool);
  if (!t->id) {
    delete t;
    set_result(result, D3DERR_OUTOFVIDEOMEMORY_RESULT);
    return nullptr;
  }
  set_result(result, RESULT_OK);
  return t;
}

DeviceTexture* GlRenderDevice::create_cube_texture(int edge, int levels, PixelFormat format, Result* result) {
  GlFormat f;
  if (edge <= 0 || edge > caps_.max_texture_width || !gl_format(format, f)) {
    set_result(result, D3DERR_INVALIDCALL_RESULT);
    return nullptr;
  }
  auto* t = new GlTexture(this, edge, edge, levels, format, true, TexturePool::managed);
  set_result(result, RESULT_OK);
  return t;
}

DeviceVertexBuffer* GlRenderDevice::create_vertex_buffer(int size, uint32_t fvf, Result* result) {
  if (size <= 0) {
    set_result(result, D3DERR_INVALIDCALL_RESULT);
    return nullptr;
  }
  set_result(result, RESULT_OK);
  return new GlVertexBuffer(this, size, fvf);
}

DeviceIndexBuffer* GlRenderDevice::create_index_buffer(int size, PixelFormat format, Result* result) {
  if (size <= 0 || (format != FMT_INDEX16 && format != FMT_INDEX32)) {
    set_result(result, D3DERR_INVALIDCALL_RESULT);
    return nullptr;
  }
  set_result(result, RESULT_OK);
  return new GlIndexBuffer(this, size, format);
}

RenderToSurface* GlRenderDevice::create_render_to_surface(int width, int height, PixelFormat,
                                                          PixelFormat depth_format, Result* result) {
  if (width <= 0 || height <= 0 || width > caps_.max_texture_width || height > caps_.max_texture_height) {
    set_result(result, D3DERR_INVALIDCALL_RESULT);
    return nullptr;
  }
  auto* r = new GlRenderToSurface(this, width, height, depth_format);
  if (!r->ok()) {
    delete r;
    set_result(result, D3DERR_OUTOFVIDEOMEMORY_RESULT);
    return nullptr;
  }
  set_result(result, RESULT_OK);
  return r;
}

GLuint compile(GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char text[512];
    glGetShaderInfoLog(s, sizeof text, nullptr, text);
    platform_log("%s shader does not compile: %s", kind == GL_VERTEX_SHADER ? "Vertex" : "Pixel", text);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// The device's lines go after the version line of a vertex shader: qv_clip turns a clip
// position of the Direct3D kind (depth 0..w, y up) into the one of the target drawn into.
std::string with_clip_prelude(const char* source) {
  static const char kPrelude[] =
      "uniform float qv_flip_y;\n"
      "vec4 qv_clip(vec4 p) { return vec4(p.x, p.y * qv_flip_y, 2.0 * p.z - p.w, p.w); }\n";
  std::string text = source;
  size_t after = 0;
  if (text.compare(0, 8, "#version") == 0) {
    size_t end = text.find('\n');
    after = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) text += '\n';
  }
  text.insert(after, kPrelude);
  return text;
}

ShaderPair* GlRenderDevice::create_shader_pair(const char* vertex_source, const char* pixel_source,
                                               Result* result) {
  set_result(result, D3DERR_INVALIDCALL_RESULT);
  if (!vertex_source || !pixel_source) return nullptr;
  std::string vertex_text = with_clip_prelude(vertex_source);
  GLuint vs = compile(GL_VERTEX_SHADER, vertex_text.c_str());
  GLuint ps = vs ? compile(GL_FRAGMENT_SHADER, pixel_source) : 0;
  if (!vs || !ps) {
    if (vs) glDeleteShader(vs);
    return nullptr;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, ps);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(ps);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char text[512];
    glGetProgramInfoLog(program, sizeof text, nullptr, text);
    platform_log("Shader pair does not link: %s", text);
    glDeleteProgram(program);
    return nullptr;
  }
  set_result(result, RESULT_OK);
  applied_shader_ = reinterpret_cast<ShaderPair*>(-1);  // the constructor changes the program
  return new GlShaderPair(this, program);
}

bool GlRenderDevice::read_back_buffer(uint32_t* argb, int width, int height) {
  if (!argb || width != present_.back_buffer_width || height != present_.back_buffer_height) return false;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, back_fbo_);
  // After a swap the frame just shown is in the front buffer.
  if (direct_) glReadBuffer(presented_ ? GL_FRONT : GL_BACK);
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
  if (direct_) {
    glReadBuffer(GL_BACK);
    // The window's rows come bottom first.
    for (int y = 0; y < height / 2; ++y)
      std::swap_ranges(argb + static_cast<size_t>(y) * width, argb + static_cast<size_t>(y + 1) * width,
                       argb + static_cast<size_t>(height - 1 - y) * width);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, current_fbo_);
  return glGetError() == GL_NO_ERROR;
}

bool GlRenderDevice::read_texture(DeviceTexture* texture, uint32_t* argb, int width, int height) {
  auto* t = dynamic_cast<GlTexture*>(texture);
  if (!t || !t->id || !argb || width != t->width() || height != t->height()) return false;
  LockedRect rect;
  if (t->lock(0, rect)) {
    int bytes = pixel_format_bytes(t->format());
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        argb[y * width + x] =
            texel_to_argb(t->format(), static_cast<uint8_t*>(rect.bits) + y * rect.pitch + x * bytes);
    return true;
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(t->target, t->id);
  glGetTexImage(t->is_cube() ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : GL_TEXTURE_2D, 0, GL_BGRA,
                GL_UNSIGNED_INT_8_8_8_8_REV, argb);
  glBindTexture(t->target, 0);
  forget_units();
  return glGetError() == GL_NO_ERROR;
}

// ---- system ----

class GlRenderSystem : public RenderSystem {
 public:
  explicit GlRenderSystem(Platform& platform) : platform_(platform) {
    std::snprintf(adapter_, sizeof adapter_, "OpenGL");
  }
  const char* adapter_description() const override { return adapter_; }
  DisplayMode current_display_mode() override {
    DisplayMode mode;
    platform_.screen_size(mode.width, mode.height);
    mode.refresh_rate = 60;
    mode.format = FMT_X8R8G8B8;
    return mode;
  }
  bool check_depth_format(PixelFormat, PixelFormat depth) override { return depth_internal(depth) != 0; }
  bool check_texture_format(PixelFormat, PixelFormat format) override {
    GlFormat f;
    return gl_format(format, f);
  }
  RenderDevice* create_device(const PresentParams& params, uint32_t, Result& result) override {
    auto* window = static_cast<SDL_Window*>(params.device_window ? params.device_window
                                                                 : platform_.native_window());
    if (!window) {
      platform_log("No window to draw into");
      result = D3DERR_INVALIDCALL_RESULT;
      return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
      platform_log("Cannot create the OpenGL context: %s", SDL_GetError());
      result = D3DERR_NOTAVAILABLE_RESULT;
      return nullptr;
    }
    SDL_GL_MakeCurrent(window, context);
    if (epoxy_gl_version() < 30) {
      platform_log("OpenGL %d.%d is too old", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
      SDL_GL_DeleteContext(context);
      result = D3DERR_NOTAVAILABLE_RESULT;
      return nullptr;
    }
    SDL_GL_SetSwapInterval(params.interval == PRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    auto* device = new GlRenderDevice(window, context);
    if (!device->init(params, adapter_, sizeof adapter_)) {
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

}  // namespace

RenderSystem* create_gl_render_system(Platform& platform) {
  if (!platform.native_window()) return nullptr;
  return new GlRenderSystem(platform);
}
