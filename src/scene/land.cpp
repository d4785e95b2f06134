/*
 * Keeps one ground mesh centred near the camera and draws it through the fixed pipeline or a
 * shader pair. Each update derives the centre cell from the camera and the origin offset; when
 * that has moved far enough, the mesh is rebuilt in the locked buffers by splitting four large
 * triangles, first in cells relative to the centre and then scaled to file units. The draws read
 * only the finished buffers and their counts, so nothing appears until create_buffers has
 * succeeded.
 */
#include "scene/land.h"

#include "render/d3d_app.h"
#include "scene/object_factories.h"
#include "scene/shared_state.h"
#include "scene/scene_proxie.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The vertex format and the stream stride both describe this layout: 3 + 3 + 2 floats of 4 bytes.
// Padding or a new field would make the device misread every vertex after the first.
static_assert(sizeof(LandVertex) == 32, "the ground's vertices are 32 bytes");

constexpr uint32_t kLandVertexFormat = FVF_XYZ | FVF_NORMAL | FVF_TEX1;

RenderDevice* land_device() { return g_d3d_app ? g_d3d_app->device : nullptr; }

bool ground_drawn() { return g_d3d_app && g_d3d_app->draw_ground; }

// v − v % step: the multiple of step next to v toward zero (% keeps the sign of v).
int32_t snap_toward_zero(int32_t v, int32_t step) { return v - v % step; }

}  // namespace

Result create_land(SceneObject* parent, Land** out) { return create_object(parent, out); }

Land::Land() {
  type_code = OBJ_LAND;
  mark_without_own_ray_hits();  // the height queries find the ground, not the rays
  set_name("land");
  pickable = false;
  movable = false;
}

Land::~Land() { Land::release(); }

// The zeroed counts and null pointers make draw_triangles return early, and let create_buffers
// start again.
void Land::release() {
  SceneObject::release();
  delete vertex_buffer;
  delete index_buffer;
  vertex_buffer = nullptr;
  index_buffer = nullptr;
  vertex_count = 0;
  index_count = 0;
}

void Land::create_buffers() {
  RenderDevice* device = land_device();
  if (!device || vertex_buffer) return;
  vertex_buffer =
      device->create_vertex_buffer(kLandVertices * sizeof(LandVertex), kLandVertexFormat);
  index_buffer = device->create_index_buffer(kLandIndices * sizeof(uint16_t), FMT_INDEX16);
  // One buffer without the other is useless, so release drops whichever was made.
  if (!vertex_buffer || !index_buffer) {
    QV_CHECK(D3DERR_OUTOFVIDEOMEMORY_RESULT, "land");
    release();
    return;
  }
  rebuild();
}

void Land::update() {
  SceneObject::update();
  follow_camera();
}

void Land::follow_camera() {
  const SceneProxie& shared = scene_shared_state();
  const Matrix& w = *shared.camera_world;
  const float* o = shared.origin_offset;
  Vector3 forward = matrix_row(w, 2);
  auto ahead = [this](float axis) { return static_cast<int32_t>(axis * look_ahead) % snap; };
  // The origin offset plus the camera's position is its place in file units, which an origin shift
  // does not change. An offset of 1000 and a position of 37 give 1037 / 10, cell 103.
  centre_x = static_cast<int32_t>((o[0] + w.m[3][0]) / cell_size) + ahead(forward.x);
  centre_z = static_cast<int32_t>((o[2] + w.m[3][2]) / cell_size) + ahead(forward.z);
  centre_y = static_cast<int32_t>((o[1] + w.m[3][1]) / cell_size);
  // The unsnapped centre is compared with the last built one. With snap 2 and a mesh built at 102,
  // cell 104 keeps it, while 105 rebuilds it at 104.
  if (std::abs(centre_z - built_z) <= snap && std::abs(centre_x - built_x) <= snap &&
      std::abs(centre_y - built_y) <= snap)
    return;
  centre_x = snap_toward_zero(centre_x, snap);
  centre_y = snap_toward_zero(centre_y, snap);
  centre_z = snap_toward_zero(centre_z, snap);
  rebuild();
}

