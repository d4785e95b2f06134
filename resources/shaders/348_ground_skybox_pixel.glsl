#version 120
// The ground: s0 the floor (the sky box's bottom picture under a sky box), tiled, with a finer
// copy of itself for detail; with REFLECTION, s1 the mirrored view, looked up where this pixel
// lies on the screen.

varying vec2 uv;
varying vec2 detail_uv;
varying vec4 clip;
varying vec3 world_position;
varying float eye_depth;
varying vec3 eye_normal;
uniform sampler2D s0;
uniform sampler2D s1;

void main() {
  vec3 floor_colour = texture2D(s0, uv).rgb * (0.75 + 0.25 * texture2D(s0, detail_uv).rgb);
  vec3 colour = floor_colour * (gl_LightSource[0].ambient.rgb + gl_LightSource[0].diffuse.rgb *
                                max(dot(normalize(eye_normal), normalize(gl_LightSource[0].position.xyz)), 0.0));
#ifdef REFLECTION
  vec2 screen = vec2(0.5 + 0.5 * clip.x / clip.w, 0.5 - 0.5 * clip.y / clip.w);
  colour = mix(colour, texture2D(s1, screen).rgb, 0.25);
#endif
  float fog = clamp(exp(-gl_Fog.density * eye_depth), 0.0, 1.0);
  gl_FragColor = vec4(mix(gl_Fog.color.rgb, colour, fog), 1.0);
}
