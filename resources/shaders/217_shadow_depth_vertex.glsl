#version 120
// Shadow-map depth, vertex half. vc[0..3]: the transposed world x light view x light projection.
// The frame is drawn with row 0 at the top and depth 0..1, so y turns over and depth is mapped
// onto OpenGL's -1..1, as the device does for the fixed-function path.
uniform vec4 vc[96];
varying vec2 depth;  // light-space z and w

void main() {
  vec4 p = vec4(dot(gl_Vertex, vc[0]), dot(gl_Vertex, vc[1]), dot(gl_Vertex, vc[2]),
                dot(gl_Vertex, vc[3]));
  depth = p.zw;
  gl_Position = vec4(p.x, -p.y, 2.0 * p.z - p.w, p.w);
}
