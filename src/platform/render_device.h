#pragma once
// The program's only way to draw, in the terms the renderers are written in (Direct3D 9 style):
// transforms, render states, texture stages and samplers, lights by index, materials, clip
// planes, draws from memory and from buffers, textures with lock/unlock, render-to-surface,
// shader pairs with constant registers, begin/clear/end/present and the lost/reset calls.
//
// Conventions: matrices are row-vector, row-major 4x4 (v' = v * M); depth runs 0..1; colours
// are 32-bit ARGB; texel row 0 is the top of an image, of the back buffer and of a render
// target. Enumeration values are those the renderers' numbers were written against.

#include "platform/result_codes.h"

#include <cstdint>
#include <cstring>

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

enum PixelFormat : uint32_t {
  FMT_UNKNOWN = 0,
  FMT_R8G8B8 = 20,
  FMT_A8R8G8B8 = 21,
  FMT_X8R8G8B8 = 22,
  FMT_R5G6B5 = 23,
  FMT_X1R5G5B5 = 24,
  FMT_A1R5G5B5 = 25,
  FMT_A4R4G4B4 = 26,
  FMT_V8U8 = 60,
  FMT_D24S8 = 75,
  FMT_D24X8 = 77,
  FMT_D24X4S4 = 79,
  FMT_D16 = 80,
  FMT_INDEX16 = 101,
  FMT_INDEX32 = 102,
};

// Bytes per texel of a colour format; 0 for formats that are not texel formats.
int pixel_format_bytes(PixelFormat format);

enum PrimitiveType : uint32_t {
  PT_POINTLIST = 1,
  PT_LINELIST = 2,
  PT_LINESTRIP = 3,
  PT_TRIANGLELIST = 4,
  PT_TRIANGLESTRIP = 5,
  PT_TRIANGLEFAN = 6,
};

enum TransformState : uint32_t {
  TS_VIEW = 2,
  TS_PROJECTION = 3,
  TS_TEXTURE0 = 16,
  TS_WORLD = 256,
};

// Vertex layout bits. Components follow in this order: position (3 floats, or 4 with RHW),
// point size, normal, diffuse (ARGB), specular (ARGB), texture coordinate sets.
enum VertexFormatBits : uint32_t {
  FVF_XYZ = 0x002,
  FVF_XYZRHW = 0x004,
  FVF_NORMAL = 0x010,
  FVF_PSIZE = 0x020,
  FVF_DIFFUSE = 0x040,
  FVF_SPECULAR = 0x080,
  FVF_TEX0 = 0x000,
  FVF_TEX1 = 0x100,
  FVF_TEX2 = 0x200,
  FVF_TEX3 = 0x300,
  FVF_TEX4 = 0x400,
  FVF_TEXCOUNT_MASK = 0xF00,
  FVF_TEXCOUNT_SHIFT = 8,
};
// Set i has 3 coordinates (cube maps) instead of 2.
constexpr uint32_t fvf_texcoord_size3(int set) { return 1u << (set * 2 + 16); }
constexpr uint32_t fvf_texcoord_size1(int set) { return 3u << (set * 2 + 16); }
constexpr uint32_t fvf_texcoord_size4(int set) { return 2u << (set * 2 + 16); }
// Size in bytes of one vertex of the format.
int fvf_vertex_size(uint32_t fvf);