void Land::rebuild() {
  vertex_count = 0;
  index_count = 0;
  // Without buffers the built centre is still recorded below, so follow_camera does not ask for a
  // rebuild every frame.
  if (vertex_buffer && index_buffer) {
    build_vertices_ = static_cast<LandVertex*>(vertex_buffer->lock());
    build_indices_ = static_cast<uint16_t*>(index_buffer->lock());
    // Four corners, 0 to 3, and the middle, 4. Each starting triangle has a side of the square as
    // its split edge and the middle as its apex.
    const float e = half_extent;
    add_vertex(-e, -e);
    add_vertex(e, -e);
    add_vertex(e, e);
    add_vertex(-e, e);
    add_vertex(0, 0);
    subdivide(0, 4, 1);
    subdivide(1, 4, 2);
    subdivide(2, 4, 3);
    subdivide(3, 4, 0);
    index_buffer->unlock();
    finish_vertices();
    vertex_buffer->unlock();
    build_vertices_ = nullptr;
    build_indices_ = nullptr;
  }
  built_z = centre_z;
  built_x = centre_x;
  built_y = centre_y;
  // Used by the next follow_camera. The default settings give (1.5 + sqrt(125 + 2.25)) / 0.5,
  // about 25.6.
  look_ahead = (min_edge +
                std::sqrt(4.0f * lod_factor * (lod_distance * lod_factor) + min_edge * min_edge)) /
               (2.0f * lod_factor);
}

// Does not check for room: subdivide tests vertex_count before calling. The texture coordinates
// stay unset until finish_vertices.
int Land::add_vertex(float x, float z) {
  LandVertex* v = build_vertices_ + vertex_count;
  v->position[0] = x;
  v->position[1] = 0.0f;
  v->position[2] = z;
  v->normal[0] = 0.0f;
  v->normal[1] = 1.0f;
  v->normal[2] = 0.0f;
  return vertex_count++;
}

// The triangle (p0, p1, p2) with its split edge p0-p2 and apex p1.
void Land::subdivide(int p0, int p1, int p2) {
  // Splitting a right isosceles triangle at the middle of its long edge gives two of the same
  // shape, whose split edges are the old short sides. Edges shrink by the square root of 2 each
  // time, so min_edge ends the splitting. Triangles sharing an edge each add their own midpoint,
  // so the mesh holds duplicate vertices.
  for (;;) {
    const float* a = build_vertices_[p0].position;
    const float* c = build_vertices_[p2].position;
    // Twice the edge's midpoint; the camera's height enters the distance.
    float sx = a[0] + c[0], sz = a[2] + c[2];
    float sy = static_cast<float>(centre_y);
    float distance = std::sqrt(sx * sx + sy * sy + sz * sz);
    float dx = c[0] - a[0], dz = c[2] - a[2];
    float edge = std::sqrt(dx * dx + dz * dz);
    // The allowed edge grows with distance. For a starting side of 4096 with centre_y 0, distance
    // is 4096 and the limit about 994, so it splits. A full vertex buffer stops splitting and
    // leaves the remaining triangles coarse.
    bool split = edge > lod_factor * distance * distance / (lod_factor * lod_distance + distance) &&
                 edge > min_edge && vertex_count < kLandVertices;
    if (!split) {
      // A triangle that no longer fits is dropped whole, so index_count stays a multiple of 3.
      if (index_count + 3 > kLandIndices) return;
      build_indices_[index_count++] = static_cast<uint16_t>(p0);
      build_indices_[index_count++] = static_cast<uint16_t>(p1);
      build_indices_[index_count++] = static_cast<uint16_t>(p2);
      return;
    }
    int m = add_vertex(sx / 2, sz / 2);
    subdivide(p1, m, p0);
    // The second half goes on in this loop instead of another level of recursion.
    int apex = p1;
    p0 = p2;
    p1 = m;
    p2 = apex;
  }
}

