// The triangle mesh of a model object: its geometry is taken from the model's mesh data.

#include "physics/physics_world.h"

#include "physics/physics_log.h"

int PhysicsWorld::add_trimesh(float a, float b, float c, float mass, SceneObject* owner) {
  physics_log("physics: triangle mesh refused, model meshes are not readable yet");
  return -1;
}