enum RenderState : uint32_t {
  RS_ZENABLE = 7,
  RS_FILLMODE = 8,
  RS_SHADEMODE = 9,
  RS_ZWRITEENABLE = 14,
  RS_ALPHATESTENABLE = 15,
  RS_SRCBLEND = 19,
  RS_DESTBLEND = 20,
  RS_CULLMODE = 22,
  RS_ZFUNC = 23,
  RS_ALPHAREF = 24,
  RS_ALPHAFUNC = 25,
  RS_DITHERENABLE = 26,
  RS_ALPHABLENDENABLE = 27,
  RS_FOGENABLE = 28,
  RS_SPECULARENABLE = 29,
  RS_FOGCOLOR = 34,
  RS_FOGTABLEMODE = 35,
  RS_FOGSTART = 36,    // float bits
  RS_FOGEND = 37,      // float bits
  RS_FOGDENSITY = 38,  // float bits
  RS_RANGEFOGENABLE = 48,
  RS_STENCILENABLE = 52,
  RS_STENCILFAIL = 53,
  RS_STENCILZFAIL = 54,
  RS_STENCILPASS = 55,
  RS_STENCILFUNC = 56,
  RS_STENCILREF = 57,
  RS_STENCILMASK = 58,
  RS_STENCILWRITEMASK = 59,
  RS_TEXTUREFACTOR = 60,
  RS_CLIPPING = 136,
  RS_LIGHTING = 137,
  RS_AMBIENT = 139,
  RS_FOGVERTEXMODE = 140,
  RS_COLORVERTEX = 141,
  RS_LOCALVIEWER = 142,
  RS_NORMALIZENORMALS = 143,
  RS_DIFFUSEMATERIALSOURCE = 145,
  RS_SPECULARMATERIALSOURCE = 146,
  RS_AMBIENTMATERIALSOURCE = 147,
  RS_EMISSIVEMATERIALSOURCE = 148,
  RS_CLIPPLANEENABLE = 152,
  RS_POINTSIZE = 154,      // float bits
  RS_POINTSIZE_MIN = 155,  // float bits
  RS_POINTSPRITEENABLE = 156,
  RS_POINTSCALEENABLE = 157,
  RS_POINTSCALE_A = 158,   // float bits
  RS_POINTSCALE_B = 159,   // float bits
  RS_POINTSCALE_C = 160,   // float bits
  RS_POINTSIZE_MAX = 166,  // float bits
  RS_COLORWRITEENABLE = 168,
  RS_BLENDOP = 171,
  RS_SCISSORTESTENABLE = 174,
  RS_SLOPESCALEDEPTHBIAS = 175,  // float bits
  RS_DEPTHBIAS = 195,            // float bits
  RS_COUNT = 210,
};

// clang-format off
enum CmpFunc : uint32_t {
  CMP_NEVER = 1, CMP_LESS, CMP_EQUAL, CMP_LESSEQUAL, CMP_GREATER, CMP_NOTEQUAL, CMP_GREATEREQUAL,
  CMP_ALWAYS,
};
// clang-format on
// clang-format off
enum BlendFactor : uint32_t {
  BLEND_ZERO = 1, BLEND_ONE, BLEND_SRCCOLOR, BLEND_INVSRCCOLOR, BLEND_SRCALPHA, BLEND_INVSRCALPHA,
  BLEND_DESTALPHA, BLEND_INVDESTALPHA, BLEND_DESTCOLOR, BLEND_INVDESTCOLOR, BLEND_SRCALPHASAT,
};
// clang-format on
// clang-format off
enum BlendOp : uint32_t {
  BLENDOP_ADD = 1, BLENDOP_SUBTRACT, BLENDOP_REVSUBTRACT, BLENDOP_MIN, BLENDOP_MAX,
};
// clang-format on
enum CullMode : uint32_t { CULL_NONE = 1, CULL_CW = 2, CULL_CCW = 3 };
enum FillMode : uint32_t { FILL_POINT = 1, FILL_WIREFRAME = 2, FILL_SOLID = 3 };
enum ShadeMode : uint32_t { SHADE_FLAT = 1, SHADE_GOURAUD = 2 };
enum FogMode : uint32_t { FOG_NONE = 0, FOG_EXP = 1, FOG_EXP2 = 2, FOG_LINEAR = 3 };
// clang-format off
enum StencilOp : uint32_t {
  STENCILOP_KEEP = 1, STENCILOP_ZERO, STENCILOP_REPLACE, STENCILOP_INCRSAT, STENCILOP_DECRSAT,
  STENCILOP_INVERT, STENCILOP_INCR, STENCILOP_DECR,
};
// clang-format on
enum MaterialSource : uint32_t { MCS_MATERIAL = 0, MCS_COLOR1 = 1, MCS_COLOR2 = 2 };
// clang-format off
enum ColorWriteBits : uint32_t {
  COLORWRITE_RED = 1, COLORWRITE_GREEN = 2, COLORWRITE_BLUE = 4, COLORWRITE_ALPHA = 8,
};
// clang-format on

