#include "shell/scene.h"

#include "audio/joystick.h"
#include "audio/sound_manager.h"
#include "gui/gui_manager.h"
#include "platform/headless_platform.h"
#include "platform/null_render_device.h"
#include "platform/virtual_keys.h"
#include "render/d3d_app.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "shell/app.h"
#include "support/bundled_world_fixture.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// Stand-ins for the two toolbars. Closing the scene-edit one ends edit mode, as the real one does.
int g_edit_closings = 0;
int scene_edit_stand_in(Window* w, int message) {
  if (message == GM_CREATE) w->build_frame(0.5f, -0.5f, 0.8f, 0.5f, FRAME_DIALOG);
  if (message == GM_CLOSE) {
    ++g_edit_closings;
    g_scene_proxie->editor_mode = 0;
  }
  return 0;
}
int tools_stand_in(Window* w, int message) {
  if (message == GM_CREATE) w->build_frame(0.8f, -0.5f, 1.0f, 0.5f, FRAME_DIALOG);
  return 0;
}

struct KeysFixture : BundledWorldFixture {
  void SetUp() override {
    clear_screen_procedures();
    set_screen_procedure(ScreenId::scene_edit, scene_edit_stand_in);
    set_screen_procedure(ScreenId::tools, tools_stand_in);
    g_edit_closings = 0;
    start(true);
    scene().tick();  // into the simulation: the Tools toolbar shows
  }
  void TearDown() override {
    BundledWorldFixture::TearDown();
    clear_screen_procedures();
  }
  static bool shown(WindowProcedure p) {
    Window* w = g_gui->find_dialog(p);
    return w && w->visible;
  }
  // A key press as the window procedure hands it on, with the status text it left. Shift is
  // what the key event carries; held_now is the state when the event is handled.
  std::string press(int key, bool shift = false, bool held_now = false) {
    platform.set_key_held(VK_SHIFT, held_now);
    Event e;
    e.kind = EventKind::key_down;
    e.key = key;
    e.shift = shift;
    g_scene_proxie->status_text[0] = '\0';
    window_procedure(e);
    platform.set_key_held(VK_SHIFT, false);
    return g_scene_proxie->status_text;
  }
};

TEST_F(KeysFixture, SimRateKeysStopAtTheirLimits) {
  struct Case {
    float rate;
    int key;
    float expected;
  } cases[] = {{1, VK_F3, 1}, {1, VK_F4, 2}, {12, VK_F4, 12}, {12, VK_F3, 11}, {2.7f, VK_F4, 3}};
  for (const Case& c : cases) {
    g_scene_proxie->sim_rate = c.rate;
    std::string status = press(c.key);
    EXPECT_EQ(g_scene_proxie->sim_rate, c.expected) << c.rate;
    EXPECT_EQ(status, "Sim rate x " + std::to_string(static_cast<int>(c.expected)));
  }
}

TEST_F(KeysFixture, RunStepStopAndEditMode) {
  ASSERT_TRUE(scene().add_robot("cart.cfg", false));
  ASSERT_TRUE(scene().add_robot("car.cfg", false));
  Robot& a = *scene().robots[0];
  Robot& b = *scene().robots[1];
  b.running = 1;
  app->d3d_app->paused = 1;
  press('E');  // the scene-edit toolbar instead of the Tools toolbar
  EXPECT_TRUE(shown(scene_edit_stand_in));
  EXPECT_FALSE(shown(tools_stand_in));
  g_scene_proxie->editor_mode = 0x100 | 3;
  press(VK_F5, true);
  EXPECT_EQ(a.running, 1);  // each robot is inverted on its own
  EXPECT_EQ(b.running, 0);
  EXPECT_EQ(g_scene_proxie->debug_run, 1);
  EXPECT_EQ(app->d3d_app->paused, 0);
  // Edit mode ended by closing its toolbar, and the Tools toolbar is back.
  EXPECT_EQ(g_edit_closings, 1);
  EXPECT_FALSE(shown(scene_edit_stand_in));
  EXPECT_TRUE(shown(tools_stand_in));
  EXPECT_EQ(g_scene_proxie->editor_mode, 0);
  press(VK_F5);
  EXPECT_EQ(a.running, 0);
  EXPECT_EQ(g_scene_proxie->debug_run, 0);

  press(VK_F6);
  EXPECT_EQ(a.running, 1);
  EXPECT_EQ(a.single_step, 1);
  EXPECT_EQ(b.single_step, 1);

  g_scene_proxie->log_message("old line");
  press(VK_F8);
  EXPECT_EQ(a.running, 0);
  EXPECT_EQ(b.running, 0);
  EXPECT_EQ(g_scene_proxie->log_count, 0);
}

