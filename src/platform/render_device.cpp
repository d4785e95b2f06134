/*
 * Holds the device-independent half of rendering: format sizes, texture memory and a record of the
 * current device state. The RenderDevice setters check their arguments, store the value and, for
 * some states, call a hook once it is stored; a refused call changes nothing. Two serial numbers
 * count changes to the lighting inputs and to the shader constants. For textures, lock hands out a
 * pointer into the memory copy, and unlock passes that level to upload.
 */
#include "platform/render_device.h"

#include "platform/no_index.h"

#include <algorithm>
#include <iterator>

int pixel_format_bytes(PixelFormat format) {
  switch (format) {
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8: return 4;
    case FMT_R8G8B8: return 3;
    case FMT_R5G6B5:
    case FMT_X1R5G5B5:
    case FMT_A1R5G5B5:
    case FMT_A4R4G4B4:
    case FMT_V8U8: return 2;
    default: return 0;
  }
}

// Adds up the parts named by the flags: position, normal and one two-float texture set make 12 +
// 12 + 8 = 32 bytes.
int fvf_vertex_size(uint32_t fvf) {
  int size = 0;
  if (fvf & FVF_XYZRHW) size += 16;
  else if (fvf & FVF_XYZ) size += 12;
  if (fvf & FVF_PSIZE) size += 4;
  if (fvf & FVF_NORMAL) size += 12;
  if (fvf & FVF_DIFFUSE) size += 4;
  if (fvf & FVF_SPECULAR) size += 4;
  int sets = static_cast<int>((fvf & FVF_TEXCOUNT_MASK) >> FVF_TEXCOUNT_SHIFT);
  for (int i = 0; i < sets; ++i) {
    // Two bits per set, from bit 16 up, give its size: 0 is two floats, 1 three, 2 four and 3 a
    // single float.
    switch ((fvf >> (16 + 2 * i)) & 3) {
      case 0: size += 8; break;
      case 1: size += 12; break;
      case 2: size += 16; break;
      default: size += 4; break;
    }
  }
  return size;
}

// ---- DeviceTexture ----

static int full_chain(int width, int height) {
  int levels = 1;
  // Each side halves down to 1 on its own: 8x2, 4x1, 2x1, 1x1 is four levels.
  while (width > 1 || height > 1) {
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
    ++levels;
  }
  return levels;
}

DeviceTexture::DeviceTexture(int width, int height, int levels, PixelFormat format, bool cube,
                             TexturePool pool)
    : width_(width), height_(height), format_(format), cube_(cube), pool_(pool) {
  int chain = full_chain(width, height);
  // Zero, a negative count or more levels than the size allows all mean the full chain.
  levels_ = levels <= 0 || levels > chain ? chain : levels;
  // Only a managed texture gets a memory copy here. Its levels lie one after another, largest
  // first, and a cube repeats that block for six faces.
  if (pool == TexturePool::managed) {
    size_t bytes = 0;
    for (int l = 0; l < levels_; ++l)
      bytes += static_cast<size_t>(level_width(l)) * level_height(l) * pixel_format_bytes(format);
    face_bytes_ = bytes;
    // The trailing parentheses zero the memory.
    memory_ = new uint8_t[bytes * (cube ? 6 : 1)]();
  }
}

// Finds a level by skipping whole faces and then the larger levels: level 1 of a 4x4 texture with
// 4-byte texels starts 64 bytes into its face. Returns null for a bad level or face, or when there
// is no memory copy.
uint8_t* DeviceTexture::texels(int level, int face) {
  if (!memory_ || level < 0 || level >= levels_ || face < 0 || face >= (cube_ ? 6 : 1))
    return nullptr;
  size_t offset = face_bytes_ * face;
  for (int l = 0; l < level; ++l)
    offset += static_cast<size_t>(level_width(l)) * level_height(l) * pixel_format_bytes(format_);
  return memory_ + offset;
}

