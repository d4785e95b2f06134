// The OpenGL render device's resources: textures, vertex and index buffers, render-to-surface
// objects and shader pairs, and the device's operations that make and read them.

#include "platform/gl_device.h"
#include "platform/pixel_format.h"
#include "platform/platform_log.h"

#include <string>

namespace qv_gl {

// Makes the OpenGL objects behind textures, buffers, shader pairs and render-to-surface targets,
// and ties their lives to the device. Each object registers itself with the device when built and
// deregisters when destroyed; its GL name is deleted only while the device is still usable. The
// create functions check their arguments, build the object and report through result. Code that
// binds on texture unit 0 calls forget_units, and framebuffer changes go back to the device's
// current one, so that the device's idea of the GL state stays true.
GlObject::GlObject(GlRenderDevice* device) : device_(device) { device->track(this); }

GlObject::~GlObject() {
  if (device_) device_->forget(this);
}

// Allocates storage for each face and level but fills none of it; texels arrive later through
// upload. A format without a GL counterpart returns before any GL name is made, which is why the
// create functions test gl_format first.
GlTexture::GlTexture(GlRenderDevice* device, int w, int h, int levels, PixelFormat format,
                     bool cube, TexturePool pool)
    : DeviceTexture(w, h, levels, format, cube, pool),
      GlObject(device),
      target(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D) {
  GlFormat f;
  if (!gl_format(format, f)) return;
  glGenTextures(1, &id);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(target, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int face = 0; face < (cube ? 6 : 1); ++face) {
    // The six face targets are consecutive enum values starting at positive X, so face 3 is
    // GL_TEXTURE_CUBE_MAP_POSITIVE_X + 3, the negative Y face.
    GLenum t = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
    // this->levels() asks the base class for its count; the plain name would mean the
    // constructor's parameter.
    for (int l = 0; l < this->levels(); ++l)
      glTexImage2D(t, l, f.internal, level_width(l), level_height(l), 0, f.format, f.type, nullptr);
  }
  // A texture is complete with the levels it has, so a mip filter never samples black.
  glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, this->levels() - 1);
  // The format has only red and green. GL would read the missing blue as 0, so the swizzle makes
  // it read as 1, with alpha 1 as well.
  if (format == FMT_V8U8) {
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, GL_ONE);
  }
  // This switch belongs to the whole context, not to this texture: once on, filtering crosses face
  // edges for every cube map.
  if (cube) glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  glBindTexture(target, 0);
  device->forget_units();
}

// The device forgets its unit bindings even when GL can no longer be called. GL may hand out a
// deleted name again, so a remembered binding could otherwise pass for a new texture.
GlTexture::~GlTexture() {
  if (!device_) return;
  device_->forget_units();
  if (device_->usable()) glDeleteTextures(1, &id);
}

// Replaces one whole level of one face. The texels must be tightly packed in the texture's own
// format; face counts only for cube maps. Without a device, a GL name or a usable context the call
// does nothing.
void GlTexture::upload(int level, int face, const uint8_t* texels) {
  GlFormat f;
  if (!device_ || !id || !device_->usable() || !gl_format(format(), f)) return;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(target, id);
  // Rows follow each other without padding. With GL's default alignment of 4, a row of five 3-byte
  // texels would be taken as 16 bytes instead of 15 and the picture would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLenum t = is_cube() ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
  glTexSubImage2D(t, level, 0, 0, level_width(level), level_height(level), f.format, f.type,
                  texels);
  glBindTexture(target, 0);
  device_->forget_units();
}

template <class Base, GLenum kTarget>
template <class Layout>
GlBuffer<Base, kTarget>::GlBuffer(GlRenderDevice* device, int size, Layout layout)
    : Base(size, layout), GlObject(device) {
  glGenBuffers(1, &id);
  glBindBuffer(kTarget, id);
  // The GL buffer starts as a copy of the base class's memory, so both sides agree before the
  // first upload. The base depends on a template parameter, hence the this-> in front of data().
  glBufferData(kTarget, size, this->data(), GL_DYNAMIC_DRAW);
  glBindBuffer(kTarget, 0);
}

template <class Base, GLenum kTarget>
GlBuffer<Base, kTarget>::~GlBuffer() {
  if (device_ && device_->usable()) glDeleteBuffers(1, &id);
}

