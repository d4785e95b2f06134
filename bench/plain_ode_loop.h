#pragma once
// The baseline of the physics benchmarks: collide and dWorldStep alone on a PhysicsWorld's
// world, with its contact surface, in the sub-steps its own step would take.

#include "physics/contact_surface.h"
#include "physics/physics_world.h"

#include <algorithm>
#include <cmath>

struct PlainOdeLoop {
  PhysicsWorld& w;
  dSurfaceParameters surface = {};

  explicit PlainOdeLoop(PhysicsWorld& world) : w(world) {
    surface.mode = ode_contact_mode(w.surface.mode);
    surface.mu = w.surface.mu;
    surface.mu2 = w.surface.mu2;
    surface.bounce = w.surface.bounce;
    surface.bounce_vel = w.surface.bounce_vel;
    surface.soft_erp = w.surface.soft_erp;
    surface.soft_cfm = w.surface.soft_cfm;
    surface.slip1 = w.surface.slip1;
    surface.slip2 = w.surface.slip2;
  }

  static void near(void* data, dGeomID g1, dGeomID g2) {
    auto* self = static_cast<PlainOdeLoop*>(data);
    dBodyID b1 = dGeomGetBody(g1), b2 = dGeomGetBody(g2);
    if (b1 && b2 && dAreConnectedExcluding(b1, b2, dJointTypeContact)) return;
    dContact contacts[kContactsPerPair];
    int n = dCollide(g1, g2, kContactsPerPair, &contacts[0].geom, sizeof(dContact));
    for (int k = 0; k < n; ++k) {
      contacts[k].surface = self->surface;
      dJointAttach(dJointCreateContact(self->w.world, self->w.contact_group, &contacts[k]), b1, b2);
    }
  }

  // The sub-steps of PhysicsWorld::step(dt): length h = min(time_step, dt), ceil(dt / h) of them.
  void step(float dt) {
    float h = std::min(w.time_step, dt);
    int n = std::max(1, static_cast<int>(std::ceil(static_cast<double>(dt) / h - 1e-5)));
    for (int s = 0; s < n; ++s) {
      dSpaceCollide(w.space, this, near);
      dWorldStep(w.world, h);
      dJointGroupEmpty(w.contact_group);
    }
  }
};