enum TextureStageState : uint32_t {
  TSS_COLOROP = 1,
  TSS_COLORARG1 = 2,
  TSS_COLORARG2 = 3,
  TSS_ALPHAOP = 4,
  TSS_ALPHAARG1 = 5,
  TSS_ALPHAARG2 = 6,
  TSS_BUMPENVMAT00 = 7,  // float bits
  TSS_BUMPENVMAT01 = 8,
  TSS_BUMPENVMAT10 = 9,
  TSS_BUMPENVMAT11 = 10,
  TSS_TEXCOORDINDEX = 11,
  TSS_TEXTURETRANSFORMFLAGS = 24,
  TSS_COUNT = 33,
};
// clang-format off
enum TextureOp : uint32_t {
  TOP_DISABLE = 1, TOP_SELECTARG1, TOP_SELECTARG2, TOP_MODULATE, TOP_MODULATE2X, TOP_MODULATE4X,
  TOP_ADD, TOP_ADDSIGNED, TOP_ADDSIGNED2X, TOP_SUBTRACT, TOP_ADDSMOOTH, TOP_BLENDDIFFUSEALPHA,
  TOP_BLENDTEXTUREALPHA, TOP_BLENDFACTORALPHA, TOP_BLENDTEXTUREALPHAPM, TOP_BLENDCURRENTALPHA,
  TOP_BUMPENVMAP = 22, TOP_DOTPRODUCT3 = 24,
};
// clang-format on
// clang-format off
enum TextureArg : uint32_t {
  TA_DIFFUSE = 0, TA_CURRENT = 1, TA_TEXTURE = 2, TA_TFACTOR = 3, TA_SPECULAR = 4,
  TA_COMPLEMENT = 0x10, TA_ALPHAREPLICATE = 0x20,
};
// clang-format on
enum TexCoordIndex : uint32_t {
  TCI_PASSTHRU = 0,
  TCI_CAMERASPACENORMAL = 0x10000,
  TCI_CAMERASPACEPOSITION = 0x20000,
  TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000,
  TCI_SPHEREMAP = 0x40000,
};
// clang-format off
enum TextureTransformFlags : uint32_t {
  TTFF_DISABLE = 0, TTFF_COUNT1 = 1, TTFF_COUNT2 = 2, TTFF_COUNT3 = 3, TTFF_COUNT4 = 4,
  TTFF_PROJECTED = 256,
};
// clang-format on

enum SamplerState : uint32_t {
  SAMP_ADDRESSU = 1,
  SAMP_ADDRESSV = 2,
  SAMP_ADDRESSW = 3,
  SAMP_BORDERCOLOR = 4,
  SAMP_MAGFILTER = 5,
  SAMP_MINFILTER = 6,
  SAMP_MIPFILTER = 7,
  SAMP_COUNT = 14,
};
// clang-format off
enum TextureAddress : uint32_t {
  TADDRESS_WRAP = 1, TADDRESS_MIRROR, TADDRESS_CLAMP, TADDRESS_BORDER, TADDRESS_MIRRORONCE,
};
// clang-format on
// clang-format off
enum TextureFilter : uint32_t {
  TEXF_NONE = 0, TEXF_POINT = 1, TEXF_LINEAR = 2, TEXF_ANISOTROPIC = 3,
};
// clang-format on

