#version 120
// Lit models. vc[0..3] world x view x projection, vc[12..15] world, vc[16..19] world x light
// view x light projection (transposed); vc[4].x 1 when the subset has its own texture.
// qv_clip, put in by the device after the version line, turns the clip position into the
// target's (y turned over for render targets, depth -1..1).

uniform vec4 vc[96];

vec4 times(vec4 v, int row) {
  return vec4(dot(v, vc[row]), dot(v, vc[row + 1]), dot(v, vc[row + 2]), dot(v, vc[row + 3]));
}
varying vec3 world_position;
varying vec3 world_normal;
varying vec2 uv;
varying vec4 light_position;
varying float eye_depth;

void main() {
  vec4 p = times(gl_Vertex, 0);
  world_position = times(gl_Vertex, 12).xyz;
  world_normal = times(vec4(gl_Normal, 0.0), 12).xyz;
  uv = gl_MultiTexCoord0.xy;
  light_position = times(gl_Vertex, 16);
  eye_depth = p.w;
  gl_Position = qv_clip(p);
}
