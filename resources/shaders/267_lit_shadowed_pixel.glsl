#version 120
// Lit with the shadow map, pixel half.
// pc[2] (bump strength, reflection strength, specular level, specular power), pc[4] the
// direction the sun's light travels, pc[5] its diffuse and pc[6] its ambient colour, pc[7] the
// material's diffuse colour, pc[8] the camera's world position.
// s0 the subset's texture (white when it has none), s1 the du/dv bump map, s2 the reflection
// cube, s3 the shadow map.
uniform vec4 pc[32];
uniform sampler2D s0;
uniform sampler2D s1;
uniform samplerCube s2;
uniform sampler2D s3;
varying vec3 world_position;
varying vec3 world_normal;
varying vec4 light_position;
varying vec2 uv;
varying float textured;

const float kShadowTexel = 1.0 / 1024.0;
const float kShadowBias = 0.003;
const float kShadowFloor = 0.4;  // what is left of the sun's light in full shadow

// A surface without texture coordinates of its own takes the bump map in world space.
vec3 bumped_normal() {
  vec3 n = normalize(world_normal);
  vec2 at = textured > 0.5 ? uv * 4.0 : world_position.xz * 0.5;
  vec2 dudv = texture2D(s1, at).xy * pc[2].x;
  vec3 side = abs(n.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
  vec3 t = normalize(cross(side, n));
  vec3 b = cross(n, t);
  return normalize(n + dudv.x * t + dudv.y * b);
}

float stored_depth(vec2 at) {
  vec3 digits = texture2D(s3, at).rgb;
  return 1.0 - dot(digits, vec3(1.0, 1.0 / 255.0, 1.0 / 65025.0));
}

// 1 in the sun, kShadowFloor behind an occluder, four taps for a soft edge.
float sunlit() {
  vec3 p = light_position.xyz / light_position.w;
  vec2 at = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
  float depth = p.z - kShadowBias;
  float lit = 0.0;
  lit += depth > stored_depth(at + vec2(-0.5, -0.5) * kShadowTexel) ? 0.0 : 0.25;
  lit += depth > stored_depth(at + vec2(0.5, -0.5) * kShadowTexel) ? 0.0 : 0.25;
  lit += depth > stored_depth(at + vec2(-0.5, 0.5) * kShadowTexel) ? 0.0 : 0.25;
  lit += depth > stored_depth(at + vec2(0.5, 0.5) * kShadowTexel) ? 0.0 : 0.25;
  return mix(kShadowFloor, 1.0, lit);
}

void main() {
  vec3 n = bumped_normal();
  vec3 to_light = -normalize(pc[4].xyz);
  vec3 to_eye = normalize(pc[8].xyz - world_position);
  float sun = sunlit();
  vec4 base = texture2D(s0, uv) * pc[7];
  vec3 light = pc[6].rgb + pc[5].rgb * max(dot(n, to_light), 0.0) * sun;
  vec3 colour = base.rgb * light;
  float highlight = max(dot(n, normalize(to_light + to_eye)), 0.0);
  colour += pc[5].rgb * pc[2].z * pow(highlight, max(pc[2].w, 1.0)) * sun;
  vec3 mirrored = textureCube(s2, reflect(-to_eye, n)).rgb;
  colour = mix(colour, mirrored, clamp(pc[2].y, 0.0, 1.0));
  gl_FragColor = vec4(colour, base.a);
}