constexpr int kMaxTextureStages = 8;
constexpr int kMaxClipPlanes = 6;
constexpr int kMaxLightIndex = 1024;

// States given as floats are stored as their bit pattern.
inline uint32_t float_bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
inline float bits_float(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

struct ColorValue {
  float r = 0, g = 0, b = 0, a = 0;
};

enum LightType : uint32_t { LIGHT_POINT = 1, LIGHT_SPOT = 2, LIGHT_DIRECTIONAL = 3 };

// A light in world space.
struct DeviceLight {
  LightType type = LIGHT_DIRECTIONAL;
  ColorValue diffuse, specular, ambient;
  float position[3] = {0, 0, 0};
  float direction[3] = {0, 0, 1};  // where the light travels
  float range = 0;
  float falloff = 0;
  float attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
  float theta = 0, phi = 0;
};

struct DeviceMaterial {
  ColorValue diffuse, ambient, specular, emissive;
  float power = 0;
};

// In pixels of the current target, y from the top.
struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;
  float min_z = 0, max_z = 1;
};

struct LockedRect {
  int pitch = 0;         // bytes from one row to the next
  void* bits = nullptr;  // row 0 first
};

// clang-format off
enum CubeFace : int {
  CUBE_POSITIVE_X = 0, CUBE_NEGATIVE_X, CUBE_POSITIVE_Y, CUBE_NEGATIVE_Y, CUBE_POSITIVE_Z,
  CUBE_NEGATIVE_Z,
};
// clang-format on

enum class TexturePool : uint8_t {
  managed,        // keeps a copy in memory; lockable; survives a reset
  render_target,  // drawn into through a render-to-surface object; not lockable
};

// A 2-D or cube texture. Managed textures keep their texels in memory in their own format; a
// lock gives those bytes and the unlock hands them to the device.
class DeviceTexture {
 public:
  virtual ~DeviceTexture() { delete[] memory_; }
  DeviceTexture(const DeviceTexture&) = delete;
  DeviceTexture& operator=(const DeviceTexture&) = delete;
  int width() const { return width_; }
  int height() const { return height_; }
  int levels() const { return levels_; }
  PixelFormat format() const { return format_; }
  bool is_cube() const { return cube_; }
  TexturePool pool() const { return pool_; }
  int level_width(int level) const { return width_ >> level > 0 ? width_ >> level : 1; }
  int level_height(int level) const { return height_ >> level > 0 ? height_ >> level : 1; }

  // Level (and cube face) of a managed texture. False for render targets and bad indices.
  bool lock(int level, LockedRect& out, int face = 0);
  void unlock(int level, int face = 0);

 protected:
  DeviceTexture(int width, int height, int levels, PixelFormat format, bool cube, TexturePool pool);
  // Hands a level's texels (row 0 first) to the device.
  virtual void upload(int level, int face, const uint8_t* texels) = 0;

 private:
  uint8_t* texels(int level, int face);
  int width_, height_, levels_;
  PixelFormat format_;
  bool cube_;
  TexturePool pool_;
  uint8_t* memory_ = nullptr;
  size_t face_bytes_ = 0;
};

class DeviceVertexBuffer {
 public:
  virtual ~DeviceVertexBuffer() { delete[] memory_; }
  DeviceVertexBuffer(const DeviceVertexBuffer&) = delete;
  DeviceVertexBuffer& operator=(const DeviceVertexBuffer&) = delete;
  int size() const { return size_; }
  uint32_t fvf() const { return fvf_; }
  // The whole buffer; the unlock hands it to the device.
  void* lock() { return memory_; }
  void unlock() { upload(memory_); }
  const uint8_t* data() const { return memory_; }

 protected:
  DeviceVertexBuffer(int size, uint32_t fvf)
      : size_(size), fvf_(fvf), memory_(new uint8_t[size]()) {}
  virtual void upload(const uint8_t* bytes) = 0;

