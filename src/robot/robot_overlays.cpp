// What the robot draws beyond its models: magnet and laser beams, glowing lights (on, off or
// blinking) and the trail of its path, from its own tables through user-memory primitives.

#include "robot/robot.h"

#include "platform/random.h"
#include "platform/render_device.h"
#include "render/d3d_app.h"
#include "scene/scene_proxie.h"

#include <cmath>

namespace {

// The field order is the one kOverlayFvf describes: position, colour, texture coordinates. Both
// must change together, as the device reads these bytes by the format alone.
struct OverlayVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};
constexpr uint32_t kOverlayFvf = FVF_XYZ | FVF_DIFFUSE | FVF_TEX1;
// Sprites carry a normal towards the camera, so that a light that is off is lit by the ambient.
struct SpriteVertex {
  // Same rule as for OverlayVertex, with kSpriteFvf: the normal has to sit between position and
  // colour.
  float x, y, z;
  float nx, ny, nz;
  uint32_t colour;
  float u, v;
};
constexpr uint32_t kSpriteFvf = FVF_XYZ | FVF_NORMAL | FVF_DIFFUSE | FVF_TEX1;
// Colours are alpha, red, green, blue from the top byte down, so this is green at about half
// opacity.
constexpr uint32_t kMagnetBeamColour = 0x8000FF00u;
constexpr float kBeamWidth = 0.05f;
constexpr uint32_t kDimAmbient = 0xFF808080u;
constexpr float kLitThreshold = 0.01f;

// Null when there is nothing to draw on; each drawing method asks here and returns early.
RenderDevice* overlay_device() {
  if (!g_d3d_app || !g_d3d_app->device || g_d3d_app->device->is_null()) return nullptr;
  return g_d3d_app->device;
}

OverlayVertex vertex(const Vector3& p, uint32_t colour, float u, float v) {
  return {p.x, p.y, p.z, colour, u, v};
}

DeviceMaterial white_material() {
  DeviceMaterial m;
  m.diffuse = m.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
  return m;
}

// Row 3 of a world matrix is its translation.
Vector3 camera_position() {
  if (!g_scene_proxie) return {0.0f, 0.0f, 0.0f};
  return matrix_row(*g_scene_proxie->camera_world, 3);
}

}  // namespace

bool light_glows(float value, int now_ms) {
  // Blinking lights change every 256 ms.
  bool blink_phase = (now_ms >> 8) & 1;
  // A value above 0.01 is steadily on, one below -0.01 blinks, and anything between is off. At -1
  // the light is on at 300 ms (300 >> 8 is 1) and off at 600 ms (2, an even number).
  return value > kLitThreshold || (value < -kLitThreshold && blink_phase);
}

void Robot::render() {
  if (!enabled) return;
  SceneObject::render();
  draw_overlays();
}

void Robot::draw_beam(const Vector3& from, const Vector3& to, uint32_t colour, float width) {
  RenderDevice* d = overlay_device();
  if (!d) return;
  // Perpendicular to both the beam and the line of sight, so the flat strip turns its face to the
  // camera. It is added on both sides, so a width of 0.05 draws a beam 0.1 wide.
  Vector3 side = vec3_normalize(vec3_cross(from - camera_position(), to - from)) * width;
  const OverlayVertex strip[6] = {
      vertex(from - side, colour, 0, 0), vertex(from + side, colour, 1, 0),
      vertex(to - side, colour, 0, 1),   vertex(to - side, colour, 0, 1),
      vertex(from + side, colour, 1, 0), vertex(to + side, colour, 1, 1),
  };
  // The corners are already in world coordinates, so the robot's own transform must not be applied
  // again.
  Matrix identity = matrix_identity();
  d->set_transform(TS_WORLD, &identity.m[0][0]);
  d->set_fvf(kOverlayFvf);
  d->draw_primitive_up(PT_TRIANGLELIST, 2, strip, sizeof(OverlayVertex));
}

// Texture and blending are the caller's to set; only lighting and ambient are changed here and put
// back.
void Robot::draw_glow_sprite(const Vector3& position, float size, uint32_t colour, bool lit) {
  RenderDevice* d = overlay_device();
  if (!d) return;
  // Takes its rotation from the camera and its place from position. The corners lie size away from
  // the centre along each axis, so size 1 gives a square of 2 by 2.
  Matrix m = g_scene_proxie ? *g_scene_proxie->camera_billboard : matrix_identity();
  matrix_set_row(m, 3, position);
  const Vector3 corners[4] = {
      {-size, size, 0}, {size, size, 0}, {-size, -size, 0}, {size, -size, 0}};
  const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  const Vector3 normal = -vec3_normalize(matrix_row(m, 2));
  SpriteVertex quad[4];
  for (int i = 0; i < 4; ++i) {
    Vector3 p = vec3_transform_coord(corners[i], m);
    quad[i] = {p.x, p.y, p.z, normal.x, normal.y, normal.z, colour, uv[i][0], uv[i][1]};
  }
  Matrix identity = matrix_identity();
  d->set_transform(TS_WORLD, &identity.m[0][0]);
  uint32_t lighting = d->render_state(RS_LIGHTING), ambient = d->render_state(RS_AMBIENT);
  // An off light is drawn lit by a grey ambient, so that it shows dim.
  d->set_render_state(RS_LIGHTING, lit ? 0 : 1);
  if (!lit) d->set_render_state(RS_AMBIENT, kDimAmbient);
  d->set_fvf(kSpriteFvf);
  d->draw_primitive_up(PT_TRIANGLESTRIP, 2, quad, sizeof(SpriteVertex));
  d->set_render_state(RS_LIGHTING, lighting);
  d->set_render_state(RS_AMBIENT, ambient);
}

