#include "scene/mesh.h"
#include "scene/matrix_math.h"

#include "platform/mesh_builder.h"
#include "platform/paths.h"
#include "platform/platform_log.h"
#include "platform/xfile_reader.h"
#include "render/d3d_app.h"
#include "scene/frustum.h"
#include "scene/model_cache.h"
#include "scene/model_file.h"
#include "scene/object_factories.h"
#include "scene/planar_shadow.h"
#include "scene/ray_bounds.h"
#include "scene/ray_triangle.h"
#include "scene/ray_triangles.h"
#include "scene/scene_proxie.h"
#include "scene/shared_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <new>
#include <string>

Result create_mesh(SceneObject* parent, Mesh** out) { return create_object(parent, out); }

Mesh::Mesh() {
  type_code = OBJ_MESH;
  set_name("mesh");
}

Mesh::~Mesh() { Mesh::release(); }

void Mesh::release_model() {
  if (textures) {
    for (uint32_t i = 0; i < material_count; ++i) {
      if (g_d3d_app) g_d3d_app->release_texture(textures[i]);
    }
  }
  delete[] textures;
  delete[] materials;
  mesh_data.reset();
  model_tree.reset();
  hit_reach = -1.0f;
  publish_sphere();
  ray_triangles.reset();
  delete vertex_buffer;
  delete index_buffer;
  vertex_buffer = nullptr;
  index_buffer = nullptr;
  textures = nullptr;
  materials = nullptr;
  material_count = 0;
}

void Mesh::release() {
  SceneObject::release();
  release_model();
}

void Mesh::set_bump_reflect(float bump_amount, float reflect_amount) {
  SceneObject::set_bump_reflect(bump_amount, reflect_amount);
  bump = bump_amount;
  reflect = reflect_amount;
}

// Opaque subsets go to the opaque pass, translucent ones (0.05 < alpha < 0.75) to the translucent
// pass; PASS_ALL takes both. Nearly invisible materials count as opaque.
static bool is_translucent(float alpha) { return alpha > 0.05f && alpha < 0.75f; }

static bool pass_draws(int render_pass, float alpha) {
  if (render_pass == PASS_OPAQUE) return !is_translucent(alpha);
  if (render_pass == PASS_TRANSLUCENT) return is_translucent(alpha);
  return true;
}

constexpr uint32_t kMeshVertexFormat = FVF_XYZ | FVF_NORMAL | FVF_TEX1;

static RenderDevice* current_device() { return g_d3d_app ? g_d3d_app->device : nullptr; }

void Mesh::render() {
  SceneObject::render();
  if (!visible || material_count == 0 || !mesh_data || !is_in_view(*this)) return;
  draw_model();
}

void Mesh::draw_model() {
  if (material_count == 0 || !mesh_data) return;
  switch (g_d3d_app ? g_d3d_app->shader_mode : SHADER_FIXED) {
    case SHADER_SHADOW_DEPTH: render_depth(); break;
    case SHADER_LIT_SHADOWED: render_lit(true); break;
    case SHADER_LIT: render_lit(false); break;
    default: render_fixed(); break;
  }
}

void Mesh::bind_geometry(RenderDevice& device) {
  device.set_fvf(kMeshVertexFormat);
  if (vertex_buffer && index_buffer) {
    device.set_stream_source(vertex_buffer, sizeof(MeshVertex));
    device.set_indices(index_buffer);
  }
}

void Mesh::render_fixed() {
  RenderDevice* device = current_device();
  if (!device) return;
  int render_pass = scene_shared_state().render_pass;
  device->set_transform(TS_WORLD, &world.m[0][0]);
  if (!plain_fixed_path) {
    device->set_render_state(RS_SPECULARENABLE, 1);
    device->set_render_state(RS_NORMALIZENORMALS, 1);
  }
  bind_geometry(*device);
  for (uint32_t i = 0; i < material_count; ++i) {
    if (!pass_draws(render_pass, materials[i].diffuse.a)) continue;
    if (plain_fixed_path || textures[i] || materials[i].diffuse.a > 0.9f) {
      device->set_material(materials[i]);
      device->set_texture(0, textures[i]);
      draw_subset(*device, i);
    } else {
      draw_reflecting_subset(*device, i);
    }
  }
  device->set_texture(0, nullptr);
  if (!plain_fixed_path) {
    device->set_render_state(RS_NORMALIZENORMALS, 0);
    device->set_render_state(RS_SPECULARENABLE, 0);
  }
}

