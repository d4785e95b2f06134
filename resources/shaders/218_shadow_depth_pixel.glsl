#version 120
// The depth seen from the sun in red (high byte) and green (low byte); alpha 1 marks a caster,
// so the cleared map (all 0) and its border shadow nothing.

varying float light_depth;

void main() {
  float d = clamp(light_depth, 0.0, 1.0) * 255.0;
  float high = floor(d);
  gl_FragColor = vec4(high / 255.0, fract(d), 0.0, 1.0);
}
