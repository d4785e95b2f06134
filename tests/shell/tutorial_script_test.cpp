// Tutorial scripts stepped frame by frame on the headless platform: sweeps, the pane's button,
// going back, waiting for a running program, panels asked for by screen, speech, the end.

#include "audio/sound_manager.h"
#include "audio/speech.h"
#include "gui/gui_manager.h"
#include "physics/physics_world.h"
#include "platform/headless_editor_host.h"
#include "platform/headless_platform.h"
#include "platform/null_render_device.h"
#include "platform/shell_open.h"
#include "platform/sound_device.h"
#include "program/program.h"
#include "render/d3d_app.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "shell/app.h"
#include "shell/scene.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the script asked of the GUI, in order.
struct RecordingGui : ScriptGui {
  // The overrides note the call and open nothing, so a test can compare what a script asked for
  // with what its lines say.
  void open_screen(ScriptScreen screen) override { screens.push_back(screen); }
  void close_transient_dialogs() override { ++dialogs_closed; }
  void set_screen_layout(int layout) override { layouts.push_back(layout); }
  void open_program_editor() override { ++editors_opened; }
  // The texts are copied at once, since the caller's buffers need not outlast the call. Titles,
  // messages and line counts grow together, so one index names the same message in all three.
  void show_tutorial_message(const char* title, const char* message, int lines) override {
    titles.push_back(title);
    messages.push_back(message);
    line_counts.push_back(lines);
  }
  void show_tutorial_button(const char* caption) override { captions.push_back(caption); }
  std::vector<ScriptScreen> screens;
  std::vector<int> layouts;
  std::vector<std::string> titles, messages, captions;
  std::vector<int> line_counts;
  int dialogs_closed = 0;
  int editors_opened = 0;
};

// Drives a script by calling the scene's script_step directly, one call for one frame, without the
// full start-up. The scene's script_active, script_open and script_waiting tell how far the script
// has come, and gui holds what it asked for.
class TutorialScript : public ::testing::Test {
 protected:
  void SetUp() override {
    // The robot files are copied, so whatever a script writes lands in the temporary folder and
    // not among the fixtures.
    std::filesystem::copy(QV_FIXTURES "/robot", data.path(),
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(data.path() / "scripts");
    std::filesystem::create_directories(data.path() / "programs");
    app = std::make_unique<App>(platform);
    app->d3d_app->system_factory = make_null_render_system;
    app->d3d_app->log_written = true;
    ASSERT_TRUE(scene().populate());
    if (!g_physics->world) g_physics->create();
    scene().script_gui = &gui;
  }
  // The App has to go here. The scene holds a plain pointer to gui, which is declared after app
  // and would otherwise be destroyed before it.
  void TearDown() override {
    scene().clear(true);
    app.reset();
  }
  Scene& scene() { return *app->scene; }
  void write(const std::string& name, const std::string& text) {
    // Binary mode keeps odd line ends as the test wrote them. The stream is a temporary that
    // closes at the end of the statement, so the file is complete before the script opens it.
    std::ofstream(data.path() / name, std::ios::binary) << text;
  }
  // Starts the script as a situation's [script] line does.
  void start(const std::string& text) {
    // Nothing is opened yet: the script is only named and switched on, and the next frames do the
    // rest.
    write("scripts/test.txt", text);
    std::snprintf(scene().script_name, sizeof scene().script_name, "test.txt");
    scene().script_active = true;
  }
  // The frames that select the robot (a placeholder when there is none) and open the file.
  void start_and_open(const std::string& text) {
    start(text);
    // Two frames are enough: one to provide a robot and one to open the file. If a robot is
    // already selected the first frame opens the file and the loop ends, so on return no line of
    // the script has run in either case.
    for (int i = 0; i < 2 && !scene().script_open; ++i) frames(1);
    ASSERT_TRUE(scene().script_open);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) scene().script_step();
  }
  // Frames until the script waits or ends, at most limit.
  int frames_until_stopped(int limit = 1000) {
    // Returns the number of frames run, which is 0 if the script is already waiting, so a caller
    // clears script_waiting before going on. A script that neither waits nor ends returns limit
    // instead of hanging the test.
    int n = 0;
    while (n < limit && scene().script_active && !scene().script_waiting) {
      scene().script_step();
      ++n;
    }
    return n;
  }

  TempDataFolder data;
  HeadlessPlatform platform;
  std::unique_ptr<App> app;
  RecordingGui gui;
  // The plain ScriptGui, for the tests that want real screens or a real editor host to be used.
  ScriptGui default_gui;
};

