#pragma once
// The surface parameters every contact uses, with its mode flags in the values that ode.ini and
// the program's fields have always used. The installed ODE numbers some flags differently, so
// the mode is translated when contacts are made (ode_contact_mode).

#include <cstdint>

enum ContactFlag : uint32_t {
  kContactMu2 = 0x001,
  kContactFDir1 = 0x002,
  kContactBounce = 0x004,
  kContactSoftERP = 0x008,
  kContactSoftCFM = 0x010,
  kContactMotion1 = 0x020,
  kContactMotion2 = 0x040,
  kContactSlip1 = 0x080,
  kContactSlip2 = 0x100,
  kContactApprox1 = 0x3000,
};

constexpr uint32_t kDefaultContactMode =
    kContactSoftERP | kContactSoftCFM | kContactSlip1 | kContactSlip2 | kContactApprox1;  // 0x3198

struct ContactSurface {
  uint32_t mode = kDefaultContactMode;
  float mu = 1.0f;
  float mu2 = 0.0f;
  float bounce = 0.0f;
  float bounce_vel = 0.0f;
  float soft_erp = 0.8f;
  float soft_cfm = 0.05f;
  float motion1 = 0.0f;
  float motion2 = 0.0f;
  float slip1 = 0.05f;
  float slip2 = 0.05f;
};

// A flag as it is named in ode.ini; Approx0 is recognised and adds nothing.
struct ContactFlagName {
  const char* name;
  uint32_t value;
};
constexpr int kContactFlagNames = 11;
extern const ContactFlagName kContactFlagNameTable[kContactFlagNames];

// The mode in the installed ODE's constants.
int ode_contact_mode(uint32_t mode);
