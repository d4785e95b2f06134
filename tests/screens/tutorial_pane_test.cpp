// The tutorial pane as a user meets it: a fixture script runs in the program's own frames, its
// messages and buttons appear in the pane, and the pane's buttons, Enter, Esc and the close
// button, clicked or pressed through the window's events, steer the script.

#include "support/gui_driver.h"

#include "audio/sound_manager.h"
#include "audio/speech.h"
#include "platform/null_render_device.h"
#include "platform/sound_device.h"
#include "platform/virtual_keys.h"
#include "screens/screens.h"
#include "shell/app.h"
#include "shell/scene.h"
#include "support/temp_data_folder.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each step is a message block closed by [end] and a [button] line that ends in a wait; the second
// message has two lines, so the tests can see both the line breaks and the pane's height change.
constexpr const char* kFourSteps =
    "[message]\nFirst step.\n[end]\n[button] Second\n"
    "[message]\nSecond step,\non two lines.\n[end]\n[button] Third\n"
    "[message]\nThird step.\n[end]\n[button] Fourth\n"
    "[message]\nFourth step.\n[end]\n[button] Finish\n";

// Music that only remembers what it was told.
struct RecordingMusic : MusicPlayer {
  bool is_real() const override { return true; }
  // The kept path doubles as the open flag: is_open holds from here until close clears it, while
  // stop leaves it alone.
  bool open(const char* file) override {
    path = file;
    return true;
  }
  void play() override { playing_ = true; }
  void stop() override { playing_ = false; }
  void close() override { path.clear(); }
  void set_volume(int) override {}
  int volume() const override { return 1000; }
  bool is_open() const override { return !path.empty(); }
  bool playing() const override { return playing_; }
  const char* open_path() const override { return path.c_str(); }
  std::string path;
  bool playing_ = false;
};
// The player made last, so that a test can look inside it; TearDown nulls it so that no test reads
// a player left by an earlier program.
RecordingMusic* g_music = nullptr;

// The assignment yields the pointer, so the caller gets the very object the tests watch.
MusicPlayer* recording_music(char*, int) { return g_music = new RecordingMusic; }
// A null device leaves the sound manager's ready at 0, which the test without a sound device
// relies on.
SoundDevice* no_sound(char*, int) { return nullptr; }
SoundDevice* loopback(char* error, int size) {
  return open_loopback_sound_device(44100, error, size);
}

struct TutorialPane : ::testing::Test {
  // Tests that start several programs call this by hand after each one, and the framework calls it
  // once more at the end, so it has to cope with app and data already being gone.
  void TearDown() override {
    // Shutdown needs the live app, and the data folder goes only after the program that uses it.
    if (app) app->scene->shutdown();
    app.reset();
    data.reset();
    clear_screen_procedures();
    g_music = nullptr;
  }
  // The program started in the simulation, with sound (a loopback device, speech and music) or
  // without, and the script started as a situation's [script] line starts it.
  void start(const std::string& script, bool with_sound = false) {
    data = std::make_unique<TempDataFolder>();  // a fresh one: the last run wrote its settings
    fs::copy(QV_FIXTURES "/robot", data->path(), fs::copy_options::recursive);
    data->write("scripts/pane.txt", script);
    // An empty file is enough: the recording player never reads it, and the music test only looks
    // for its name in the path.
    data->write("music/track.ogg", "");
    register_screens();
    // These come after register_screens so that the test's own procedures are the ones left in
    // place.
    set_screen_procedure(ScreenId::main_menu, test_menu_bar);
    set_screen_procedure(ScreenId::start, test_start);
    app = std::make_unique<App>(platform);
    // The factories are set between construction and startup, so that startup already finds the
    // null renderer and the chosen sound device.
    app->d3d_app->system_factory = make_null_render_system;
    app->d3d_app->log_written = true;
    app->sound->device_factory = with_sound ? loopback : no_sound;
    app->sound->music_factory = recording_music;
    // A failing ASSERT returns from the enclosing function, which is why start returns void.
    ASSERT_TRUE(app->scene->startup(platform));
    ASSERT_TRUE(scene().populate());
    frame();  // the first tick enters the simulation
    ASSERT_TRUE(g_gui->in_simulation());
    // The bare file name, without the scripts folder the file was written to; the pane's title
    // begins with it.
    std::snprintf(scene().script_name, sizeof scene().script_name, "pane.txt");
    // No frame follows, so when start returns the script is marked active but has not run a line
    // yet; the test's own frames run it.
    scene().script_active = true;
  }
  Scene& scene() { return *app->scene; }
  // Looked up on every call rather than kept, because a resize rebuilds the GUI. It can be null,
  // and slot and title need it not to be.
  Window* pane() const { return g_gui->find_dialog(screen_tutorial); }
  Control& slot(TutorialSlot s) const { return *pane()->slots[s].control; }
  const char* title() const { return pane()->first_control(CTRL_TITLE)->text; }

