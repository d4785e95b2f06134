// Reads arbitrary bytes as ode.ini and checks that every value the step depends on stays usable:
// time_step inside 0.005..0.1, both limits positive, the written text readable again.

#include "physics/physics_world.h"

#include "fuzz_support.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Never destroyed: the destructor would write ode.ini; the folder keeps any old one away.
  static FuzzDataFolder folder("ode-ini");
  static PhysicsWorld* world = new PhysicsWorld;
  static PhysicsWorld* again = new PhysicsWorld;
  const std::string text(reinterpret_cast<const char*>(data), size);
  world->set_defaults();
  world->read_settings_text(text.c_str(), "ode.ini");
  if (!(world->time_step >= 0.005f && world->time_step <= 0.1f)) __builtin_trap();
  if (!(world->max_speed > 0.0f) || !(world->max_rotation > 0.0f)) __builtin_trap();
  if (!std::isfinite(world->surface.mu)) __builtin_trap();
  again->set_defaults();
  again->read_settings_text(world->settings_text().c_str(), "ode.ini");
  if (again->surface.mode != world->surface.mode) __builtin_trap();
  return 0;
}