// A bare surface shows half the environment cube, looked up along the camera-space reflection
// turned back into world axes, and half its lit colour.
void Mesh::draw_reflecting_subset(RenderDevice& device, uint32_t subset) {
  const SceneProxie& shared = scene_shared_state();
  device.set_texture_stage_state(0, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT3);
  device.set_texture_stage_state(0, TSS_TEXCOORDINDEX, TCI_CAMERASPACEREFLECTIONVECTOR);
  device.set_transform(TS_TEXTURE0, &shared.camera_world_rotation->m[0][0]);
  device.set_render_state(RS_TEXTUREFACTOR, 0x80000000u);
  device.set_texture_stage_state(0, TSS_COLOROP, TOP_BLENDFACTORALPHA);
  device.set_material(materials[subset]);
  device.set_texture(0, shared.reflection_cube);
  draw_subset(device, subset);
  device.set_texture_stage_state(0, TSS_TEXTURETRANSFORMFLAGS, TTFF_DISABLE);
  device.set_texture_stage_state(0, TSS_TEXCOORDINDEX, TCI_PASSTHRU);
  device.set_texture_stage_state(0, TSS_COLOROP, TOP_MODULATE);
}

// Four constant registers holding the transposed matrix, as the shaders read it.
static void set_matrix_constants(RenderDevice& device, int start, const Matrix& m) {
  Matrix t = matrix_transpose(m);
  device.set_vertex_constants(start, &t.m[0][0], 4);
}

void Mesh::render_depth() {
  RenderDevice* device = current_device();
  const SceneProxie& shared = scene_shared_state();
  ShaderPair* depth = shared.shader_pairs[SHADERS_SHADOW_DEPTH];
  if (!device || !depth) return;
  set_matrix_constants(*device, 0, world * shared.light_view * shared.light_projection);
  device->set_shader_pair(depth);
  device->set_texture(0, nullptr);
  bind_geometry(*device);
  // Translucent subsets cast no shadow into the map.
  for (uint32_t i = 0; i < material_count; ++i) {
    if (!is_translucent(materials[i].diffuse.a)) draw_subset(*device, i);
  }
  device->set_shader_pair(nullptr);
}

void Mesh::set_lit_constants(RenderDevice& device, bool shadowed) {
  const SceneProxie& shared = scene_shared_state();
  Matrix view, projection;
  std::memcpy(&view.m[0][0], device.transform(TS_VIEW), sizeof view.m);
  std::memcpy(&projection.m[0][0], device.transform(TS_PROJECTION), sizeof projection.m);
  set_matrix_constants(device, 0, world * view * projection);
  set_matrix_constants(device, 12, world);
  if (shadowed)
    set_matrix_constants(device, 16, world * shared.light_view * shared.light_projection);
  // The sun: its own record with the shadow map, the device's light 0 without.
  DeviceLight sun;
  if (shadowed && shared.sun_light) sun = *shared.sun_light;
  else if (!shadowed) sun = device.light(0);
  const float light[12] = {sun.direction[0], sun.direction[1], sun.direction[2], sun.range,
                           sun.diffuse.r,    sun.diffuse.g,    sun.diffuse.b,    sun.diffuse.a,
                           sun.ambient.r,    sun.ambient.g,    sun.ambient.b,    sun.ambient.a};
  device.set_pixel_constants(4, light, 3);
  Vector3 eye = matrix_row(*shared.camera_world, 3);
  const float camera[4] = {eye.x, eye.y, eye.z, 0.0f};
  device.set_pixel_constants(8, camera, 1);
}

