// Graphic options: the switches, the three lists with their "Press to change", the sliders and
// their values, and the O key.

#include "screens/settings_screens.h"

#include "audio/sound_manager.h"
#include "audio/speech.h"
#include "physics/physics_world.h"
#include "platform/platform.h"
#include "platform/virtual_keys.h"
#include "render/d3d_app.h"
#include "render/gui_command.h"
#include "render/gui_painter.h"
#include "robot/robot.h"
#include "scene/scene_object.h"
#include "scene/scene_proxie.h"
#include "screens/screens.h"
#include "shell/app.h"
#include "shell/scene.h"

#include <string>
#include <vector>

namespace {

// The children of the dialog in the order they are built.
enum Child {
  // child() uses these values directly as indices into the dialog's children, so a slider or list
  // inserted in the dialog shifts the values after it.
  FRAME_SLIDER = 0,
  STEP_SLIDER,
  SKY_LIST,
  FLOOR_LIST,
  SCHEME_LIST,
  BIRDS,
  TRANSPARENCY
};

// Fixture that lays out a small graphics folder and reads the dialog back as plain strings and
// counts, so a failed comparison prints what was shown.
struct GraphicOptions : SettingsScreens {
  void SetUp() override {
    SettingsScreens::SetUp();
    // The sky pictures hold plain text, so the expected lists rest on folder and file names and
    // not on pictures that load.
    data.write("graphics/clearsky/posz.jpg", "not a picture");
    data.write("graphics/sunset/posz.jpg", "not a picture");
    // Sorts before "clearsky", so if it were taken for a folder it would head the sky list and
    // shift the indices the tests use.
    data.write("graphics/aaa_no_extension", "a file, not a folder");
    data.write("graphics/floor_tiles.jpg", "x");
    data.write("graphics/floor_wood.jpg", "x");
    // Has the same extension as the floor pictures but not their "floor_" prefix; the expected
    // floor list leaves it out.
    data.write("graphics/frame.jpg", "x");
  }
  Window* open_options() { return open(GUI_CMD_OPEN_GRAPHIC_OPTIONS, screen_graphic_options); }
  static Window& child(Window& w, Child c) { return *w.children[c]; }
  static std::vector<std::string> items(const Window& list) {
    std::vector<std::string> out;
    // Controls before first_item_index() belong to the list itself, so the returned vector starts
    // at item 0 and its indices agree with list_selected_index().
    for (int i = list.first_item_index(); i < list.control_count; ++i)
      out.push_back(list.controls[i]->text);
    return out;
  }
  // Gives the first control text that begins with the prefix, which lets a test find "Birds 12"
  // without knowing the number. With no match it gives an empty string, so the comparison in the
  // test fails readably.
  static std::string label(const Window& w, const std::string& prefix) {
    for (int i = 0; i < w.control_count; ++i) {
      const char* text = w.controls[i]->text;
      // rfind with position 0 can match only at the start of the text. The null check comes first
      // because a std::string must not be built from a null pointer.
      if (text && std::string(text).rfind(prefix, 0) == 0) return text;
    }
    return "";
  }
  // Counts animals among the direct children of the scene's root object. Those flagged remove_me
  // may still stand in the list and are left out; a scene without objects counts as 0.
  int live_birds() const {
    SceneObject* objects = app->scene->objects;
    int n = 0;
    for (int i = 0; objects && i < objects->child_count; ++i)
      n += objects->children[i]->type_code == OBJ_ANIMAL && !objects->children[i]->remove_me;
    return n;
  }
};

TEST_F(GraphicOptions, TheSkyBoxListHoldsTheGraphicsFoldersAndNoneTheFloorListTheFloorPictures) {
  // Set before the dialog opens, and in capitals although the folder is lower case, so that the
  // selected index 1 shows a match that ignores case.
  std::snprintf(g_scene_proxie->skybox, sizeof g_scene_proxie->skybox, "%s", "SUNSET");
  Window* w = open_options();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(items(child(*w, SKY_LIST)), (std::vector<std::string>{"clearsky", "sunset", "[NULL]"}));
  EXPECT_EQ(child(*w, SKY_LIST).list_selected_index(), 1);  // the current one, in any case
  EXPECT_EQ(items(child(*w, FLOOR_LIST)),
            (std::vector<std::string>{"floor_tiles.jpg", "floor_wood.jpg"}));
  // The test sets no floor itself, so index 1 rests on the floor texture in force after SetUp.
  EXPECT_EQ(child(*w, FLOOR_LIST).list_selected_index(), 1);
  // Seven schemes give indices 0 to 6; the scheme test below picks the last one.
  EXPECT_EQ(items(child(*w, SCHEME_LIST)).size(), 7u);
  EXPECT_EQ(child(*w, SCHEME_LIST).list_selected_index(), g_d3d_app->color_scheme);
}

TEST_F(GraphicOptions, PressToChangeTakesTheSelectedSkyBoxAndFloor) {
  Window* w = open_options();
  ASSERT_NE(w, nullptr);
  click_item(child(*w, SKY_LIST), 0);
  EXPECT_STREQ(g_scene_proxie->skybox, "[NULL]");  // a preview changes nothing
  // The three buttons carry the same text, so their order among the controls is what tells them
  // apart: sky box, floor, then colour scheme.
  Control* buttons[3];
  int n = 0;
  for (int i = 0; i < w->control_count; ++i)
    if (w->controls[i]->text && std::string(w->controls[i]->text) == "Press to change")
      buttons[n++] = w->controls[i];
  ASSERT_EQ(n, 3);
  click_at(*w, (buttons[0]->x1 + buttons[0]->x2) / 2, (buttons[0]->y1 + buttons[0]->y2) / 2);
  EXPECT_STREQ(g_scene_proxie->skybox, "clearsky");
  click_item(child(*w, FLOOR_LIST), 0);
  // The pointers gathered earlier are used again here, so taking a new sky box must leave the
  // dialog's controls in place.
  click_at(*w, (buttons[1]->x1 + buttons[1]->x2) / 2, (buttons[1]->y1 + buttons[1]->y2) / 2);
  EXPECT_STREQ(g_scene_proxie->floor_texture, "floor_tiles.jpg");
}

TEST_F(GraphicOptions, EachRenderSwitchFollowsItsBox) {
  struct Case {
    const char* box;
    // A pointer to member lets one loop read each switch from g_d3d_app by the same expression.
    uint8_t D3DApp::*flag;
  };
  const Case cases[] = {{"Use Shaders", &D3DApp::use_shaders},
                        {"See Shadows", &D3DApp::use_shadow},
                        {"See Reflections", &D3DApp::use_reflection},
                        {"See Robot Path", &D3DApp::use_path},
                        {"Use Internal Editor", &D3DApp::use_editor}};
  Window* w = open_options();
  ASSERT_NE(w, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    uint8_t before = g_d3d_app->*c.flag;
    click_control(*w, CTRL_CHECK_BOX, c.box);
    // The flags hold 0 or 1, so !before is the exact value expected after one click.
    EXPECT_EQ(g_d3d_app->*c.flag, !before);
    for (const Case& other : cases) {
      if (other.flag != c.flag) {
        // The other flags are compared with their own boxes, so a click that wrote to a
        // neighbour's flag would show up here.
        EXPECT_EQ(g_d3d_app->*other.flag, find(*w, CTRL_CHECK_BOX, other.box)->state);
      }
    }
    // The second click puts the switch back, so the next case starts from the same settings.
    click_control(*w, CTRL_CHECK_BOX, c.box);
    EXPECT_EQ(g_d3d_app->*c.flag, before);
  }
}

TEST_F(GraphicOptions, FrameRateSliderGivesTheSleepTimeAndTheLimitShown) {
  struct Case {
    float position;
    int sleep_time;
    const char* shown;
  };
  // The sleep time is the position divided by 5, cut to a whole number and held at 50 at most: 3
  // gives 0, and 255 gives 51, held at 50. The limit shown is 1000 / sleep time rounded up, so a
  // sleep of 3 shows 334; a sleep of 0 shows 1000.
  const Case cases[] = {{0, 0, "Frame Rate Limit 1000"}, {3, 0, "Frame Rate Limit 1000"},
                        {5, 1, "Frame Rate Limit 1000"}, {50, 10, "Frame Rate Limit 100"},
                        {15, 3, "Frame Rate Limit 334"}, {250, 50, "Frame Rate Limit 20"},
                        {255, 50, "Frame Rate Limit 20"}};
  Window* w = open_options();
  ASSERT_NE(w, nullptr);
  // On opening, the slider stands at the inverse of that rule, the sleep time times 5.
  EXPECT_NEAR(child(*w, FRAME_SLIDER).slider_get(), g_d3d_app->sleep_time * 5.0f, 0.01f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    set_slider(child(*w, FRAME_SLIDER), c.position);
    EXPECT_EQ(g_d3d_app->sleep_time, c.sleep_time);
    EXPECT_EQ(label(*w, "Frame Rate"), c.shown);
  }
}

TEST_F(GraphicOptions, TimeStepSliderCoversOneToFiftyOneMillisecondsAndReopeningShowsTheStep) {
  struct Case {
    float position;
    float step;
    const char* shown;
  };
  // The step in milliseconds is the position divided by 5, with 1 ms as the least. Position 12
  // gives 2.4 ms, which is kept as it is in time_step while the label rounds it up to 3.
  const Case cases[] = {
      {0, 0.001f, "Simulation Step 1 ms"},   {5, 0.001f, "Simulation Step 1 ms"},
      {12, 0.0024f, "Simulation Step 3 ms"}, {25, 0.005f, "Simulation Step 5 ms"},
      {100, 0.02f, "Simulation Step 20 ms"}, {255, 0.051f, "Simulation Step 51 ms"}};
  Window* w = open_options();
  ASSERT_NE(w, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    set_slider(child(*w, STEP_SLIDER), c.position);
    EXPECT_NEAR(g_physics->time_step, c.step, 1e-6f);
    EXPECT_EQ(label(*w, "Simulation Step"), c.shown);
  }
  // Changed elsewhere while the dialog was hidden: shown anew when it opens again.
  click_control(*w, CTRL_CLOSE, "");
  g_physics->time_step = 0.03f;
  w = open_options();
  EXPECT_EQ(label(*w, "Simulation Step"), "Simulation Step 30 ms");
  // 0.03 s is 30 ms, and 30 times 5 puts the slider at 150.
  EXPECT_NEAR(child(*w, STEP_SLIDER).slider_get(), 150.0f, 0.01f);
}

// The slider accepts steps down to 1 ms, but the 5 ms minimum applies across saving and loading.
// The test follows one value through both.
TEST_F(GraphicOptions, AStepBelowFiveMillisecondsHoldsForTheRunAndComesBackAsFive) {
  Window* w = open_options();
  ASSERT_NE(w, nullptr);
  set_slider(child(*w, STEP_SLIDER), 5);
  EXPECT_NEAR(g_physics->time_step, 0.001f, 1e-7f);
  g_physics->step(0.02f);  // the world runs with it
  // Checked again after running, since step() must not raise the short step on its own.
  EXPECT_NEAR(g_physics->time_step, 0.001f, 1e-7f);
  ASSERT_TRUE(g_physics->save_settings("ode.ini"));
  // A second world does the loading, so g_physics keeps its 0.001 and the 0.005 is seen where a
  // later run would see it.
  PhysicsWorld next;
  ASSERT_TRUE(next.load_settings("ode.ini"));
  EXPECT_NEAR(next.time_step, 0.005f, 1e-7f);
}

TEST_F(GraphicOptions, BirdsSliderSetsNoughtToTwentyFiveBirdsInTheWorld) {
  struct Case {
    float position;
    int birds;
  };
  // Ten slider units make one bird and the rest is cut off: 95 gives 9, 255 gives 25. The
  // positions go up and then down again, so birds are both added and taken away.
  const Case cases[] = {{0, 0}, {95, 9}, {250, 25}, {255, 25}, {120, 12}, {10, 1}};
  Window* w = open_options();
  ASSERT_NE(w, nullptr);
  // The world must agree with the setting before any move, or the counts in the loop would start
  // from a wrong base.
  EXPECT_EQ(live_birds(), g_scene_proxie->num_birds);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    set_slider(child(*w, BIRDS), c.position);
    EXPECT_EQ(g_scene_proxie->num_birds, c.birds);
    EXPECT_EQ(label(*w, "Birds"), "Birds " + std::to_string(c.birds));
    EXPECT_EQ(live_birds(), c.birds);
  }
}

