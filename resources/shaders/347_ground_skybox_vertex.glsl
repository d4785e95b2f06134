#version 120
// The ground as the sky box's floor, vertex half.
// vc[0..3] world x view x projection, vc[4..7] world x view, vc[8] (camera world position,
// scale of the coarse texture layer), vc[12..15] world; matrices transposed.
uniform vec4 vc[96];
varying vec2 uv;
varying vec2 coarse_uv;
varying float distance_to_eye;

vec4 by_rows(vec4 v, int first) {
  return vec4(dot(v, vc[first]), dot(v, vc[first + 1]), dot(v, vc[first + 2]),
              dot(v, vc[first + 3]));
}

void main() {
  uv = gl_MultiTexCoord0.xy;
  coarse_uv = uv / max(vc[8].w, 1.0);
  distance_to_eye = length(by_rows(gl_Vertex, 12).xyz - vc[8].xyz);
  vec4 p = by_rows(gl_Vertex, 0);
  gl_Position = vec4(p.x, -p.y, 2.0 * p.z - p.w, p.w);
}
