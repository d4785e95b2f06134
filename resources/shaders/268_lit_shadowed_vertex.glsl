#version 120
// Lit with the shadow map, vertex half.
// vc[0..3] world x view x projection, vc[4].x 1 when the subset has a texture, vc[12..15]
// world, vc[16..19] world x light view x light projection; all matrices transposed.
uniform vec4 vc[96];
varying vec3 world_position;
varying vec3 world_normal;
varying vec4 light_position;
varying vec2 uv;
varying float textured;

vec4 by_rows(vec4 v, int first) {
  return vec4(dot(v, vc[first]), dot(v, vc[first + 1]), dot(v, vc[first + 2]),
              dot(v, vc[first + 3]));
}

void main() {
  world_position = by_rows(gl_Vertex, 12).xyz;
  world_normal = vec3(dot(gl_Normal, vc[12].xyz), dot(gl_Normal, vc[13].xyz),
                      dot(gl_Normal, vc[14].xyz));
  light_position = by_rows(gl_Vertex, 16);
  uv = gl_MultiTexCoord0.xy;
  textured = vc[4].x;
  vec4 p = by_rows(gl_Vertex, 0);
  gl_Position = vec4(p.x, -p.y, 2.0 * p.z - p.w, p.w);
}
