#version 120
// The ground. vc[0..3] world x view x projection, vc[4..7] world x view, vc[12..15] world
// (transposed); vc[8] the camera position and, in w, the scale of the detail texture.
// qv_clip, put in by the device after the version line, turns the clip position into the
// target's (y turned over for render targets, depth -1..1).

uniform vec4 vc[96];

vec4 times(vec4 v, int row) {
  return vec4(dot(v, vc[row]), dot(v, vc[row + 1]), dot(v, vc[row + 2]), dot(v, vc[row + 3]));
}
varying vec2 uv;
varying vec2 detail_uv;
varying vec4 clip;
varying vec3 world_position;
varying float eye_depth;
varying vec3 eye_normal;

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