TEST_F(KeysFixture, TabCyclesTheRobotsAndF2CyclesTheCamera) {
  ASSERT_TRUE(scene().add_robot("cart.cfg", false));
  ASSERT_TRUE(scene().add_robot("car.cfg", false));
  EXPECT_EQ(press(VK_TAB), "CART.CFG Selected");
  EXPECT_EQ(scene().selected_robot, scene().robots[0]);
  EXPECT_EQ(scene().camera_mode, 0);
  EXPECT_TRUE(scene().camera.is_chasing());
  press(VK_TAB);
  EXPECT_EQ(scene().selected_robot, scene().robots[1]);
  press(VK_TAB);
  EXPECT_EQ(scene().selected_robot, scene().robots[0]);

  int modes[3];
  for (int& m : modes) {
    press(VK_F2);
    m = scene().camera_mode;
  }
  EXPECT_EQ(modes[0], 1);
  EXPECT_EQ(modes[1], 2);
  EXPECT_TRUE(scene().camera.is_mounted() || modes[2] == 0);
  EXPECT_EQ(modes[2], 0);  // chase -> free -> mounted -> chase
  EXPECT_TRUE(scene().camera.is_chasing());
}

// A quick Shift+key: Shift is let go before the event is handled, or pressed only after the key.
TEST_F(KeysFixture, ShiftIsTheOneTheKeyEventCarries) {
  press('W', true, false);
  EXPECT_EQ(app->d3d_app->wireframe, 1);
  press('W', false, true);
  EXPECT_EQ(app->d3d_app->wireframe, 1);
  ASSERT_TRUE(scene().add_robot("cart.cfg", false));
  press(VK_F5, true, false);
  EXPECT_EQ(g_scene_proxie->debug_run, 1);
  press(VK_F5, false, true);
  EXPECT_EQ(g_scene_proxie->debug_run, 0);
}

TEST_F(KeysFixture, ShiftLettersAndTheFocusRule) {
  EXPECT_EQ(press('S', true), "Sound Disabled");
  EXPECT_EQ(g_sound->sound_on, 0);
  EXPECT_EQ(press('S', true), "Sound Enabled");
  EXPECT_EQ(g_sound->sound_on, 1);
  EXPECT_EQ(press('S'), "");  // without Shift, S belongs to the structure panel
  press('W', true);
  EXPECT_EQ(app->d3d_app->wireframe, 1);

  g_scene_proxie->gui_list_focus = 1;  // a list has the keyboard: letters do nothing here
  press('W', true);
  EXPECT_EQ(app->d3d_app->wireframe, 1);
  ASSERT_TRUE(scene().add_robot("cart.cfg", false));
  press(VK_F5);
  EXPECT_EQ(scene().robots[0]->running, 1);  // function keys still work
}

}  // namespace

namespace {

// The joystick's buttons 0 to 5 of device 0 run the shell's actions from start-up on.
TEST_F(KeysFixture, JoystickActionsRunAndStopAndReset) {
  ASSERT_TRUE(scene().add_robot("cart.cfg", false));
  ASSERT_TRUE(scene().add_robot("car.cfg", false));
  Robot& cart = *scene().robots[0];
  auto fire = [&](int action) {
    g_scene_proxie->status_text[0] = '\0';
    EXPECT_TRUE(g_joystick->button_action(action + 1, 1000))
        << action;  // button action of device 0
    return std::string(g_scene_proxie->status_text);
  };
  app->d3d_app->paused = 1;
  EXPECT_EQ(fire(0), "Program Running");
  EXPECT_EQ(app->d3d_app->paused, 0);
  EXPECT_EQ(cart.running, 1);
  EXPECT_EQ(scene().robots[1]->running, 1);
  EXPECT_EQ(fire(0), "Program Stopped");
  EXPECT_EQ(cart.running, 0);

  ASSERT_GT(cart.input_count, 0);
  cart.set_input(0, 5.0f);
  ASSERT_NE(cart.inputs.value[0], 0.0f);
  app->d3d_app->paused = 1;
  fire(1);
  EXPECT_EQ(app->d3d_app->paused, 0);
  EXPECT_EQ(cart.inputs.value[0], 0.0f);
  for (int action = 2; action <= 5; ++action) EXPECT_EQ(fire(action), "") << action;
}

}  // namespace

namespace {

// Shift+W switches the fill mode of the very next frame, and back. The world's draws show it:
// the GUI pass draws solid and leaves the world's fill mode set behind it, so the state at the
// end of a frame alone would not tell a world drawn a frame late.
TEST_F(KeysFixture, WireframeTakesEffectOnTheNextFrame) {
  ASSERT_NE(app->d3d_app->device, nullptr);
  ASSERT_TRUE(app->d3d_app->device->is_null());
  auto& device = static_cast<NullRenderDevice&>(*app->d3d_app->device);
  struct Frame {
    int draws, wireframe_draws;
  };
  auto frame = [&] {
    Frame before{device.draws, device.wireframe_draws};
    scene().render();
    return Frame{device.draws - before.draws, device.wireframe_draws - before.wireframe_draws};
  };
  Frame solid = frame();
  ASSERT_GT(solid.draws, 0);
  EXPECT_EQ(solid.wireframe_draws, 0);
  EXPECT_EQ(device.render_state(RS_FILLMODE), static_cast<uint32_t>(FILL_SOLID));
  press('W', true);
  EXPECT_GT(frame().wireframe_draws, 0);
  EXPECT_EQ(device.render_state(RS_FILLMODE), static_cast<uint32_t>(FILL_WIREFRAME));
  press('W', true);
  EXPECT_EQ(frame().wireframe_draws, 0);
  EXPECT_EQ(device.render_state(RS_FILLMODE), static_cast<uint32_t>(FILL_SOLID));
}

}  // namespace
