#pragma once
// The texts of the shader pairs by slot, from the resources built into the program (missing
// ones are null): 0 shadow-map depth, 1 lit with the shadow map, 2 lit
// without it, 3 the ground with the reflection, 4 the ground under a sky box. Register contract:
// ShaderPair in platform/render_device.h.

constexpr int kShaderPairCount = 5;

struct ShaderPairSource {
  const char* vertex;
  const char* pixel;
};

// Null texts for a slot outside 0..4.
const ShaderPairSource& shader_pair_source(int pair);