TEST_F(TutorialScript, StartsWithAPlaceholderRobotAndEndsAtTheEndOfTheFile) {
  start("[free_view]\n");
  // The robot, the opening, the command and the end of the file take a frame each, so the script
  // is still active after its last line has run.
  frames(1);
  ASSERT_EQ(scene().robot_count, 1);
  EXPECT_STREQ(scene().selected_robot->file_name, "[NULL]");
  EXPECT_FALSE(scene().script_open);
  frames(1);
  EXPECT_TRUE(scene().script_open);
  frames(1);  // the command
  EXPECT_TRUE(scene().script_active);
  frames(1);  // the end of the file
  EXPECT_FALSE(scene().script_active);
  EXPECT_FALSE(scene().script_open);
}

// A path that climbs out of the folder or starts at the root has to look just like a missing file:
// the script is off and no message is shown.
TEST_F(TutorialScript, AMissingOrRefusedScriptEndsSilently) {
  for (const char* name : {"missing.txt", "..\\..\\etc\\passwd", "/etc/passwd"}) {
    SCOPED_TRACE(name);
    std::snprintf(scene().script_name, sizeof scene().script_name, "%s", name);
    scene().script_active = true;
    frames(3);
    EXPECT_FALSE(scene().script_active);
    EXPECT_TRUE(gui.messages.empty());
  }
}

TEST_F(TutorialScript, ASweepSetsItsValuesInOrder) {
  // Input 1 goes from 0 towards 1 in 10 frames, a step of 0.1.
  start("[component] two_carts.cfg\n[loop] 1 0 1 10\n");
  frames(3);  // placeholder, open, load
  Robot& robot = *scene().selected_robot;
  ASSERT_GE(robot.input_count, 2);
  frames(1);  // the [loop] line itself sets nothing
  std::vector<float> seen;
  for (int i = 0; i < 10; ++i) {
    frames(1);
    seen.push_back(robot.inputs.value[1]);
  }
  // The first frame sets the start value and each later one adds 0.1, so the tenth sets 0.9. The
  // end value of 1 is not among the ten.
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(seen[i], 0.1f * i, 1e-5f) << "frame " << i;
  EXPECT_EQ(scene().loop_frames, 0);
  // The count of frames has run down to 0, so this frame reads on and finds the end of the file.
  frames(1);
  EXPECT_FALSE(scene().script_active);
}

