#version 120
// Shadow-map depth: vc[0..3] the transposed world x light view x light projection.
// qv_clip, put in by the device after the version line, turns the clip position into the
// target's (y turned over for render targets, depth -1..1).

uniform vec4 vc[96];

vec4 times(vec4 v, int row) {
  return vec4(dot(v, vc[row]), dot(v, vc[row + 1]), dot(v, vc[row + 2]), dot(v, vc[row + 3]));
}
varying float light_depth;

void main() {
  vec4 p = times(gl_Vertex, 0);
  light_depth = p.z / p.w;
  gl_Position = qv_clip(p);
}
