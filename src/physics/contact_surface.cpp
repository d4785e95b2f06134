/*
 * Ties the program's own contact flag bits to their names in the settings text and, through a
 * second table, to the bits the installed ODE expects.
 */
#include "physics/contact_surface.h"

#include <ode/ode.h>

const ContactFlagName kContactFlagNameTable[kContactFlagNames] = {
    {"dContactMu2", kContactMu2},         {"dContactFDir1", kContactFDir1},
    {"dContactBounce", kContactBounce},   {"dContactSoftERP", kContactSoftERP},
    {"dContactSoftCFM", kContactSoftCFM}, {"dContactMotion1", kContactMotion1},
    {"dContactMotion2", kContactMotion2}, {"dContactSlip1", kContactSlip1},
    {"dContactSlip2", kContactSlip2},     {"dContactApprox0", 0},
    {"dContactApprox1", kContactApprox1},
};

// Bits that neither the table nor the approximation test knows are dropped. The default 0x3198
// gives ODE's soft ERP, soft CFM, slip 1 and slip 2 flags, and its 0x3000 part adds both
// approximation flags.
int ode_contact_mode(uint32_t mode) {
  struct Pair {
    uint32_t ours;
    int ode;
  };
  static const Pair kPairs[] = {
      {kContactMu2, dContactMu2},         {kContactFDir1, dContactFDir1},
      {kContactBounce, dContactBounce},   {kContactSoftERP, dContactSoftERP},
      {kContactSoftCFM, dContactSoftCFM}, {kContactMotion1, dContactMotion1},
      {kContactMotion2, dContactMotion2}, {kContactSlip1, dContactSlip1},
      {kContactSlip2, dContactSlip2},
  };
  int out = 0;
  for (const Pair& p : kPairs)
    if (mode & p.ours) out |= p.ode;
  // Either bit of the old approximation pair asks for the friction pyramid on both directions.
  if (mode & kContactApprox1) out |= dContactApprox1_1 | dContactApprox1_2;
  return out;
}
