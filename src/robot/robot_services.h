#pragma once
// The hub's services as far as the robot layer can give them: the joystick's and explosions.
// The shell's services build on these.

#include "audio/joystick.h"

class RobotServices : public JoystickServices {
 public:
  // An object was destroyed: its robot (or the object itself) loses its bodies, and the status
  // line and the speech say "%s exploded".
  void announce_explosion(SceneObject* object) override;
};
