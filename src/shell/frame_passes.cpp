// One frame: the lost-device handling, the start-screen frame, the shadow-map and reflection
// passes, the sky, the ground, the planar shadows, the world in its opaque and translucent
// passes, and the frame drawn into a texture for the pictures of situations.

#include "shell/scene.h"

#include "gui/gui_manager.h"
#include "render/d3d_app.h"
#include "scene/land.h"
#include "scene/light.h"
#include "scene/view_matrices.h"
#include "scene/scene_proxie.h"
#include "shell/scene_overlays.h"

#include <algorithm>
#include <cmath>

namespace {

// Member order matters here: fixed-function vertices are read as position, then colour, then
// texture coordinates, so this struct fits FVF_XYZ | FVF_TEX1. Its size is passed as the stride,
// so an added member also needs a matching format.
struct TexturedVertex {
  float x, y, z;
  float u, v;
};

struct ColouredVertex {
  float x, y, z;
  uint32_t colour;
};

struct SpriteVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};

constexpr uint32_t kDomeTop = 0xFF0080FFu;
constexpr uint32_t kReflectionClear = 0xFF404040u;

// The camera's world position, its height mirrored in the file origin for the reflection.
Vector3 sky_centre(const Camera& camera, bool normal) {
  Vector3 p = camera.world_position();
  if (!normal) p.y = -p.y;
  return p;
}

// The sky and the glare are drawn around the camera without depth, light or fog.
void begin_backdrop(RenderDevice& device) {
  device.set_render_state(RS_CULLMODE, CULL_NONE);
  device.set_render_state(RS_ZENABLE, 0);
  device.set_render_state(RS_LIGHTING, 0);
  device.set_render_state(RS_FOGENABLE, 0);
  device.set_material(g_scene_proxie->white_material);
}

// Puts back what begin_backdrop changed, taking the cull mode from the application rather than a
// constant. Blending and sampler changes are left to the callers, which undo their own.
void end_backdrop(RenderDevice& device) {
  device.set_texture(0, nullptr);
  device.set_render_state(RS_CULLMODE, static_cast<uint32_t>(g_d3d_app->cull_mode));
  device.set_render_state(RS_ZENABLE, 1);
  device.set_render_state(RS_LIGHTING, 1);
  device.set_render_state(RS_FOGENABLE, 1);
}

void post_quit(Platform* platform) {
  if (!platform) return;
  Event quit;
  quit.kind = EventKind::quit;
  platform->post_event(quit);
}

}  // namespace

// The autosave comes first, while the scene is still in memory. Quitting goes through the event
// queue, so this call returns normally to render().
void Scene::on_reset_failed() {
  autosave(AutosaveMoment::device_gone);
  std::fprintf(stderr, "quorvane: the render device cannot be reset\n");
  app_log("The render device cannot be reset; the program ends");
  post_quit(platform_);
}

