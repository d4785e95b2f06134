// The shader pairs' GLSL texts are resources of the program (resources/shaders).

#include "scene/shader_sources.h"

#include "platform/resource_ids.h"
#include "platform/resource_store.h"

namespace {

const char* shader_text(int id) {
  ResourceBytes bytes = find_resource(id, ResourceType::binary);
  return bytes.found() ? bytes.text() : nullptr;
}

ShaderPairSource from_store(int pair) {
  return {shader_text(kShaderPairResources[pair][0]), shader_text(kShaderPairResources[pair][1])};
}

}  // namespace

const ShaderPairSource& shader_pair_source(int pair) {
  static const ShaderPairSource none = {nullptr, nullptr};
  // Filled once, on the first call, and kept, so later calls do no lookup. The position in the
  // list is the slot; a missing resource leaves only its own text null.
  static const ShaderPairSource sources[kShaderPairCount] = {
      from_store(0), from_store(1), from_store(2), from_store(3), from_store(4)};
  // Both choices are static, so the returned reference stays valid.
  return pair >= 0 && pair < kShaderPairCount ? sources[pair] : none;
}
