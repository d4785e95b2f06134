#version 120
// The ground with the reflection picture, vertex half.
// vc[0..3] world x view x projection, vc[4..7] world x view, vc[12..15] world; transposed.
uniform vec4 vc[96];
varying vec2 uv;
varying vec4 screen;      // clip position, for the reflection picture's lookup
varying vec3 view_position;
varying vec3 view_up;     // the ground's normal in view space

vec4 by_rows(vec4 v, int first) {
  return vec4(dot(v, vc[first]), dot(v, vc[first + 1]), dot(v, vc[first + 2]),
              dot(v, vc[first + 3]));
}

void main() {
  uv = gl_MultiTexCoord0.xy;
  view_position = by_rows(gl_Vertex, 4).xyz;
  view_up = vec3(vc[4].y, vc[5].y, vc[6].y);
  vec4 p = by_rows(gl_Vertex, 0);
  screen = p;
  gl_Position = vec4(p.x, -p.y, 2.0 * p.z - p.w, p.w);
}