// Draws one frame, either to the window or, while drawing_picture_ is set, into the surface that
// render_to_surface has opened. Nothing is drawn unless the device reports itself ready.
void Scene::render() {
  RenderDevice* device = g_d3d_app->device;
  if (!device) return;
  switch (device->state()) {
    case DeviceState::lost:
      if (platform_) platform_->sleep_ms(g_d3d_app->sleep_time);
      return;
    case DeviceState::needs_reset:
      // Even a successful reset draws nothing in this call; the next call finds the device ready
      // and draws.
      if (!g_d3d_app->reset_and_restore()) on_reset_failed();
      return;
    case DeviceState::ok: break;
  }
  if (g_d3d_app->start_screen) {
    device->begin_scene();
    device->clear(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
    g_d3d_app->set_default_states(true);
  } else {
    render_world(*device);
  }
  // A picture ends here: no GUI on top, no present, and frames_drawn does not count it.
  if (drawing_picture_) {
    device->end_scene();
    return;
  }
  device->end_scene();
  g_gui->render();
  device->present();
  ++frames_drawn;
}

// Draws the reflection and the shadow map first, because each opens a scene on its own surface and
// Direct3D scenes cannot be nested. The main scene then goes from back to front: sky, sun, ground,
// planar shadows, opaque objects, translucent objects.
void Scene::render_world(RenderDevice& device) {
  D3DApp& app = *g_d3d_app;
  SceneProxie& shared = *g_scene_proxie;
  bool shadows = app.use_shadow && app.has_stencil;
  if (app.use_shaders) {
    if (app.reflection_pass) render_reflection();
    if (app.use_shadow) render_shadow_map();
  }
  device.begin_scene();
  device.clear(CLEAR_TARGET | CLEAR_ZBUFFER | (app.use_shadow ? CLEAR_STENCIL : 0u),
               app.clear_colour, 1.0f, 0);
  app.set_default_states(true);
  // Needed in every frame, since both texture passes leave their own projection behind.
  camera.set_projection(true);
  draw_sky(true);
  app.shader_mode = SHADER_FIXED;
  // With neither shaders nor shadows the whole tree can be drawn from its root. Otherwise the sun,
  // ground and objects are drawn separately, so that the planar shadows fall on the finished
  // ground before the objects cover it.
  if (!app.use_shaders && !app.use_shadow) {
    // The world root holds the sun, the ground and the objects.
    shared.render_pass = PASS_OPAQUE;
    world_root.render();
    shared.render_pass = PASS_TRANSLUCENT;
    world_root.render();
  } else {
    if (sun) sun->render();
    render_ground_and_shadows();
    // Set after the ground so that it affects just the objects. Shadowed lighting needs both the
    // shadow option and a stencil; without a stencil the objects are lit plainly.
    if (app.use_shaders) app.shader_mode = shadows ? SHADER_LIT_SHADOWED : SHADER_LIT;
    if (!app.use_shaders) app.shader_mode = SHADER_FIXED;
    if (objects) {
      shared.render_pass = PASS_OPAQUE;
      objects->render();
      shared.render_pass = PASS_TRANSLUCENT;
      objects->render();
    }
  }
  // The reflection and shadow-map passes of the next frame draw the objects in a single call
  // without choosing a pass. Left at PASS_TRANSLUCENT, they would miss the opaque objects.
  shared.render_pass = PASS_ALL;
  app.shader_mode = SHADER_FIXED;
  if (shared.show_joints) draw_joints();
}

void Scene::render_ground_and_shadows() {
  D3DApp& app = *g_d3d_app;
  if (land) {
    if (!app.use_shaders) land->render();
    else if (app.draw_ground && app.sky_box_complete) land->render_with_skybox();
    else if (app.draw_ground && app.reflection_pass) land->render_reflection();
    else if (app.draw_ground) land->render_fixed();
  }
  // Planar shadows need a stencil to mark their pixels in.
  if (app.use_shadow && app.has_stencil && objects) {
    // The objects mark their shadows first and the darkening follows in one step, so it has to
    // come after the last object.
    objects->render_shadow();
    g_scene_proxie->draw_shadow_darkening();
  }
}

// Draws the six sky-box faces around the camera, or the simple dome when the box is incomplete.
// The reflection gets no dome: with normal false and no box, its clear colour stays as the sky.
void Scene::draw_sky(bool normal) {
  RenderDevice* device = g_d3d_app->device;
  if (!device) return;
  if (!g_d3d_app->sky_box_complete) {
    if (normal) draw_simple_sky(normal);
    return;
  }
  // The rotations that turn the square z = 1 into the faces +x, -x, +y, -y, +z, -z.
  const Matrix turns[6] = {matrix_rotation_y(kPi / 2),  matrix_rotation_y(-kPi / 2),
                           matrix_rotation_x(-kPi / 2), matrix_rotation_x(kPi / 2),
                           matrix_identity(),           matrix_rotation_y(kPi)};
  static const TexturedVertex kFace[6] = {{-1, 1, 1, 0, 0}, {1, 1, 1, 1, 0},  {-1, -1, 1, 0, 1},
                                          {1, 1, 1, 1, 0},  {1, -1, 1, 1, 1}, {-1, -1, 1, 0, 1}};
  begin_backdrop(*device);
  // Clamping keeps filtering at a face's border from blending in the opposite edge, which would
  // show as seams along the cube. Wrapping is restored below for the other textures.
  device->set_sampler_state(0, SAMP_ADDRESSU, TADDRESS_CLAMP);
  device->set_sampler_state(0, SAMP_ADDRESSV, TADDRESS_CLAMP);
  device->set_fvf(FVF_XYZ | FVF_TEX1);
  Vector3 c = sky_centre(camera, normal);
  Matrix at_camera = matrix_translation(c.x, c.y, c.z);
  for (int i = 0; i < 6; ++i) {
    DeviceTexture* face = g_scene_proxie->sky_faces[i];
    if (!face) continue;
    // Row vectors: the face is turned about the cube's centre first and moved to the camera
    // second. The other order would swing it around the world origin.
    Matrix w = turns[i] * at_camera;
    device->set_transform(TS_WORLD, &w.m[0][0]);
    device->set_texture(0, face);
    QV_CHECK(device->draw_primitive_up(PT_TRIANGLELIST, 2, kFace, sizeof(TexturedVertex)),
             "frame_passes");
  }
  end_backdrop(*device);
  device->set_sampler_state(0, SAMP_ADDRESSU, TADDRESS_WRAP);
  device->set_sampler_state(0, SAMP_ADDRESSV, TADDRESS_WRAP);
}

void Scene::draw_simple_sky(bool normal) {
  RenderDevice* device = g_d3d_app->device;
  if (!device) return;
  SceneProxie& shared = *g_scene_proxie;
  begin_backdrop(*device);
  device->set_texture(0, nullptr);
  Vector3 c = sky_centre(camera, normal);
  Matrix at_camera = matrix_translation(c.x, c.y, c.z);
  device->set_transform(TS_WORLD, &at_camera.m[0][0]);
  constexpr int kDomeTriangles = 18;
  ColouredVertex dome[kDomeTriangles * 3];
  // Each triangle joins the top, 1 above the camera, to a 20 degree piece of a rim of radius 5 at
  // camera height. The last one ends at 18/18 of a turn, so the ring closes.
  for (int i = 0; i < kDomeTriangles; ++i) {
    float a = kTwoPi * static_cast<float>(i) / kDomeTriangles;
    float b = kTwoPi * static_cast<float>(i + 1) / kDomeTriangles;
    dome[3 * i] = {0.0f, 1.0f, 0.0f, kDomeTop};
    dome[3 * i + 1] = {5.0f * std::cos(a), 0.0f, 5.0f * std::sin(a), 0xFFFFFFFFu};
    dome[3 * i + 2] = {5.0f * std::cos(b), 0.0f, 5.0f * std::sin(b), 0xFFFFFFFFu};
  }
  device->set_fvf(FVF_XYZ | FVF_DIFFUSE);
  QV_CHECK(device->draw_primitive_up(PT_TRIANGLELIST, kDomeTriangles, dome, sizeof(ColouredVertex)),
           "frame_passes");

  if (sun) {
    // The glare: five additive sprites stepping toward the sun, brighter the closer the view
    // looks at it (or straight away from it), each step wobbling with the two phases.
    for (int p = 0; p < 2; ++p) {
      // The second phase runs twice as fast as the first, so the wobble does not look like a
      // single sine. Taking off a whole turn changes no sine and keeps the numbers small.
      glare_phase_[p] += shared.frame_dt * static_cast<float>(p + 1);
      if (glare_phase_[p] > kTwoPi) glare_phase_[p] -= kTwoPi;
    }
    Vector3 sun_forward = matrix_row(sun->world, 2);
    float facing = std::fabs(vec3_dot(sun_forward, matrix_row(camera.world, 2)));
    // The fifth power makes the glare rise sharply near alignment: facing 1 gives 65, 0.9 gives
    // 38, and below about 0.88 the floor of 35 holds. The cap of 255 keeps red within its byte,
    // clear of the alpha bits.
    int k = std::max(35, static_cast<int>(65.0f * std::pow(facing, 5.0f)));
    k = std::min(k, 255);
    // Red is k, green half of it and blue zero, an orange tint: k = 65 gives 0xFF412000.
    uint32_t glare =
        0xFF000000u | static_cast<uint32_t>(k) << 16 | static_cast<uint32_t>(k / 2) << 8;
    const SpriteVertex square[4] = {{-1, -1, 0, glare, 0, 1},
                                    {-1, 1, 0, glare, 0, 0},
                                    {1, -1, 0, glare, 1, 1},
                                    {1, 1, 0, glare, 1, 0}};
    Matrix w = sun->world;
    matrix_set_row(w, 3, c);
    device->set_texture(0, shared.sun_sprite);
    // A destination factor of one adds the sprites to the sky instead of covering it. It must be
    // set back after the loop, or later translucent drawing would add up too.
    device->set_render_state(RS_DESTBLEND, BLEND_ONE);
    device->set_fvf(FVF_XYZ | FVF_DIFFUSE | FVF_TEX1);
    Vector3 at = c;
    for (int i = 0; i < 5; ++i) {
      // The two sines sum to between -2 and 2, so a step is 4 to 8 units long. Steps accumulate
      // through at, which puts the fifth sprite 20 to 40 units from the camera.
      float back = std::sin(static_cast<float>(i) + glare_phase_[1]) +
                   std::sin(static_cast<float>(i) + glare_phase_[0]) + 6.0f;
      at = at - sun_forward * back;
      matrix_set_row(w, 3, at);
      device->set_transform(TS_WORLD, &w.m[0][0]);
      QV_CHECK(device->draw_primitive_up(PT_TRIANGLESTRIP, 2, square, sizeof(SpriteVertex)),
               "frame_passes");
    }
    device->set_render_state(RS_DESTBLEND, BLEND_INVSRCALPHA);
  }
  end_backdrop(*device);
}

// Places an orthographic light camera around the point of interest and draws the objects' depth
// from it. The view and projection are kept in the shared state as well as set on the device.
void Scene::render_shadow_map() {
  SceneProxie& shared = *g_scene_proxie;
  D3DApp& app = *g_d3d_app;
  RenderDevice* device = app.device;
  if (!device || !sun) return;
  // Where the view meets the ground, no farther than at a forward slope of -0.2.
  Vector3 eye = camera.world_position();
  Vector3 forward = matrix_row(camera.world, 2);
  // The ground lies at y = -origin_offset[1], so the bracket is the eye's height above it. At
  // height 10 a slope of -0.5 gives t = 20. A level or rising view uses -0.2 and gives 50, which
  // avoids a division by zero and a focus behind the camera.
  float t = -(eye.y + shared.origin_offset[1]) / std::min(forward.y, -0.2f);
  Vector3 focus = eye + forward * t;
  float distance = t;
  // A followed object replaces the ground point, and the camera's parent wins over its target.
  const SceneObject* followed = camera.parent ? camera.parent : camera.target;
  if (followed) {
    focus = followed->world_position();
    distance = followed->camera_distance;
  }
  // One size sets the width, the height and how far the light camera stands back. With distance 20
  // it is 30: a 30 by 30 view, 60 deep, with the focus halfway at depth 30.
  float size = distance + 10.0f;
  const float* d = sun->light.direction;
  Vector3 light = vec3_normalize({d[0], d[1], d[2]});
  Vector3 light_eye = focus - light * size;
  Matrix light_world =
      matrix_rotation_yaw_pitch_roll(std::atan2(light.x, light.z), -std::asin(light.y), 0.0f) *
      matrix_translation(light_eye.x, light_eye.y, light_eye.z);
  matrix_inverse(shared.light_view, nullptr, light_world);
  shared.light_projection = matrix_ortho_lh(size, size, 0.0f, 2.0f * size);
  if (!shared.shadow_texture || !shared.shadow_surface) return;
  // When the surface refuses to begin, returning here skips the drawing and the matching
  // end_scene, and no shader mode has been changed yet.
  if (!QV_CHECK(shared.shadow_surface->begin_scene(shared.shadow_texture), "frame_passes")) return;
  device->clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0, 1.0f, 0);
  device->set_transform(TS_VIEW, &shared.light_view.m[0][0]);
  device->set_transform(TS_PROJECTION, &shared.light_projection.m[0][0]);
  app.shader_mode = SHADER_SHADOW_DEPTH;
  app.culling_off = 1;
  if (objects) objects->render();
  // Both settings are application-wide; left as they are, the main pass would go on drawing depth
  // with culling off.
  app.shader_mode = SHADER_FIXED;
  app.culling_off = 0;
  QV_CHECK(shared.shadow_surface->end_scene(), "frame_passes");
}

