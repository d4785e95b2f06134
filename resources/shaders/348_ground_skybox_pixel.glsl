#version 120
// The ground as the sky box's floor, pixel half. s0 the floor face of the sky box. Far away the
// texture's repeats would show, so a coarser copy of it takes over with distance.
uniform sampler2D s0;
varying vec2 uv;
varying vec2 coarse_uv;
varying float distance_to_eye;

const float kNear = 20.0;
const float kFar = 400.0;

void main() {
  vec4 fine = texture2D(s0, uv);
  vec4 coarse = texture2D(s0, coarse_uv);
  gl_FragColor = mix(fine, coarse, 0.6 * smoothstep(kNear, kFar, distance_to_eye));
}