void Mesh::render_lit(bool shadowed) {
  RenderDevice* device = current_device();
  const SceneProxie& shared = scene_shared_state();
  ShaderPair* pair = shared.shader_pairs[shadowed ? SHADERS_LIT_SHADOWED : SHADERS_LIT];
  if (!device) return;
  if (!pair) {
    render_fixed();
    return;
  }
  device->set_render_state(RS_SPECULARENABLE, 1);
  device->set_texture(1, shared.bump_texture);
  device->set_texture(2, shared.reflection_cube);
  if (shadowed) {
    device->set_texture(3, shared.shadow_texture);
    device->set_sampler_state(3, SAMP_ADDRESSU, TADDRESS_BORDER);
    device->set_sampler_state(3, SAMP_ADDRESSV, TADDRESS_BORDER);
    device->set_sampler_state(3, SAMP_BORDERCOLOR, 0);
  }
  set_lit_constants(*device, shadowed);
  device->set_shader_pair(pair);
  bind_geometry(*device);
  int render_pass = shared.render_pass;
  for (uint32_t i = 0; i < material_count; ++i) {
    const DeviceMaterial& m = materials[i];
    if (!pass_draws(render_pass, m.diffuse.a)) continue;
    const float textured[4] = {textures[i] ? 1.0f : 0.0f, 0, 0, 0};
    device->set_texture(0, textures[i] ? textures[i] : shared.white_texture);
    device->set_vertex_constants(4, textured, 1);
    const float surface[4] = {bump, reflect, m.specular.g, m.power};
    const float diffuse[4] = {m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a};
    device->set_pixel_constants(2, surface, 1);
    device->set_pixel_constants(7, diffuse, 1);
    draw_subset(*device, i);
  }
  device->set_render_state(RS_SPECULARENABLE, 0);
  if (shadowed) {
    device->set_sampler_state(3, SAMP_ADDRESSU, TADDRESS_WRAP);
    device->set_sampler_state(3, SAMP_ADDRESSV, TADDRESS_WRAP);
  }
  device->set_shader_pair(nullptr);
  for (int stage = 0; stage < 4; ++stage) device->set_texture(stage, nullptr);
}

void Mesh::render_shadow() {
  if (!enabled || !g_d3d_app || !g_d3d_app->device) return;
  RenderDevice& device = *g_d3d_app->device;
  SceneProxie& shared = scene_shared_state();
  Matrix kept = world;
  world = world * ground_shadow_matrix();
  begin_stencil_shadow(device);
  shared.render_pass = PASS_OPAQUE;
  g_d3d_app->culling_off = 1;
  render();
  world = kept;
  g_d3d_app->culling_off = 0;
  shared.render_pass = PASS_ALL;
  end_stencil_shadow(device);
}

void Mesh::draw_subset(RenderDevice& device, uint32_t subset) {
  const MeshGeometry& g = *mesh_data;
  if (subset >= g.subsets.size()) return;
  const MeshSubset& s = g.subsets[subset];
  if (s.face_count == 0) return;
  if (static_cast<size_t>(s.face_start + s.face_count) * 3 > g.indices.size()) return;
  int vertex_count = static_cast<int>(g.vertices.size());
  int face_count = static_cast<int>(s.face_count);
  int first_index = static_cast<int>(s.face_start) * 3;
  if (vertex_buffer && index_buffer) {
    QV_CHECK(
        device.draw_indexed_primitive(PT_TRIANGLELIST, 0, 0, vertex_count, first_index, face_count),
        "mesh");
    return;
  }
  QV_CHECK(device.draw_indexed_primitive_up(PT_TRIANGLELIST, 0, vertex_count, face_count,
                                            &g.indices[first_index], g.vertices.data(),
                                            sizeof(MeshVertex)),
           "mesh");
}