void Robot::draw_overlays() {
  RenderDevice* d = overlay_device();
  // Blended shapes have to go over finished solid ones, so the opaque pass draws none of this.
  if (!d || !g_scene_proxie || g_scene_proxie->render_pass == PASS_OPAQUE) return;
  const SceneProxie& shared = *g_scene_proxie;
  d->set_render_state(RS_ALPHABLENDENABLE, 1);
  d->set_render_state(RS_SRCBLEND, BLEND_SRCALPHA);
  d->set_render_state(RS_DESTBLEND, BLEND_INVSRCALPHA);
  d->set_render_state(RS_LIGHTING, 0);
  // Without depth writes the transparent shapes do not hide each other, while the depth test can
  // still hide them behind solid objects.
  d->set_render_state(RS_ZWRITEENABLE, 0);
  d->set_render_state(RS_CULLMODE, CULL_NONE);
  d->set_material(white_material());
  d->set_texture(0, nullptr);

  for (int row = 0; row < output_count; ++row) {
    SceneObject* part = outputs.part[row];
    if (!part) continue;
    Vector3 from = part->world_position();
    if (outputs.kind[row] == OUTPUT_MAGNET && outputs.magnet_object[row]) {
      draw_beam(from, outputs.magnet_object[row]->world_position(), kMagnetBeamColour, kBeamWidth);
    } else if (outputs.kind[row] == OUTPUT_LASER && outputs.value[row] != 0.0f) {
      Vector3 direction = vec3_normalize(matrix_row(part->world, 2));
      Vector3 end = from + direction * outputs.laser_distance[row];
      // A new random opacity at every draw makes the beam flicker. A draw of 16384 gives 127, so
      // the colour is 0x7FFF0000, red at half opacity.
      uint32_t opacity = static_cast<uint32_t>(qv_rand() / 32767.0f * 255.0f) & 0xFFu;
      uint32_t colour = (opacity << 24) | 0xFF0000u;
      draw_beam(from, end, colour, kBeamWidth);
      // Only a beam shorter than 1000 gets a glow at its end.
      if (outputs.laser_distance[row] < 1000.0f) {
        d->set_texture(0, shared.sun_sprite);
        // The glow is centred on the surface the beam hits, which would cut half of it away if
        // depth were tested.
        d->set_render_state(RS_ZENABLE, 0);
        draw_glow_sprite(end, 1.0f, colour, true);
        d->set_render_state(RS_ZENABLE, 1);
        d->set_texture(0, nullptr);
      }
    }
  }

  d->set_texture(0, shared.light_sprite);
  for (int row = 0; row < light_count; ++row) {
    bool on = light_glows(lights.value[row], shared.now_ms);
    const float* p = lights.position_size[row];
    // Lights are stored in the robot's axes with their size as fourth number, so they follow the
    // robot as it moves.
    Vector3 position = vec3_transform_coord({p[0], p[1], p[2]}, world);
    draw_glow_sprite(position, p[3], lights.color[row], on);
  }
  d->set_texture(0, nullptr);

  // Later drawing relies on these states. Culling returns to the application's current mode, not
  // to a fixed value.
  d->set_render_state(RS_LIGHTING, 1);
  d->set_render_state(RS_ZWRITEENABLE, 1);
  d->set_render_state(RS_AMBIENT, 0);
  d->set_render_state(RS_CULLMODE, g_d3d_app->cull_mode);
  draw_path();
}

void Robot::draw_path() {
  RenderDevice* d = overlay_device();
  if (!d || !g_scene_proxie || !g_d3d_app->use_path || g_d3d_app->culling_off) return;
  const SceneProxie& shared = *g_scene_proxie;
  // A line needs two points, and the editor shows no trail.
  if (shared.editor_mode != 0 || path_count < 2) return;
  // Samples are absolute while the scene is drawn relative to its shifting origin: with an offset
  // of 100, a sample at 105 appears at 5.
  Matrix shift = matrix_translation(-shared.origin_offset[0], -shared.origin_offset[1],
                                    -shared.origin_offset[2]);
  d->set_transform(TS_WORLD, &shift.m[0][0]);
  d->set_texture(0, shared.yellow_texture);
  d->set_render_state(RS_LIGHTING, 0);
  d->set_fvf(FVF_XYZ);
  // A strip of n points has n - 1 lines, so 11 samples draw 10.
  d->draw_primitive_up(PT_LINESTRIP, path_count - 1, path, sizeof path[0]);
  d->set_texture(0, nullptr);
  d->set_render_state(RS_LIGHTING, 1);
}