// Sends the entire buffer each time, whatever part changed, so bytes must hold at least size()
// bytes. The device's upload count grows by that full size; the constructor's first fill is not
// counted.
template <class Base, GLenum kTarget>
void GlBuffer<Base, kTarget>::upload(const uint8_t* bytes) {
  if (!device_ || !device_->usable()) return;
  glBindBuffer(kTarget, id);
  glBufferSubData(kTarget, 0, this->size(), bytes);
  glBindBuffer(kTarget, 0);
  device_->count_upload(this->size());
}

// Takes over an already linked program and deletes it in the destructor. A uniform the shaders
// don't use gets location -1, which the glUniform calls silently ignore.
GlShaderPair::GlShaderPair(GlRenderDevice* device, GLuint p) : GlObject(device), program(p) {
  vc = glGetUniformLocation(program, "vc");
  pc = glGetUniformLocation(program, "pc");
  flip_y = glGetUniformLocation(program, "qv_flip_y");
  glUseProgram(program);
  // Samplers named s0 to s3 are tied to texture units 0 to 3, so s2 reads unit 2. glUniform1i
  // writes to the current program, which is why the program is made current around this loop.
  for (int i = 0; i < 4; ++i) {
    char name[4] = {'s', static_cast<char>('0' + i), 0, 0};
    GLint loc = glGetUniformLocation(program, name);
    if (loc >= 0) glUniform1i(loc, i);
  }
  glUseProgram(0);
}

GlShaderPair::~GlShaderPair() {
  if (device_ && device_->usable()) glDeleteProgram(program);
}

// Builds a framebuffer that owns only its depth buffer; the colour texture is attached for each
// scene. A depth format that depth_internal doesn't know falls back to 16 bits without stencil.
GlRenderToSurface::GlRenderToSurface(GlRenderDevice* device, int w, int h, PixelFormat depth)
    : RenderToSurface(w, h), GlObject(device), stencil_(depth_has_stencil(depth)) {
  GLenum internal = depth_internal(depth);
  if (!internal) internal = GL_DEPTH_COMPONENT16;
  glGenFramebuffers(1, &fbo_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, internal, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  // The attachment point must match the storage: only the combined depth and stencil format may go
  // to the combined point.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                            stencil_ ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                            GL_RENDERBUFFER, depth_);
  // Goes back to the device's framebuffer rather than to 0, as an object may be created while
  // another target is being drawn into.
  glBindFramebuffer(GL_FRAMEBUFFER, device->current_fbo());
}

GlRenderToSurface::~GlRenderToSurface() {
  if (!device_ || !device_->usable()) return;
  // An open scene is closed first, so the device returns to its previous target before this
  // framebuffer is deleted.
  if (active_) end_scene();
  glDeleteFramebuffers(1, &fbo_);
  glDeleteRenderbuffers(1, &depth_);
}

// Redirects drawing into the texture until end_scene. The target must be a flat render-target
// texture of exactly this object's size, and scenes on one object can't nest.
Result GlRenderToSurface::begin_scene(DeviceTexture* target) {
  auto* texture = dynamic_cast<GlTexture*>(target);
  if (!device_ || active_ || !texture || texture->is_cube() ||
      texture->pool() != TexturePool::render_target || texture->width() != width_ ||
      texture->height() != height_)
    return D3DERR_INVALIDCALL_RESULT;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->id, 0);
  // Completeness is tested before any device state is saved or changed, so a failure only needs
  // the old framebuffer bound again and active_ stays false.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glBindFramebuffer(GL_FRAMEBUFFER, device_->current_fbo());
    return D3DERR_INVALIDCALL_RESULT;
  }
  // The previous target has to be read before bind_target replaces it; end_scene gives both values
  // back.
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
  // The texture is detached while this framebuffer is still bound, since the call acts on the
  // bound one. Afterwards bind_target switches back and the saved viewport is applied.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  device_->bind_target(previous_fbo_, previous_stencil_);
  device_->viewport_ref() = saved_viewport_;
  device_->apply_viewport();
  return RESULT_OK;
}

