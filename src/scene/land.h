#pragma once
// The ground: an endless flat floor at file height 0, one triangle mesh rebuilt around the
// camera, fine near it and coarse far away (an edge is split while it is long for its distance
// from the camera). The mesh is built in file coordinates (cells of 10 units around a centre
// cell); the object's own position follows the origin shifts like every other object.

#include "platform/render_device.h"
#include "platform/result_codes.h"
#include "scene/scene_object.h"

#include <cstdint>

// Position, normal and one texture coordinate pair: 32 bytes.
struct LandVertex {
  float position[3];
  float normal[3];
  float uv[2];
};

constexpr int kLandVertices = 6400;
constexpr int kLandIndices = 20000;

class Land : public SceneObject {
 public:
  Land();
  ~Land() override;

  // Makes the two buffers and builds the mesh once; without a device (or when a buffer cannot
  // be made) the ground stays empty.
  void create_buffers();
  void release() override;
  // The fixed-function draw, when the camera lets the ground be drawn and the pass is not the
  // translucent one.
  void render() override;
  // The base update, then the following of the camera: a rebuild when the centre cell moved by
  // more than snap cells on any axis.
  void update() override;

  // The three draws the frame chooses between; each draws only while the camera lets it.
  void render_fixed();
  void render_with_skybox();
  void render_reflection();

  // The centre cells of the camera's view now (x and z ahead of the camera, y its height).
  void follow_camera();
  // Builds the mesh around centre_x, centre_y, centre_z.
  void rebuild();

  DeviceVertexBuffer* vertex_buffer = nullptr;
  DeviceIndexBuffer* index_buffer = nullptr;
  int32_t vertex_count = 0;
  int32_t index_count = 0;
  float lod_factor = 0.25f;
  float lod_distance = 500.0f;
  float min_edge = 1.5f;        // edges this long or shorter (in cells) are never split
  float half_extent = 2048.0f;  // half the side of the ground square, in cells
  float look_ahead = 25.0f;
  int32_t snap = 2;  // the centre moves in steps of this many cells
  float cell_size = 10.0f;
  int32_t centre_z = 0, centre_x = 0, centre_y = 0;
  int32_t built_z = 1, built_x = 1, built_y = 1;

 private:
  // Adds a vertex at (x, 0, z) in cells relative to the centre; returns its index.
  int add_vertex(float x, float z);
  void subdivide(int p0, int p1, int p2);
  void finish_vertices();
  // The triangle list with the buffers bound; the caller has set texture, shaders and world.
  void draw_triangles(RenderDevice& device);
  // Constants of the two ground shader pairs: c0-c3 world x view x projection, c4-c7 world x
  // view, c8 the camera position, c12-c15 world.
  void set_shader_constants(RenderDevice& device);
  // The ground through one of its two shader pairs (the fixed-function draw without it).
  void render_shaded(int slot);

  // The locked buffers of the build in progress; the positions stay in cells relative to the
  // centre until finish_vertices.
  LandVertex* build_vertices_ = nullptr;
  uint16_t* build_indices_ = nullptr;
};

Result create_land(SceneObject* parent, Land** out);