void Scene::render_reflection() {
  SceneProxie& shared = *g_scene_proxie;
  D3DApp& app = *g_d3d_app;
  RenderDevice* device = app.device;
  if (!device || !shared.reflection_texture || !shared.reflection_surface) return;
  if (!QV_CHECK(shared.reflection_surface->begin_scene(shared.reflection_texture), "frame_passes"))
    return;
  device->clear(CLEAR_TARGET | CLEAR_ZBUFFER, kReflectionClear, 1.0f, 0);
  app.set_default_states(false);
  camera.set_projection(false);
  draw_sky(false);
  // Only what lies above the ground is mirrored.
  const float ground[4] = {0.0f, 1.0f, 0.0f, shared.origin_offset[1]};
  device->set_clip_plane(0, ground);
  device->set_render_state(RS_CLIPPLANEENABLE, 1);
  if (sun) sun->render();
  // Mirroring reverses the winding of triangles, so normal culling would drop the sides that
  // should show.
  app.culling_off = 1;
  if (objects) objects->render();
  app.culling_off = 0;
  // Left enabled, the plane would also cut the main view at the ground.
  device->set_render_state(RS_CLIPPLANEENABLE, 0);
  QV_CHECK(shared.reflection_surface->end_scene(), "frame_passes");
}

// Runs a whole frame through render() into a new texture. The previous picture is released first,
// and the new texture passes to holder only when everything succeeded.
bool Scene::render_to_surface(DeviceTexture*& holder, int width, int height) {
  D3DApp& app = *g_d3d_app;
  app.release_texture(holder);
  RenderDevice* device = app.device;
  if (!device) return false;
  Result result = RESULT_OK;
  DeviceTexture* texture =
      device->create_texture(width, height, 1, FMT_A8R8G8B8, TexturePool::render_target, &result);
  RenderToSurface* surface =
      texture ? device->create_render_to_surface(width, height, FMT_A8R8G8B8, FMT_D24S8, &result)
              : nullptr;
  bool drawn = false;
  if (texture && surface && QV_CHECK(surface->begin_scene(texture), "frame_passes")) {
    // Tells render() to stop before the GUI and the present. It must be cleared right afterwards,
    // or the window's own frames would end early too.
    drawing_picture_ = true;
    render();
    drawing_picture_ = false;
    drawn = QV_CHECK(surface->end_scene(), "frame_passes");
  }
  // The helper surface goes in both outcomes; deleting a null pointer does nothing.
  delete surface;
  if (!drawn) {
    // An undrawn picture is never handed on.
    delete texture;
    app.log("The picture of %d x %d could not be drawn", width, height);
    return false;
  }
  holder = texture;
  return true;
}
