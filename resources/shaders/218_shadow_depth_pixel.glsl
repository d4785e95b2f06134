#version 120
// Shadow-map depth, pixel half: the light-space depth d (0 near, 1 far) stored as 1 - d in
// 24 bits over red, green and blue. The map is cleared to 0, which reads back as "nothing in
// front", and so does the sampler's border colour 0 outside the map.
varying vec2 depth;

void main() {
  float d = 1.0 - clamp(depth.x / depth.y, 0.0, 1.0);
  vec3 digits = fract(d * vec3(1.0, 255.0, 65025.0));
  digits -= digits.yzz * vec3(1.0 / 255.0, 1.0 / 255.0, 0.0);
  gl_FragColor = vec4(digits, 1.0);
}
