// The triangle mesh of a model object, made from the model's own triangles.

#include "physics/physics_world.h"

#include "platform/mesh_builder.h"
#include "platform/platform_log.h"
#include "scene/mesh.h"

int PhysicsWorld::add_trimesh(float a, float b, float c, float mass, SceneObject* owner) {
  if (!owner || owner->type_code != OBJ_MESH) return kNoIndex;
  const MeshGeometry* geometry = static_cast<const Mesh*>(owner)->mesh_data.get();
  if (!geometry || geometry->vertices.empty() || geometry->indices.size() < 3) {
    platform_log("physics: triangle mesh refused, %s has no model data", owner->name);
    return kNoIndex;
  }
  TrimeshSource source;
  source.positions = geometry->vertices.data();
  source.vertex_stride = sizeof(MeshVertex);
  source.vertex_count = static_cast<int>(geometry->vertices.size());
  source.indices = geometry->indices.data();
  source.face_count = static_cast<int>(geometry->face_count());
  // The vertices are scaled as the object is.
  for (int r = 0; r < 3; ++r) source.scale[r] = vec3_length(matrix_row(owner->local, r));
  return add_trimesh_data(source, a, b, c, mass, owner);
}