// Must follow the splitting, which measures distances from the centre in cells. With centre 104, a
// vertex at 1.5 becomes 105.5 cells: position 1055 and u 52.75. Using absolute cells for the
// texture keeps the pattern in place when the centre moves.
void Land::finish_vertices() {
  for (int i = 0; i < vertex_count; ++i) {
    LandVertex& v = build_vertices_[i];
    float x = static_cast<float>(centre_x) + v.position[0];
    float z = static_cast<float>(centre_z) + v.position[2];
    v.position[0] = x * cell_size;
    v.position[1] = 0.0f;
    v.position[2] = z * cell_size;
    // The floor texture repeats every snap cells.
    v.uv[0] = x / static_cast<float>(snap);
    v.uv[1] = z / static_cast<float>(snap);
  }
}

void Land::render() {
  if (ground_drawn() && scene_shared_state().render_pass != PASS_TRANSLUCENT) render_fixed();
}

void Land::draw_triangles(RenderDevice& device) {
  if (!vertex_buffer || !index_buffer || index_count < 3) return;
  device.set_fvf(kLandVertexFormat);
  device.set_indices(index_buffer);
  device.set_stream_source(vertex_buffer, sizeof(LandVertex));
  QV_CHECK(device.draw_indexed_primitive(PT_TRIANGLELIST, 0, 0, vertex_count, 0, index_count / 3),
           "land");
}

void Land::render_fixed() {
  SceneObject::render();
  RenderDevice* device = land_device();
  if (!device || !ground_drawn()) return;
  SceneProxie& shared = scene_shared_state();
  device->set_texture(0, shared.sky_faces[kGroundFace]);
  device->set_material(shared.white_material);
  device->set_transform(TS_WORLD, &world.m[0][0]);
  draw_triangles(*device);
  device->set_texture(0, nullptr);
}

void Land::set_shader_constants(RenderDevice& device) {
  const SceneProxie& shared = scene_shared_state();
  auto set_matrix = [&device](int start, const Matrix& m) {
    // The shaders' registers each take one column of the matrix, hence the transpose before four
    // rows are uploaded.
    Matrix t = matrix_transpose(m);
    device.set_vertex_constants(start, &t.m[0][0], 4);
  };
  const Matrix& view = *shared.camera_view;
  set_matrix(0, world * view * *shared.camera_projection);
  set_matrix(4, world * view);
  Vector3 eye = matrix_row(*shared.camera_world, 3);
  const float camera[4] = {eye.x, eye.y, eye.z, 3.0f};
  device.set_vertex_constants(8, camera, 1);
  set_matrix(12, world);
}

void Land::render_with_skybox() { render_shaded(SHADERS_GROUND_SKY_BOX); }

void Land::render_reflection() { render_shaded(SHADERS_GROUND_REFLECTION); }

void Land::render_shaded(int slot) {
  SceneObject::render();
  RenderDevice* device = land_device();
  SceneProxie& shared = scene_shared_state();
  if (!device || !ground_drawn()) return;
  ShaderPair* pair = shared.shader_pairs[slot];
  // A pair that could not be made leaves the slot null; the ground is then drawn without shaders.
  if (!pair) {
    render_fixed();
    return;
  }
  bool reflecting = slot == SHADERS_GROUND_REFLECTION;
  device->set_texture(0, shared.sky_faces[kGroundFace]);
  if (reflecting) {
    device->set_texture(1, shared.reflection_texture);
    // Clamping keeps lookups at the border of the reflection image from filtering in the opposite
    // side. Wrapping is put back after the draw for later users of stage 1.
    device->set_sampler_state(1, SAMP_ADDRESSU, TADDRESS_CLAMP);
    device->set_sampler_state(1, SAMP_ADDRESSV, TADDRESS_CLAMP);
  }
  set_shader_constants(*device);
  device->set_shader_pair(pair);
  draw_triangles(*device);
  device->set_shader_pair(nullptr);
  device->set_texture(0, nullptr);
  if (reflecting) {
    device->set_sampler_state(1, SAMP_ADDRESSU, TADDRESS_WRAP);
    device->set_sampler_state(1, SAMP_ADDRESSV, TADDRESS_WRAP);
    device->set_texture(1, nullptr);
  }
}