 private:
  int size_;
  uint32_t fvf_;
  uint8_t* memory_;
};

class DeviceIndexBuffer {
 public:
  virtual ~DeviceIndexBuffer() { delete[] memory_; }
  DeviceIndexBuffer(const DeviceIndexBuffer&) = delete;
  DeviceIndexBuffer& operator=(const DeviceIndexBuffer&) = delete;
  int size() const { return size_; }
  PixelFormat format() const { return format_; }  // FMT_INDEX16 or FMT_INDEX32
  void* lock() { return memory_; }
  void unlock() { upload(memory_); }
  const uint8_t* data() const { return memory_; }

 protected:
  DeviceIndexBuffer(int size, PixelFormat format)
      : size_(size), format_(format), memory_(new uint8_t[size]()) {}
  virtual void upload(const uint8_t* bytes) = 0;

 private:
  int size_;
  PixelFormat format_;
  uint8_t* memory_;
};

// Draws into a render-target texture with a depth buffer of its own.
class RenderToSurface {
 public:
  virtual ~RenderToSurface() = default;
  int width() const { return width_; }
  int height() const { return height_; }
  // Everything until end_scene goes into level 0 of target (a render-target texture of this
  // object's size); the viewport becomes the whole target.
  virtual Result begin_scene(DeviceTexture* target) = 0;
  // Back to the back buffer and its viewport.
  virtual Result end_scene() = 0;

 protected:
  RenderToSurface(int width, int height) : width_(width), height_(height) {}
  int width_, height_;
};

// A compiled vertex and pixel shader. The vertex shader sees the constant registers as
// "uniform vec4 vc[kVertexConstants]", the pixel shader as "uniform vec4 pc[kPixelConstants]",
// and the textures of stages 0..3 as "uniform sampler2D s0" .. "s3" (or samplerCube).
class ShaderPair {
 public:
  virtual ~ShaderPair() = default;
};
constexpr int kVertexConstants = 96;
constexpr int kPixelConstants = 32;

enum PresentInterval : uint32_t { PRESENT_INTERVAL_DEFAULT = 0, PRESENT_INTERVAL_IMMEDIATE = 1 };

struct DisplayMode {
  int width = 0, height = 0, refresh_rate = 0;
  PixelFormat format = FMT_UNKNOWN;
};

struct PresentParams {
  int back_buffer_width = 0, back_buffer_height = 0;
  PixelFormat back_buffer_format = FMT_UNKNOWN;
  bool swap_discard = false;
  bool windowed = true;
  bool auto_depth_stencil = false;
  PixelFormat depth_stencil_format = FMT_UNKNOWN;
  bool discard_depth_stencil = false;
  int refresh_rate = 0;
  PresentInterval interval = PRESENT_INTERVAL_DEFAULT;
  void* device_window = nullptr;
};

// Creation flags of a device.
enum BehaviourFlags : uint32_t {
  CREATE_MULTITHREADED = 0x04,
  CREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
  CREATE_HARDWARE_VERTEXPROCESSING = 0x40,
  CREATE_MIXED_VERTEXPROCESSING = 0x80,
};

