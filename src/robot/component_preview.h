#pragma once
// Look-alikes of components and robots for the loading and editing screens: models only, no
// physics, no robot, and the files' free descriptions (the text after the "@" line). Text is
// appended to description and always stays within description_size, zero-terminated.

class SceneObject;

// Builds the parts and dummies of components\<name>.cfg under parent, placed at (dx, dy, dz),
// and appends the file's description.
void preview_component_file(SceneObject* parent, const char* name, float dx, float dy, float dz,
                            char* description, int description_size);
// Writes the description of robots\<name>.cfg (its components and its free text) into
// description and previews each component under parent.
void describe_robot_file(SceneObject* parent, const char* name, char* description,
                         int description_size);
