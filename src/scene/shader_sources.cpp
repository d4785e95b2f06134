// The GLSL texts of the five shader pairs, each a shared body after a version line and the
// switches of its variant. The device puts its own lines after the first one (the version),
// among them qv_clip, which turns a clip position into the target's.

#include "scene/shader_sources.h"

#include <string>

namespace {

const char kDepthVertex[] = R"(// Shadow-map depth: vc[0..3] the transposed world x light view x light projection.

void main() {
  vec4 p = times(gl_Vertex, 0);
  light_depth = p.z / p.w;
  gl_Position = qv_clip(p);
}
)";

const char kDepthPixel[] = R"(// The depth seen from the sun in red (high byte) and green (low byte); alpha 1 marks a caster,
// so the cleared map (all 0) and its border shadow nothing.

void main() {
  float d = clamp(light_depth, 0.0, 1.0) * 255.0;
  float high = floor(d);
  gl_FragColor = vec4(high / 255.0, fract(d), 0.0, 1.0);
}
)";

const char kLitVertex[] = R"(// Lit models. vc[0..3] world x view x projection, vc[12..15] world, vc[16..19] world x light
// view x light projection (transposed); vc[4].x 1 when the subset has its own texture.

void main() {
  vec4 p = times(gl_Vertex, 0);
  world_position = times(gl_Vertex, 12).xyz;
  world_normal = times(vec4(gl_Normal, 0.0), 12).xyz;
  uv = gl_MultiTexCoord0.xy;
  light_position = times(gl_Vertex, 16);
  eye_depth = p.w;
  gl_Position = qv_clip(p);
}
)";

const char kLitPixel[] = R"(// Lit models: s0 the subset's texture (white without one), s1 the du/dv bump map, s2 the
// environment cube, s3 the shadow map. pc[2] (bump, reflect, specular, power), pc[4] the sun's
// direction of travel, pc[5] its diffuse and pc[6] its ambient colour, pc[7] the material's
// diffuse colour, pc[8] the camera position.
uniform vec4 pc[32];
uniform sampler2D s0;
uniform sampler2D s1;
uniform samplerCube s2;
uniform sampler2D s3;

// 1 where the sun reaches the point, 0 in the shadow of a caster nearer to the sun.
float sunlit() {
#ifdef SHADOW_MAP
  vec3 p = light_position.xyz / light_position.w;
  vec2 at = vec2(0.5 + 0.5 * p.x, 0.5 - 0.5 * p.y);
  vec4 stored = texture2D(s3, at);
  float caster = (stored.r * 255.0 + stored.g) / 255.0;
  return stored.a > 0.5 && p.z > caster + 0.004 ? 0.0 : 1.0;
#else
  return 1.0;
#endif
}

void main() {
  vec4 base = texture2D(s0, uv) * pc[7];
  vec2 bump = texture2D(s1, uv * 4.0).xy * pc[2].x;
  vec3 n = normalize(world_normal + vec3(bump.x, 0.0, bump.y));
  vec3 to_sun = -normalize(pc[4].xyz);
  vec3 to_eye = normalize(pc[8].xyz - world_position);
  float light = sunlit();
  float diffuse = max(dot(n, to_sun), 0.0) * light;
  vec3 colour = base.rgb * (pc[5].rgb * diffuse + pc[6].rgb);
  vec3 mirrored = reflect(-to_eye, n);
  vec3 environment = textureCube(s2, mirrored).rgb;
  colour = mix(colour, environment, clamp(pc[2].y, 0.0, 1.0) * 0.5);
  float highlight = pow(max(dot(mirrored, to_sun), 0.0), max(pc[2].w, 1.0));
  colour += pc[5].rgb * (pc[2].z * highlight * light);
  float fog = clamp(exp(-gl_Fog.density * eye_depth), 0.0, 1.0);
  gl_FragColor = vec4(mix(gl_Fog.color.rgb, colour, fog), base.a);
}
)";

const char kGroundVertex[] = R"(// The ground. vc[0..3] world x view x projection, vc[4..7] world x view, vc[12..15] world
// (transposed); vc[8] the camera position and, in w, the scale of the detail texture.