TEST_F(GraphicOptions, OnTheStartScreenTheBirdsSliderOnlyChangesTheSetting) {
  Window* w = open_options();
  ASSERT_NE(w, nullptr);
  int before = live_birds();
  // Set after the dialog is open and the birds are counted, so the flag is the one thing that
  // differs from the test above. Position 200 still stores 20 birds, but the world keeps its
  // number.
  g_d3d_app->start_screen = 1;
  set_slider(child(*w, BIRDS), 200);
  EXPECT_EQ(g_scene_proxie->num_birds, 20);
  EXPECT_EQ(live_birds(), before);
}

TEST_F(GraphicOptions, TransparencySliderAndARealDragReachTheSettings) {
  Window* w = open_options();
  ASSERT_NE(w, nullptr);
  set_slider(child(*w, TRANSPARENCY), 128);
  // The transparency is the slider position itself, with no scaling.
  EXPECT_FLOAT_EQ(g_painter->gui_transparency, 128.0f);
  drag_slider(child(*w, TRANSPARENCY), 40);
  // A drag is allowed to land up to 3 units off. At 150 a slip of that size can give 147, which is
  // 14 birds, hence the tolerance of 1 below.
  EXPECT_NEAR(g_painter->gui_transparency, 40.0f, 3.0f);
  drag_slider(child(*w, BIRDS), 150);
  EXPECT_NEAR(g_scene_proxie->num_birds, 15, 1);
}