// What a device can do, in the units the capability log reports.
struct DeviceCaps {
  int max_texture_width = 0, max_texture_height = 0;
  int max_volume_extent = 0;
  int max_simultaneous_textures = 0;
  int max_texture_blend_stages = 0;
  int max_user_clip_planes = 0;
  int max_active_lights = 0;
  int vertex_shader_major = 0, vertex_shader_minor = 0;
  int pixel_shader_major = 0, pixel_shader_minor = 0;
  long long available_texture_memory = 0;  // bytes
  bool fog_table = false, fog_vertex = false, fog_range = false, fog_z = false, fog_w = false;
  bool bump_env_map = false;
  bool volume_textures = false;
  uint32_t max_vertex_index = 0;
};

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;

  // A null device stands for "no device": it takes every call and draws nothing.
  virtual bool is_null() const = 0;
  virtual DeviceState state() = 0;
  // Re-creates what depends on the present parameters (the back buffer's size and depth).
  virtual Result reset(const PresentParams& params) = 0;
  virtual void get_caps(DeviceCaps& out) const = 0;
  int back_buffer_width() const { return present_.back_buffer_width; }
  int back_buffer_height() const { return present_.back_buffer_height; }
  const PresentParams& present_params() const { return present_; }

  virtual Result begin_scene() = 0;
  virtual Result end_scene() = 0;
  virtual Result clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) = 0;
  virtual Result present() = 0;

  // State. The device keeps every value; the draw calls use what is set when they run.
  Result set_transform(TransformState which, const float matrix[16]);
  const float* transform(TransformState which) const;
  Result set_render_state(RenderState state, uint32_t value);
  uint32_t render_state(RenderState state) const;
  Result set_texture_stage_state(int stage, TextureStageState state, uint32_t value);
  uint32_t texture_stage_state(int stage, TextureStageState state) const;
  Result set_sampler_state(int sampler, SamplerState state, uint32_t value);
  uint32_t sampler_state(int sampler, SamplerState state) const;
  Result set_light(int index, const DeviceLight& light);
  // The record last set at index (a default one for a bad index).
  const DeviceLight& light(int index) const;
  Result light_enable(int index, bool enable);
  bool light_enabled(int index) const;
  Result set_material(const DeviceMaterial& material);
  const DeviceMaterial& material() const { return material_; }
  // A plane (a, b, c, d) in world space; points with ax + by + cz + d < 0 are clipped.
  Result set_clip_plane(int index, const float plane[4]);
  Result set_viewport(const Viewport& viewport);
  const Viewport& viewport() const { return viewport_; }
  Result set_texture(int stage, DeviceTexture* texture);
  DeviceTexture* texture(int stage) const;
  Result set_fvf(uint32_t fvf);
  Result set_stream_source(DeviceVertexBuffer* buffer, int stride);
  Result set_indices(DeviceIndexBuffer* buffer);
  Result set_shader_pair(ShaderPair* pair);
  ShaderPair* shader_pair() const { return shader_; }
  Result set_vertex_constants(int start, const float* values, int count);
  Result set_pixel_constants(int start, const float* values, int count);

  // Draws count primitives with the current vertex format.
  virtual Result draw_primitive_up(PrimitiveType type, int count, const void* vertices,
                                   int stride) = 0;
  virtual Result draw_indexed_primitive_up(PrimitiveType type, int min_index, int vertex_count,
                                           int count, const uint16_t* indices, const void* vertices,
                                           int stride) = 0;
  // From the stream source (and index buffer).
  virtual Result draw_primitive(PrimitiveType type, int start_vertex, int count) = 0;
  virtual Result draw_indexed_primitive(PrimitiveType type, int base_vertex, int min_index,
                                        int vertex_count, int start_index, int count) = 0;

  // Resources; null (with a result code) when they cannot be made. levels 0: the full chain.
  virtual DeviceTexture* create_texture(int width, int height, int levels, PixelFormat format,
                                        TexturePool pool, Result* result = nullptr) = 0;
  virtual DeviceTexture* create_cube_texture(int edge, int levels, PixelFormat format,
                                             Result* result = nullptr) = 0;
  virtual DeviceVertexBuffer* create_vertex_buffer(int size, uint32_t fvf,
                                                   Result* result = nullptr) = 0;
  virtual DeviceIndexBuffer* create_index_buffer(int size, PixelFormat format,
                                                 Result* result = nullptr) = 0;
  virtual RenderToSurface* create_render_to_surface(int width, int height, PixelFormat format,
                                                    PixelFormat depth_format,
                                                    Result* result = nullptr) = 0;
  // GLSL sources; errors (compile and link logs) go to the platform log.
  virtual ShaderPair* create_shader_pair(const char* vertex_source, const char* pixel_source,
                                         Result* result = nullptr) = 0;

  // What reached the device since the counters were last cleared: draw calls, and the bytes of
  // vertices and indices it was handed (drawn from memory, or written into buffers).
  struct Counters {
    long long draws = 0;
    long long bytes = 0;
  };
  Counters counters;

  // The back buffer as ARGB, row 0 at the top; false when it cannot be read.
  virtual bool read_back_buffer(uint32_t* argb, int width, int height) = 0;
  // Level 0 (face 0) of a texture as ARGB, row 0 at the top.
  virtual bool read_texture(DeviceTexture* texture, uint32_t* argb, int width, int height) = 0;

 protected:
  RenderDevice();
  // Called when a state changes, so that an implementation can pass it on.
  virtual void on_render_state(RenderState, uint32_t) {}
  virtual void on_sampler_state(int, SamplerState, uint32_t) {}
  virtual void on_viewport() {}
  virtual void on_clip_plane() {}

  PresentParams present_;
  // Where each TransformState is kept.
  enum TransformSlot : int {
    kWorldSlot,
    kViewSlot,
    kProjectionSlot,
    kTexture0Slot,
    kTransformSlots,
  };
  float transforms_[kTransformSlots][16];
  static int transform_slot(TransformState which);  // kNoIndex for an unknown state
  uint32_t render_states_[RS_COUNT];
  uint32_t stage_states_[kMaxTextureStages][TSS_COUNT];
  uint32_t sampler_states_[kMaxTextureStages][SAMP_COUNT];
  DeviceLight lights_[kMaxLightIndex];
  bool light_on_[kMaxLightIndex] = {};
  DeviceMaterial material_;
  float clip_planes_[kMaxClipPlanes][4] = {};
  Viewport viewport_;
  DeviceTexture* textures_[kMaxTextureStages] = {};
  uint32_t fvf_ = 0;
  DeviceVertexBuffer* stream_ = nullptr;
  int stream_stride_ = 0;
  DeviceIndexBuffer* indices_ = nullptr;
  ShaderPair* shader_ = nullptr;
  float vertex_constants_[kVertexConstants][4] = {};
  float pixel_constants_[kPixelConstants][4] = {};
  // Bumped when lights, view or clip planes change, so that they are passed on once.
  unsigned light_serial_ = 1;
  unsigned constants_serial_ = 1;
};

