// The root: deferred commands, dialogs by procedure, Esc, the edit box's keys, Enter, resizing
// and rebuilding.

#include "support/gui_driver.h"

#include "platform/null_render_device.h"
#include "platform/virtual_keys.h"
#include "render/gui_command.h"

#include <cstring>
#include <string>

namespace {

// The quit question's stand-in: any dialog will do for the toolkit.
int test_quit(Window* w, int message) { return test_other(w, message); }

struct ManagerTest : GuiDriver {
  ManagerTest() { set_screen_procedure(ScreenId::quit, test_quit); }
  Window* quit() const { return gui.find_dialog(test_quit); }
};

TEST_F(ManagerTest, TwoCommandsInOneFrameRunOnlyTheSecond) {
  enter_simulation();
  painter.pending_command = GUI_CMD_OPEN_ABOUT;
  painter.pending_command = GUI_CMD_OPEN_KEYS;
  frame();
  EXPECT_EQ(gui.find_dialog(test_dialog), nullptr);
  EXPECT_NE(gui.find_dialog(test_other), nullptr);
  EXPECT_EQ(painter.pending_command, GUI_CMD_NONE);
  painter.pending_command = 99;  // unknown: nothing, and reset
  frame();
  EXPECT_EQ(painter.pending_command, GUI_CMD_NONE);
}

TEST_F(ManagerTest, EnteringTheSimulationBuildsTheMenuBarAndTheToolbar) {
  EXPECT_EQ(gui.frame_type, FRAME_PANEL);
  enter_simulation();
  EXPECT_TRUE(gui.in_simulation());
  ASSERT_EQ(gui.child_count, 1);
  EXPECT_EQ(child(0)->procedure, test_toolbar);
  EXPECT_EQ(proxie.console_visible, 1);
  painter.pending_command = GUI_CMD_ENTER_START_SCREEN;
  frame();
  EXPECT_EQ(gui.frame_type, FRAME_PANEL);
  EXPECT_EQ(gui.procedure, test_start);
  EXPECT_EQ(gui.child_count, 0);
}

TEST_F(ManagerTest, RebuildingTheRootClosesEveryOpenScreenWithItsClosingMessage) {
  enter_simulation();
  gui.open_screen(ScreenId::about);
  gui.open_screen(ScreenId::keys);
  Window* tools = child(0);
  Window* about = child(1);
  Window* keys = child(2);
  keys->visible = 0;  // hidden screens were told when they were hidden
  g_received.clear();
  set_view(800, 600);  // a resize in the simulation rebuilds the root
  EXPECT_EQ(count(tools, GM_CLOSE), 1);
  EXPECT_EQ(count(about, GM_CLOSE), 1);
  EXPECT_EQ(count(keys, GM_CLOSE), 0);
  ASSERT_EQ(gui.child_count, 1);  // the menu bar and a fresh toolbar
  EXPECT_TRUE(gui.in_simulation());
  EXPECT_NEAR(painter.gui_half_width, 1.25f, 1e-6f);
  EXPECT_NEAR(painter.gui_half_height, 1.25f, 1e-6f);
  EXPECT_NEAR(proxie.gui_transform.m[0][0], 0.8f, 1e-6f);
}

TEST_F(ManagerTest, DialogsByProcedure) {
  enter_simulation();
  EXPECT_TRUE(gui.toggle_dialog(test_dialog));  // none yet: opened
  Window* about = gui.find_dialog(test_dialog);
  ASSERT_NE(about, nullptr);
  EXPECT_FALSE(gui.toggle_dialog(test_dialog));
  EXPECT_EQ(about->visible, 0);
  EXPECT_EQ(count(about, GM_CLOSE), 1);
  gui.open_screen(ScreenId::keys);
  EXPECT_TRUE(gui.toggle_dialog(test_dialog));  // shown again, on top
  EXPECT_EQ(child(gui.child_count - 1), about);
  EXPECT_EQ(count(about, GM_REOPEN), 1);
  // Opening an open dialog brings it up and tells it by mode.
  gui.open_screen(ScreenId::keys, 0);
  Window* keys = gui.find_dialog(test_other);
  EXPECT_EQ(child(gui.child_count - 1), keys);
  EXPECT_EQ(count(keys, GM_REOPEN), 1);
  gui.open_dialog(test_resizable, 0);
  Window* resizable = gui.find_dialog(test_resizable);
  gui.open_dialog(test_resizable, 2, -0.1f, -0.1f, 0.1f, 0.25f);
  EXPECT_EQ(resizable->use_stored_rect, 1);
  EXPECT_NEAR(resizable->frame_height, 0.35f, 1e-6f);  // built at the given rectangle
  gui.open_dialog(test_resizable, 1);
  EXPECT_EQ(resizable->maximised, 1);
  EXPECT_EQ(resizable->use_stored_rect, 0);
  EXPECT_NEAR(resizable->frame_height, 0.6f, 1e-6f);
  EXPECT_EQ(count(resizable, GM_CREATE), 3);
  // Dialog operations belong to the root.
  EXPECT_EQ(keys->open_dialog(test_dialog, 0), 0);
  EXPECT_EQ(keys->child_count, 0);
  gui.close_dialog(test_other);
  EXPECT_EQ(gui.find_dialog(test_other), nullptr);
  EXPECT_EQ(count(keys, GM_CLOSE), 1);
  gui.close_transient_dialogs();  // every dialog on top goes; the test toolbar is one too
  EXPECT_EQ(gui.child_count, 0);
}

TEST_F(ManagerTest, OnTheStartScreenAScreenOpensAloneAndAfresh) {
  gui.open_screen(ScreenId::about);
  Window* first = child(0);
  gui.open_screen(ScreenId::keys);
  ASSERT_EQ(gui.child_count, 1);
  EXPECT_EQ(count(first, GM_CLOSE), 1);
  gui.open_screen(ScreenId::keys);
  EXPECT_EQ(gui.child_count, 1);
  EXPECT_EQ(count(child(0), GM_REOPEN), 0);
}

TEST_F(ManagerTest, EscWithOnlyTheToolbarOpensTheQuestionAndASecondEscClosesIt) {
  enter_simulation();
  key(VK_ESCAPE);
  ASSERT_NE(quit(), nullptr);
  EXPECT_EQ(gui.child_count, 2);
  EXPECT_EQ(services.sounds, 1);
  Window* question = quit();
  g_received.clear();
  key(VK_ESCAPE);
  EXPECT_EQ(quit(), nullptr);
  EXPECT_EQ(count(question, GM_CLOSE), 1);
  EXPECT_EQ(gui.child_count, 1);  // the toolbar stays
}

TEST_F(ManagerTest, EscClosesTheOpenDialogsDeletesHiddenOnesAndClearsTheLayout) {
  enter_simulation();
  gui.open_screen(ScreenId::about);
  gui.open_screen(ScreenId::keys);
  gui.find_dialog(test_dialog)->visible = 0;
  proxie.screen_layout = 4;
  key(VK_ESCAPE);
  ASSERT_EQ(gui.child_count, 1);
  EXPECT_EQ(child(0)->procedure, test_toolbar);
  EXPECT_EQ(proxie.screen_layout, 0);
  EXPECT_EQ(quit(), nullptr);
  // An Esc-proof dialog above the first child is not closed either.
  gui.open_screen(ScreenId::about);
  gui.find_dialog(test_dialog)->esc_proof = 1;
  key(VK_ESCAPE);
  EXPECT_NE(gui.find_dialog(test_dialog), nullptr);
  EXPECT_NE(quit(), nullptr);
}

TEST_F(ManagerTest, OnTheStartScreenEscAsksFirstAndASecondEscClosesTheQuestion) {
  gui.open_screen(ScreenId::about);  // a settings dialog, the root's only child
  Window* settings = child(0);
  key(VK_ESCAPE);
  ASSERT_NE(quit(), nullptr);
  EXPECT_EQ(gui.child_count, 1);
  EXPECT_EQ(count(settings, GM_CLOSE), 1);
  Window* question = quit();
  g_received.clear();  // a new window may take the address of one that went
  key(VK_ESCAPE);
  EXPECT_EQ(quit(), nullptr);
  EXPECT_EQ(count(question, GM_CLOSE), 1);
  EXPECT_EQ(gui.child_count, 0);
}

// A dialog with a one-line and a multi-line edit box.
int test_editor(Window* w, int message) {
  test_dialog(w, message);
  if (message != GM_CREATE) return 0;
  w->add_control()->set(-0.4f, 0.1f, 0.4f, 0.18f, CTRL_EDIT);
  Control& area = *w->add_control();
  area.set(-0.4f, -0.1f, 0.4f, 0.08f, CTRL_EDIT);
  area.multi_line = 1;
  return 0;
}

struct EditTest : ManagerTest {
  Window* editor = nullptr;
  EditTest() {
    set_screen_procedure(ScreenId::about, test_editor);
    enter_simulation();
    gui.open_screen(ScreenId::about);
    editor = gui.find_dialog(test_editor);
    frame();
  }
  void type(const char* text) {
    for (const char* c = text; *c; ++c) character(static_cast<unsigned char>(*c));
  }
  const char* line_text() const { return editor->controls[4]->text; }
};

TEST_F(EditTest, TypingEditsAtTheCaretAndCommitsEveryChange) {
  click(0.0f, 0.14f);
  ASSERT_EQ(proxie.gui_edit_focus, 1);
  type("helo");
  EXPECT_STREQ(line_text(), "helo");
  key(VK_LEFT);
  type("l");
  EXPECT_STREQ(line_text(), "hello");
  EXPECT_EQ(proxie.gui_caret, 4);
  key(VK_RIGHT);
  key(VK_RIGHT);  // not past the end
  EXPECT_EQ(proxie.gui_caret, 5);
  character(8);
  EXPECT_STREQ(line_text(), "hell");
  for (int i = 0; i < 6; ++i) key(VK_LEFT);
  EXPECT_EQ(proxie.gui_caret, 0);
  character(8);  // nothing before the caret
  key(VK_DELETE);
  EXPECT_STREQ(line_text(), "ell");
  EXPECT_GE(services.sounds, 14);
}

TEST_F(EditTest, AFullBufferTakesNoMoreButStillClicks) {
  click(0.0f, 0.14f);
  std::string full(2047, 'a');
  std::snprintf(proxie.edit_buffer, sizeof proxie.edit_buffer, "%s", full.c_str());
  proxie.gui_caret = 2047;
  int sounds = services.sounds;
  character('b');
  EXPECT_EQ(std::strlen(proxie.edit_buffer), 2047u);
  EXPECT_EQ(services.sounds, sounds + 1);
  EXPECT_EQ(std::strlen(line_text()), 2047u);
}

TEST_F(EditTest, EnterInAOneLineBoxTellsItsWindowAndEndsEditing) {
  click(0.0f, 0.14f);
  type("x");
  g_received.clear();
  key(VK_RETURN);
  EXPECT_EQ(messages_of(editor), std::vector<int>{GM_ENTER});
  EXPECT_EQ(proxie.gui_edit_focus, 0);
  EXPECT_EQ(editor->selected_control, 0);
  // Without a box that has the keyboard, Enter goes to the topmost screen.
  g_received.clear();
  key(VK_RETURN);
  EXPECT_EQ(messages_of(editor), std::vector<int>{GM_ENTER});
}

TEST_F(EditTest, EnterInAMultiLineBoxStartsANewLine) {
  click(0.0f, 0.0f);
  type("ab");
  g_received.clear();
  key(VK_RETURN);
  character('\r');
  type("c");
  EXPECT_TRUE(messages_of(editor).empty());
  EXPECT_EQ(proxie.gui_edit_focus, 1);
  EXPECT_STREQ(editor->controls[5]->text, "ab\nc");
  EXPECT_STREQ(proxie.edit_buffer, "ab\rc");
  // Up goes to the end of the line before, Down back to the next one.
  key(VK_LEFT);
  key(VK_UP);
  EXPECT_EQ(proxie.gui_caret, 1);
  key(VK_DOWN);
  EXPECT_EQ(proxie.gui_caret, 3);
}

TEST_F(ManagerTest, TheWheelDoesNothingWithoutAListThatHasTheKeyboard) {
  enter_simulation();
  gui.open_screen(ScreenId::about);
  Event wheel;
  wheel.kind = EventKind::mouse_wheel;
  wheel.wheel = 120;
  g_received.clear();
  gui.on_key(wheel);
  EXPECT_TRUE(g_received.empty());
  EXPECT_EQ(services.sounds, 0);
}

TEST_F(ManagerTest, HidingTheScreenOfAFocusedListTakesTheKeyboardAway) {
  enter_simulation();
  gui.open_screen(ScreenId::about);
  Window* about = gui.find_dialog(test_dialog);
  Window& list = *about->add_child();
  proxie.gui_list_focus = 1;
  proxie.gui_focus_window = &list;
  frame();
  EXPECT_EQ(proxie.gui_list_focus, 1);
  about->visible = 0;
  frame();
  EXPECT_EQ(proxie.gui_list_focus, 0);
}

TEST_F(ManagerTest, TheLoadingCommandsReplaceEachOtherWithoutALayout) {
  enter_simulation();
  set_screen_procedure(ScreenId::load_robot, test_dialog);
  set_screen_procedure(ScreenId::load_program, test_other);
  painter.pending_command = GUI_CMD_OPEN_LOAD_ROBOT;
  frame();
  painter.pending_command = GUI_CMD_OPEN_LOAD_PROGRAM;
  frame();
  EXPECT_EQ(gui.find_dialog(test_dialog), nullptr);
  EXPECT_NE(gui.find_dialog(test_other), nullptr);
  EXPECT_EQ(services.layouts, 2);
  EXPECT_EQ(services.last_layout, 0);
  painter.msgbox_tag = 6;
  painter.pending_command = GUI_CMD_SET_LAYOUT;
  frame();
  EXPECT_EQ(services.last_layout, 6);
}

// The device's states as the pass began its layers, the world transform a window drew over its
// children with, and the order in which the pass drew its layers. (The fonts put the mip filter
// back after each text, so it is looked at before the first.)
struct PassStates {
  uint32_t fill, cull, z, lighting, fog, mip0, mip1;
  Matrix view, projection, world;
};
PassStates g_pass_states;
Matrix g_window_world;
std::vector<std::string> g_pass_order;

PassStates device_states(const RenderDevice& d) {
  PassStates s{};
  s.fill = d.render_state(RS_FILLMODE);
  s.cull = d.render_state(RS_CULLMODE);
  s.z = d.render_state(RS_ZENABLE);
  s.lighting = d.render_state(RS_LIGHTING);
  s.fog = d.render_state(RS_FOGENABLE);
  s.mip0 = d.sampler_state(0, SAMP_MIPFILTER);
  s.mip1 = d.sampler_state(1, SAMP_MIPFILTER);
  std::memcpy(&s.view.m[0][0], d.transform(TS_VIEW), sizeof s.view.m);
  std::memcpy(&s.projection.m[0][0], d.transform(TS_PROJECTION), sizeof s.projection.m);
  std::memcpy(&s.world.m[0][0], d.transform(TS_WORLD), sizeof s.world.m);
  return s;
}

// z, lighting and fog are all on or all off; both samplers share the mip filter.
void expect_states(const PassStates& s, uint32_t fill, uint32_t cull, uint32_t on, uint32_t mip) {
  EXPECT_EQ(s.fill, fill);
  EXPECT_EQ(s.cull, cull);
  EXPECT_EQ(s.z, on);
  EXPECT_EQ(s.lighting, on);
  EXPECT_EQ(s.fog, on);
  EXPECT_EQ(s.mip0, mip);
  EXPECT_EQ(s.mip1, mip);
}

// A dialog that looks at the device when it is asked to draw over its children.
int drawing_dialog(Window* w, int message) {
  if (message == GM_DRAW) {
    std::memcpy(&g_window_world.m[0][0], g_d3d_app->device->transform(TS_WORLD),
                sizeof g_window_world.m);
    g_pass_order.push_back("windows");
  }
  if (message != GM_CREATE) return 0;
  w->visible = 1;
  w->build_frame(-0.5f, -0.3f, 0.5f, 0.3f, FRAME_DIALOG);
  w->set_position(0.25f, -0.1f);
  w->wants_draw = 1;
  Window& inner = *w->add_child();  // drawn before GM_DRAW, in a place of its own
  inner.build_frame(-0.1f, -0.1f, 0.1f, 0.1f, FRAME_PANEL);
  inner.set_position(-0.3f, 0.05f);
  return 0;
}

struct OverlayServices : RecordingServices {
  void editor_draw_overlay() override {
    g_pass_states = device_states(*g_d3d_app->device);
    g_pass_order.push_back("editor overlay");
  }
};

bool same_matrix(const Matrix& a, const Matrix& b) {
  return std::memcmp(&a.m[0][0], &b.m[0][0], sizeof a.m) == 0;
}

struct GuiPass : ManagerTest {
  GuiPass() {
    PresentParams params;
    params.back_buffer_width = 640;
    params.back_buffer_height = 480;
    device = new NullRenderDevice(params);  // the application deletes it
    app.device = device;
    painter.create_device_objects();
    proxie.services = &overlays;
    set_screen_procedure(ScreenId::about, drawing_dialog);
    g_pass_order.clear();
    g_pass_states = {};
  }
  // The world's states as the frame left them: wireframe, mirrored culling, mipmaps.
  void world_states() {
    app.wireframe = 1;
    app.use_mipmaps = 1;
    app.cull_mode = CULL_CW;
    device->set_render_state(RS_FILLMODE, FILL_WIREFRAME);
    device->set_render_state(RS_CULLMODE, CULL_CW);
    device->set_render_state(RS_ZENABLE, 1);
    device->set_render_state(RS_LIGHTING, 1);
    device->set_render_state(RS_FOGENABLE, 1);
    device->set_sampler_state(0, SAMP_MIPFILTER, TEXF_LINEAR);
    device->set_sampler_state(1, SAMP_MIPFILTER, TEXF_LINEAR);
  }
  NullRenderDevice* device;
  OverlayServices overlays;
};

TEST_F(GuiPass, DrawsFlatOverTheWorldAndPutsTheWorldsStatesBack) {
  enter_simulation();
  gui.open_screen(ScreenId::about);
  Window* dialog = gui.find_dialog(drawing_dialog);
  ASSERT_NE(dialog, nullptr);
  world_states();
  gui.render();
  ASSERT_EQ(g_pass_order, (std::vector<std::string>{"editor overlay", "windows"}));
  const PassStates& during = g_pass_states;
  {
    SCOPED_TRACE("flat for the GUI");
    expect_states(during, FILL_SOLID, CULL_NONE, 0, TEXF_NONE);
  }
  EXPECT_TRUE(same_matrix(during.view, proxie.gui_transform));
  EXPECT_TRUE(same_matrix(during.projection, matrix_identity()));
  EXPECT_TRUE(same_matrix(during.world, matrix_identity()));
  // The window drew over its children in its own place.
  EXPECT_TRUE(same_matrix(g_window_world, dialog->world_matrix));
  EXPECT_FLOAT_EQ(g_window_world.m[3][0], 0.25f);

  {
    SCOPED_TRACE("the world's again");
    expect_states(device_states(*device), FILL_WIREFRAME, CULL_CW, 1, TEXF_LINEAR);
  }
  EXPECT_FALSE(device->in_scene);
  EXPECT_EQ(device->misuses, 0);
  EXPECT_GT(device->draws, 0);
}

TEST_F(GuiPass, OnTheStartScreenHasNoOverlayAndAHiddenRootDrawsNothing) {
  gui.open_screen(ScreenId::about);
  gui.render();
  EXPECT_EQ(g_pass_order, std::vector<std::string>{"windows"});
  g_pass_order.clear();
  gui.visible = 0;  // as while a situation's picture is taken
  int draws = device->draws;
  gui.render();
  EXPECT_TRUE(g_pass_order.empty());
  EXPECT_EQ(device->draws, draws);
}

}  // namespace
