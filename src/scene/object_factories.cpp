/*
 * Creates named plain nodes, and destroys objects in a fixed order: detached from the parent, then
 * released, then deleted.
 */
#include "scene/object_factories.h"

bool create_group_object(SceneObject* parent, SceneObject** out, const char* name) {
  if (create_node(parent, out) != RESULT_OK) return false;
  (*out)->set_name(name);
  return true;
}

bool destroy_object(SceneObject* object) {
  if (!object) return false;
  object->detach_from_parent();
  object->release();
  delete object;
  return true;
}