// One vertex and one index buffer per model, filled once; without them (no device, or one
// that refuses) the subsets are drawn from memory.
void Mesh::make_device_buffers() {
  RenderDevice* device = current_device();
  const MeshGeometry& g = *mesh_data;
  if (!device || g.vertices.empty() || g.indices.empty()) return;
  int vertex_bytes = static_cast<int>(g.vertices.size() * sizeof(MeshVertex));
  int index_bytes = static_cast<int>(g.indices.size() * sizeof(uint16_t));
  vertex_buffer = device->create_vertex_buffer(vertex_bytes, kMeshVertexFormat);
  index_buffer = device->create_index_buffer(index_bytes, FMT_INDEX16);
  if (!vertex_buffer || !index_buffer) {
    delete vertex_buffer;
    delete index_buffer;
    vertex_buffer = nullptr;
    index_buffer = nullptr;
    return;
  }
  std::memcpy(vertex_buffer->lock(), g.vertices.data(), static_cast<size_t>(vertex_bytes));
  vertex_buffer->unlock();
  std::memcpy(index_buffer->lock(), g.indices.data(), static_cast<size_t>(index_bytes));
  index_buffer->unlock();
}

bool Mesh::set_material_kind(const char* part_name) {
  struct Kind {
    const char* word;
    float bump, reflect;
  };
  static const Kind kKinds[] = {
      {"chrome", 0.05f, 0.8f}, {"transp", 0.0f, 0.35f}, {"axis", 0.0f, 0.8f},
      {"box", 0.2f, 0.0f},     {"wheel", 0.2f, 0.0f},
  };
  if (!part_name) return false;
  for (const Kind& kind : kKinds) {
    if (std::strstr(part_name, kind.word)) {
      bump = kind.bump;
      reflect = kind.reflect;
      return true;
    }
  }
  return false;
}

bool Mesh::load_file(const char* path) {
  release_model();  // a second load replaces the model instead of leaking it
  char lowered[kModelPathChars];
  char folder[kModelPathChars];
  if (!model_name_and_folder(path, lowered, sizeof lowered, folder, sizeof folder)) return false;
  set_name(lowered);
  mesh_data = load_file_mesh(lowered);
  if (!mesh_data) return false;
  return finish_load(folder);
}

bool Mesh::load_from_xof(const XFile& file, const XObject& object, const char* texture_folder) {
  release_model();
  auto geometry = std::make_shared<MeshGeometry>();
  std::string error;
  if (!build_mesh(file, object, *geometry, error)) {
    platform_log("Could not load mesh %s: %s", object.name.c_str(), error.c_str());
    QV_CHECK(D3DXERR_INVALIDDATA_RESULT, "mesh");
    return false;
  }
  mesh_data = std::move(geometry);
  return finish_load(texture_folder ? texture_folder : ".");
}

bool Mesh::finish_load(const char* texture_folder) {
  const MeshGeometry& g = *mesh_data;
  if (g.materials.empty()) {
    // Nothing would be drawn; a model without materials is not kept half loaded.
    platform_log("Model %s has no materials", name);
    release_model();
    return false;
  }
  uint32_t count = static_cast<uint32_t>(g.materials.size());
  materials = new (std::nothrow) DeviceMaterial[count];
  textures = new (std::nothrow) DeviceTexture*[count]();
  if (!materials || !textures) {
    platform_log("Out of memory loading %s", name);
    release_model();
    return false;
  }
  material_count = count;
  for (uint32_t i = 0; i < count; ++i) {
    const MeshMaterial& loaded = g.materials[i];
    DeviceMaterial& m = materials[i];
    m.diffuse = {loaded.diffuse[0], loaded.diffuse[1], loaded.diffuse[2], loaded.diffuse[3]};
    m.ambient = m.diffuse;
    m.diffuse.a = std::max(m.diffuse.a, 0.01f);
    m.specular = {loaded.specular[0], loaded.specular[1], loaded.specular[2], 0.0f};
    m.emissive = {loaded.emissive[0], loaded.emissive[1], loaded.emissive[2], 0.0f};
    m.power = loaded.power;
    if (loaded.texture_file.empty()) continue;
    // A name reaching outside the data folder is refused and the subset drawn untextured;
    // missing files and the alternative extensions are the texture cache's business.
    std::string texture = std::string(texture_folder) + "\\" + loaded.texture_file;
    if (!is_safe_data_name(texture)) {
      platform_log("Texture name refused in %s: %.120s", name, loaded.texture_file.c_str());
      continue;
    }
    if (g_d3d_app)
      g_d3d_app->load_texture_in(texture_folder, loaded.texture_file.c_str(), &textures[i], true);
  }

  ray_triangles = ray_triangles_of(mesh_data);
  const Vector3 lo = ray_triangles->lo, hi = ray_triangles->hi;
  own_min = lo;
  own_max = hi;
  hit_reach = ray_triangles->reach;
  bounds_min = lo;
  bounds_max = hi;
  own_radius = std::max(vec3_length(lo), vec3_length(hi));
  set_radius(own_radius);
  make_device_buffers();
  return true;
}

