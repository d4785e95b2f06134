#version 120
// Lit without the shadow map, pixel half.
// pc[2] (bump strength, reflection strength, specular level, specular power), pc[4] the
// direction the sun's light travels, pc[5] its diffuse and pc[6] its ambient colour, pc[7] the
// material's diffuse colour, pc[8] the camera's world position.
// s0 the subset's texture (white when it has none), s1 the du/dv bump map, s2 the reflection
// cube.
uniform vec4 pc[32];
uniform sampler2D s0;
uniform sampler2D s1;
uniform samplerCube s2;
varying vec3 world_position;
varying vec3 world_normal;
varying vec2 uv;
varying float textured;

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

void main() {
  vec3 n = bumped_normal();
  vec3 to_light = -normalize(pc[4].xyz);
  vec3 to_eye = normalize(pc[8].xyz - world_position);
  vec4 base = texture2D(s0, uv) * pc[7];
  vec3 light = pc[6].rgb + pc[5].rgb * max(dot(n, to_light), 0.0);
  vec3 colour = base.rgb * light;
  float highlight = max(dot(n, normalize(to_light + to_eye)), 0.0);
  colour += pc[5].rgb * pc[2].z * pow(highlight, max(pc[2].w, 1.0));
  vec3 mirrored = textureCube(s2, reflect(-to_eye, n)).rgb;
  colour = mix(colour, mirrored, clamp(pc[2].y, 0.0, 1.0));
  gl_FragColor = vec4(colour, base.a);
}