  // One frame of the program; the matrices as its drawing makes them.
  void frame() {
    // 16 ms of the platform's clock per frame, so 100 frames are 1.6 seconds of program time.
    platform.advance(16);
    scene().tick();
    g_gui->update_tree_matrices();
  }
  // Frames until the script waits for the pane or ends, at most limit.
  void run_until_waiting(int limit = 200) {
    // The test comes before the frame, so a script that already waits gets no further frame.
    // Callers check for themselves whether it waits, has ended or ran into the limit.
    for (int i = 0; i < limit && scene().script_active && !scene().script_waiting; ++i) frame();
  }
  void send(EventKind kind, int x = 0, int y = 0, int key = 0) {
    Event e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.key = key;
    // The event is handled within this call, so a test can check its effect without running a
    // frame.
    window_procedure(e);
  }
  void key(int virtual_key) { send(EventKind::key_down, 0, 0, virtual_key); }
  // A click in the middle of a control of the pane, in the window's pixels.
  void click(const Control& c) {
    Window& w = *pane();
    // The control's coordinates are relative to its window, so the window's position is added to
    // get a point of the view, whose origin is the centre.
    float x = (c.x1 + c.x2) / 2 + w.position_x(), y = (c.y1 + c.y2) / 2 + w.position_y();
    // From -half width..half width to 0..buffer width: with a half width of 1 and 640 pixels, x =
    // 0.5 gives 1.5 * 0.5 * 640 = 480.
    int px = static_cast<int>(std::lround((x / g_painter->gui_half_width + 1.0f) * 0.5f *
                                          app->d3d_app->back_buffer_width));
    // The view's y grows upward and the window's downward, hence the subtraction: with a half
    // height of 1 and 480 pixels, y = 0.5 gives 0.5 * 0.5 * 480 = 120.
    int py = static_cast<int>(std::lround((1.0f - y / g_painter->gui_half_height) * 0.5f *
                                          app->d3d_app->back_buffer_height));
    send(EventKind::mouse_move, px, py);
    send(EventKind::mouse_down, px, py);
    send(EventKind::mouse_up, px, py);
    // Some tests click again with no frame between, as those of the speech and music switches do,
    // so the matrices are brought up to date here too.
    g_gui->update_tree_matrices();
  }
  void click(TutorialSlot s) { click(slot(s)); }

  std::unique_ptr<TempDataFolder> data;
  // Declared before app, so that it is destroyed after the program built on it.
  HeadlessPlatform platform;
  std::unique_ptr<App> app;
};

TEST_F(TutorialPane, AStepShowsItsMessageAndButtonAndWaitsUntilContinue) {
  start(kFourSteps);
  run_until_waiting();
  ASSERT_TRUE(scene().script_waiting);
  ASSERT_NE(pane(), nullptr);
  EXPECT_EQ(pane()->visible, 1);
  EXPECT_STREQ(title(), "pane.txt - Step 1");
  EXPECT_STREQ(slot(TUTORIAL_MESSAGE).text, "First step.\n\r");
  EXPECT_EQ(slot(TUTORIAL_MESSAGE).text_capacity(), 2048);
  EXPECT_STREQ(slot(TUTORIAL_CONTINUE).text, "Second  >>");
  EXPECT_STREQ(slot(TUTORIAL_RESTART).text, "<<  Restart");
  EXPECT_STREQ(slot(TUTORIAL_QUIT).text, "<<  Quit");
  EXPECT_STREQ(slot(TUTORIAL_BACK).text, "<<  Back");
  // Long enough to show that a step does not move on by itself.
  for (int i = 0; i < 100; ++i) frame();
  EXPECT_TRUE(scene().script_waiting);
  EXPECT_STREQ(title(), "pane.txt - Step 1");
  click(TUTORIAL_CONTINUE);
  // Checked before the next frame: the click alone ends the wait and hides the pane, and the
  // frames after it bring up the second step.
  EXPECT_FALSE(scene().script_waiting);
  EXPECT_EQ(pane()->visible, 0);
  run_until_waiting();
  EXPECT_EQ(pane()->visible, 1);
  EXPECT_STREQ(title(), "pane.txt - Step 2");
  EXPECT_STREQ(slot(TUTORIAL_MESSAGE).text, "Second step,\n\ron two lines.\n\r");
  EXPECT_STREQ(slot(TUTORIAL_CONTINUE).text, "Third  >>");
}

