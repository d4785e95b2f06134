#pragma once
// The scene object that shows one model read from a .x file: its triangles (32-byte vertices,
// 16-bit indices, faces sorted so that subset i uses material i), materials and texture slots,
// its own box, the bump and reflect amounts of the shader paths, and the point, ray and height
// queries on its real triangles in world space.

#include "platform/render_device.h"
#include "platform/result_codes.h"
#include "scene/scene_object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct MeshGeometry;
struct RayTriangles;
struct XFile;
struct XObject;

constexpr int kModelPathChars = 120;  // model paths: at most 119 characters
constexpr int kTextureFolderChars = 128;

class Mesh : public SceneObject {
 public:
  Mesh();
  ~Mesh() override;

  // Loads a model file (a data name such as "Parts\Box_1.x"); the object is named by the
  // lower-cased path and looks for its textures in the path's folder. A missing file gives false
  // without a log line; a broken one false with one. A failed load leaves nothing loaded.
  bool load_file(const char* path);
  // Loads the Mesh data object of a frame tree; textures are looked for in texture_folder.
  bool load_from_xof(const XFile& file, const XObject& object, const char* texture_folder);
  // bump and reflect from the first word of the table that occurs in part_name (case matters).
  bool set_material_kind(const char* part_name);

  void release() override;
  // The base visit (children, bounds box), then, when visible and in view, the model through
  // the path of the device's shader mode: fixed function, shadow-map depth, lit with or without
  // the shadow map.
  void render() override;
  // The model alone at world, through the path of the device's shader mode, in the current
  // render pass; no visibility test. Animated models draw their frames' meshes this way.
  void draw_model();
  // The planar shadow: the opaque subsets squashed onto the ground along the sun's light into
  // the stencil buffer (colour and depth untouched), children included.
  void render_shadow() override;
  void set_bump_reflect(float bump_amount, float reflect_amount) override;

  // True when the world point lies strictly inside the own box, taken back into model space.
  bool contains_point(float x, float y, float z);
  bool hit_point(float x, float y, float z, SceneObject*& result) override;
  bool hit_object(SceneObject* other, SceneObject*& result) override;
  bool ray_pick(const Vector3& direction, const Vector3& origin, SceneObject*& result,
                float& distance) override;
  void probe_height(float x, float z, float& height, SceneObject*& result) override;

  // Null until a load succeeds; shared by the meshes that loaded the same file.
  std::shared_ptr<const MeshGeometry> mesh_data;
  // The parsed frame tree the mesh came from, kept while any of its meshes lives (Hier).
  std::shared_ptr<const XFile> model_tree;
  DeviceMaterial* materials = nullptr;  // [material_count]
  DeviceTexture** textures = nullptr;   // [material_count]; texture cache handles, null for none
  uint32_t material_count = 0;
  float bump = 0.0f;
  float reflect = 0.0f;
  // The model's vertices and indices on the device, made once at load; null when the device
  // has none (the subsets are then drawn from memory).
  DeviceVertexBuffer* vertex_buffer = nullptr;
  DeviceIndexBuffer* index_buffer = nullptr;
  // The fixed-function path shows bare surfaces half mirrored and sets its own specular and
  // normal states; the meshes of animated models draw plainly, under their model's states.
  bool plain_fixed_path = false;

 protected:
  // Gives the textures back and frees the model and materials of this object (not the children).
  void release_model();

 private:
  // The faces as the ray query reads them, with the box and reach of the model's vertices
  // (kept apart from own_min and own_max, which others may change: the ray pre-tests rely on
  // them holding every triangle), shared with the other meshes of the model. Null while nothing
  // is loaded.
  std::shared_ptr<const RayTriangles> ray_triangles;

  // Whether the ray can meet a triangle nearer than the nearest hit so far, by the sphere of
  // the vertices' reach.
  bool sphere_may_hold_nearer_hit(const Vector3& direction, const Vector3& origin) const;

  bool finish_load(const char* texture_folder);
  void make_device_buffers();
  void render_fixed();
  void draw_reflecting_subset(RenderDevice& device, uint32_t subset);
  void render_depth();
  // The two lit shader paths; shadowed adds the shadow map.
  void render_lit(bool shadowed);
  void set_lit_constants(RenderDevice& device, bool shadowed);
  // Binds the model's buffers (when it has them) before its subsets are drawn.
  void bind_geometry(RenderDevice& device);
  void draw_subset(RenderDevice& device, uint32_t subset);
  // Takes every nearer hit among the triangles, the ray given in model space.
  void pick_triangles(const Vector3& model_origin, const Vector3& model_direction,
                      SceneObject*& result);
  template <bool kMirrored>
  void pick_triangles_edges(const Vector3& model_origin, const Vector3& model_direction,
                            SceneObject*& result);
  // Records a nearer hit at distance d on face.
  void take_hit(size_t face, float d, SceneObject*& result);
  // The triangle's world corners.
  void world_triangle(size_t face, Vector3& a, Vector3& b, Vector3& c) const;
};

Result create_mesh(SceneObject* parent, Mesh** out);
