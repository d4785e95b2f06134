#pragma once
// The explosion effect: a burst of glowing point sprites flying out from one point, slowing
// down and cooling from white through yellow and orange to dark red as they fade, after which
// the object removes itself.

#include "platform/render_device.h"
#include "platform/result_codes.h"
#include "scene/scene_object.h"

#include <cstdint>

constexpr int kSprinklePoints = 512;

// One point of the vertex buffer.
struct SprinklePoint {
  float x, y, z;
  uint32_t colour;
};
constexpr uint32_t kSprinkleVertexFormat = FVF_XYZ | FVF_DIFFUSE;

class Sprinkle : public SceneObject {
 public:
  Sprinkle();
  ~Sprinkle() override;

  // The vertex buffer (points scattered in the cube of half size spread, white) and the
  // texture; false when the buffer cannot be made.
  bool init(const char* texture_path);
  // Starts the explosion: every point at the centre with a random velocity, full heat.
  void burst();

  void release() override;
  void render() override;
  void update() override;

  // Colour j (0..3) of the points at a heat: n = ⌊intensity⌋ − 64 j, alpha and red n,
  // green n − 128, blue n − 256, each clamped to 0..255.
  static uint32_t heat_colour(float intensity, int j);
  // The points of the vertex buffer; null without one.
  const SprinklePoint* points() const;

  int count = 0;
  float spread = 1.0f;
  float point_scale = 0.2f;
  float intensity = 0.0f;
  Vector3 velocities[kSprinklePoints];
  DeviceVertexBuffer* vertex_buffer = nullptr;
  DeviceTexture* texture = nullptr;
};

Result create_sprinkle(SceneObject* parent, Sprinkle** out);
