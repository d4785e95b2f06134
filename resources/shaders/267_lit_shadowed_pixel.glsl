#version 120
// Lit models: s0 the subset's texture (white without one), s1 the du/dv bump map, s2 the
// environment cube, s3 the shadow map. pc[2] (bump, reflect, specular, power), pc[4] the sun's
// direction of travel, pc[5] its diffuse and pc[6] its ambient colour, pc[7] the material's
// diffuse colour, pc[8] the camera position.

#define SHADOW_MAP
varying vec3 world_position;
varying vec3 world_normal;
varying vec2 uv;
varying vec4 light_position;
varying float eye_depth;
uniform vec4 pc[32];
uniform sampler2D s0;
uniform sampler2D s1;
uniform samplerCube s2;
uniform sampler2D s3;

// 1 where the sun reaches the point, 0 in the shadow of a caster nearer to the sun.
float sunlit() {
#ifdef SHADOW_MAP
  vec3 p = light_position.xyz / light_position.w;
  vec2 at = vec2(0.5 + 0.5 * p.x, 0.5 - 0.5 * p.y);
  vec4 stored = texture2D(s3, at);
  float caster = (stored.r * 255.0 + stored.g) / 255.0;
  return stored.a > 0.5 && p.z > caster + 0.004 ? 0.0 : 1.0;
#else
  return 1.0;
#endif
}

void main() {
  vec4 base = texture2D(s0, uv) * pc[7];
  vec2 bump = texture2D(s1, uv * 4.0).xy * pc[2].x;
  vec3 n = normalize(world_normal + vec3(bump.x, 0.0, bump.y));
  vec3 to_sun = -normalize(pc[4].xyz);
  vec3 to_eye = normalize(pc[8].xyz - world_position);
  float light = sunlit();
  float diffuse = max(dot(n, to_sun), 0.0) * light;
  vec3 colour = base.rgb * (pc[5].rgb * diffuse + pc[6].rgb);
  vec3 mirrored = reflect(-to_eye, n);
  vec3 environment = textureCube(s2, mirrored).rgb;
  colour = mix(colour, environment, clamp(pc[2].y, 0.0, 1.0) * 0.5);
  float highlight = pow(max(dot(mirrored, to_sun), 0.0), max(pc[2].w, 1.0));
  colour += pc[5].rgb * (pc[2].z * highlight * light);
  float fog = clamp(exp(-gl_Fog.density * eye_depth), 0.0, 1.0);
  gl_FragColor = vec4(mix(gl_Fog.color.rgb, colour, fog), base.a);
}
