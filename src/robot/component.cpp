#include "robot/component.h"

#include "scene/scene_object.h"

#include <cstring>

Component::~Component() { release_parts(); }

void Component::release_parts() {
  for (int i = 0; i < part_count; ++i) {
    SceneObject* part = parts[i];
    if (!part) continue;
    // Parts hang below "objects" (or below the robot while gathered); their physics objects
    // are left to the physics world.
    part->detach_from_parent();
    part->release();
    delete part;
  }
  part_count = 0;
  joint_count = 0;
  std::memset(part_body, 0, sizeof part_body);
  std::memset(parts, 0, sizeof parts);
  std::memset(joint_index, 0, sizeof joint_index);
  std::memset(part_mass_is_total, 0, sizeof part_mass_is_total);
  std::memset(part_mass_parameter, 0, sizeof part_mass_parameter);
  std::memset(joint_axis, 0, sizeof joint_axis);
  std::memset(part_in_assembly, 0, sizeof part_in_assembly);
}
