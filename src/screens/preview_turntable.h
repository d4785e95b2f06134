#pragma once
// The turning preview of the loading and editing screens: one plain node that a screen fills
// with the look-alike of a robot or component, rendered into a picture control every 100 ms at
// an angle that grows by 0.1 radian each time.

#include "scene/scene_object.h"

class Control;

class PreviewTurntable {
 public:
  // The node the screen fills; empty until it does.
  SceneObject& node() { return node_; }
  // Takes the node's look-alike away.
  void empty() { node_.release(); }
  // Draws the node into the picture now, at the current angle.
  void render(Control& picture);
  // While active, a turn and a fresh picture once the turn time has come.
  void frame(Control& picture, bool active);

 private:
  SceneObject node_;
  float angle_ = 0.0f;
  int next_turn_ms_ = 0;
};
