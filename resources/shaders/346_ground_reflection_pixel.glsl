#version 120
// The ground with the reflection of the world above it: s0 the floor, tiled, s1 the mirrored
// view, looked up where this pixel lies on the screen. One floor sample a pixel: the ground
// covers most of the screen.

varying vec2 uv;
varying vec4 clip;
varying float eye_depth;
varying vec3 ground_light;
uniform sampler2D s0;
uniform sampler2D s1;

void main() {
  vec3 colour = texture2D(s0, uv).rgb * ground_light;
  vec2 screen = vec2(0.5 + 0.5 * clip.x / clip.w, 0.5 - 0.5 * clip.y / clip.w);
  colour = mix(colour, texture2D(s1, screen).rgb, 0.25);
  float fog = clamp(exp(-gl_Fog.density * eye_depth), 0.0, 1.0);
  gl_FragColor = vec4(mix(gl_Fog.color.rgb, colour, fog), 1.0);
}
