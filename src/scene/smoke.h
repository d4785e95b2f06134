#pragma once
// A trail of smoke puffs left behind wherever the object goes: up to 256 camera-facing quads,
// born at a rate that follows the emitter's speed, drifting, growing and fading with age. With a
// fade rate set, the puffs die out faster and faster until the trail removes itself.

#include "platform/render_device.h"
#include "platform/result_codes.h"
#include "scene/scene_object.h"

#include <cstdint>

constexpr int kSmokePuffs = 256;

struct SmokePuff {
  float half_size = 0.0f;
  float age = 0.0f;   // seconds
  float life = 0.0f;  // the birth interval it was born with, seconds
  Vector3 offset;     // from the emitter, in world axes
};

// One corner of a puff's quad.
struct SmokeVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};
constexpr uint32_t kSmokeVertexFormat = FVF_XYZ | FVF_DIFFUSE | FVF_TEX1;

class Smoke : public SceneObject {
 public:
  Smoke();
  ~Smoke() override;

  // Resets the puffs, the bounds and the name and loads the texture; the creator sets the
  // fields it wants first.
  void init(const char* texture_path);
  // Stores the colour truncated to integers.
  void set_colour(float r, float g, float b);

  void release() override;
  void render() override;
  void update() override;
  bool ray_pick(const Vector3& direction, const Vector3& origin, SceneObject*& result,
                float& distance) override;

  // The sub-steps of one update: at least one, and bounded whatever the interval.
  static int sub_steps(float frame_dt, float interval);
  // The alpha a puff is drawn with (below 8 it is not drawn).
  float puff_alpha(int index) const;
  // The puff's camera-facing quad in world space: top-left, top-right, bottom-left,
  // bottom-right.
  void puff_corners(int index, Vector3 corners[4]) const;

  uint8_t emitting = 1;
  int colour_r = 127;
  int colour_g = 127;
  int colour_b = 127;
  int alpha = 127;
  int count = 25;
  float interval = 0.2f;
  float start_age = 0.0f;
  float spawn_timer = 0.0f;
  float fade_rate = 0.0f;
  float size = 2.0f;
  float growth = 0.5f;
  Vector3 drift = {0.0f, 10.0f, 0.0f};
  SmokePuff puffs[kSmokePuffs];
  DeviceTexture* texture = nullptr;
  // The camera-facing quads of the puffs drawn last, in world space, six corners each.
  SmokeVertex vertices[kSmokePuffs * 6];

 private:
  void set_bounds();
  void emit();
  // One sub-step of h for every puff, and the same with each moved down a slot.
  void age_puffs(float h, const Vector3& motion);
  void age_puffs_moving_down(float h, const Vector3& motion);
  void add_puff_quad(int index, uint32_t colour, SmokeVertex* out) const;
};

Result create_smoke(SceneObject* parent, Smoke** out);