DeviceTexture* GlRenderDevice::create_texture(int width, int height, int levels, PixelFormat format,
                                              TexturePool pool, Result* result) {
  GlFormat f;
  if (width <= 0 || height <= 0 || width > caps_.max_texture_width ||
      height > caps_.max_texture_height || !gl_format(format, f)) {
    set_result(result, D3DERR_INVALIDCALL_RESULT);
    return nullptr;
  }
  // begin_scene attaches level 0 only, so further levels would never be drawn into.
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

// One edge length serves as width and height, checked against the width limit alone. The pool is
// managed, so begin_scene refuses cube textures on that ground too.
DeviceTexture* GlRenderDevice::create_cube_texture(int edge, int levels, PixelFormat format,
                                                   Result* result) {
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

DeviceIndexBuffer* GlRenderDevice::create_index_buffer(int size, PixelFormat format,
                                                       Result* result) {
  if (size <= 0 || (format != FMT_INDEX16 && format != FMT_INDEX32)) {
    set_result(result, D3DERR_INVALIDCALL_RESULT);
    return nullptr;
  }
  set_result(result, RESULT_OK);
  return new GlIndexBuffer(this, size, format);
}

// The colour format is left unnamed and unused, because colour goes to whichever texture
// begin_scene receives.
RenderToSurface* GlRenderDevice::create_render_to_surface(int width, int height, PixelFormat,
                                                          PixelFormat depth_format,
                                                          Result* result) {
  if (width <= 0 || height <= 0 || width > caps_.max_texture_width ||
      height > caps_.max_texture_height) {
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

// Returns 0 on failure, after logging at most 511 characters of the compiler's message and
// deleting the shader. On success the caller owns the shader.
GLuint compile(GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char text[512];
    glGetShaderInfoLog(s, sizeof text, nullptr, text);
    platform_log("%s shader does not compile: %s", kind == GL_VERTEX_SHADER ? "Vertex" : "Pixel",
                 text);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// The device's lines go after the version line of a vertex shader: qv_clip turns a clip
// position of the Direct3D kind (depth 0..w, y up) into the one of the target drawn into.
std::string with_clip_prelude(const char* source) {
  // Direct3D depth runs from 0 to w and OpenGL's from -w to w. With w = 1, z = 0 becomes -1, 0.5
  // becomes 0 and 1 stays 1. The sign of qv_flip_y decides which way up the picture lands.
  static const char kPrelude[] =
      "uniform float qv_flip_y;\n"
      "vec4 qv_clip(vec4 p) { return vec4(p.x, p.y * qv_flip_y, 2.0 * p.z - p.w, p.w); }\n";
  std::string text = source;
  size_t after = 0;
  // GLSL wants the version directive ahead of any declaration. For "#version 120" and a newline
  // the insertion point is 13; a source that doesn't begin with the directive gets the prelude at
  // 0.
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
  // Failure is set in advance, so each early return below already reports it.
  set_result(result, D3DERR_INVALIDCALL_RESULT);
  if (!vertex_source || !pixel_source) return nullptr;
  std::string vertex_text = with_clip_prelude(vertex_source);
  GLuint vs = compile(GL_VERTEX_SHADER, vertex_text.c_str());
  // The pixel shader is compiled only after the vertex shader succeeds, so on failure the vertex
  // shader is the only one that can be left to delete.
  GLuint ps = vs ? compile(GL_FRAGMENT_SHADER, pixel_source) : 0;
  if (!vs || !ps) {
    if (vs) glDeleteShader(vs);
    return nullptr;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, ps);
  glLinkProgram(program);
  // GL keeps a deleted shader alive while it is attached, so these go away together with the
  // program.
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
  // The marker equals neither null nor a real pair, so a later comparison with the applied shader
  // can't match by accident.
  applied_shader_ = reinterpret_cast<ShaderPair*>(-1);  // the constructor changes the program
  return new GlShaderPair(this, program);
}

// Reads level 0 into width * height ARGB words; the size must match the texture exactly. A texture
// that can be locked is converted texel by texel from memory, others are read back from GL. In a
// row of 8, the texel at x = 3, y = 2 lands in argb[19].
bool GlRenderDevice::read_texture(DeviceTexture* texture, uint32_t* argb, int width, int height) {
  auto* t = dynamic_cast<GlTexture*>(texture);
  if (!t || !t->id || !argb || width != t->width() || height != t->height()) return false;
  LockedRect rect;
  if (t->lock(0, rect)) {
    int bytes = pixel_format_bytes(t->format());
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        argb[y * width + x] = texel_to_argb(
            t->format(), static_cast<uint8_t*>(rect.bits) + y * rect.pitch + x * bytes);
    return true;
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(t->target, t->id);
  // BGRA in the reversed packed type gives words of the form 0xAARRGGBB, the layout the lock path
  // produces. Of a cube map only the positive X face is read.
  glGetTexImage(t->is_cube() ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : GL_TEXTURE_2D, 0, GL_BGRA,
                GL_UNSIGNED_INT_8_8_8_8_REV, argb);
  glBindTexture(t->target, 0);
  forget_units();
  return glGetError() == GL_NO_ERROR;
}

}  // namespace qv_gl
