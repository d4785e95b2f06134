// Thumbnails: one object drawn into a texture for the GUI, off screen, with its own light and
// fixed camera, leaving the device as it was found.

#include "scene/scene_proxie.h"

#include "render/d3d_app.h"
#include "scene/mesh.h"
#include "scene/view_matrices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kMeshThumbnailSize = 256;
constexpr int kObjectThumbnailSize = 512;
constexpr float kPi = 3.14159265f;

// What a picture changes on the device and puts back afterwards.
struct KeptDeviceState {
  float view[16], projection[16], world[16];
  DeviceLight light0;
  bool light0_on;
};

// One picture being drawn: the target, its surface, and the device state to give back.
class Thumbnail {
 public:
  Thumbnail(DeviceTexture*& holder, int size) : holder_(holder), size_(size) {}

  // Steps before drawing: a fresh target cleared to transparent black, the orthographic camera
  // with the given view, and light 0 shining along +z. False (logged) when nothing can be drawn.
  bool begin(const Matrix& view) {
    D3DApp& app = *g_d3d_app;
    app.release_texture(holder_);
    device_ = app.device;
    if (!device_) return false;
    if (!app.create_render_texture(holder_, size_, size_, FMT_A8R8G8B8) ||
        !app.create_render_to_surface(surface_, size_, size_, FMT_A8R8G8B8) ||
        !QV_CHECK(surface_->begin_scene(holder_), "scene_proxie")) {
      app.release_texture(holder_);
      delete surface_;
      surface_ = nullptr;
      return false;
    }
    keep();
    device_->clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0x00000000u, 1.0f, 0);
    Matrix projection = matrix_ortho_lh(1.0f, 1.0f, 1.0f, 100.0f);
    Matrix identity = matrix_identity();
    device_->set_transform(TS_PROJECTION, &projection.m[0][0]);
    device_->set_transform(TS_VIEW, &view.m[0][0]);
    device_->set_transform(TS_WORLD, &identity.m[0][0]);
    DeviceLight light;
    light.type = LIGHT_DIRECTIONAL;
    light.direction[0] = 0.0f;
    light.direction[1] = 0.0f;
    light.direction[2] = 1.0f;
    light.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.ambient = {0.35f, 0.35f, 0.35f, 1.0f};
    light.range = 1000.0f;
    device_->set_light(0, light);
    device_->light_enable(0, true);
    g_d3d_app->culling_off = 1;
    return true;
  }
  // Culling back on, the device state back, the drawing ended and the surface released.
  void end() {
    g_d3d_app->culling_off = 0;
    device_->set_light(0, kept_.light0);
    device_->light_enable(0, kept_.light0_on);
    device_->set_transform(TS_VIEW, kept_.view);
    device_->set_transform(TS_PROJECTION, kept_.projection);
    device_->set_transform(TS_WORLD, kept_.world);
    QV_CHECK(surface_->end_scene(), "scene_proxie");
    delete surface_;
    surface_ = nullptr;
  }

 private:
  void keep() {
    std::memcpy(kept_.view, device_->transform(TS_VIEW), sizeof kept_.view);
    std::memcpy(kept_.projection, device_->transform(TS_PROJECTION), sizeof kept_.projection);
    std::memcpy(kept_.world, device_->transform(TS_WORLD), sizeof kept_.world);
    kept_.light0 = device_->light(0);
    kept_.light0_on = device_->light_enabled(0);
  }

  DeviceTexture*& holder_;
  int size_;
  RenderDevice* device_ = nullptr;
  RenderToSurface* surface_ = nullptr;
  KeptDeviceState kept_{};
};

}  // namespace

// The model scaled so that its largest extent (at least 1) spans half the picture, turned to
// show its front, side and top, and pushed 2 into the view.
void SceneProxie::render_mesh_thumbnail(const char* model_path, DeviceTexture*& texture) {
  if (!g_d3d_app) return;
  Thumbnail picture(texture, kMeshThumbnailSize);
  if (!picture.begin(matrix_identity())) return;
  Mesh mesh;
  if (mesh.load_file(model_path)) {
    Vector3 lo = mesh.own_min, hi = mesh.own_max;
    Vector3 e = {std::max(hi.x - lo.x, 1.0f), std::max(hi.y - lo.y, 1.0f),
                 std::max(hi.z - lo.z, 1.0f)};
    float m = std::max({e.x, e.y, e.z});
    Vector3 c = (lo + hi) * 0.25f;  // the centre once the model is scaled by 0.5 / m
    mesh.local = matrix_scaling(0.5f / m, 0.5f / m, 0.5f / m) * matrix_rotation_y(0.75f) *
                 matrix_rotation_x(-0.5f) * matrix_translation(-c.x / m, -c.y / m, 2.0f - c.z / m);
    mesh.update_world_matrix();
    mesh.render();
  } else {
    g_d3d_app->log("No picture of %.100s: the model does not load", model_path ? model_path : "");
  }
  picture.end();
}

// The object centred, scaled to fit by its box (its height counting 1.5 times), turned by angle
// and tilted toward the viewer; the picture is squeezed to half its width.
void SceneProxie::render_object_thumbnail(SceneObject* object, float angle,
                                          DeviceTexture*& texture) {
  if (!g_d3d_app) return;
  Thumbnail picture(texture, kObjectThumbnailSize);
  if (!object || !picture.begin(matrix_scaling(0.5f, 1.0f, 1.0f))) {
    if (!object) g_d3d_app->release_texture(texture);
    return;
  }
  const Matrix kept_local = object->local;
  const Vector3 kept_min = object->bounds_min, kept_max = object->bounds_max;
  const float kept_radius = object->radius;
  object->local = matrix_identity();
  object->update_world_matrix();
  object->compute_bounds();
  object->compute_radius();
  Vector3 e = object->bounds_max - object->bounds_min;
  Vector3 c = (object->bounds_min + object->bounds_max) * 0.5f;
  float s = std::sqrt(e.x * e.x + 2.25f * e.y * e.y + e.z * e.z);
  if (!(s > 0.0f)) s = 1.0f;  // an empty box is drawn unscaled
  object->local = matrix_translation(-c.x, -c.y, -c.z) *
                  matrix_scaling(1.0f / s, 1.0f / s, 1.0f / s) *
                  matrix_rotation_y(angle + kPi / 2 + 0.5f) * matrix_rotation_x(-0.5f) *
                  matrix_translation(0.0f, 0.0f, 10.0f);
  object->update_world_matrix();
  object->render();
  object->local = kept_local;
  object->update_world_matrix();
  object->bounds_min = kept_min;
  object->bounds_max = kept_max;
  object->set_radius(kept_radius);
  picture.end();
}
