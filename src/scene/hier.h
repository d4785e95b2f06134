#pragma once
// A .x file holding a hierarchy of frames and meshes, turned into a small tree of meshes: one
// child Mesh for every frame and every mesh outside a frame, each frame's transform becoming
// its object's local matrix. The Hier draws nothing itself; its children draw and are hit.

#include "scene/mesh.h"

class Hier : public Mesh {
 public:
  Hier();
  ~Hier() override;

  // Loads the hierarchy; false when the file is missing or cannot be read. The Hier's own box is
  // the combined box of its children afterwards.
  bool load_file(const char* path);
  // Only the children: the Hier's own mesh is never loaded.
  void release() override;

  char texture_folder[kTextureFolderChars] = {};

 private:
  void load_data(const XFile& file, const XObject& object, Mesh* node);
};

Result create_hier(SceneObject* parent, Hier** out);
// When *holder is set: detach, release and delete it, and clear the holder.
bool destroy_hier(Hier** holder);
