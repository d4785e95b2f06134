// ode.ini: reading, writing, the round trip and what bad input does.

#include "physics_fixture.h"

#include <cmath>
#include <vector>
#include <string>
#include <filesystem>
#include <algorithm>

namespace {

// Checks the settings that a world keeps in ode.ini: the defaults, the exact text written, and
// what is taken from good and bad files. Constructing a PhysicsWorld reads the file, and a created
// world writes it when destroyed, so a test puts the file in place first and constructs a world
// afterwards. Files live in the fixture's data folder, reached through data. The reading cases sit
// in one table, where each row pairs a file's text with a check on the new world and the log line
// it must cause.
class PhysicsSettingsTest : public PhysicsTest {};

// Every field that ode.ini holds, for comparing two worlds.
struct SettingsView {
  uint32_t mode;
  // Ten surface values followed by the three limits of the world itself. A new setting has to be
  // added here, in view and in the loop of expect_same_settings; a list left too short would be
  // filled with zeros and compare equal.
  float values[13];
};

SettingsView view(const PhysicsWorld& w) {
  const ContactSurface& s = w.surface;
  return {s.mode,
          {s.mu, s.mu2, s.bounce, s.bounce_vel, s.soft_erp, s.soft_cfm, s.motion1, s.motion2,
           s.slip1, s.slip2, w.time_step, w.max_speed, w.max_rotation}};
}

void expect_same_settings(const PhysicsWorld& a, const PhysicsWorld& b) {
  SettingsView va = view(a), vb = view(b);
  EXPECT_EQ(va.mode, vb.mode);
  // The field number in the message is the place in the list that view builds: field 0 is mu,
  // field 10 is time_step.
  for (int k = 0; k < 13; ++k) EXPECT_FLOAT_EQ(va.values[k], vb.values[k]) << "field " << k;
}

TEST_F(PhysicsSettingsTest, DefaultsWithoutAFile) {
  EXPECT_FALSE(data.exists("ode.ini"));
  // These are the five flags that settings_text spells out in the next test: SoftERP, SoftCFM,
  // Slip1, Slip2 and Approx1.
  EXPECT_EQ(physics->surface.mode, 0x3198u);
  EXPECT_FLOAT_EQ(physics->surface.mu, 1.0f);
  EXPECT_FLOAT_EQ(physics->surface.soft_erp, 0.8f);
  EXPECT_FLOAT_EQ(physics->surface.soft_cfm, 0.05f);
  EXPECT_FLOAT_EQ(physics->surface.slip1, 0.05f);
  EXPECT_FLOAT_EQ(physics->surface.slip2, 0.05f);
  EXPECT_FLOAT_EQ(physics->time_step, 0.02f);
  EXPECT_FLOAT_EQ(physics->max_speed, 200.0f);
  EXPECT_FLOAT_EQ(physics->max_rotation, 200.0f);
}

TEST_F(PhysicsSettingsTest, DefaultsAreWrittenInTheFileFormat) {
  // The match is exact: blank lines, the bar after the last flag, mu2 before mu, bounce_vel before
  // bounce, and short numbers such as 0.8. A change to the writer's layout has to be made here
  // too.
  EXPECT_EQ(physics->settings_text(),
            "\n// ODE collision paramters\n\n"
            "surface_mode = dContactSoftERP|dContactSoftCFM|dContactSlip1|dContactSlip2|"
            "dContactApprox1|\n\n"
            "surface_mu2 = 0\nsurface_mu = 1\nsurface_bounce_vel = 0\nsurface_bounce = 0\n"
            "surface_soft_erp = 0.8\nsurface_soft_cfm = 0.05\nsurface_motion1 = 0\n"
            "surface_motion2 = 0\nsurface_slip1 = 0.05\nsurface_slip2 = 0.05\n\n"
            "time_step = 0.02\nmax_speed = 200\nmax_rotation = 200\n");
}

TEST_F(PhysicsSettingsTest, RoundTripThroughTheFile) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // world as their argument.
    void (*change)(PhysicsWorld&);
  };
  const Case cases[] = {
      {"defaults", [](PhysicsWorld&) {}},
      {"every flag and value changed",
       [](PhysicsWorld& w) {
         // The values lie inside the ranges that reading allows; one outside would be moved to its
         // limit and the round trip would fail. motion2 is negative because surface motion may be.
         w.surface = {0x31FF, 0.7f, 0.3f, 0.25f, 0.125f, 0.6f, 0.001f, 0.5f, -0.5f, 0.02f, 0.03f};
         w.time_step = 0.019f;
         w.max_speed = 150.5f;
         w.max_rotation = 99.0f;
       }},
      {"no flags at all", [](PhysicsWorld& w) { w.surface.mode = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(*physics);
    ASSERT_TRUE(physics->save_settings());
    PhysicsWorld read_back;  // reads ode.ini
    expect_same_settings(read_back, *physics);
    // Puts the defaults back, so the next case changes those and not the values of the case
    // before.
    physics->set_defaults();
  }
}

TEST_F(PhysicsSettingsTest, DestructorWritesAndConstructorReads) {
  {
    // The inner block ends this world's life before the file is looked at, because the writing
    // happens in the destructor.
    PhysicsWorld w;
    w.create();
    w.time_step = 0.019f;  // as the guard leaves it
  }
  ASSERT_TRUE(data.exists("ode.ini"));
  // A float holds only something close to 0.019, so the writer has to round to the short form for
  // this text to appear.
  EXPECT_NE(data.read("ode.ini").find("time_step = 0.019\n"), std::string::npos);
  PhysicsWorld again;
  EXPECT_FLOAT_EQ(again.time_step, 0.019f);
}

// What one file gives, relative to the defaults, and what the log must say about it.
struct ReadCase {
  const char* what;
  const char* file;
  // Looks at a world freshly constructed from the file, so a field that the file does not mention
  // must hold its default.
  void (*expect)(const PhysicsWorld&);
  const char* logged;  // null: nothing about the file is logged
};

// Bad values are treated in two ways. The time step, bounce, softness, friction and slip are moved
// to the nearest limit, so a step of 3 becomes 0.1 and one of 0 becomes 0.005. Unreadable numbers
// and speed limits that are not positive are dropped, and the default stays.
const ReadCase kReadCases[] = {
    {"one key, the rest default", "surface_mu = 0.5\n",
     [](const PhysicsWorld& w) {
       EXPECT_FLOAT_EQ(w.surface.mu, 0.5f);
       EXPECT_EQ(w.surface.mode, 0x3198u);
       EXPECT_FLOAT_EQ(w.time_step, 0.02f);
     },
     nullptr},
    {"mode replaces the default flags", "surface_mode = dContactBounce|dContactSoftCFM\n",
     [](const PhysicsWorld& w) { EXPECT_EQ(w.surface.mode, 0x014u); }, nullptr},
    {"no blanks around =", "surface_mu2=0.3\n",
     [](const PhysicsWorld& w) {
       EXPECT_FLOAT_EQ(w.surface.mu2, 0.3f);
       // surface_mu is the beginning of surface_mu2, so a search for the shorter key alone would
       // also hit this line and change mu to 0.3.
       EXPECT_FLOAT_EQ(w.surface.mu, 1.0f);
     },
     nullptr},
    {"mu2 and bounce_vel are not taken for mu and bounce",
     "surface_bounce_vel = 0.4\nsurface_bounce = 0.6\n",
     [](const PhysicsWorld& w) {
       EXPECT_FLOAT_EQ(w.surface.bounce_vel, 0.4f);
       EXPECT_FLOAT_EQ(w.surface.bounce, 0.6f);
     },
     nullptr},
    {"key after other text is recognised, its value not read", "x surface_mu = 2\n",
     [](const PhysicsWorld& w) { EXPECT_FLOAT_EQ(w.surface.mu, 1.0f); },
     "line 1: the value of surface_mu cannot be read"},
    {"garbage number", "surface_soft_erp = lots\n",
     [](const PhysicsWorld& w) { EXPECT_FLOAT_EQ(w.surface.soft_erp, 0.8f); },
     "the value of surface_soft_erp cannot be read"},
    {"not a number", "surface_mu = nan\n",
     [](const PhysicsWorld& w) { EXPECT_FLOAT_EQ(w.surface.mu, 1.0f); },
     "the value of surface_mu cannot be read"},
    {"zero step raised", "time_step = 0\n",
     [](const PhysicsWorld& w) { EXPECT_FLOAT_EQ(w.time_step, 0.005f); },
     "time_step 0 is out of 0.005..0.1, 0.005 used"},
    {"negative step raised", "time_step = -0.02\n",
     [](const PhysicsWorld& w) { EXPECT_FLOAT_EQ(w.time_step, 0.005f); },
     "time_step -0.02 is out of 0.005..0.1, 0.005 used"},
    {"tiny step raised", "time_step = 0.0001\n",
     [](const PhysicsWorld& w) { EXPECT_FLOAT_EQ(w.time_step, 0.005f); }, "0.005 used"},
    {"huge step lowered", "time_step = 3\n",
     [](const PhysicsWorld& w) { EXPECT_FLOAT_EQ(w.time_step, 0.1f); }, "0.1 used"},
    {"negative softness raised to 0", "surface_soft_cfm = -1\n",
     [](const PhysicsWorld& w) { EXPECT_FLOAT_EQ(w.surface.soft_cfm, 0.0f); },
     "surface_soft_cfm -1 is out of its range, 0 used"},
    {"error reduction above 1 lowered", "surface_soft_erp = 50\n",
     [](const PhysicsWorld& w) { EXPECT_FLOAT_EQ(w.surface.soft_erp, 1.0f); },
     "surface_soft_erp 50 is out of its range, 1 used"},
    {"bounce kept in 0..1", "surface_bounce = 1.5\nsurface_bounce_vel = -2\n",
     [](const PhysicsWorld& w) {
       // Both ends are covered: 1.5 comes down to 1 and -2 comes up to 0. The row's log text names
       // the second of the two.
       EXPECT_FLOAT_EQ(w.surface.bounce, 1.0f);
       EXPECT_FLOAT_EQ(w.surface.bounce_vel, 0.0f);
     },
     "surface_bounce_vel -2 is out of its range, 0 used"},
    {"negative friction and slip raised to 0",
     "surface_mu = -3\nsurface_mu2 = -1\nsurface_slip1 = -0.5\nsurface_slip2 = -0.5\n",
     [](const PhysicsWorld& w) {
       // Four lines of one file are corrected one after the other, and the row looks for the
       // message of the last, so reading goes on after a bad value.
       EXPECT_FLOAT_EQ(w.surface.mu, 0.0f);
       EXPECT_FLOAT_EQ(w.surface.mu2, 0.0f);
       EXPECT_FLOAT_EQ(w.surface.slip1, 0.0f);
       EXPECT_FLOAT_EQ(w.surface.slip2, 0.0f);
     },
     "surface_slip2 -0.5 is out of its range, 0 used"},
    {"surface motion may be negative", "surface_motion1 = -4\n",
     [](const PhysicsWorld& w) { EXPECT_FLOAT_EQ(w.surface.motion1, -4.0f); }, nullptr},
    {"zero speed limit", "max_speed = 0\n",
     [](const PhysicsWorld& w) { EXPECT_FLOAT_EQ(w.max_speed, 200.0f); },
     "max_speed 0 is not positive"},
    {"negative rotation limit", "max_rotation = -5\n",
     [](const PhysicsWorld& w) { EXPECT_FLOAT_EQ(w.max_rotation, 200.0f); },
     "max_rotation -5 is not positive"},
    {"only unknown flags give no flags", "surface_mode = dContactSoftness\n",
     [](const PhysicsWorld& w) { EXPECT_EQ(w.surface.mode, 0u); },
     "no known contact flag, surface_mode 0"},
    {"unknown flags beside known ones", "surface_mode = dContactBounce | dContactBogus\n",
     [](const PhysicsWorld& w) { EXPECT_EQ(w.surface.mode, 0x004u); },
     "unknown contact flag \"dContactBogus\""},
    {"an empty mode is no flags", "surface_mode = \n",
     [](const PhysicsWorld& w) { EXPECT_EQ(w.surface.mode, 0u); }, nullptr},
    {"Approx0 adds nothing", "surface_mode = dContactApprox0|dContactMu2\n",
     [](const PhysicsWorld& w) { EXPECT_EQ(w.surface.mode, 0x001u); }, nullptr},
    {"a line without a key", "gravity = 3\nsurface_mu = 0.25\n",
     [](const PhysicsWorld& w) { EXPECT_FLOAT_EQ(w.surface.mu, 0.25f); },
     "line 1: no setting in \"gravity = 3\""},
    {"CR alone ends lines", "surface_mu = 0.5\rtime_step = 0.03\r",
     [](const PhysicsWorld& w) {
       // Both settings must arrive, which shows that the text is split at a lone CR.
       EXPECT_FLOAT_EQ(w.surface.mu, 0.5f);
       EXPECT_FLOAT_EQ(w.time_step, 0.03f);
     },
     nullptr},
    {"CR LF line ends", "\r\n// comment\r\nmax_speed = 50\r\n",
     [](const PhysicsWorld& w) { EXPECT_FLOAT_EQ(w.max_speed, 50.0f); }, nullptr},
    {"a line longer than 255 characters counts up to there",
     "surface_mu = 0.5                                                                        "
     "                                                                                        "
     "                                                                                        "
     "time_step = 0.03\n",
     [](const PhysicsWorld& w) {
       EXPECT_FLOAT_EQ(w.surface.mu, 0.5f);
       // time_step stands beyond the 255 characters that count, so its 0.03 has no effect and the
       // default remains. Nothing is logged about the part cut off.
       EXPECT_FLOAT_EQ(w.time_step, 0.02f);
     },
     nullptr},
};

TEST_F(PhysicsSettingsTest, ReadingTable) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.what);
    // The file has to be in place before the world is constructed below, since the constructor is
    // what reads it.
    data.write("ode.ini", c.file);
    // The log grows over all the cases. Its length is noted here so that only text added by this
    // case is searched; otherwise a message from an earlier row could satisfy this one or spoil a
    // row that expects silence.
    const int log_before = d3d_app->log_length();
    PhysicsWorld w;
    c.expect(w);
    std::string logged = log_text().substr(log_before);
    if (c.logged) {
      EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
      // Beside its own message, a complaint must say which line of the file it is about.
      EXPECT_NE(logged.find("ode.ini line"), std::string::npos) << logged;
    } else {
      EXPECT_EQ(logged.find("ode.ini"), std::string::npos) << logged;
    }
  }
}

TEST_F(PhysicsSettingsTest, UnwritableFileIsLoggedAndLeavesNothingBehind) {
  // With a file inside it, ode.ini is a folder that is not empty, so it can neither be opened for
  // writing nor be replaced by a finished file.
  data.write("ode.ini/blocker", "");  // a folder where the file should be
  // Lists the folder anew on each call, so that the state before and after the failed save can be
  // compared.
  auto entries = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(data.path()))
      names.push_back(e.path().lexically_relative(data.path()).string());
    // A directory iterator promises no order, so the names are sorted before two listings are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
  };
  std::vector<std::string> before = entries();
  EXPECT_FALSE(physics->save_settings());
  EXPECT_NE(log_text().find("Could not write ode.ini"), std::string::npos);
  EXPECT_EQ(entries(), before);  // no temporary file stays behind, the folder is untouched
}

}  // namespace
