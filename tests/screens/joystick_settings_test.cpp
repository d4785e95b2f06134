// Joystick properties and buttons on SDL's virtual controllers: sources, gains, directions and
// axes; the dead zone; bindings made by pressing a button; and both dialogs without a
// controller.

#include "screens/settings_screens.h"

#include "audio/joystick.h"
#include "render/d3d_app.h"
#include "render/gui_command.h"
#include "screens/screens.h"
#include "shell/app.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Children of the axes dialog in the order they are built.
constexpr int kDeadZoneSlider = 0, kDeviceList = 1, kFirstGain = 2,
              kFirstCombo = 9;  // slider 1's combo first

// Starts without a controller; tests that need one call attach_controller() first. A null stick
// means none was attached, and TearDown relies on that.
struct JoystickSettings : SettingsScreens {
  SDL_Joystick* stick = nullptr;

  // A virtual controller with the seven sources, 16 buttons and a hat, read by the program.
  void attach_controller() {
    // Lets SDL report joystick input to a program whose window does not have the focus, as in a
    // test run.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    app->set_joystick_devices(std::unique_ptr<JoystickDevices>(create_sdl_joystick_devices()));
    // The virtual device is attached before init(), which has to find and open it.
    ASSERT_GE(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 7, 16, 1), 0)
        << SDL_GetError();
    ASSERT_EQ(g_joystick->init(false), RESULT_OK);
    // SDL finds a joystick by instance ID only once it has been opened, so a non-null result also
    // shows that init() opened it. The pointer is borrowed and not closed here.
    stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(0));
    ASSERT_NE(stick, nullptr);
    g_d3d_app->use_joystick = 1;
  }
  void TearDown() override {
    if (stick) {
      // The program lets go of the device before SDL takes it away, and the base class tears down
      // last because g_joystick is still needed here.
      g_joystick->release();
      SDL_JoystickDetachVirtual(0);
    }
    SettingsScreens::TearDown();
  }
  void poll() {
    float pitch = 0, yaw = 0;
    g_joystick->poll(pitch, yaw);
  }
  // The order carries a press all the way through: SDL gets the button state, the poll reads it
  // into g_joystick, and the frame lets the open dialog act on it. Buttons count from 0 here but
  // from 1 in the bindings and texts.
  void press(int button, bool down) {
    SDL_JoystickSetVirtualButton(stick, button, down ? 1 : 0);
    poll();
    frame();
  }
  Window* open_axes() { return open(GUI_CMD_OPEN_JOYSTICK, screen_joystick_properties); }
  Window* open_buttons() { return open(GUI_CMD_OPEN_JOYSTICK_BUTTONS, screen_joystick_buttons); }
  // The combo of source s (1 X .. 7 slider 1): the combos come bottom row first.
  static Window& combo(Window& w, int s) { return *w.children[kFirstCombo + 7 - s]; }
  // Gains stand in source order, unlike the combos: source 1 is child 2 and source 7 is child 8,
  // while their combos are children 15 and 9.
  static Window& gain(Window& w, int s) { return *w.children[kFirstGain + s - 1]; }
  // Opens a combo by its arrow and clicks its item, as a user chooses an axis.
  void choose_axis(Window& w, int s, int item) {
    Window& c = combo(w, s);
    Control& arrow = *c.first_control(CTRL_ARROW_DOWN);
    click_at(c, (arrow.x1 + arrow.x2) / 2, (arrow.y1 + arrow.y2) / 2);
    frame();
    // The opened list is taken as the combo's last child, so the frame after the arrow click has
    // to come first. The item number is the axis number.
    click_item(*c.children[c.child_count - 1], item);
  }
  static std::string combo_text(Window& w, int s) {
    return combo(w, s).first_control(CTRL_COMBO_FIELD)->text;
  }
  // Reads axis_map backwards: the map holds a source code for an axis, and this gives the axes
  // that hold the code. An empty result means the source drives nothing.
  std::vector<int> axes_fed_by(int code) const {
    std::vector<int> axes;
    for (int a = 0; a < kJoystickAxes; ++a)
      if (g_joystick->axis_map[a] == code) axes.push_back(a);
    return axes;
  }
  static std::string item(const Window& list, int i) {
    return list.controls[list.first_item_index() + i]->text;
  }
};

