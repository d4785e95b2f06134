// The OpenGL render device's draws: the transforms, lights, material, texture stages and shader
// a draw depends on, brought up to date before it, and the draw calls themselves.

#include "platform/gl_device.h"

#include <algorithm>
#include <cstring>

namespace qv_gl {

// Clears the casts of every texture stage together with those of the stream, indices and shader,
// so that none of them is left behind when the others go.
void GlRenderDevice::forget_casts() {
  for (auto& cast : texture_casts_) cast.clear();
  stream_cast_.clear();
  indices_cast_.clear();
  shader_cast_.clear();
}

// Loads the projection and model-view for one draw. With rhw the vertices are already in pixels,
// so world, view and projection are skipped. It runs after apply_lights_and_planes, which may
// leave the bare view as the model-view.
void GlRenderDevice::apply_transforms(bool rhw) {
  glMatrixMode(GL_PROJECTION);
  if (rhw) {
    // Screen positions in pixels of the target; D3D puts pixel centres on whole numbers.
    float m[16] = {};
    // Row 0 is the top in Direct3D. Upside-down targets keep it at OpenGL's bottom row (+1), while
    // the window needs y turned over (-1).
    float rows = upside_down() ? 1.0f : -1.0f;
    m[0] = 2.0f / viewport_.width;
    m[5] = rows * 2.0f / viewport_.height;
    m[10] = 2.0f;
    // The half pixel moves whole-number positions onto pixel centres. With x = 0 and width 640,
    // position 0 gives 2 * 0.5 / 640 - 1 = -0.9984, the centre of the leftmost pixel, and 639
    // gives +0.9984.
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
  // The fix comes after the projection, so it works on clip coordinates: z becomes 2z - w. For w =
  // 5, z = 0 gives -5 and z = 5 gives 5, which are -1 and 1 after the divide.
  mat_mul(transforms_[kProjectionSlot], fix, p);
  glLoadMatrixf(p);
  glMatrixMode(GL_MODELVIEW);
  float mv[16];
  mat_mul(transforms_[kWorldSlot], transforms_[kViewSlot], mv);
  glLoadMatrixf(mv);
}

void GlRenderDevice::apply_lights_and_planes() {
  // Nothing is sent while the serial matches, so a change to a light, a clip plane or the view
  // shows up here only if light_serial_ changes with it.
  if (applied_light_serial_ == light_serial_) return;
  applied_light_serial_ = light_serial_;
  glMatrixMode(GL_MODELVIEW);
  // Eye-space texture coordinate planes are given with an identity model-view.
  glLoadIdentity();
  // With unit planes the generated s, t, r and q equal the eye-space x, y, z and w, which is what
  // camera-space position coordinates call for.
  static const float planes[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  for (int u = 0; u < gl_units_; ++u) {
    glActiveTexture(GL_TEXTURE0 + u);
    glTexGenfv(GL_S, GL_EYE_PLANE, planes[0]);
    glTexGenfv(GL_T, GL_EYE_PLANE, planes[1]);
    glTexGenfv(GL_R, GL_EYE_PLANE, planes[2]);
    glTexGenfv(GL_Q, GL_EYE_PLANE, planes[3]);
  }
  // Lights and clip planes are in world space: give them with the view as the model-view.
  glLoadMatrixf(transforms_[kViewSlot]);
  // Lights that are on are packed into consecutive OpenGL lights: 0, 3 and 5 become GL_LIGHT0, 1
  // and 2. Once gl_lights_ are taken, the rest are left out.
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
      // OpenGL wants the direction towards the light, with w = 0 for one infinitely far away.
      // Light shining down, (0, -1, 0), is given as (0, 1, 0, 0).
      float p[4] = {-l.direction[0], -l.direction[1], -l.direction[2], 0};
      glLightfv(id, GL_POSITION, p);
      // A cutoff of 180 means no cone. It has to be set because a spot light may have used this
      // same OpenGL light before.
      glLightf(id, GL_SPOT_CUTOFF, 180.0f);
      glLightf(id, GL_CONSTANT_ATTENUATION, 1);
      glLightf(id, GL_LINEAR_ATTENUATION, 0);
      glLightf(id, GL_QUADRATIC_ATTENUATION, 0);
    } else {
      float p[4] = {l.position[0], l.position[1], l.position[2], 1};
      glLightfv(id, GL_POSITION, p);
      // Three zero factors would make the attenuation a division by zero, so a constant of 1
      // stands in and the light keeps its full strength at every distance.
      bool none = l.attenuation0 == 0 && l.attenuation1 == 0 && l.attenuation2 == 0;
      glLightf(id, GL_CONSTANT_ATTENUATION, none ? 1.0f : l.attenuation0);
      glLightf(id, GL_LINEAR_ATTENUATION, l.attenuation1);
      glLightf(id, GL_QUADRATIC_ATTENUATION, l.attenuation2);
      if (l.type == LIGHT_SPOT) {
        glLightfv(id, GL_SPOT_DIRECTION, l.direction);
        // phi is the whole cone in radians, whereas OpenGL takes half of it in degrees: 1.5708 *
        // 0.5 * 57.29578 is 45. Apart from 180, values outside 0..90 are rejected, hence the
        // clamp.
        float cutoff = std::clamp(l.phi * 0.5f * 57.29578f, 0.0f, 90.0f);
        glLightf(id, GL_SPOT_CUTOFF, cutoff);
        glLightf(id, GL_SPOT_EXPONENT, std::clamp(l.falloff, 0.0f, 128.0f));
      } else {
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
      }
    }
  }
  // Switches off the OpenGL lights left over from an earlier set. With no light on, gl_index is
  // still 0 and they all go dark.
  for (; gl_index < gl_lights_; ++gl_index) glDisable(GL_LIGHT0 + gl_index);
  for (int i = 0; i < caps_.max_user_clip_planes; ++i) {
    double plane[4] = {clip_planes_[i][0], clip_planes_[i][1], clip_planes_[i][2],
                       clip_planes_[i][3]};
    // glClipPlane carries the plane into eye space by the inverse of the current model-view, so
    // this has to happen while that is the view alone. Only the equations are set here, not which
    // planes are enabled.
    glClipPlane(GL_CLIP_PLANE0 + i, plane);
  }
}

// Picks between vertex colours as they stand and OpenGL lighting. Lighting needs the render state,
// untransformed vertices and a normal in the vertex format; if one is missing, the unlit branch is
// taken.
void GlRenderDevice::apply_lighting(bool rhw) {
  const uint32_t* rs = render_states_;
  bool lit = rs[RS_LIGHTING] && !rhw && (fvf_ & FVF_NORMAL);
  bool colours = (fvf_ & FVF_DIFFUSE) != 0;
  if (!lit) {
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    // Without a colour array OpenGL uses its current colour, which an earlier draw may have
    // changed, so white is set again for each such draw.
    if (!colours) glColor4f(1, 1, 1, 1);
    // The colour sum adds the secondary colour after texturing. It is turned on only if the
    // vertices carry a specular colour, as the current secondary colour would be added otherwise.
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
  // OpenGL accepts a shininess of 0 to 128 and raises an error beyond it, so a power of 200 is
  // sent as 128.
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(material_.power, 0.0f, 128.0f));
  bool diffuse_from_vertex =
      colours && rs[RS_COLORVERTEX] && rs[RS_DIFFUSEMATERIALSOURCE] == MCS_COLOR1;
  bool ambient_from_vertex =
      colours && rs[RS_COLORVERTEX] && rs[RS_AMBIENTMATERIALSOURCE] == MCS_COLOR1;
  bool emissive_from_vertex =
      colours && rs[RS_COLORVERTEX] && rs[RS_EMISSIVEMATERIALSOURCE] == MCS_COLOR1;
  if (diffuse_from_vertex || ambient_from_vertex || emissive_from_vertex) {
    glColorMaterial(GL_FRONT_AND_BACK, diffuse_from_vertex && ambient_from_vertex
                                           ? GL_AMBIENT_AND_DIFFUSE
                                       : diffuse_from_vertex ? GL_DIFFUSE
                                       : ambient_from_vertex ? GL_AMBIENT
                                                             : GL_EMISSION);
    glEnable(GL_COLOR_MATERIAL);
  } else {
    glDisable(GL_COLOR_MATERIAL);
  }
}

// Translates one Direct3D stage operation into the colour or the alpha half of the combiner. It
// works on the active texture unit, so the caller selects that first; apply_unit also sets
// GL_COMBINE beforehand, without which these settings have no effect.
void GlRenderDevice::apply_combine(int unit, bool alpha, uint32_t op, uint32_t arg1,
                                   uint32_t arg2) {
  auto source = [](uint32_t arg) -> GLint {
    // The low four bits name the source; the modifier bits above them are handled by operand. The
    // default is GL_PREVIOUS, which on unit 0 is the primary colour, just as Direct3D's current
    // colour is the diffuse one at stage 0.
    switch (arg & 0xF) {
      case TA_DIFFUSE:
      case TA_SPECULAR: return GL_PRIMARY_COLOR;
      case TA_TEXTURE: return GL_TEXTURE;
      case TA_TFACTOR: return GL_CONSTANT;
      default: return GL_PREVIOUS;
    }
  };
  auto operand = [alpha](uint32_t arg) -> GLint {
    // The alpha combiner accepts only alpha operands, so alpha is forced there. For colour,
    // TA_ALPHAREPLICATE asks for the same, and TA_COMPLEMENT turns either kind into one minus its
    // value.
    bool a = alpha || (arg & TA_ALPHAREPLICATE);
    bool inv = (arg & TA_COMPLEMENT) != 0;
    return a ? (inv ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA)
             : (inv ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR);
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
  GLint third = -1;         // source of the blend weight for the interpolating operations
  if (op == TOP_DISABLE) {  // alpha disabled on an enabled stage: keep the current alpha
    op = TOP_SELECTARG1;
    arg1 = TA_CURRENT;
  }
  // An operation without a case of its own keeps GL_MODULATE at scale 1. The factors stay at 1, 2
  // or 4 because OpenGL takes no other scale.
  switch (op) {
    case TOP_SELECTARG1: mode = GL_REPLACE; break;
    case TOP_SELECTARG2:
      mode = GL_REPLACE;
      arg1 = arg2;
      break;
    case TOP_MODULATE2X: factor = 2; break;
    case TOP_MODULATE4X: factor = 4; break;
    case TOP_ADD: mode = GL_ADD; break;
    // Adds and then takes off a half: 0.7 and 0.6 give 0.8. TOP_ADDSIGNED2X doubles that, and the
    // result is clamped to 1.
    case TOP_ADDSIGNED: mode = GL_ADD_SIGNED; break;
    case TOP_ADDSIGNED2X:
      mode = GL_ADD_SIGNED;
      factor = 2;
      break;
    case TOP_SUBTRACT: mode = GL_SUBTRACT; break;
    // GL_INTERPOLATE gives arg1 * weight + arg2 * (1 - weight). With arg1 = 1, arg2 = 0.2 and a
    // weight of 0.25 the result is 0.25 + 0.15 = 0.4. The four blend operations differ only in
    // where the weight comes from.
    case TOP_BLENDDIFFUSEALPHA:
      mode = GL_INTERPOLATE;
      third = GL_PRIMARY_COLOR;
      break;
    case TOP_BLENDTEXTUREALPHA:
      mode = GL_INTERPOLATE;
      third = GL_TEXTURE;
      break;
    case TOP_BLENDFACTORALPHA:
      mode = GL_INTERPOLATE;
      third = GL_CONSTANT;
      break;
    case TOP_BLENDCURRENTALPHA:
      mode = GL_INTERPOLATE;
      third = GL_PREVIOUS;
      break;
    // The alpha combiner has no dot product mode. GL_DOT3_RGBA on the colour side writes alpha too
    // and overrides whatever the alpha combiner is set to.
    case TOP_DOTPRODUCT3: mode = alpha ? GL_MODULATE : GL_DOT3_RGBA; break;
    default: break;
  }
  (void)unit;
  glTexEnvi(GL_TEXTURE_ENV, combine, mode);
  glTexEnvi(GL_TEXTURE_ENV, src[0], source(arg1));
  glTexEnvi(GL_TEXTURE_ENV, opr[0], operand(arg1));
  glTexEnvi(GL_TEXTURE_ENV, src[1], source(arg2));
  glTexEnvi(GL_TEXTURE_ENV, opr[1], operand(arg2));
  // Only the interpolating mode reads a third source, so an old one may stay in place for the
  // others. Its operand is alpha even in the colour combiner, since the weight is a single number.
  if (third >= 0) {
    glTexEnvi(GL_TEXTURE_ENV, src[2], third);
    glTexEnvi(GL_TEXTURE_ENV, opr[2], GL_SRC_ALPHA);
  }
  // Sent even when it is 1, or a doubled operation set earlier on this unit would go on doubling.
  glTexEnvf(GL_TEXTURE_ENV, scale, factor);
}

// What one texture unit was last set to: a unit whose state is unchanged is left alone, since a
// frame has hundreds of draws and most units stay unused.
GlRenderDevice::UnitState GlRenderDevice::unit_state(int u, bool& enabled) const {
  // apply_stages compares this record byte for byte, so every device state that apply_unit reads
  // must be copied into it. A stage state used there but missing from kKept could change without
  // the unit being set again.
  UnitState state;
  const uint32_t* st = stage_states_[u];
  // enabled is carried from one call to the next: the first disabled stage also ends all later
  // ones. If stage 1 is disabled, stage 2 is off whatever its own operation says. Units must
  // therefore be visited upwards from 0, starting with true.
  if (st[TSS_COLOROP] == TOP_DISABLE) enabled = false;
  GlTexture* texture = gl_texture(u);
  // A shader reads every stage's texture, whatever the fixed-function stages say.
  if (!(enabled || shader_) || !texture || !texture->id) return state;
  state.texture = texture;
  // The OpenGL name is kept beside the pointer, so that a different name behind the same address
  // still counts as a change.
  state.id = texture->id;
  static const TextureStageState kKept[8] = {
      TSS_COLOROP,   TSS_COLORARG1, TSS_COLORARG2,     TSS_ALPHAOP,
      TSS_ALPHAARG1, TSS_ALPHAARG2, TSS_TEXCOORDINDEX, TSS_TEXTURETRANSFORMFLAGS};
  for (int i = 0; i < 8; ++i) state.stage[i] = st[kKept[i]];
  state.factor = render_states_[RS_TEXTUREFACTOR];
  // Only unit 0 is given a texture matrix by apply_unit. Leaving the others at their default keeps
  // a change of this matrix from setting them again.
  if (u == 0) std::memcpy(state.matrix, transforms_[kTexture0Slot], sizeof state.matrix);
  return state;
}

void GlRenderDevice::apply_stages() {
  bool enabled = true;
  for (int u = 0; u < gl_units_; ++u) {
    UnitState state = unit_state(u, enabled);
    // Until a unit is known, applied_units_ says nothing about what OpenGL holds, so the
    // comparison counts only after a first setting.
    if (unit_known_[u] && std::memcmp(&state, &applied_units_[u], sizeof state) == 0) continue;
    glActiveTexture(GL_TEXTURE0 + u);
    apply_unit(u, state);
    applied_units_[u] = state;
    unit_known_[u] = true;
  }
}

// Makes the next apply_stages set each unit again even where its state looks unchanged, for use
// when the OpenGL bindings may no longer match applied_units_.
void GlRenderDevice::forget_units() {
  for (bool& known : unit_known_) known = false;
}

// Sets the active texture unit from a state that unit_state has just taken, which is why reading
// stage_states_ directly below gives the same values. Generation is switched off first, so that
// only the coordinates this stage needs come back on.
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
  // OpenGL prefers the cube map when both targets are enabled, so the unused one has to be off for
  // a 2D texture to show.
  glDisable(cube ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP);
  glEnable(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D);
  glBindTexture(texture->target, texture->id);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
  apply_combine(u, false, st[TSS_COLOROP], st[TSS_COLORARG1], st[TSS_COLORARG2]);
  apply_combine(u, true, st[TSS_ALPHAOP], st[TSS_ALPHAARG1], st[TSS_ALPHAARG2]);

  // The upper half of the value selects how coordinates are generated; the lower half is the
  // coordinate set, which bind_arrays reads.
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
    // A sphere map yields just s and t, and OpenGL refuses that mode for r. The other modes need r
    // as well, as a cube map is looked up by a three-part direction.
    if (mode != GL_SPHERE_MAP) {
      glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, mode);
      glEnable(GL_TEXTURE_GEN_R);
    }
  }
  glMatrixMode(GL_TEXTURE);
  uint32_t flags = st[TSS_TEXTURETRANSFORMFLAGS] & 0xFF;
  if (u == 0 && flags != TTFF_DISABLE) {
    const float* t = state.matrix;
    // OpenGL fills given coordinates up to (u, v, 0, 1), so the third row has to move to the
    // fourth to act as the offset. With t[8] = 0.25 and no scaling, u = 0.5 becomes 0.75.
    // Generated coordinates have a real third part and take the matrix unchanged.
    if (!mode) {
      // Two given coordinates enter as (u, v, 1): the third row carries the offset.
      float m[16] = {t[0], t[1], t[2], t[3], t[4], t[5], t[6],  t[7],
                     0,    0,    0,    0,    t[8], t[9], t[10], t[11]};
      glLoadMatrixf(m);
    } else {
      glLoadMatrixf(t);
    }
  } else {
    glLoadIdentity();
  }
  glMatrixMode(GL_MODELVIEW);
}

