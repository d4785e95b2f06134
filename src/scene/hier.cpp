#include "scene/hier.h"

#include "platform/platform_log.h"
#include "platform/xfile_reader.h"
#include "scene/model_cache.h"
#include "scene/model_file.h"
#include "scene/object_factories.h"

#include <cctype>
#include <memory>
#include <string>

Result create_hier(SceneObject* parent, Hier** out) { return create_object(parent, out); }

bool destroy_hier(Hier** holder) { return destroy_held_object(holder); }

Hier::Hier() {
  type_code = OBJ_HIER;
  set_name("hier");
}

Hier::~Hier() { Hier::release(); }

void Hier::release() { SceneObject::release(); }

static std::string lower_case(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Every mesh of the tree holds the parsed file, so that loading the same tree again while any
// of its parts lives (the parts are often taken out of the tree) parses nothing.
static void keep_model_tree(SceneObject* node, const std::shared_ptr<const XFile>& file) {
  if (node->type_code == OBJ_MESH || node->type_code == OBJ_HIER)
    static_cast<Mesh*>(node)->model_tree = file;
  for (int i = 0; i < node->child_count; ++i) keep_model_tree(node->children[i], file);
}

bool Hier::load_file(const char* path) {
  char lowered[kModelPathChars];
  if (!model_name_and_folder(path, lowered, sizeof lowered, texture_folder,
                             sizeof texture_folder)) {
    return false;
  }
  set_name(lowered);
  ModelFileStatus status;
  std::shared_ptr<const XFile> file = load_model_tree(lowered, status);
  if (!file) return false;
  for (const XObject& object : file->objects) load_data(*file, object, this);
  keep_model_tree(this, file);
  compute_radius();
  compute_bounds();
  own_min = bounds_min;
  own_max = bounds_max;
  return true;
}

void Hier::load_data(const XFile& file, const XObject& object, Mesh* node) {
  if (object.is_reference) return;
  if (object.type == "Mesh") {
    // A mesh outside any frame gets its own child; inside a frame it fills the frame's object.
    // A frame's second mesh gets a child of its own rather than replacing the first.
    Mesh* target = node;
    if (node == this || node->mesh_data) {
      if (create_mesh(node, &target) != RESULT_OK) return;
    }
    target->set_name(lower_case(object.name).c_str());
    target->load_from_xof(file, object, texture_folder);
  } else if (object.type == "FrameTransformMatrix") {
    if (object.values.size() < 16) {
      platform_log("Frame transform with %zu values in %s", object.values.size(), name);
      return;
    }
    for (int i = 0; i < 16; ++i)
      node->local.m[i / 4][i % 4] = static_cast<float>(object.values[i].number);
    node->update_world_matrix();
  } else if (object.type == "Frame") {
    Mesh* frame = nullptr;
    if (create_mesh(node, &frame) != RESULT_OK) return;
    frame->set_name(lower_case(object.name).c_str());
    for (const XObject& child : object.children) load_data(file, child, frame);
  }
}