TEST_F(JoystickSettings, WithoutAControllerBothDialogsOpenAndTheDevicePartsDoNothing) {
  // Recognisable values set beforehand, so that any write by the clicks below would be seen.
  g_joystick->axis_map[0] = 1;
  g_joystick->enabled_axes[0] = 0x03;
  Window* w = open_axes();
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(w->first_control(CTRL_TITLE)->text, "Joystick properties");
  EXPECT_EQ(w->children[kDeviceList]->list_count(), 0);
  click_control(*w, CTRL_BUTTON, "Set Defaults");
  click_control(*w, CTRL_CHECK_BOX, "Z Axis");
  // With a controller this would put source 2 on axis 4, and the slider move would set a gain of
  // 30 / 150 = 0.2; the checks expect 0 and 1.0 to stay.
  choose_axis(*w, 2, 4);
  set_slider(gain(*w, 1), 30);
  EXPECT_EQ(g_joystick->axis_map[0], 1);  // kept for the controller that is not plugged in
  EXPECT_EQ(g_joystick->axis_map[4], 0);
  EXPECT_EQ(g_joystick->enabled_axes[0], 0x03);
  EXPECT_FLOAT_EQ(g_joystick->source_gain[0][0], 1.0f);
  click_control(*w, CTRL_CHECK_BOX, "Relative Control");  // the switches still work
  EXPECT_TRUE(g_joystick->relative);

  Window* b = open_buttons();
  ASSERT_NE(b, nullptr);
  click_item(*b->children[0], 3);
  frame();
  click_control(*b, CTRL_BUTTON, "Clear Selected");
  EXPECT_EQ(g_joystick->action_binding[3], 0);
  // An action without a binding shows its bare name, with no button or joystick after it.
  EXPECT_EQ(item(*b->children[0], 3), g_joystick->action_names[3]);
}

TEST_F(JoystickSettings, ChoosingAnAxisMovesTheSourceAndTheStickDrivesTheNewAxis) {
  attach_controller();
  Window* w = open_axes();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->children[kDeviceList]->list_count(), 1);
  EXPECT_EQ(combo_text(*w, 1), "Axis_0");  // the default map
  EXPECT_EQ(combo_text(*w, 5), "[Empty]");
  choose_axis(*w, 1, 5);
  EXPECT_EQ(axes_fed_by(1), std::vector<int>{5});
  EXPECT_EQ(combo_text(*w, 1), "Axis_5");
  // 32767 is the largest value an SDL axis can report, a full deflection.
  SDL_JoystickSetVirtualAxis(stick, 0, 32767);
  // Polled repeatedly and checked only against 0.5, so the test does not ask that a single poll
  // bring the axis to its full value.
  for (int i = 0; i < 20; ++i) poll();
  EXPECT_TRUE(g_joystick->axis_active[5]);
  EXPECT_GT(g_joystick->axis_value[5], 0.5f);
  EXPECT_FALSE(g_joystick->axis_active[0]);
  choose_axis(*w, 2, 5);  // Y takes axis 5 from X
  EXPECT_EQ(axes_fed_by(2), std::vector<int>{5});
  EXPECT_TRUE(axes_fed_by(1).empty());
  // An axis has one source, so axis_map[5] going from 1 to 2 leaves X without an axis, and X's
  // combo must follow although nobody touched it.
  EXPECT_EQ(combo_text(*w, 1), "[Empty]");
  // The axes take items 0 to kJoystickAxes - 1, so this index is the entry after them.
  choose_axis(*w, 2, kJoystickAxes);  // "[Empty]"
  EXPECT_TRUE(axes_fed_by(2).empty());
}

TEST_F(JoystickSettings, GainSlidersAndReverseBoxesGiveTheSourcesGainAndDirection) {
  attach_controller();
  struct Case {
    int source;
    float position;
    bool reverse;
    float gain;
  };
  // The gain is the position divided by 150, negative when reversed: 255 gives 1.7, and 75 with
  // the box ticked gives -0.5.
  const Case cases[] = {{1, 150, false, 1.0f},
                        {1, 255, false, 1.7f},
                        {2, 75, true, -0.5f},
                        {7, 0, false, 0.0f},
                        {6, 255, true, -1.7f}};
  Window* w = open_axes();
  ASSERT_NE(w, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Control* reverse = nullptr;
    int n = 0;
    for (int i = 0; i < w->control_count; ++i)
      if (w->controls[i]->text && std::string(w->controls[i]->text) == "Reverse" && ++n == c.source)
        reverse = w->controls[i];
    ASSERT_NE(reverse, nullptr);
    // Clicked only when it differs, because a click toggles and the box keeps its state between
    // cases.
    if (reverse->state != c.reverse)
      click_at(*w, (reverse->x1 + reverse->x2) / 2, (reverse->y1 + reverse->y2) / 2);
    set_slider(gain(*w, c.source), c.position);
    // Gains are not stored by source number, so the row has to be asked for.
    int storage = Joystick::storage_of_source(c.source);
    EXPECT_NEAR(g_joystick->source_gain[storage][0], c.gain, 1e-5f);
    w = open_axes();  // shown again from the stored gain
    // The sign goes to the box and the size to the slider: -0.5 comes back as 75.
    EXPECT_NEAR(gain(*w, c.source).slider_get(), c.position, 0.01f);
  }
}