bool Mesh::contains_point(float x, float y, float z) {
  Vector3 w = world_position();
  if (!(std::fabs(x - w.x) < radius && std::fabs(z - w.z) < radius &&
        std::fabs(y - w.y) < radius)) {
    return false;
  }
  Vector3 p = vec3_transform_coord({x, y, z}, inverse_world_matrix());
  return own_min.x < p.x && p.x < own_max.x && own_min.y < p.y && p.y < own_max.y &&
         own_min.z < p.z && p.z < own_max.z;
}

bool Mesh::hit_point(float x, float y, float z, SceneObject*& result) {
  if (!enabled || !pickable) return false;
  // The children first, so a part inside another part is found before its container.
  if (SceneObject::hit_point(x, y, z, result)) return true;
  if (mesh_data && contains_point(x, y, z)) {
    result = this;
    return true;
  }
  return false;
}

bool Mesh::hit_object(SceneObject* other, SceneObject*& result) {
  if (!other || !enabled || !pickable) return false;
  if (SceneObject::hit_object(other, result)) return true;
  Vector3 p = other->world_position();
  if (mesh_data && contains_point(p.x, p.y, p.z)) {
    result = this;
    return true;
  }
  return false;
}

void Mesh::world_triangle(size_t face, Vector3& a, Vector3& b, Vector3& c) const {
  const uint16_t* index = &mesh_data->indices[face * 3];
  auto corner = [&](uint16_t i) {
    const float* p = mesh_data->vertices[i].position;
    return vec3_transform_coord({p[0], p[1], p[2]}, world);
  };
  a = corner(index[0]);
  b = corner(index[1]);
  c = corner(index[2]);
}

static void set_hit_normal(const Vector3& a, const Vector3& b, const Vector3& c) {
  Vector3 n = vec3_normalize(vec3_cross(b - a, c - a));
  float* out = scene_shared_state().hit_normal;
  out[0] = n.x;
  out[1] = n.y;
  out[2] = n.z;
}

bool Mesh::ray_pick(const Vector3& direction, const Vector3& origin, SceneObject*& result,
                    float& distance) {
  if (enabled && pickable && ray_triangles) {
    // A line that misses the bounding sphere reaches neither the mesh nor its children.
    if (line_misses_sphere(world_position() - origin, direction, radius)) return false;
    const bool exhaustive = exhaustive_ray_queries();
    if (exhaustive || sphere_may_hold_nearer_hit(direction, origin)) {
      // The ray goes into the model's own space once, for the box and every triangle, instead
      // of every corner into the world: the distance along the ray is the same in both (the
      // direction keeps its length ratio), and a mirroring transform turns the triangles'
      // fronts round.
      const Matrix& inverse = inverse_world_matrix();
      const Vector3 model_origin = vec3_transform_coord(origin, inverse);
      const Vector3 model_direction = vec3_transform_normal(direction, inverse);
      if (exhaustive ||
          ray_box_may_hold_nearer_hit(model_origin, model_direction, ray_triangles->lo,
                                      ray_triangles->hi, scene_shared_state().pick_distance))
        pick_triangles(model_origin, model_direction, result);
    }
  }
  // Most meshes are leaves: the base query would only find that out.
  if (child_count == 0) return false;
  return SceneObject::ray_pick(direction, origin, result, distance);
}

