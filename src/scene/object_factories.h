#pragma once
// Creating objects into the tree and taking them out again.
//
// Every kind of object has a factory create_<kind> (parent, out) with one behaviour: allocate,
// store the pointer in *out, attach it to parent when parent is given, mark it owned, return
// RESULT_OK; on failure *out is null and the result E_FAIL. create_object is that behaviour;
// each kind defines its factory beside its class with it, for example
//   Result create_mesh(SceneObject* parent, Mesh** out) { return create_object(parent, out); }
// (create_mesh, create_hier, create_light, create_land, create_anim, create_smoke,
// create_sprinkle, create_robot). The plain node and the named group are here.

#include "platform/result_codes.h"
#include "scene/scene_object.h"

#include <new>

template <class T>
Result create_object(SceneObject* parent, T** out) {
  T* object = new (std::nothrow) T();
  *out = object;
  if (!object) return E_FAIL_RESULT;
  if (parent && !parent->add_child(object)) {
    delete object;
    *out = nullptr;
    return E_FAIL_RESULT;
  }
  object->owned = true;
  return RESULT_OK;
}

// A plain node: nothing of its own for a ray to hit.
inline Result create_node(SceneObject* parent, SceneObject** out) {
  Result result = create_object(parent, out);
  if (result == RESULT_OK) (*out)->mark_without_own_ray_hits();
  return result;
}

// A plain node named name (at most 127 characters are kept); false when it could not be made.
bool create_group_object(SceneObject* parent, SceneObject** out, const char* name);

// When *holder is set: detach it, release it, delete it, clear *holder and return true.
bool destroy_object(SceneObject* object);
template <class T>
bool destroy_held_object(T** holder) {
  if (!holder || !*holder) return false;
  destroy_object(*holder);
  *holder = nullptr;
  return true;
}
