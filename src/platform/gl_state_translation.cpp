// The OpenGL render device's states: device values translated into OpenGL ones, and the render
// and sampler states applied as they are set.

#include "platform/gl_device.h"

#include <cstring>

namespace qv_gl {

// Turns the device's Direct3D-style values into OpenGL enums and calls. Small functions map
// formats, comparisons, blend factors and primitives, and the two state handlers use them to pass
// each change on at once. Where GL sets several values in one call, the handlers rebuild it from
// the stored state arrays, so a new value must be stored before its handler runs. The matrix
// product is gathered in a local array, which lets out be the same memory as a or b.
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

// Gives the storage format and the layout of the texels in memory. out is written only when the
// result is true.
bool gl_format(PixelFormat f, GlFormat& out) {
  switch (f) {
    // Direct3D names channels from the highest bit down. BGRA with a reversed packed type reads
    // the same word, 0xAARRGGBB, so texels need no conversion.
    case FMT_A8R8G8B8: out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV}; return true;
    // The storage has no alpha, so the unused top byte is dropped and alpha samples as 1.
    case FMT_X8R8G8B8: out = {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV}; return true;
    case FMT_R8G8B8: out = {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE}; return true;
    case FMT_R5G6B5: out = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5}; return true;
    case FMT_A1R5G5B5: out = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV}; return true;
    case FMT_X1R5G5B5: out = {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV}; return true;
    case FMT_A4R4G4B4: out = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV}; return true;
    // Signed bytes are sampled as -1 to 1, the first byte as red and the second as green.
    case FMT_V8U8: out = {GL_RG8_SNORM, GL_RG, GL_BYTE}; return true;
    default: return false;
  }
}

// 0 means that the format is no known depth format; GlRenderToSurface then picks 16 bits.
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
  // The index is the Direct3D comparison value, 1 to 8, so 4 gives GL_LEQUAL. 0 and values above 8
  // let everything pass.
  static const GLenum table[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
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

// The SAT forms stop at the limit and the plain ones wrap: in an 8-bit stencil, 255 stays 255 with
// GL_INCR and becomes 0 with GL_INCR_WRAP. Unlisted values keep the stencil.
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

// Direct3D counts primitives and OpenGL counts vertices. Ten triangles take 30 vertices as a list
// but 12 as a strip or fan. An unknown type yields 0 vertices, so nothing is drawn.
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

// Unpacks to red, green, blue, alpha in 0 to 1: 0x80FF0000 becomes 1, 0, 0 and about 0.502.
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

// Brings a context in line with the device: first the fixed settings that no device state covers,
// then a replay of all stored render and sampler states through their handlers.
void GlRenderDevice::apply_defaults() {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // With flat shading a primitive takes its colour from its first vertex, as in Direct3D; GL's
  // default is the last.
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  float zero[4] = {0, 0, 0, 0};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, zero);
  // Specular light is added after texturing, so a dark texture doesn't swallow the highlights.
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  glHint(GL_FOG_HINT, GL_NICEST);
  glFogi(GL_FOG_COORD_SRC, GL_FRAGMENT_DEPTH);
  // States that share a GL call send it several times here. That costs little, and the order
  // doesn't matter because each call reads the full stored set.
  for (int s = 0; s < static_cast<int>(RS_COUNT); ++s)
    on_render_state(static_cast<RenderState>(s), render_states_[s]);
  // Sampler states are numbered from 1, so slot 0 is skipped.
  for (int i = 0; i < kMaxTextureStages; ++i)
    for (int s = 1; s < static_cast<int>(SAMP_COUNT); ++s)
      on_sampler_state(i, static_cast<SamplerState>(s), sampler_states_[i][s]);
}

void GlRenderDevice::apply_fog() {
  const uint32_t* rs = render_states_;
  // Table fog wins over vertex fog: with the table mode at none and the vertex mode linear, the
  // fog is linear. Either way GL computes it from the fragment depth.
  uint32_t mode = rs[RS_FOGTABLEMODE] != FOG_NONE ? rs[RS_FOGTABLEMODE] : rs[RS_FOGVERTEXMODE];
  if (!rs[RS_FOGENABLE] || mode == FOG_NONE) {
    glDisable(GL_FOG);
    return;
  }
  glEnable(GL_FOG);
  glFogi(GL_FOG_MODE, mode == FOG_EXP ? GL_EXP : mode == FOG_EXP2 ? GL_EXP2 : GL_LINEAR);
  // Float states are stored as raw bits in integers; 1.0 is held as 0x3F800000. A plain cast would
  // give a huge number instead.
  glFogf(GL_FOG_DENSITY, bits_float(rs[RS_FOGDENSITY]));
  glFogf(GL_FOG_START, bits_float(rs[RS_FOGSTART]));
  glFogf(GL_FOG_END, bits_float(rs[RS_FOGEND]));
  float c[4];
  colour4(rs[RS_FOGCOLOR], c);
  glFogfv(GL_FOG_COLOR, c);
}