TEST_F(JoystickSettings, TheDeadZoneBoxKeepsTheSlidersValueAndUntickingStoresNought) {
  g_joystick->dead_zone = 0.0f;
  Window* w = open_axes();
  ASSERT_NE(w, nullptr);
  // slider_set() moves the slider without notifying the dialog, so ticking the box has to read the
  // position itself: 51 / 255 = 0.2.
  w->children[kDeadZoneSlider]->slider_set(51);  // moved without the dialog knowing yet
  click_control(*w, CTRL_CHECK_BOX, "Dead Zone");
  EXPECT_NEAR(g_joystick->dead_zone, 0.2f, 1e-5f);
  click_control(*w, CTRL_CHECK_BOX, "Dead Zone");
  EXPECT_EQ(g_joystick->dead_zone, 0.0f);
  set_slider(*w->children[kDeadZoneSlider], 102);
  EXPECT_NEAR(g_joystick->dead_zone, 0.4f, 1e-5f);
  // Moving the slider off nought ticks the box, which the click before had cleared.
  EXPECT_TRUE(find(*w, CTRL_CHECK_BOX, "Dead Zone")->state);
}

TEST_F(JoystickSettings, SetDefaultsReadsEverySourceAndMapsTheUsualAxes) {
  attach_controller();
  // The settings are put wrong on purpose, so that each check below needs "Set Defaults" or
  // "Enabled" to have acted.
  g_joystick->enabled_axes[0] = 0;
  g_joystick->axis_map[9] = 2;
  g_joystick->source_gain[1][0] = -0.3f;
  g_d3d_app->use_joystick = 0;
  Window* w = open_axes();
  ASSERT_NE(w, nullptr);
  click_control(*w, CTRL_BUTTON, "Set Defaults");
  EXPECT_EQ(g_joystick->enabled_axes[0], g_joystick->device_axes[0]);
  // The elements not listed are zero, so the stray source on axis 9 must be gone as well.
  const uint16_t expected[kJoystickAxes] = {1, 2, 3, 6};
  EXPECT_EQ(std::vector<uint16_t>(g_joystick->axis_map, g_joystick->axis_map + kJoystickAxes),
            std::vector<uint16_t>(expected, expected + kJoystickAxes));
  EXPECT_FLOAT_EQ(g_joystick->source_gain[1][0], 1.0f);
  EXPECT_TRUE(find(*w, CTRL_CHECK_BOX, "POV Hat")->state);
  click_control(*w, CTRL_BUTTON, "Enabled");
  EXPECT_EQ(g_d3d_app->use_joystick, 1);
  click_control(*w, CTRL_CHECK_BOX, "Z Axis");  // any other click stores the boxes
  // The defaults ticked the boxes, so this click clears Z, whose bit is 0x04, and leaves the other
  // axes of the device enabled.
  EXPECT_EQ(g_joystick->enabled_axes[0], g_joystick->device_axes[0] & ~0x04);
}

TEST_F(JoystickSettings, APressedButtonBindsTheSelectedActionOnceAndMovesFromAnother) {
  attach_controller();
  Window* b = open_buttons();
  ASSERT_NE(b, nullptr);
  Window& list = *b->children[0];
  EXPECT_EQ(item(list, 0), std::string(g_joystick->action_names[0]) + " - Btn 1 - Joy 1");
  press(4, true);  // held with no action selected: only listed
  // Button index 4 is "Btn 5"; action 2 keeps its default binding, 3.
  EXPECT_EQ(g_joystick->action_binding[2], 3);
  // Released first, so that the press after the selection is a new one.
  press(4, false);
  click_item(list, 2);
  press(4, true);
  EXPECT_EQ(g_joystick->action_binding[2], 5);
  EXPECT_EQ(g_joystick->action_binding[4], 0);  // button 5 served action 4 before
  EXPECT_EQ(item(list, 4), g_joystick->action_names[4]);
  EXPECT_EQ(item(list, 2), std::string(g_joystick->action_names[2]) + " - Btn 5 - Joy 1");
  // The selection is dropped after binding, so a button still held in later frames does not bind
  // again.
  EXPECT_EQ(list.list_selected_index(), -1);  // one press binds once
  press(4, false);
  click_control(*b, CTRL_BUTTON, "Defaults");
  for (int i = 0; i < kJoystickActions; ++i) EXPECT_EQ(g_joystick->action_binding[i], i + 1);
  click_control(*b, CTRL_BUTTON, "Clear All");
  for (int i = 0; i < kJoystickActions; ++i) EXPECT_EQ(g_joystick->action_binding[i], 0);
}

TEST_F(JoystickSettings, AnIgnoredHeldButtonBindsNothingWhileOthersStillDo) {
  attach_controller();
  Window* b = open_buttons();
  ASSERT_NE(b, nullptr);
  press(0, true);  // stuck down
  click_control(*b, CTRL_BUTTON, "Ignore Pressed");
  click_item(*b->children[0], 7);
  frame();
  // Button 0 is still down while action 7 is selected; had it counted, the binding would be 1 and
  // not the default 8.
  EXPECT_EQ(g_joystick->action_binding[7], 8);
  // Pressed with button 0 still held, so the ignored button must not hide a new one; index 9 is
  // stored as 10.
  press(9, true);
  EXPECT_EQ(g_joystick->action_binding[7], 10);
}

}  // namespace
