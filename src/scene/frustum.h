#pragma once
// Whether an object's bounding sphere may lie inside the camera's view.

class SceneObject;

// True with culling off, when the camera is inside or close to the bounding sphere (1.5 radius
// beyond camera_distance, written by this frame's distance test), or when the sphere reaches
// into the view's side planes in front of the camera.
bool is_in_view(const SceneObject& object);