TEST_F(GraphicOptions, WithoutASoundDeviceMusicStaysOff) {
  ASSERT_FALSE(g_sound->ready) << "this test expects no sound device";
  Window* w = open_options();
  ASSERT_NE(w, nullptr);
  Control* music = find(*w, CTRL_CHECK_BOX, "Play Music");
  ASSERT_NE(music, nullptr);
  // Brings the box to off first, so that the next click is an attempt to switch music on. Without
  // it a ticked box would simply be switched off and the final 0 would prove nothing.
  if (music->state) click_control(*w, CTRL_CHECK_BOX, "Play Music");
  click_control(*w, CTRL_CHECK_BOX, "Play Music");
  EXPECT_EQ(g_sound->music_on, 0);
}

TEST_F(GraphicOptions, TheSchemeChangeRebuildsTheGuiInItsColoursAndReopensTheDialog) {
  Window* w = open_options();
  ASSERT_NE(w, nullptr);
  click_item(child(*w, SCHEME_LIST), 6);
  EXPECT_NE(g_d3d_app->color_scheme, 6);  // only on "Press to change"
  Control* change = nullptr;
  // There is no break, so the last match stays in change: the third button, which belongs to the
  // scheme list.
  for (int i = 0; i < w->control_count; ++i)
    if (w->controls[i]->text && std::string(w->controls[i]->text) == "Press to change")
      change = w->controls[i];
  ASSERT_NE(change, nullptr);
  click_at(*w, (change->x1 + change->x2) / 2, (change->y1 + change->y2) / 2);
  EXPECT_EQ(g_d3d_app->color_scheme, 6);
  // The click leaves a pending command and the rebuild runs in the next frame, so the dialog is
  // looked up again after frame() and w is no longer used.
  EXPECT_EQ(pending(), GUI_CMD_REBUILD_GUI);
  frame();
  Window* again = g_gui->find_dialog(screen_graphic_options);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->visible);
  EXPECT_EQ(child(*again, SCHEME_LIST).list_selected_index(), 6);
  // A bare control coloured for the same role after the change supplies the expected colours, so
  // the test holds no colour numbers of its own.
  Control probe;
  probe.apply_colour_scheme(ROLE_BODY);
  Control& body = *again->first_control(CTRL_BODY);
  // Copied into vectors because comparing the arrays directly would compare their addresses.
  EXPECT_EQ(std::vector<int>(body.fill_colour, body.fill_colour + 3),
            std::vector<int>(probe.fill_colour, probe.fill_colour + 3));
  EXPECT_TRUE(g_gui->in_simulation());
  EXPECT_NE(app->scene->objects, nullptr);  // the world is still there
}