// Writes an operation's result where its caller asked for one (the pointer may be null).
inline void set_result(Result* out, Result value) {
  if (out) *out = value;
}

// The graphics system behind devices: adapter queries and device creation.
class RenderSystem {
 public:
  virtual ~RenderSystem() = default;
  virtual const char* adapter_description() const = 0;
  virtual DisplayMode current_display_mode() = 0;
  // The full-screen modes the adapter offers in one format (R5G6B5 or X8R8G8B8), in its own
  // order; at most capacity are written and their number is returned.
  virtual int display_modes(PixelFormat format, DisplayMode* out, int capacity) = 0;
  // Whether a depth format works as a depth-stencil surface with the display format's target.
  virtual bool check_depth_format(PixelFormat display_format, PixelFormat depth_format) = 0;
  virtual bool check_texture_format(PixelFormat display_format, PixelFormat texture_format) = 0;
  // A device for the present parameters; null with the reason in result.
  virtual RenderDevice* create_device(const PresentParams& params, uint32_t behaviour_flags,
                                      Result& result) = 0;
};

class Platform;
// The modes of SDL's first display in one format (display_modes above). A refresh rate the
// driver leaves unknown counts as 60 Hz, the rate the current mode reports then.
int display_modes(PixelFormat format, DisplayMode* out, int capacity);

// The OpenGL system on the platform's window; null when there is no window to draw into.
RenderSystem* create_gl_render_system(Platform& platform);
