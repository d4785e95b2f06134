#pragma once
// What the files of the OpenGL render device share: the translation of device states into
// OpenGL values, the resources that hold OpenGL names, and the device itself. Only the GL
// device's own files include this.

#include "platform/render_device.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <unordered_set>

namespace qv_gl {

// ---- state translation (gl_state_translation.cpp) ----

void mat_mul(const float* a, const float* b, float* out);

struct GlFormat {
  GLint internal;
  GLenum format;
  GLenum type;
};
bool gl_format(PixelFormat f, GlFormat& out);
GLenum depth_internal(PixelFormat f);
bool depth_has_stencil(PixelFormat f);
GLenum gl_cmp(uint32_t f);
GLenum gl_blend(uint32_t b);
GLenum gl_stencil_op(uint32_t op);
// The mode of a primitive type; vertices gets how many vertices count primitives take.
GLenum gl_primitive(PrimitiveType type, int count, int& vertices);
void colour4(uint32_t argb, float out[4]);
void colour4(const ColorValue& c, float out[4]);

// ---- resources (gl_resources.cpp) ----

class GlRenderDevice;

// A resource that holds OpenGL names. It registers with its device, and the device orphans it
// when it goes first: its context, and every name in it, went with the device.
class GlObject {
 public:
  explicit GlObject(GlRenderDevice* device);
  virtual ~GlObject();
  void orphan() { device_ = nullptr; }

 protected:
  GlRenderDevice* device_;
};

class GlTexture : public DeviceTexture, public GlObject {
 public:
  GlTexture(GlRenderDevice* device, int w, int h, int levels, PixelFormat format, bool cube,
            TexturePool pool);
  ~GlTexture() override;
  GLuint id = 0;
  GLenum target;

 protected:
  void upload(int level, int face, const uint8_t* texels) override;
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
  GLuint id = 0;

 protected:
  void upload(const uint8_t* bytes) override;
};

using GlVertexBuffer = GlBuffer<DeviceVertexBuffer, GL_ARRAY_BUFFER>;
using GlIndexBuffer = GlBuffer<DeviceIndexBuffer, GL_ELEMENT_ARRAY_BUFFER>;

class GlShaderPair : public ShaderPair, public GlObject {
 public:
  GlShaderPair(GlRenderDevice* device, GLuint program);
  ~GlShaderPair() override;
  GLuint program;
  GLint vc = -1, pc = -1, flip_y = -1;  // uniform locations; -1 is OpenGL's "not used"
};

class GlRenderToSurface : public RenderToSurface, public GlObject {
 public:
  GlRenderToSurface(GlRenderDevice* device, int w, int h, PixelFormat depth);
  ~GlRenderToSurface() override;
  bool ok() const { return fbo_ != 0 && depth_ != 0; }
  Result begin_scene(DeviceTexture* target) override;
  Result end_scene() override;

 private:
  GLuint fbo_ = 0, depth_ = 0;
  bool stencil_;
  bool active_ = false;
  // The target drawn into before begin_scene, so that surfaces may nest (a picture's frame
  // draws its shadow map and reflection inside it).
  GLuint previous_fbo_ = 0;
  bool previous_stencil_ = false;
  Viewport saved_viewport_;
};

// The derived object behind a base pointer, cast again only when the pointer changes. The device
// clears its casts whenever one of its objects is made or deleted, so that an address used
// again by another object is never taken for the old one.
template <class Base, class Derived>
class CastCache {
 public:
  Derived* get(Base* p) const {
    if (p != from_) {
      from_ = p;
      to_ = dynamic_cast<Derived*>(p);
    }
    return to_;
  }
  void clear() {
    from_ = nullptr;
    to_ = nullptr;
  }

 private:
  mutable Base* from_ = nullptr;
  mutable Derived* to_ = nullptr;
};

// ---- the device (gl_render_device.cpp, its states in gl_state_translation.cpp, its draws in
// gl_draws.cpp) ----

class GlRenderDevice : public RenderDevice {
 public:
  GlRenderDevice(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
  ~GlRenderDevice() override;
  // Whether OpenGL calls reach this device's context: closing the window takes it away.
  bool usable() const { return SDL_GL_GetCurrentContext() == context_; }

  bool init(const PresentParams& params, char* renderer, int renderer_size);

  bool is_null() const override { return false; }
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

  // Every resource made on this device registers here, so that the device can orphan what
  // outlives it; a change also drops the casts the device keeps of its bound resources.
  void track(GlObject* o) {
    objects_.insert(o);
    forget_casts();
  }
  // A texture was bound behind the units' backs, or deleted: every unit is set again at the
  // next draw.
  void forget_units();
  void count_draw(long long bytes) {
    ++counters.draws;
    counters.bytes += bytes;
  }
  void count_upload(long long bytes) { counters.bytes += bytes; }
  void forget(GlObject* o) {
    objects_.erase(o);
    forget_casts();
  }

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
    glViewport(viewport_.x, gl_row(viewport_.y, viewport_.height), viewport_.width,
               viewport_.height);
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
  // The GL objects behind the bound base pointers, cast when a pointer changes rather than at
  // every draw.
  GlTexture* gl_texture(int unit) const { return texture_casts_[unit].get(textures_[unit]); }
  GlVertexBuffer* gl_stream() const { return stream_cast_.get(stream_); }
  GlIndexBuffer* gl_indices() const { return indices_cast_.get(indices_); }
  GlShaderPair* gl_shader() const { return shader_cast_.get(shader_); }
  void forget_casts();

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
  CastCache<DeviceTexture, GlTexture> texture_casts_[kMaxTextureStages];
  CastCache<DeviceVertexBuffer, GlVertexBuffer> stream_cast_;
  CastCache<DeviceIndexBuffer, GlIndexBuffer> indices_cast_;
  CastCache<ShaderPair, GlShaderPair> shader_cast_;
};

}  // namespace qv_gl