TEST_F(TutorialScript, SweepLengthsAreClampedAndTheInputBoundChecked) {
  // The number of frames is held between 1 and 10000, and the increment is the range divided by
  // the clamped number: 50000 over 10000 frames gives 5. An input number that does not exist, such
  // as 99999 or -7, still takes its three frames.
  struct Case {
    const char* line;
    int frames;
    float increment;
  } const cases[] = {
      {"[loop] 0 0 1 0", 1, 1.0f},
      {"[loop] 0 0 1 -5", 1, 1.0f},
      {"[loop] 0 0 50000 50000", 10000, 5.0f},
      {"[loop] 99999 0 1 3", 3, 1.0f / 3},
      {"[loop] -7 0 1 3", 3, 1.0f / 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Ends the script of the previous case, so the new file is opened from its start.
    scene().end_script();
    start_and_open(std::string(c.line) + "\n");
    frames(1);
    EXPECT_EQ(scene().loop_frames, c.frames);
    EXPECT_FLOAT_EQ(scene().loop_increment, c.increment);
    // Each frame of the sweep runs no line; the end of the file comes right after it.
    frames(c.frames);
    EXPECT_TRUE(scene().script_active);
    frames(1);
    EXPECT_FALSE(scene().script_active);
  }
}

TEST_F(TutorialScript, AButtonWaitsUntilTheUserAnswers) {
  start_and_open("[message]\nHello there.\nSecond line.\n[end]\n[button] Go on\n[free_view]\n");
  // The whole block from [message] to [end] takes one frame and the button takes the other.
  frames(2);
  ASSERT_EQ(gui.messages.size(), 1u);
  EXPECT_EQ(gui.messages[0], "Hello there.\n\rSecond line.\n\r");
  EXPECT_EQ(gui.titles[0], "test.txt - Step 1");
  EXPECT_EQ(gui.line_counts[0], 2);
  ASSERT_EQ(gui.captions.size(), 1u);
  EXPECT_EQ(gui.captions[0], "Go on  >>");
  EXPECT_TRUE(scene().script_waiting);
  EXPECT_EQ(scene().step_count, 1);
  // The position in the file is compared, because a waiting script must not read a line however
  // many frames pass.
  size_t position = scene().script_position;
  frames(100);
  EXPECT_EQ(scene().script_position, position);
  EXPECT_TRUE(scene().script_active);
  scene().script_waiting = false;  // what Continue, Enter and Esc do
  // One frame for [free_view] and one for the end of the file.
  frames(2);
  EXPECT_FALSE(scene().script_active);
}

TEST_F(TutorialScript, BackAfterTheThirdButtonRerunsFromTheLineAfterTheFirst) {
  start_and_open(
      "[button] one\n[show_axes]\n[button] two\n[show_data]\n[button] three\n[show_log]\n");
  for (int button = 0; button < 3; ++button) {
    frames_until_stopped();
    ASSERT_TRUE(scene().script_waiting);
    scene().script_waiting = false;
    // Runs the [show_...] line after the first and second buttons. It is left out after the third,
    // so [show_log] has not been reached when Back is pressed.
    if (button < 2) frames(1);
  }
  EXPECT_EQ(scene().step_count, 3);
  std::vector<ScriptScreen> first = {ScriptScreen::robot_axes, ScriptScreen::data};
  EXPECT_EQ(gui.screens, first);
  scene().script_step_back = true;  // what Back does
  frames(1);
  // Back drops two steps, from 3 to 1, which puts the script just after button one. [show_axes]
  // therefore runs again and the next stop is button two.
  EXPECT_EQ(scene().step_count, 1);
  gui.screens.clear();
  frames_until_stopped();
  EXPECT_EQ(gui.captions.back(), "two  >>");
  EXPECT_EQ(gui.screens, std::vector<ScriptScreen>{ScriptScreen::robot_axes});
}

// Buttons beyond the table still wait for the user, but the count stops at kScriptSteps - 1. Back
// from there drops two steps as usual, to kScriptSteps - 3.
TEST_F(TutorialScript, MoreButtonsThanTheTableHoldsAreRefusedWithoutOverrun) {
  std::string text;
  for (int i = 0; i < Scene::kScriptSteps + 20; ++i) text += "[button] b\n";
  start_and_open(text);
  for (int i = 0; i < Scene::kScriptSteps + 20; ++i) {
    frames(1);
    ASSERT_TRUE(scene().script_waiting);
    scene().script_waiting = false;
  }
  EXPECT_EQ(scene().step_count, Scene::kScriptSteps - 1);
  scene().script_step_back = true;
  frames(1);
  EXPECT_EQ(scene().step_count, Scene::kScriptSteps - 3);
}

TEST_F(TutorialScript, PanelsAndLayoutsAskForTheirScreens) {
  start_and_open(
      "[remove_dialogs]\n[show_tools] 3\n[show_axes]\n[show_program]\n[show_schematic]\n"
      "[show_data]\n[show_log]\n[show_editor]\n");
  // Eight lines take eight frames but give six screens: [remove_dialogs] and [show_editor] ask for
  // none, while [show_tools] 3 asks for the tools screen and for layout 3.
  frames(8);
  std::vector<ScriptScreen> expected = {ScriptScreen::tools,         ScriptScreen::robot_axes,
                                        ScriptScreen::robot_program, ScriptScreen::robot_structure,
                                        ScriptScreen::data,          ScriptScreen::robot_log};
  EXPECT_EQ(gui.screens, expected);
  EXPECT_EQ(gui.dialogs_closed, 1);
  EXPECT_EQ(gui.layouts, std::vector<int>{3});
  EXPECT_EQ(gui.editors_opened, 1);
}

// [show_editor] opens the program editor on the robot's program when [use_editor] is on, and
// otherwise hands the program's file to the desktop's opener.
TEST_F(TutorialScript, ShowEditorOpensTheEditorOrTheDesktopsOpenerAsTheSettingSays) {
  // The opener command outlives the test, so the destructor puts the old one back even when an
  // ASSERT leaves early. The object must be created before the command is changed, because it
  // reads the old value on construction.
  struct OpenerRestore {
    ~OpenerRestore() { set_shell_open_command(previous); }
    std::string previous = shell_open_command();
  } restore;
  set_shell_open_command("/nonexistent/opener");  // the failure's log line names the file
  scene().script_gui = &default_gui;
  for (bool use_editor : {true, false}) {
    SCOPED_TRACE(use_editor);
    auto owned = std::make_unique<HeadlessEditorHost>();
    // Taken before the move, since the App owns the host afterwards. It is good until the next
    // round hands over another host.
    HeadlessEditorHost& host = *owned;
    app->set_editor_host(std::move(owned));
    app->d3d_app->use_editor = use_editor ? 1 : 0;
    // Only text logged from here on is searched, so one round cannot answer for the other.
    int logged = app->d3d_app->log_length();
    // [clear_program] gives the robot tutorial_program.txt, the name expected in the editor's
    // title or in the log.
    start_and_open("[clear_program]\n[show_editor]\n");
    frames(2);
    EXPECT_EQ(host.is_open(), use_editor);
    if (use_editor) {
      EXPECT_EQ(host.title, "tutorial_program.txt");
    }
    std::string log(app->d3d_app->log_buffer() + logged,
                    static_cast<size_t>(app->d3d_app->log_length() - logged));
    // The two sides are compared as truths: the path is in the log exactly when the editor is off.
    EXPECT_EQ(log.find("/programs/tutorial_program.txt") != std::string::npos, !use_editor) << log;
    scene().end_script();
  }
}

// Filled by record_dialog in the order the windows are created. It is global because screen
// procedures are plain functions that cannot carry a test's state.
std::vector<ScreenId> g_created;
int record_menu_bar(Window* w, int message) {
  if (message == GM_CREATE) w->build_frame(-1, -1, 1, 1, FRAME_MENU_BAR);
  return 0;
}
// The id is a template argument, so each instantiation is an ordinary function that already knows
// which screen it records.
template <ScreenId id>
int record_dialog(Window* w, int message) {
  if (message == GM_CREATE) {
    g_created.push_back(id);
    w->build_frame(-0.5f, -0.3f, 0.5f, 0.3f, FRAME_DIALOG);
  }
  return 0;
}

TEST_F(TutorialScript, WithoutARecorderPanelsOpenFromTheToolkitsTable) {
  scene().script_gui = &default_gui;
  // Emptied first, so that only the screens registered below can open.
  clear_screen_procedures();
  set_screen_procedure(ScreenId::main_menu, record_menu_bar);
  set_screen_procedure(ScreenId::robot_axes, record_dialog<ScreenId::robot_axes>);
  set_screen_procedure(ScreenId::robot_log, record_dialog<ScreenId::robot_log>);
  set_screen_procedure(ScreenId::tools, record_dialog<ScreenId::tools>);
  // The root is rebuilt after its procedure has been registered, and the record is cleared after
  // that, so it holds only what the script opens.
  g_gui->rebuild_root(ScreenId::main_menu);
  g_created.clear();
  // The data panel is not in the table: nothing opens for it, and nothing breaks.
  start_and_open("[show_axes]\n[show_data]\n[show_log]\n[remove_dialogs]\n");
  frames(4);
  // The tools screen comes last although no [show_tools] line asks for it: [remove_dialogs] brings
  // it. The data panel leaves no entry.
  std::vector<ScreenId> expected = {ScreenId::robot_axes, ScreenId::robot_log, ScreenId::tools};
  EXPECT_EQ(g_created, expected);
  EXPECT_EQ(g_gui->child_count, 1);  // the transient dialogs went; the toolbar is open
  // The table is shared by the whole process, so nothing registered here is left for later tests.
  clear_screen_procedures();
}

TEST_F(TutorialScript, ARunningProgramPausesTheScript) {
  start_and_open("[run_program]\n[free_view]\n");
  // The command sets the robot running, and from the next frame on the script reads no line until
  // running is 0 again. The test ends the program by hand.
  frames(1);
  Robot& robot = *scene().selected_robot;
  EXPECT_EQ(robot.running, 1);
  size_t position = scene().script_position;
  frames(50);
  EXPECT_EQ(scene().script_position, position);
  robot.running = 0;  // F5, or the program ended
  frames(2);
  EXPECT_FALSE(scene().script_active);
}

TEST_F(TutorialScript, AProgramFromTheScriptIsCompiledAndRunState) {
  start_and_open("[program]\nx = 1\nprint x\n[end]\n[step_program]\n");
  // The block up to [end] is taken and compiled in one frame but not started. Its lines are joined
  // with the same line ends as a message's; the [step_program] line then starts it in single
  // steps.
  frames(1);
  Robot& robot = *scene().selected_robot;
  ASSERT_NE(robot.program, nullptr);
  EXPECT_STREQ(robot.program->source, "x = 1\n\rprint x\n\r");
  EXPECT_EQ(robot.running, 0);
  EXPECT_EQ(robot.listing_changed, 1);
  frames(1);
  EXPECT_EQ(robot.running, 1);
  EXPECT_EQ(robot.single_step, 1);
  EXPECT_EQ(app->scene_proxie->debug_run, 0);
}

TEST_F(TutorialScript, ClearProgramLeavesTheUsersProgramAlone) {
  // This is the name a new robot's program has, so clearing the program under that name would
  // empty a file the user may have written. The robot has to be moved to tutorial_program.txt
  // instead.
  write("programs/new_program.txt", "print \"mine\"\n");
  start_and_open("[clear_program]\n");
  frames(1);
  std::ifstream mine(data.path() / "programs/new_program.txt");
  std::string text((std::istreambuf_iterator<char>(mine)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "print \"mine\"\n");
  EXPECT_STREQ(scene().selected_robot->program_name, "tutorial_program.txt");
  EXPECT_STREQ(scene().selected_robot->program->source, "");
}

TEST_F(TutorialScript, AddRobotFillsThePlaceholderThenAddsAndCameraMoves) {
  start_and_open(
      "[add_robot] two_carts.cfg 1 2 3\n[add_robot] two_carts.cfg 5 0 0\n"
      "[camera_pos] 1 2 3 0.5 0.25\n[clear_scene]\n");
  // The first [add_robot] fills the placeholder, so the count stays at 1; the second finds a real
  // robot and adds another, which takes the selection.
  frames(1);
  EXPECT_EQ(scene().robot_count, 1);
  EXPECT_STREQ(scene().robots[0]->file_name, "two_carts.cfg");
  frames(1);
  EXPECT_EQ(scene().robot_count, 2);
  EXPECT_EQ(scene().selected_robot, scene().robots[1]);
  frames(1);
  // After the three coordinates, the fourth number is the pitch and the fifth is the yaw, and both
  // go to the input state.
  EXPECT_FLOAT_EQ(scene().input.view_pitch, 0.5f);
  EXPECT_FLOAT_EQ(scene().input.view_yaw, 0.25f);
  EXPECT_FLOAT_EQ(scene().camera.world_position().z, 3.0f);
  frames(1);  // [clear_scene] keeps the script
  EXPECT_EQ(scene().robot_count, 0);
  EXPECT_TRUE(scene().script_active);
  // The file does not exist, yet the load still ends the script, unlike [clear_scene] above.
  scene().load_situation("situations\\none.txt");  // another situation ends it
  EXPECT_FALSE(scene().script_active);
}

TEST_F(TutorialScript, AnotherScriptStartsFromItsFirstLine) {
  write("scripts/next.txt", "[show_log]\n");
  start_and_open("[script] next.txt\n[show_axes]\n");
  frames(1);
  EXPECT_STREQ(scene().script_name, "next.txt");
  // A robot is already there, so opening takes a single frame. The [show_axes] line left in the
  // first file must not run, which is why the log panel is the only screen.
  frames(2);  // opens next.txt, runs its line
  EXPECT_EQ(gui.screens, std::vector<ScriptScreen>{ScriptScreen::robot_log});
}

TEST_F(TutorialScript, UnfinishedBlocksAndOddLinesNeverHang) {
  // Blocks cut off by the end of the file, lines without a command, a button without a caption and
  // a line number far too large.
  for (const char* text : {"[message]\nno end", "[program]\nx = 1\n", "[objects]\nbox.x 0 0 0\n",
                           "garbage\n// [show_axes]\n\r\r\n", "[button]", "[set_line] 99999\n"}) {
    SCOPED_TRACE(text);
    scene().end_script();
    // Assigned in place, so the scene's pointer to gui stays good while the records start empty.
    gui = RecordingGui();
    start_and_open(text);
    int n = frames_until_stopped();
    // A script that hung would return the limit of 1000 frames.
    EXPECT_LT(n, 10);
    EXPECT_TRUE(gui.screens.empty());
    EXPECT_TRUE(gui.messages.empty());
  }
}

// Fixes the first argument, so that a plain function with two parameters can serve as the device
// factory.
SoundDevice* loopback(char* e, int n) { return open_loopback_sound_device(44100, e, n); }

TEST_F(TutorialScript, TheMessageIsSpokenAloud) {
  // The factories are set before init, which uses them, and the sound is started before the
  // speech. They are released in the opposite order at the end.
  app->sound->device_factory = loopback;
  app->sound->music_factory = nullptr;
  ASSERT_TRUE(app->sound->init());
  ASSERT_TRUE(app->speech->init());
  start_and_open("[message]\nHello from the tutorial.\n[end]\n");
  // Opening the script must make no sound, so the speech heard after the next frame comes from the
  // message.
  EXPECT_FALSE(app->speech->engine().speaking());
  frames(1);
  EXPECT_TRUE(app->speech->engine().speaking());
  app->speech->release();
  app->sound->release();
}

}  // namespace