TEST_F(GraphicOptions, TheOKeyTogglesTheDialog) {
  Event key;
  key.kind = EventKind::key_down;
  key.key = 'O';
  window_procedure(key);
  Window* w = g_gui->find_dialog(screen_graphic_options);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->visible);
  // The same window pointer serves after the second key: the dialog is hidden, not destroyed.
  window_procedure(key);
  EXPECT_FALSE(w->visible);
  // The dialog is hidden at this point, so an O that still acted would make it visible again.
  g_scene_proxie->gui_list_focus = 1;  // a list has the keyboard: letters are the list's
  window_procedure(key);
  EXPECT_FALSE(w->visible);
}

}  // namespace

namespace {

TEST_F(GraphicOptions, TheSchemeChangeInTheSceneEditorBringsTheEditorBackWithTheWorldAsItWas) {
  ASSERT_TRUE(app->scene->add_robot("cart.cfg", false));
  // A copy taken before the rebuild, to compare with the robot found in the scene afterwards.
  Vector3 before = app->scene->robots[0]->world_position();
  Window* editor = open(GUI_CMD_EDIT_SCENE, screen_scene_edit);
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(g_scene_proxie->editor_mode, 0);
  Window* w = open_options();
  ASSERT_NE(w, nullptr);
  click_item(child(*w, SCHEME_LIST), 1);
  int n = 0;
  for (int i = 0; i < w->control_count; ++i)
    if (w->controls[i]->text && std::string(w->controls[i]->text) == "Press to change" && ++n == 3)
      click_at(*w, (w->controls[i]->x1 + w->controls[i]->x2) / 2,
               (w->controls[i]->y1 + w->controls[i]->y2) / 2);
  EXPECT_EQ(pending(), GUI_CMD_REBUILD_GUI);
  frame();
  EXPECT_EQ(g_d3d_app->color_scheme, 1);
  Window* again = g_gui->find_dialog(screen_scene_edit);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->visible);
  EXPECT_NE(g_scene_proxie->editor_mode, 0);  // still editing
  Window* tools = g_gui->find_dialog(screen_tools);
  // The Tools dialog may be absent or merely hidden after the rebuild; both count.
  EXPECT_TRUE(!tools || !tools->visible);  // the editor's toolbar stands in for the Tools one
  EXPECT_TRUE(g_gui->find_dialog(screen_graphic_options)->visible);
  // Asserted before robots[0] is read again.
  ASSERT_EQ(app->scene->robot_count, 1);
  Vector3 after = app->scene->robots[0]->world_position();
  EXPECT_NEAR(after.x, before.x, 1e-4f);
  EXPECT_NEAR(after.y, before.y, 1e-4f);
  EXPECT_NEAR(after.z, before.z, 1e-4f);
  // Leaving the editor afterwards builds the world again, as it would have without the change.
  g_gui->close_screen(ScreenId::scene_edit);
  EXPECT_EQ(g_scene_proxie->editor_mode, 0);
}

}  // namespace