// Walks the vertex format in its fixed order and points OpenGL at each part. base is the vertices'
// address, or null when a vertex buffer is bound, and then the pointers are offsets into it.
// Position, normal and one pair of texture coordinates start at 0, 12 and 24.
void GlRenderDevice::bind_arrays(const uint8_t* base, int stride) {
  int offset = 0;
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, base);
  // A transformed position has a fourth float, which is stepped over but not passed on, since
  // glVertexPointer takes three.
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
    // A colour is a packed ARGB number, which lies in little-endian memory as blue, green, red,
    // alpha: 0xFF112233 is stored as 33 22 11 FF. GL_BGRA reads it in that order.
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
    // Each set has two bits from bit 16 up, and they are not a plain count: 0 means two floats, 1
    // three, 2 four and 3 one. Every size counts towards the offsets, even for a set that no unit
    // uses.
    set_size[i] = sizes[(fvf_ >> (16 + 2 * i)) & 3];
    set_offset[i] = offset;
    offset += 4 * set_size[i];
  }
  for (int u = 0; u < gl_units_; ++u) {
    glClientActiveTexture(GL_TEXTURE0 + u);
    // Units choose their set by number, so two units may share one. A set the vertices lack turns
    // the array off, because its pointer would lead outside the described format.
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

// Selects the program and sends what it needs. glUniform writes to the program in use, so
// glUseProgram has to come first.
void GlRenderDevice::apply_shader() {
  GlShaderPair* pair = gl_shader();
  if (shader_ != applied_shader_) {
    glUseProgram(pair ? pair->program : 0);
    applied_shader_ = shader_;
    // Uniforms belong to their program, so a newly selected one may hold old constants. A serial
    // of 0 differs from any non-zero constants_serial_ and has them sent again.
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

// Brings all state up to date for one draw. The caller must have bound the vertex buffer, or 0 for
// vertices in memory, because the array pointers set at the end take the binding of that moment.
// Lights go before transforms, as they overwrite the model-view.
void GlRenderDevice::prepare_draw(const uint8_t* base, int stride, bool rhw) {
  // Drawing into the window makes its back buffer newer than the frame last shown, so
  // read_back_buffer must read the back one again.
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
  // The render states hold floats as raw bits. The lower limit is at least 1, so a size of 0 still
  // gives a valid one-pixel point.
  glPointSize(std::clamp(size, std::max(1.0f, bits_float(rs[RS_POINTSIZE_MIN])),
                         std::max(1.0f, bits_float(rs[RS_POINTSIZE_MAX]))));
  if (rs[RS_POINTSCALEENABLE] && !rhw) {
    // Direct3D scales by the viewport height; OpenGL's attenuation takes the factors squared.
    float h2 = static_cast<float>(viewport_.height) * viewport_.height;
    // Dividing by the squared height brings the height out of the root as a factor. With A = B =
    // 0, C = 1, size 1, height 480 and distance 4, the point is sqrt(480 * 480 / 16) = 120 pixels.
    float att[3] = {bits_float(rs[RS_POINTSCALE_A]) / h2, bits_float(rs[RS_POINTSCALE_B]) / h2,
                    bits_float(rs[RS_POINTSCALE_C]) / h2};
    glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, att);
    glPointSize(std::max(1.0f, size));
  } else {
    // Constant attenuation undoes the distance scaling that an earlier draw may have left on.
    float att[3] = {1, 0, 0};
    glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, att);
  }
  glPointParameterf(GL_POINT_SIZE_MIN, bits_float(rs[RS_POINTSIZE_MIN]));
  glPointParameterf(GL_POINT_SIZE_MAX, bits_float(rs[RS_POINTSIZE_MAX]));
  bind_arrays(base, stride);
}

// Draws from the caller's memory, which OpenGL reads before glDrawArrays returns. A count of 0
// succeeds before the pointer is even looked at; a negative one is an invalid call.
Result GlRenderDevice::draw_primitive_up(PrimitiveType type, int count, const void* vertices,
                                         int stride) {
  if (!usable()) return D3DERR_DEVICELOST_RESULT;
  if (count <= 0) return count == 0 ? RESULT_OK : D3DERR_INVALIDCALL_RESULT;
  if (!vertices || stride <= 0) return D3DERR_INVALIDCALL_RESULT;
  int n;
  GLenum mode = gl_primitive(type, count, n);
  // With a buffer still bound, the address in vertices would be taken for an offset into it.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  prepare_draw(static_cast<const uint8_t*>(vertices), stride, (fvf_ & FVF_XYZRHW) != 0);
  glDrawArrays(mode, 0, n);
  count_draw(static_cast<long long>(n) * stride);
  return RESULT_OK;
}

Result GlRenderDevice::draw_indexed_primitive_up(PrimitiveType type, int min_index,
                                                 int vertex_count, int count,
                                                 const uint16_t* indices, const void* vertices,
                                                 int stride) {
  if (!usable()) return D3DERR_DEVICELOST_RESULT;
  if (count <= 0) return count == 0 ? RESULT_OK : D3DERR_INVALIDCALL_RESULT;
  if (!vertices || !indices || stride <= 0 || vertex_count <= 0) return D3DERR_INVALIDCALL_RESULT;
  int n;
  GLenum mode = gl_primitive(type, count, n);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  prepare_draw(static_cast<const uint8_t*>(vertices), stride, (fvf_ & FVF_XYZRHW) != 0);
  // The range is inclusive: min_index 10 with 4 vertices is 10 to 13. Indices count from the start
  // of vertices, not from min_index.
  glDrawRangeElements(mode, static_cast<GLuint>(min_index),
                      static_cast<GLuint>(min_index + vertex_count - 1), n, GL_UNSIGNED_SHORT,
                      indices);
  count_draw(static_cast<long long>(vertex_count) * stride + 2LL * n);
  return RESULT_OK;
}

Result GlRenderDevice::draw_primitive(PrimitiveType type, int start_vertex, int count) {
  if (!usable()) return D3DERR_DEVICELOST_RESULT;
  GlVertexBuffer* vb = gl_stream();
  if (count <= 0) return count == 0 ? RESULT_OK : D3DERR_INVALIDCALL_RESULT;
  if (!vb || !vb->id || stream_stride_ <= 0 || start_vertex < 0) return D3DERR_INVALIDCALL_RESULT;
  int n;
  GLenum mode = gl_primitive(type, count, n);
  // The end of the last vertex must lie within the buffer: start 10, 6 vertices and a stride of 32
  // need 512 bytes.
  if (static_cast<long long>(start_vertex + n) * stream_stride_ > vb->size())
    return D3DERR_INVALIDCALL_RESULT;
  glBindBuffer(GL_ARRAY_BUFFER, vb->id);
  prepare_draw(nullptr, stream_stride_, (fvf_ & FVF_XYZRHW) != 0);
  glDrawArrays(mode, start_vertex, n);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // The vertices already live in a buffer, so no bytes are counted, unlike in the draws from
  // memory.
  count_draw(0);
  return RESULT_OK;
}

Result GlRenderDevice::draw_indexed_primitive(PrimitiveType type, int base_vertex, int min_index,
                                              int vertex_count, int start_index, int count) {
  if (!usable()) return D3DERR_DEVICELOST_RESULT;
  GlVertexBuffer* vb = gl_stream();
  GlIndexBuffer* ib = gl_indices();
  if (count <= 0) return count == 0 ? RESULT_OK : D3DERR_INVALIDCALL_RESULT;
  if (!vb || !vb->id || !ib || !ib->id || stream_stride_ <= 0 || start_index < 0 ||
      vertex_count <= 0)
    return D3DERR_INVALIDCALL_RESULT;
  int n;
  GLenum mode = gl_primitive(type, count, n);
  bool wide = ib->format() == FMT_INDEX32;
  int index_size = wide ? 4 : 2;
  if (static_cast<long long>(start_index + n) * index_size > ib->size())
    return D3DERR_INVALIDCALL_RESULT;
  glBindBuffer(GL_ARRAY_BUFFER, vb->id);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->id);
  prepare_draw(nullptr, stream_stride_, (fvf_ & FVF_XYZRHW) != 0);
  // base_vertex is added to each index after it is read, so index 5 with base 100 fetches vertex
  // 105, and the range is given without it. The start is a byte offset into the bound index
  // buffer: 30 wide indices in is 120.
  glDrawRangeElementsBaseVertex(
      mode, static_cast<GLuint>(min_index), static_cast<GLuint>(min_index + vertex_count - 1), n,
      wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
      reinterpret_cast<const void*>(static_cast<uintptr_t>(start_index * index_size)), base_vertex);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  count_draw(0);
  return RESULT_OK;
}

}  // namespace qv_gl