// Every triangle lies within reach of the model's origin, and in the own box: a mesh
// that the ray meets only behind its origin or beyond the nearest hit so far cannot hold a
// nearer one. The sphere in world space comes first, as it needs no inverse.
bool Mesh::sphere_may_hold_nearer_hit(const Vector3& direction, const Vector3& origin) const {
  return ray_sphere_may_hold_nearer_hit(origin, direction, world_position(),
                                        ray_triangles->reach * largest_stretch(world),
                                        scene_shared_state().pick_distance);
}

void Mesh::pick_triangles(const Vector3& model_origin, const Vector3& model_direction,
                          SceneObject*& result) {
  // A mirroring transform swaps the second and third corners, and so the two edges.
  if (matrix_determinant(world) < 0.0f)
    pick_triangles_edges<true>(model_origin, model_direction, result);
  else pick_triangles_edges<false>(model_origin, model_direction, result);
}

template <bool kMirrored>
void Mesh::pick_triangles_edges(const Vector3& model_origin, const Vector3& model_direction,
                                SceneObject*& result) {
  SceneProxie& shared = scene_shared_state();
  const RayTriangles& triangles = *ray_triangles;
  const RayLanes ray = spread_ray(model_origin, model_direction);
  // Runs of faces whose box the ray meets only behind its origin or beyond the nearest hit are
  // passed over (the only run of a model's own box was just tested as that box); the rest are
  // tested in index order, as every face would be.
  const bool every_run = exhaustive_ray_queries() || triangles.one_run_of_the_box;
  for (const RayTriangles::Run& run : triangles.runs) {
    if (!every_run && !ray_box_may_hold_nearer_hit(model_origin, model_direction, run.lo, run.hi,
                                                   shared.pick_distance)) {
      continue;
    }
    const size_t end = run.first + run.count;
    for (size_t first = run.first; first < end; first += RayTriangles::kLanes) {
      float_lanes::Lanes t;
      unsigned hits =
          intersect_ray_quad<kMirrored>(ray, triangles.quads[first / RayTriangles::kLanes], t);
      if (end - first < RayTriangles::kLanes) hits &= (1u << (end - first)) - 1u;
      for (; hits; hits &= hits - 1) {
        const int k = __builtin_ctz(hits);
        float d = -t[k];
        if (0 < d && d < shared.pick_distance) take_hit(first + k, d, result);
      }
    }
  }
}

// The nearest hit so far: its distance, the normal of its face in world space, this mesh.
void Mesh::take_hit(size_t face, float d, SceneObject*& result) {
  scene_shared_state().pick_distance = d;
  Vector3 wa, wb, wc;
  world_triangle(face, wa, wb, wc);
  set_hit_normal(wa, wb, wc);
  result = this;
}

void Mesh::probe_height(float x, float z, float& height, SceneObject*& result) {
  Vector3 w = world_position();
  if (enabled && pickable && mesh_data && std::fabs(x - w.x) < radius &&
      std::fabs(z - w.z) < radius) {
    const Vector3 origin = {x, 0, z};
    const Vector3 down = {0, -1, 0};
    for (size_t f = 0; f < mesh_data->face_count(); ++f) {
      Vector3 a, b, c;
      world_triangle(f, a, b, c);
      float t;
      // t is the world height of the hit; only upward-facing triangles meet a downward ray.
      if (intersect_ray_triangle(origin, down, a, b, c, t) && t > height) {
        height = t;
        set_hit_normal(a, b, c);
        result = this;
      }
    }
  }
  SceneObject::probe_height(x, z, height, result);
}
