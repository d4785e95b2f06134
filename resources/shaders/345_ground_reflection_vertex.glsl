#version 120
// The ground with the reflection of the world above it. vc[0..3] world x view x projection,
// vc[4..7] world x view, vc[12..15] world (transposed). The ground is flat, so its light is
// the same everywhere and is worked out per vertex.
// qv_clip, put in by the device after the version line, turns the clip position into the
// target's (y turned over for render targets, depth -1..1).

uniform vec4 vc[96];

vec4 times(vec4 v, int row) {
  return vec4(dot(v, vc[row]), dot(v, vc[row + 1]), dot(v, vc[row + 2]), dot(v, vc[row + 3]));
}
varying vec2 uv;
varying vec4 clip;
varying float eye_depth;
varying vec3 ground_light;

void main() {
  vec4 p = times(gl_Vertex, 0);
  uv = gl_MultiTexCoord0.xy;
  clip = p;
  eye_depth = times(gl_Vertex, 4).z;
  vec3 up = normalize(gl_NormalMatrix * gl_Normal);
  ground_light = gl_LightSource[0].ambient.rgb +
                 gl_LightSource[0].diffuse.rgb * max(dot(up, normalize(gl_LightSource[0].position.xyz)), 0.0);
  gl_Position = qv_clip(p);
}
