// The device objects that several drawing paths share, owned by the scene proxie: plain and
// special textures, the shader pairs, the render targets of the reflection and shadow-map passes,
// and the quad that darkens the stencil-marked shadows.

#include "render/d3d_app.h"
#include "scene/shader_sources.h"
#include "scene/scene_proxie.h"

#include <cstdio>

namespace {

// Null until the application and its device exist, so the methods here test the result before they
// use it.
RenderDevice* shared_device() { return g_d3d_app ? g_d3d_app->device : nullptr; }

// Textures made here are owned outright; cached ones go back to the cache.
void release_owned(DeviceTexture*& texture) {
  delete texture;
  texture = nullptr;
}

// The pointer is cleared even when the application is gone and the texture cannot be handed back,
// so a second release does nothing.
void release_cached(DeviceTexture*& texture) {
  if (texture && g_d3d_app) g_d3d_app->release_texture(texture);
  texture = nullptr;
}

template <typename T>
void release_object(T*& object) {
  delete object;
  object = nullptr;
}

constexpr int kShadowMapSize = 1024;

}  // namespace

SceneProxie::~SceneProxie() { release_device_resources(); }

// The null tests let this run again after a partial failure: a texture that already exists is kept
// and the ones still empty are tried once more. Without a device nothing is touched.
void SceneProxie::create_device_resources() {
  if (!g_d3d_app || !shared_device()) return;
  D3DApp& app = *g_d3d_app;
  if (!white_texture) app.create_texture(&white_texture, 32, 32, true, 0xFFFFFFFFu);
  if (!yellow_texture) app.create_texture(&yellow_texture, 32, 32, true, 0xFFFFFF00u);
  if (!bump_texture) app.load_bump_map("graphics\\bump.jpg", &bump_texture, false, false);
  if (!reflection_cube) app.load_cube_texture("graphics\\refmap.dds", &reflection_cube);
  if (!sun_sprite) app.load_texture("graphics\\sun.dds", &sun_sprite, TEXTURE_OPAQUE, true);
  if (!light_sprite) app.load_texture("graphics\\led.dds", &light_sprite, TEXTURE_OPAQUE, true);
  create_render_targets();
  load_shaders();
  load_skybox();
}

// Fills only the empty slots, so a repeated call keeps the pairs already made. A pair without both
// sources, or one the device refuses, stays null; Land::render_shaded, for one, then falls back to
// its fixed-function draw.
void SceneProxie::load_shaders() {
  RenderDevice* device = shared_device();
  if (!device) return;
  for (int pair = 0; pair < kShaderPairs; ++pair) {
    if (shader_pairs[pair]) continue;
    const ShaderPairSource& source = shader_pair_source(pair);
    if (!source.vertex || !source.pixel) continue;
    shader_pairs[pair] = device->create_shader_pair(source.vertex, source.pixel);
    if (!shader_pairs[pair]) app_log("Shader pair %d cannot be made", pair);
  }
}

void SceneProxie::create_render_targets() {
  if (!g_d3d_app || !shared_device()) return;
  D3DApp& app = *g_d3d_app;
  // Half the back buffer each way, rounded down: 1025 x 769 gives 512 x 384. A side of 0 or 1
  // pixel gives 0, and the reflection pair is then skipped.
  int w = app.back_buffer_width / 2, h = app.back_buffer_height / 2;
  if (w > 0 && h > 0) {
    app.create_render_to_surface(reflection_surface, w, h, FMT_A8R8G8B8);
    app.create_render_texture(reflection_texture, w, h, FMT_A8R8G8B8);
  }
  // The shadow map's size does not depend on the back buffer, so this pair is requested even when
  // the reflection pair was skipped.
  app.create_render_to_surface(shadow_surface, kShadowMapSize, kShadowMapSize, FMT_A8R8G8B8);
  app.create_render_texture(shadow_texture, kShadowMapSize, kShadowMapSize, FMT_A8R8G8B8);
}

void SceneProxie::release_render_targets() {
  release_object(reflection_surface);
  release_owned(reflection_texture);
  release_object(shadow_surface);
  release_owned(shadow_texture);
}

// Each texture must go back the way it was obtained: cached ones through the application, owned
// ones by delete. Everything released is left null, so the destructor can run this after an
// earlier call, and create_device_resources can fill the fields again.
void SceneProxie::release_device_resources() {
  release_cached(reflection_cube);
  release_owned(bump_texture);
  release_owned(white_texture);
  release_owned(yellow_texture);
  release_cached(sun_sprite);
  release_cached(light_sprite);
  // The loops take each element by reference; a copy would leave the array holding pointers to
  // released objects.
  for (DeviceTexture*& face : sky_faces) release_cached(face);
  for (ShaderPair*& pair : shader_pairs) release_object(pair);
  release_render_targets();
}

void SceneProxie::draw_shadow_darkening() {
  RenderDevice* device = shared_device();
  if (!device) return;
  struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
  };
  // The corners are in screen pixels, in strip order. A viewport of 800 x 600 at (0, 0) gives (0,
  // 600), (0, 0), (800, 600), (800, 0), two triangles that cover it exactly.
  const Viewport& view = device->viewport();
  const float left = static_cast<float>(view.x), top = static_cast<float>(view.y);
  const float right = left + static_cast<float>(view.width);
  const float bottom = top + static_cast<float>(view.height);
  // Black with alpha 127 of 255, about half. No blend state is set here, so the darkening depends
  // on the blending already in force.
  constexpr uint32_t kHalfBlack = 0x7F000000u;
  const ScreenVertex quad[4] = {{left, bottom, 0, 1, kHalfBlack},
                                {left, top, 0, 1, kHalfBlack},
                                {right, bottom, 0, 1, kHalfBlack},
                                {right, top, 0, 1, kHalfBlack}};
  device->set_texture(0, nullptr);
  device->set_material(white_material);
  device->set_render_state(RS_ZENABLE, 0);
  device->set_render_state(RS_STENCILENABLE, 1);
  device->set_render_state(RS_FOGENABLE, 0);
  // Pixels whose stencil value is at least 1 (1 <= value) pass.
  device->set_render_state(RS_STENCILREF, 1);
  device->set_render_state(RS_STENCILFUNC, CMP_LESSEQUAL);
  // The stencil values are left as they were; the quad only reads them.
  device->set_render_state(RS_STENCILPASS, STENCILOP_KEEP);
  device->set_fvf(FVF_XYZRHW | FVF_DIFFUSE);
  QV_CHECK(device->draw_primitive_up(PT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)),
           "device_resources");
  // These are fixed values, not the ones found on entry: after this call depth testing and fog are
  // on and the stencil test is off.
  device->set_render_state(RS_ZENABLE, 1);
  device->set_render_state(RS_STENCILENABLE, 0);
  device->set_render_state(RS_FOGENABLE, 1);
}