TEST_F(TutorialPane, TheMessageSizesItselfAndTheButtonRowFollowsIt) {
  start(kFourSteps);
  run_until_waiting();
  float H = g_painter->gui_half_height;
  struct Step {
    int lines;
  };
  // Step n of the script has n lines here, so one Continue per pass is enough to go from the
  // one-line message to the two-line one.
  for (Step step : {Step{1}, Step{2}}) {
    SCOPED_TRACE(step.lines);
    const Control& message = slot(TUTORIAL_MESSAGE);
    const Control& next = slot(TUTORIAL_CONTINUE);
    // The top edge is fixed and the message grows downward by 0.1 a line. With H = 1, one line
    // spans 0.88 to 0.78 and the row 0.73 to 0.65; two lines span 0.88 to 0.68 and the row 0.63 to
    // 0.55.
    EXPECT_NEAR(message.y2, H - 0.12f, 1e-5f);
    EXPECT_NEAR(message.y1, message.y2 - 0.1f * step.lines, 1e-5f);
    EXPECT_NEAR(next.y2, message.y1 - 0.05f, 1e-5f);
    EXPECT_NEAR(next.y1, next.y2 - 0.08f * H, 1e-5f);
    EXPECT_NEAR(pane()->controls[0]->y1, next.y1, 1e-5f);  // the body ends with the row
    for (TutorialSlot s : {TUTORIAL_RESTART, TUTORIAL_QUIT, TUTORIAL_BACK}) {
      EXPECT_NEAR(slot(s).y1, next.y1, 1e-5f);
      EXPECT_NEAR(slot(s).y2, next.y2, 1e-5f);
    }
    click(TUTORIAL_CONTINUE);
    run_until_waiting();
  }
}

TEST_F(TutorialPane, AResizeRebuildsTheGuiWithTheWaitingStepStillShownAndWaiting) {
  start(kFourSteps);
  // Continue is clicked only in the first pass, so the loop ends with the second step waiting.
  for (int step = 0; step < 2; ++step) {
    run_until_waiting();
    if (step == 0) click(TUTORIAL_CONTINUE);
  }
  ASSERT_STREQ(title(), "pane.txt - Step 2");
  // Kept as a number, not as a reference to the control, since the rebuild may replace the
  // control.
  float message_bottom = slot(TUTORIAL_MESSAGE).y1;
  Event resized;
  resized.kind = EventKind::resized;
  resized.width = 640;
  resized.height = 480;
  window_procedure(resized);
  for (int i = 0; i < 50; ++i) frame();
  EXPECT_TRUE(scene().script_waiting);
  ASSERT_NE(pane(), nullptr);
  EXPECT_EQ(pane()->visible, 1);
  EXPECT_STREQ(title(), "pane.txt - Step 2");
  EXPECT_STREQ(slot(TUTORIAL_MESSAGE).text, "Second step,\n\ron two lines.\n\r");
  EXPECT_STREQ(slot(TUTORIAL_CONTINUE).text, "Third  >>");
  EXPECT_FLOAT_EQ(slot(TUTORIAL_MESSAGE).y1, message_bottom);
  // The rebuilt button must still steer the script, not merely look right.
  click(TUTORIAL_CONTINUE);
  run_until_waiting();
  EXPECT_STREQ(title(), "pane.txt - Step 3");
}