// Depends on upside_down() as well as on the cull mode, so it has to run again whenever the
// drawing direction changes.
void GlRenderDevice::apply_cull() {
  // Drawing upside down turns the winding seen on screen around; the right way up it stays as
  // Direct3D sees it, with y pointing the other way.
  GLenum cw = upside_down() ? GL_CW : GL_CCW, ccw = upside_down() ? GL_CCW : GL_CW;
  // Back faces are culled in both cases; the choice lies in which winding counts as front. cw and
  // ccw name the Direct3D winding to drop, and hold the GL winding that is kept.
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

// Sets factors and equation together from the stored states. GL ignores the factors for the
// minimum and maximum equations.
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

// Called for each state change. When the context isn't usable nothing is sent, but the stored
// value can still be replayed by apply_defaults.
void GlRenderDevice::on_render_state(RenderState state, uint32_t value) {
  if (!usable()) return;
  const uint32_t* rs = render_states_;
  auto enable = [](GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); };
  switch (state) {
    case RS_ZENABLE: enable(GL_DEPTH_TEST, value != 0); break;
    // GL applies this mask to glClear too, so clearing depth has no effect while writes are off.
    case RS_ZWRITEENABLE: glDepthMask(value ? GL_TRUE : GL_FALSE); break;
    case RS_ZFUNC: glDepthFunc(gl_cmp(value)); break;
    case RS_FILLMODE:
      glPolygonMode(GL_FRONT_AND_BACK, value == FILL_POINT       ? GL_POINT
                                       : value == FILL_WIREFRAME ? GL_LINE
                                                                 : GL_FILL);
      break;
    case RS_SHADEMODE: glShadeModel(value == SHADE_FLAT ? GL_FLAT : GL_SMOOTH); break;
    case RS_ALPHATESTENABLE: enable(GL_ALPHA_TEST, value != 0); break;
    case RS_ALPHAREF:
    case RS_ALPHAFUNC:
      // Only the low 8 bits of the reference count: 128 becomes about 0.502. Function and
      // reference share one GL call, so a change to either sends both.
      glAlphaFunc(gl_cmp(rs[RS_ALPHAFUNC]), (rs[RS_ALPHAREF] & 255) / 255.0f);
      break;
    case RS_SRCBLEND:
    case RS_DESTBLEND:
    case RS_BLENDOP: apply_blend(); break;
    case RS_ALPHABLENDENABLE: enable(GL_BLEND, value != 0); break;
    case RS_CULLMODE: apply_cull(); break;
    case RS_DITHERENABLE: enable(GL_DITHER, value != 0); break;
    // Mode and switch decide together whether fog is on, so any fog state runs the whole of
    // apply_fog.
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
      // GL takes function, reference and mask in one call; the two that didn't change come from
      // the stored states.
      glStencilFunc(gl_cmp(rs[RS_STENCILFUNC]), static_cast<GLint>(rs[RS_STENCILREF]),
                    rs[RS_STENCILMASK]);
      break;
    case RS_STENCILFAIL:
    case RS_STENCILZFAIL:
    case RS_STENCILPASS:
      glStencilOp(gl_stencil_op(rs[RS_STENCILFAIL]), gl_stencil_op(rs[RS_STENCILZFAIL]),
                  gl_stencil_op(rs[RS_STENCILPASS]));
      break;
    // This mask limits stencil clears as well as drawing.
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
      // Bit i switches plane i, so the value 5 enables planes 0 and 2. Bits past the device's
      // plane limit are ignored.
      for (int i = 0; i < caps_.max_user_clip_planes; ++i)
        enable(GL_CLIP_PLANE0 + i, (value >> i) & 1);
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
      // Direct3D's bias is a share of the depth range, while GL counts in smallest depth steps.
      // The factor is 2^24 - 1, the top value of a 24-bit depth buffer, so a bias of 0.000001
      // becomes about 16.8 units.
      glPolygonOffset(slope, bias * 16777215.0f);
      break;
    }
    default: break;
  }
}

// Filters and addressing live in a sampler object for each stage, not in the texture, so one
// texture can be sampled differently on two stages. A stage without a sampler object is skipped.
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
      // Magnification uses no mip levels, so the choice is only nearest or linear; anisotropic
      // counts as linear.
      glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER,
                          value == TEXF_POINT || value == TEXF_NONE ? GL_NEAREST : GL_LINEAR);
      break;
    // GL folds both Direct3D filters into one value, so a change to either recomputes it from the
    // stored pair. Linear minification with point mips gives GL_LINEAR_MIPMAP_NEAREST.
    case SAMP_MINFILTER:
    case SAMP_MIPFILTER: {
      // Relies on the order of the filter values: linear and those above it, such as anisotropic,
      // count as linear.
      bool linear = ss[SAMP_MINFILTER] >= TEXF_LINEAR;
      GLint f;
      switch (ss[SAMP_MIPFILTER]) {
        case TEXF_POINT: f = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST; break;
        case TEXF_LINEAR:
        case TEXF_ANISOTROPIC:
          f = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
          break;
        // Without a mip filter a plain filter is chosen, and GL then samples the base level only.
        default: f = linear ? GL_LINEAR : GL_NEAREST; break;
      }
      glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, f);
      break;
    }
    default: break;
  }
}

}  // namespace qv_gl
