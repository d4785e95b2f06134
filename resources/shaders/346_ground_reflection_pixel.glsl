#version 120
// The ground with the reflection picture, pixel half. s0 the ground texture, s1 the picture of
// the world mirrored in the ground, drawn from the same view: the reflection of what a pixel
// shows lies at that pixel of the picture. The ground mirrors more at grazing angles.
uniform sampler2D s0;
uniform sampler2D s1;
varying vec2 uv;
varying vec4 screen;
varying vec3 view_position;
varying vec3 view_up;

void main() {
  vec2 at = vec2(screen.x / screen.w * 0.5 + 0.5, 0.5 - screen.y / screen.w * 0.5);
  vec4 ground = texture2D(s0, uv);
  vec3 mirrored = texture2D(s1, at).rgb;
  float facing = abs(dot(normalize(-view_position), normalize(view_up)));
  float strength = 0.15 + 0.45 * pow(1.0 - facing, 3.0);
  gl_FragColor = vec4(mix(ground.rgb, mirrored, strength), ground.a);
}