bool DeviceTexture::lock(int level, LockedRect& out, int face) {
  uint8_t* bits = texels(level, face);
  out.bits = bits;
  // Rows are packed without padding, so 64 texels of 2 bytes give a pitch of 128. A failed lock
  // leaves null bits and pitch 0.
  out.pitch = bits ? level_width(level) * pixel_format_bytes(format_) : 0;
  return bits != nullptr;
}

void DeviceTexture::unlock(int level, int face) {
  // Uploads the whole level, whether or not it was locked or changed. Without a memory copy
  // nothing happens.
  if (uint8_t* bits = texels(level, face)) upload(level, face, bits);
}

// ---- RenderDevice state ----

static void identity(float m[16]) {
  // The diagonal of a 4x4 matrix sits at 0, 5, 10 and 15.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

int RenderDevice::transform_slot(TransformState which) {
  switch (which) {
    case TS_WORLD: return kWorldSlot;
    case TS_VIEW: return kViewSlot;
    case TS_PROJECTION: return kProjectionSlot;
    case TS_TEXTURE0: return kTexture0Slot;
  }
  // set_transform and transform recognise a state without a slot by its negative index.
  return kNoIndex;
}

// Writes the starting state straight into the arrays, so no hook runs for these values; a virtual
// call made here would not reach a derived class anyway.
RenderDevice::RenderDevice() {
  for (auto& t : transforms_) identity(t);
  std::fill(std::begin(render_states_), std::end(render_states_), 0u);
  uint32_t* rs = render_states_;
  rs[RS_ZENABLE] = 1;
  rs[RS_FILLMODE] = FILL_SOLID;
  rs[RS_SHADEMODE] = SHADE_GOURAUD;
  rs[RS_ZWRITEENABLE] = 1;
  rs[RS_SRCBLEND] = BLEND_ONE;
  rs[RS_DESTBLEND] = BLEND_ZERO;
  rs[RS_CULLMODE] = CULL_CCW;
  rs[RS_ZFUNC] = CMP_LESSEQUAL;
  rs[RS_ALPHAFUNC] = CMP_ALWAYS;
  // Render states are 32-bit integers, so float values are stored as their bit patterns.
  rs[RS_FOGEND] = float_bits(1.0f);
  rs[RS_FOGDENSITY] = float_bits(1.0f);
  rs[RS_STENCILFAIL] = STENCILOP_KEEP;
  rs[RS_STENCILZFAIL] = STENCILOP_KEEP;
  rs[RS_STENCILPASS] = STENCILOP_KEEP;
  rs[RS_STENCILFUNC] = CMP_ALWAYS;
  rs[RS_STENCILMASK] = 0xFFFFFFFFu;
  rs[RS_STENCILWRITEMASK] = 0xFFFFFFFFu;
  rs[RS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  rs[RS_CLIPPING] = 1;
  rs[RS_LIGHTING] = 1;
  rs[RS_COLORVERTEX] = 1;
  rs[RS_LOCALVIEWER] = 1;
  rs[RS_DIFFUSEMATERIALSOURCE] = MCS_COLOR1;
  rs[RS_SPECULARMATERIALSOURCE] = MCS_COLOR2;
  rs[RS_POINTSIZE] = float_bits(1.0f);
  rs[RS_POINTSIZE_MIN] = float_bits(1.0f);
  rs[RS_POINTSCALE_A] = float_bits(1.0f);
  rs[RS_POINTSIZE_MAX] = float_bits(64.0f);
  rs[RS_COLORWRITEENABLE] = 0xF;
  rs[RS_BLENDOP] = BLENDOP_ADD;
  for (int s = 0; s < kMaxTextureStages; ++s) {
    std::fill(std::begin(stage_states_[s]), std::end(stage_states_[s]), 0u);
    // Only stage 0 starts active: it multiplies the texture with the current colour and takes
    // alpha from the texture.
    stage_states_[s][TSS_COLOROP] = s == 0 ? TOP_MODULATE : TOP_DISABLE;
    stage_states_[s][TSS_COLORARG1] = TA_TEXTURE;
    stage_states_[s][TSS_COLORARG2] = TA_CURRENT;
    stage_states_[s][TSS_ALPHAOP] = s == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
    stage_states_[s][TSS_ALPHAARG1] = TA_TEXTURE;
    stage_states_[s][TSS_ALPHAARG2] = TA_CURRENT;
    // By default each stage reads the texture coordinate set of its own number.
    stage_states_[s][TSS_TEXCOORDINDEX] = static_cast<uint32_t>(s);
    std::fill(std::begin(sampler_states_[s]), std::end(sampler_states_[s]), 0u);
    sampler_states_[s][SAMP_ADDRESSU] = TADDRESS_WRAP;
    sampler_states_[s][SAMP_ADDRESSV] = TADDRESS_WRAP;
    sampler_states_[s][SAMP_ADDRESSW] = TADDRESS_WRAP;
    sampler_states_[s][SAMP_MAGFILTER] = TEXF_POINT;
    sampler_states_[s][SAMP_MINFILTER] = TEXF_POINT;
    sampler_states_[s][SAMP_MIPFILTER] = TEXF_NONE;
  }
}

Result RenderDevice::set_transform(TransformState which, const float matrix[16]) {
  int slot = transform_slot(which);
  if (slot < 0 || !matrix) return D3DERR_INVALIDCALL_RESULT;
  std::copy(matrix, matrix + 16, transforms_[slot]);
  // A new view counts as a lighting change; world and projection matrices do not.
  if (which == TS_VIEW) ++light_serial_;
  return RESULT_OK;
}

const float* RenderDevice::transform(TransformState which) const {
  int slot = transform_slot(which);
  return slot < 0 ? nullptr : transforms_[slot];
}

Result RenderDevice::set_render_state(RenderState state, uint32_t value) {
  if (state >= RS_COUNT) return D3DERR_INVALIDCALL_RESULT;
  render_states_[state] = value;
  // Runs after the store, so the hook can already read the new value back. It is called even when
  // the value is unchanged.
  on_render_state(state, value);
  return RESULT_OK;
}

uint32_t RenderDevice::render_state(RenderState state) const {
  // An unknown state reads as 0, just like one that really holds 0.
  return state < RS_COUNT ? render_states_[state] : 0;
}

Result RenderDevice::set_texture_stage_state(int stage, TextureStageState state, uint32_t value) {
  if (stage < 0 || stage >= kMaxTextureStages || state >= TSS_COUNT)
    return D3DERR_INVALIDCALL_RESULT;
  // Unlike render and sampler states, stage states are only recorded; no hook is called.
  stage_states_[stage][state] = value;
  return RESULT_OK;
}

uint32_t RenderDevice::texture_stage_state(int stage, TextureStageState state) const {
  if (stage < 0 || stage >= kMaxTextureStages || state >= TSS_COUNT) return 0;
  return stage_states_[stage][state];
}

Result RenderDevice::set_sampler_state(int sampler, SamplerState state, uint32_t value) {
  if (sampler < 0 || sampler >= kMaxTextureStages || state >= SAMP_COUNT)
    return D3DERR_INVALIDCALL_RESULT;
  sampler_states_[sampler][state] = value;
  on_sampler_state(sampler, state, value);
  return RESULT_OK;
}

uint32_t RenderDevice::sampler_state(int sampler, SamplerState state) const {
  if (sampler < 0 || sampler >= kMaxTextureStages || state >= SAMP_COUNT) return 0;
  return sampler_states_[sampler][state];
}

Result RenderDevice::set_light(int index, const DeviceLight& light) {
  if (index < 0 || index >= kMaxLightIndex) return D3DERR_INVALIDCALL_RESULT;
  lights_[index] = light;
  ++light_serial_;
  return RESULT_OK;
}

const DeviceLight& RenderDevice::light(int index) const {
  // A bad index yields this default light, so the returned reference is always valid.
  static const DeviceLight none;
  return index >= 0 && index < kMaxLightIndex ? lights_[index] : none;
}

Result RenderDevice::light_enable(int index, bool enable) {
  if (index < 0 || index >= kMaxLightIndex) return D3DERR_INVALIDCALL_RESULT;
  // Switching a light leaves its stored settings alone, so it can be turned off and on without
  // setting it again.
  light_on_[index] = enable;
  ++light_serial_;
  return RESULT_OK;
}

bool RenderDevice::light_enabled(int index) const {
  return index >= 0 && index < kMaxLightIndex && light_on_[index];
}

Result RenderDevice::set_material(const DeviceMaterial& material) {
  material_ = material;
  return RESULT_OK;
}

Result RenderDevice::set_clip_plane(int index, const float plane[4]) {
  if (index < 0 || index >= kMaxClipPlanes || !plane) return D3DERR_INVALIDCALL_RESULT;
  std::copy(plane, plane + 4, clip_planes_[index]);
  // Clip planes share the serial of the lights, so a reader of light_serial_ notices them too.
  ++light_serial_;
  on_clip_plane();
  return RESULT_OK;
}

Result RenderDevice::set_viewport(const Viewport& viewport) {
  // An empty viewport is refused and the previous one stays in force.
  if (viewport.width <= 0 || viewport.height <= 0) return D3DERR_INVALIDCALL_RESULT;
  viewport_ = viewport;
  on_viewport();
  return RESULT_OK;
}

Result RenderDevice::set_texture(int stage, DeviceTexture* texture) {
  if (stage < 0 || stage >= kMaxTextureStages) return D3DERR_INVALIDCALL_RESULT;
  // Keeps just the pointer and takes no reference here, so the texture must outlive its binding.
  // Null unbinds the stage.
  textures_[stage] = texture;
  return RESULT_OK;
}

DeviceTexture* RenderDevice::texture(int stage) const {
  return stage >= 0 && stage < kMaxTextureStages ? textures_[stage] : nullptr;
}

Result RenderDevice::set_fvf(uint32_t fvf) {
  fvf_ = fvf;
  return RESULT_OK;
}

Result RenderDevice::set_stream_source(DeviceVertexBuffer* buffer, int stride) {
  if (stride < 0) return D3DERR_INVALIDCALL_RESULT;
  stream_ = buffer;
  stream_stride_ = stride;
  return RESULT_OK;
}

Result RenderDevice::set_indices(DeviceIndexBuffer* buffer) {
  indices_ = buffer;
  return RESULT_OK;
}

Result RenderDevice::set_shader_pair(ShaderPair* pair) {
  shader_ = pair;
  // The constants keep their values, but a change of shader pair still counts as a change to them.
  ++constants_serial_;
  return RESULT_OK;
}

// start and count are in registers of four floats: start 4 with count 2 copies eight floats into
// registers 4 and 5. A range that does not fit is refused as a whole, and null values are accepted
// only with count 0.
Result RenderDevice::set_vertex_constants(int start, const float* values, int count) {
  if (start < 0 || count < 0 || start + count > kVertexConstants || (!values && count))
    return D3DERR_INVALIDCALL_RESULT;
  for (int i = 0; i < count; ++i)
    std::copy(values + 4 * i, values + 4 * i + 4, vertex_constants_[start + i]);
  ++constants_serial_;
  return RESULT_OK;
}

// Follows the same rules as set_vertex_constants with its own limit, and raises the same serial,
// so the serial does not tell which set changed.
Result RenderDevice::set_pixel_constants(int start, const float* values, int count) {
  if (start < 0 || count < 0 || start + count > kPixelConstants || (!values && count))
    return D3DERR_INVALIDCALL_RESULT;
  for (int i = 0; i < count; ++i)
    std::copy(values + 4 * i, values + 4 * i + 4, pixel_constants_[start + i]);
  ++constants_serial_;
  return RESULT_OK;
}
