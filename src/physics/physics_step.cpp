// Advancing the world: sub-steps, the collision callback with contact partners and impact
// sounds, and the speed and rotation guard.

#include "physics/physics_world.h"

#include "scene/scene_object.h"
#include "scene/scene_proxie.h"

#include <cmath>
#include <cstdio>

constexpr int kMaxSubSteps = 1000;  // a frame time far out of range must not hang the step
constexpr char kGuardColour = 21;

static void collide_trampoline(void* data, dGeomID g1, dGeomID g2) {
  static_cast<PhysicsWorld*>(data)->near_callback(g1, g2);
}

static void fill_contact_parameters(const ContactSurface& s, dSurfaceParameters& out) {
  out = {};
  out.mode = ode_contact_mode(s.mode);
  out.mu = s.mu;
  out.mu2 = s.mu2;
  out.bounce = s.bounce;
  out.bounce_vel = s.bounce_vel;
  out.soft_erp = s.soft_erp;
  out.soft_cfm = s.soft_cfm;
  out.motion1 = s.motion1;
  out.motion2 = s.motion2;
  out.slip1 = s.slip1;
  out.slip2 = s.slip2;
}

void PhysicsWorld::step(float dt) {
  if (!world || !(dt > 0.0f)) return;
  const float h = time_step <= dt ? time_step : dt;
  // A tiny allowance keeps float rounding (0.06 / 0.02) from adding a sub-step.
  const double ratio = static_cast<double>(dt) / h;
  const int n = ratio >= kMaxSubSteps ? kMaxSubSteps : static_cast<int>(std::ceil(ratio - 1e-5));
  fill_contact_parameters(surface, contact_parameters_);
  for (int s = 0; s < (n < 1 ? 1 : n); ++s) {
    for (int i = 0; i < object_count; ++i) contact_partners[i] = 0;
    dSpaceCollide(space, this, collide_trampoline);
    dWorldStep(world, h);
    dJointGroupEmpty(contact_group);
    const int too_fast = pull_all_poses();
    if (sub_step_hook) sub_step_hook(h);
    if (too_fast != kNoIndex) {
      log_exceeded_limit(too_fast);
      stop_all_bodies();
      time_step = time_step - 0.001f > 0.005f ? time_step - 0.001f : 0.005f;
      break;
    }
  }
}

namespace {

// ODE's sphere and triangle-mesh test can report a contact whose depth is not a number (a
// sphere's centre on a mesh's edge, say). One such contact makes the solver's answer not a number
// and ODE then aborts the program while it turns the body, so it is left out.
bool contact_is_a_number(const dContactGeom& contact) {
  if (!std::isfinite(contact.depth)) return false;
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(contact.normal[i]) || !std::isfinite(contact.pos[i])) return false;
  return true;
}

// ode.ini may ask for the first friction direction of each contact, which the collision does not
// give: it gets the one ODE takes for a contact without it, the first axis of the normal's plane.
void give_friction_direction(dContact& contact) {
  dVector3 second;
  dPlaneSpace(contact.geom.normal, contact.fdir1, second);
}

}  // namespace

void PhysicsWorld::near_callback(dGeomID g1, dGeomID g2) {
  dBodyID b1 = dGeomGetBody(g1);
  dBodyID b2 = dGeomGetBody(g2);
  if (b1 && !dBodyIsEnabled(b1)) return;
  // Most pairs of two bodies are parts of one robot, and telling so reads only the first body's
  // joints; asking the second whether it is enabled would read one more cold line.
  if (b1 && b2 && dAreConnectedExcluding(b1, b2, dJointTypeContact)) return;
  if (b2 && !dBodyIsEnabled(b2)) return;
  if (g1 && g2) record_contact_pair(g1, g2);

  dContact contacts[kContactsPerPair];
  int count = dCollide(g1, g2, kContactsPerPair, &contacts[0].geom, sizeof(dContact));
  if (count <= 0) return;

  if (impact_sound_hook) {
    int sound = 0;
    if (b1 && b2) {
      const dReal* v1 = dBodyGetLinearVel(b1);
      const dReal* v2 = dBodyGetLinearVel(b2);
      double dx = v1[0] - v2[0], dy = v1[1] - v2[1], dz = v1[2] - v2[2];
      double s = std::sqrt(dx * dx + dy * dy + dz * dz);
      sound = s > 5 ? 6 : s > 1 ? 5 : 0;
    } else if (b1 || b2) {
      double vz = dBodyGetLinearVel(b1 ? b1 : b2)[2];
      sound = vz < -5 ? 6 : vz < -1 ? 5 : 0;
    }
    if (sound) impact_sound_hook(sound);
  }

  for (int k = 0; k < count; ++k) {
    if (!contact_is_a_number(contacts[k].geom)) continue;
    contacts[k].surface = contact_parameters_;
    if (contact_parameters_.mode & dContactFDir1) give_friction_direction(contacts[k]);
    dJointID c = dJointCreateContact(world, contact_group, &contacts[k]);
    dJointAttach(c, b1, b2);
  }
}

void PhysicsWorld::record_contact_pair(dGeomID g1, dGeomID g2) {
  int i1 = object_of_geom(g1);
  int i2 = object_of_geom(g2);
  if (i1 < 0 || i2 < 0 || !owners[i1] || !owners[i2]) return;
  if (owners[i1]->owner == owners[i2]->owner) return;
  contact_partners[i1] = i2 + 1;
  contact_partners[i2] = i1 + 1;
}

static double length3(const dReal* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// A body whose velocity is no longer a number has exploded as surely as a fast one.
bool PhysicsWorld::beyond_limits(const dReal* linear_velocity,
                                 const dReal* angular_velocity) const {
  return !(length3(angular_velocity) <= max_rotation) || !(length3(linear_velocity) <= max_speed);
}

void PhysicsWorld::log_exceeded_limit(int i) const {
  char line[64];
  double rotation = length3(dBodyGetAngularVel(bodies[i]));
  if (!(rotation <= max_rotation)) {
    std::snprintf(line, sizeof line, "%cRotation Exceeded = %3.1f", kGuardColour, rotation);
  } else {
    double speed = length3(dBodyGetLinearVel(bodies[i]));
    std::snprintf(line, sizeof line, "%cSpeed Exceeded = %3.1f", kGuardColour, speed);
  }
  if (g_scene_proxie) g_scene_proxie->log_message(line);
}

bool PhysicsWorld::check_limits() {
  for (int i = 0; i < object_count; ++i) {
    if (!bodies[i] || !beyond_limits(dBodyGetLinearVel(bodies[i]), dBodyGetAngularVel(bodies[i])))
      continue;
    log_exceeded_limit(i);
    return true;
  }
  return false;
}

void PhysicsWorld::stop_all_bodies() {
  if (g_scene_proxie && g_scene_proxie->editor_mode != 0) return;
  for (int i = 0; i < object_count; ++i) {
    dBodyID b = bodies[i];
    if (!b) continue;
    dBodySetLinearVel(b, 0, 0, 0);
    dBodySetAngularVel(b, 0, 0, 0);
    dBodySetForce(b, 0, 0, 0);
    dBodySetTorque(b, 0, 0, 0);
  }
}