TEST_F(TutorialPane, EveryWayOfClosingThePaneLetsTheScriptGoOn) {
  struct Way {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; each gets the
    // fixture as its argument.
    void (*act)(TutorialPane&);
  };
  const Way ways[] = {
      {"Continue", [](TutorialPane& t) { t.click(TUTORIAL_CONTINUE); }},
      {"Enter", [](TutorialPane& t) { t.key(VK_RETURN); }},
      {"Esc", [](TutorialPane& t) { t.key(VK_ESCAPE); }},
      {"close button", [](TutorialPane& t) { t.click(*t.pane()->first_control(CTRL_CLOSE)); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    start(kFourSteps);
    run_until_waiting();
    ASSERT_TRUE(scene().script_waiting);
    way.act(*this);
    EXPECT_FALSE(scene().script_waiting);
    Window* closed = pane();
    // Either counts as closed: the dialog gone from the GUI, or still there but hidden.
    EXPECT_TRUE(!closed || !closed->visible);
    run_until_waiting();
    ASSERT_NE(pane(), nullptr);
    EXPECT_STREQ(title(), "pane.txt - Step 2");
    TearDown();
  }
}

TEST_F(TutorialPane, TheRowsButtonsAtTheThirdStep) {
  struct Case {
    TutorialSlot button;
    const char* next_title;  // null: the script has ended
  };
  const Case cases[] = {
      {TUTORIAL_CONTINUE, "pane.txt - Step 4"},
      {TUTORIAL_BACK, "pane.txt - Step 2"},
      {TUTORIAL_RESTART, "pane.txt - Step 1"},
      {TUTORIAL_QUIT, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    start(kFourSteps);
    // Two Continues lead from step 1 to step 3, where each button is tried from a fresh start.
    for (int step = 1; step < 3; ++step) {
      run_until_waiting();
      click(TUTORIAL_CONTINUE);
    }
    run_until_waiting();
    ASSERT_STREQ(title(), "pane.txt - Step 3");
    click(c.button);
    EXPECT_EQ(pane()->visible, 0);
    run_until_waiting();
    if (c.next_title) {
      EXPECT_TRUE(scene().script_waiting);
      EXPECT_STREQ(title(), c.next_title);
    } else {
      // Quit ends the script and only hides the pane, so its title still names the step it was
      // closed at.
      EXPECT_FALSE(scene().script_active);
      EXPECT_EQ(pane()->visible, 0);
      EXPECT_STREQ(title(), "pane.txt - Step 3");
    }
    TearDown();
  }
}

TEST_F(TutorialPane, RestartAfterTheScriptEndedDoesNothingAndQuitStillCloses) {
  // With no [button] line the script ends without waiting, and its last message stays on view;
  // hence a fixed number of frames.
  start("[message]\nThe last words.\n[end]\n");
  for (int i = 0; i < 10; ++i) frame();
  ASSERT_FALSE(scene().script_active);
  ASSERT_EQ(pane()->visible, 1);
  click(TUTORIAL_RESTART);
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_FALSE(scene().script_active);
  EXPECT_EQ(pane()->visible, 1);
  click(TUTORIAL_QUIT);
  EXPECT_EQ(pane()->visible, 0);
}

TEST_F(TutorialPane, TheSpeechSwitchSpeaksTheMessageOnlyWithAVoice) {
  for (bool with_voice : {false, true}) {
    SCOPED_TRACE(with_voice);
    start(kFourSteps, true);
    // Releasing speech before the first frame takes the voice away before any message is shown.
    if (!with_voice) app->speech->release();
    ASSERT_EQ(app->speech->available, with_voice);
    run_until_waiting();
    Control& toggle = slot(TUTORIAL_SPEECH);
    EXPECT_EQ(toggle.state, 1);  // as the setting is
    click(toggle);
    EXPECT_EQ(toggle.state, 0);
    EXPECT_EQ(app->speech->speech_on, 0);
    EXPECT_FALSE(app->speech->engine().speaking());
    click(toggle);
    EXPECT_EQ(toggle.state, 1);  // drawn on either way
    // The setting follows the voice although the switch is drawn on: without one it stays 0, with
    // one the second click speaks the waiting message.
    EXPECT_EQ(app->speech->speech_on, with_voice);
    EXPECT_EQ(app->speech->engine().speaking(), with_voice);
    TearDown();
  }
}

TEST_F(TutorialPane, TheMusicSwitchStopsAndStartsTheMusic) {
  start(kFourSteps, true);
  ASSERT_EQ(app->sound->ready, 1);
  run_until_waiting();
  ASSERT_NE(g_music, nullptr);
  // Set by hand so that the first click has playing music to stop.
  g_music->playing_ = true;
  Control& toggle = slot(TUTORIAL_MUSIC);
  EXPECT_EQ(toggle.state, 1);  // as the setting is
  click(toggle);
  EXPECT_EQ(app->sound->music_on, 0);
  EXPECT_FALSE(g_music->playing());
  click(toggle);
  EXPECT_EQ(app->sound->music_on, 1);
  EXPECT_TRUE(g_music->playing());
  EXPECT_NE(g_music->path.find("track.ogg"), std::string::npos);
}

TEST_F(TutorialPane, WithoutASoundDeviceTheMusicSwitchIsDrawnOnButMusicStaysOff) {
  start(kFourSteps, false);
  ASSERT_EQ(app->sound->ready, 0);
  run_until_waiting();
  Control& toggle = slot(TUTORIAL_MUSIC);
  // Off and on again: the switch ends drawn on, while the setting stays 0 for want of a device.
  click(toggle);
  click(toggle);
  EXPECT_EQ(toggle.state, 1);
  EXPECT_EQ(app->sound->music_on, 0);
}

}  // namespace