void main() {
  vec4 p = times(gl_Vertex, 0);
  uv = gl_MultiTexCoord0.xy;
  detail_uv = uv * vc[8].w;
  clip = p;
  world_position = times(gl_Vertex, 12).xyz;
  eye_depth = times(gl_Vertex, 4).z;
  eye_normal = gl_NormalMatrix * gl_Normal;
  gl_Position = qv_clip(p);
}
)";

const char kGroundPixel[] = R"(// The ground: s0 the floor (the sky box's bottom picture under a sky box), tiled, with a finer
// copy of itself for detail; with REFLECTION, s1 the mirrored view, looked up where this pixel
// lies on the screen.
uniform sampler2D s0;
uniform sampler2D s1;

void main() {
  vec3 floor_colour = texture2D(s0, uv).rgb * (0.75 + 0.25 * texture2D(s0, detail_uv).rgb);
  vec3 colour = floor_colour * (gl_LightSource[0].ambient.rgb + gl_LightSource[0].diffuse.rgb *
                                max(dot(normalize(eye_normal), normalize(gl_LightSource[0].position.xyz)), 0.0));
#ifdef REFLECTION
  vec2 screen = vec2(0.5 + 0.5 * clip.x / clip.w, 0.5 - 0.5 * clip.y / clip.w);
  colour = mix(colour, texture2D(s1, screen).rgb, 0.25);
#endif
  float fog = clamp(exp(-gl_Fog.density * eye_depth), 0.0, 1.0);
  gl_FragColor = vec4(mix(gl_Fog.color.rgb, colour, fog), 1.0);
}
)";

// Every vertex shader reads its constant registers and multiplies a row vector by the transposed
// matrix held in four of them.
const char kVertexRegisters[] = R"(uniform vec4 vc[96];

vec4 times(vec4 v, int row) {
  return vec4(dot(v, vc[row]), dot(v, vc[row + 1]), dot(v, vc[row + 2]), dot(v, vc[row + 3]));
}
)";

// What each pair's vertex shader hands to its pixel shader.
const char kDepthVaryings[] = "varying float light_depth;\n";
const char kLitVaryings[] = R"(varying vec3 world_position;
varying vec3 world_normal;
varying vec2 uv;
varying vec4 light_position;
varying float eye_depth;
)";
const char kGroundVaryings[] = R"(varying vec2 uv;
varying vec2 detail_uv;
varying vec4 clip;
varying vec3 world_position;
varying float eye_depth;
varying vec3 eye_normal;
)";

struct PairText {
  const char* vertex;
  const char* pixel;
  const char* varyings;
  const char* switches;  // #define lines of the pixel shader's variant
};

const PairText kPairTexts[kShaderPairCount] = {
    {kDepthVertex, kDepthPixel, kDepthVaryings, ""},
    {kLitVertex, kLitPixel, kLitVaryings, "#define SHADOW_MAP\n"},
    {kLitVertex, kLitPixel, kLitVaryings, ""},
    {kGroundVertex, kGroundPixel, kGroundVaryings, "#define REFLECTION\n"},
    {kGroundVertex, kGroundPixel, kGroundVaryings, ""},
};

struct PairSources {
  std::string vertex[kShaderPairCount];
  std::string pixel[kShaderPairCount];
  ShaderPairSource pairs[kShaderPairCount];
  PairSources() {
    for (int i = 0; i < kShaderPairCount; ++i) {
      const PairText& text = kPairTexts[i];
      vertex[i] = std::string("#version 120\n") + kVertexRegisters + text.varyings + text.vertex;
      pixel[i] = std::string("#version 120\n") + text.switches + text.varyings + text.pixel;
      pairs[i] = {vertex[i].c_str(), pixel[i].c_str()};
    }
  }
};

}  // namespace

const ShaderPairSource& shader_pair_source(int pair) {
  static const ShaderPairSource none = {nullptr, nullptr};
  static const PairSources sources;
  return pair >= 0 && pair < kShaderPairCount ? sources.pairs[pair] : none;
}
