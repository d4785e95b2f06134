// The program editor's commands against the headless editor window: what each menu command
// does to the robot, the window and the program files, and when closing asks first.

#include "shell/program_editor.h"

#include "platform/headless_editor_host.h"
#include "platform/null_render_device.h"
#include "program/program.h"
#include "render/d3d_app.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "shell/app.h"
#include "shell/scene.h"
#include "support/bundled_world_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Spacing as a user might type it; the listing is the interpreter's own.
constexpr const char* kWalkFile = "a=5\r\nif a>2 then\r\n  b=a*2\r\nend\r\n";
// The form kWalkFile takes in the window: four spaces before each line, three more inside the if,
// one space around operators, numbers with three decimals. So "b=a*2" comes back as "b = a *
// 2.000".
constexpr const char* kWalkListing =
    "    a = 5.000\n"
    "    if a > 2.000 then\n"
    "       b = a * 2.000\n"
    "    end\n";

// Tests drive the editor by queuing events on the headless host and then pumping the editor, which
// is when they take effect. A test reads the outcome from the host's window state, the robot's
// program, the status text and the files in the data folder.
struct EditorFixture : BundledWorldFixture {
  HeadlessEditorHost* host = nullptr;

  void SetUp() override {
    start(true);
    // The raw pointer has to be taken before the move, because owned is empty afterwards. The app
    // owns the host; the fixture just looks at it.
    auto owned = std::make_unique<HeadlessEditorHost>();
    host = owned.get();
    app->set_editor_host(std::move(owned));
    data.write("programs/walk.txt", kWalkFile);
  }
  void TearDown() override {
    // The log is printed for failed tests, and app is checked because a failure in SetUp can come
    // before it exists. The length bounds the print, so the buffer needs no terminator.
    if (HasFailure() && app)
      std::printf("log:\n%.*s\n", app->d3d_app->log_length(), app->d3d_app->log_buffer());
    BundledWorldFixture::TearDown();
  }
  ProgramEditor& editor() { return *app->program_editor; }
  // A cart with programs\walk.txt, selected.
  Robot& add_cart() {
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and this
    // method returns a reference. The new robot is taken to be the last in the list.
    EXPECT_TRUE(scene().add_robot("cart.cfg", false));
    Robot& robot = *scene().robots[scene().robot_count - 1];
    robot.load_program("walk.txt");
    scene().select_robot(scene().robot_count - 1);
    return robot;
  }
  // Queues the command and gives the editor its turn, so the effects can be checked as soon as
  // this returns.
  void command(int id) {
    host->push_command(id);
    editor().pump();
  }
  // The user answers the open question (or closes it without an answer: dismissed).
  void answer(EditorEventKind kind, bool yes) {
    host->push({kind, 0, yes, {}});
    editor().pump();
  }
  // Returned as std::string so that EXPECT_EQ compares the characters; two char pointers would be
  // compared by address. The same goes for source().
  std::string status() const { return g_scene_proxie->status_text; }
  std::string source(const Robot& robot) const { return robot.program->source; }
  std::string programs() const { return (data.path() / "programs").string(); }
};

TEST_F(EditorFixture, OpensOnTheSelectedRobotWithTheNormalisedListing) {
  add_cart();
  g_scene_proxie->open_program_editor();
  ASSERT_TRUE(host->is_open());
  EXPECT_EQ(host->title, "walk.txt");
  // The window shows the listing made from the compiled program, not the bytes of the file.
  // Filling it in this way does not count as a change by the user, so modified() stays false.
  EXPECT_EQ(host->text(), kWalkListing);
  EXPECT_FALSE(host->modified());
  EXPECT_TRUE(host->text_focused);

  // The window comes from the dialog and menu resources.
  EXPECT_EQ(host->request.title, "Program Editor");
  EXPECT_EQ(host->request.width, 480);
  EXPECT_EQ(host->request.height, 600);
  // ASSERT, because the loop below indexes five entries and would read past the end of a shorter
  // menu. ids and labels are paired by position, which also fixes the order of the menu.
  ASSERT_EQ(host->request.menu.size(), 5u);
  const int ids[] = {EDITOR_UPLOAD, EDITOR_DOWNLOAD, EDITOR_SAVE, EDITOR_SAVE_AS, EDITOR_LOAD_FROM};
  const char* labels[] = {"Upload", "Download", "Save", "Save As", "Load From"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(host->request.menu[i].command, ids[i]);
    EXPECT_EQ(host->request.menu[i].label, labels[i]);
  }
  EXPECT_GT(host->request.icon_width, 0);
  EXPECT_EQ(host->request.icon.size(),
            static_cast<size_t>(host->request.icon_width) * host->request.icon_height);

  // Nothing changed: closing asks nothing.
  host->push_close();
  editor().pump();
  EXPECT_EQ(host->questions, 0);
  EXPECT_FALSE(host->is_open());
}

TEST_F(EditorFixture, OpensEmptyWithoutARobotAndNotAtAllWithoutAWindowSystem) {
  g_scene_proxie->open_program_editor();
  ASSERT_TRUE(host->is_open());
  EXPECT_EQ(host->title, "Program Editor");
  EXPECT_EQ(host->text(), "");
  // Without a robot there is nothing to compile into, so Upload reports that and does nothing else
  // the user would see as success.
  command(EDITOR_UPLOAD);
  EXPECT_EQ(status(), "The program editor has no robot");

  // The plain base class plays the system without windows. It replaces the headless host in the
  // app, so host must not be used from here on.
  app->set_editor_host(std::make_unique<EditorHost>());
  g_scene_proxie->open_program_editor();
  EXPECT_EQ(status(), "The program editor needs a window system");
}

TEST_F(EditorFixture, UploadCompilesTheTextAndSetsTheRobotsFlags) {
  Robot& robot = add_cart();
  g_scene_proxie->open_program_editor();
  // Every value is set to the opposite of what Upload should leave, so the checks below cannot
  // pass on leftovers.
  robot.running = 1;
  robot.listing_changed = robot.axes_changed = robot.values_changed = 0;
  host->type("x = 3\ny = x * 2\nleft = y\n");
  command(EDITOR_UPLOAD);

  // The typed text ends its lines with \n, while the robot's source holds \r\n. The line end after
  // the third line does not count as a fourth line.
  EXPECT_EQ(source(robot), "x = 3\r\ny = x * 2\r\nleft = y\r\n");
  EXPECT_EQ(robot.program->line_count, 3);
  EXPECT_EQ(robot.program->compile_errors, 0);
  EXPECT_EQ(robot.listing_changed, 1);
  EXPECT_EQ(robot.axes_changed, 1);
  EXPECT_EQ(robot.values_changed, 1);
  EXPECT_EQ(robot.running, 0);
  // unsaved() follows what was uploaded to the robot but not yet written to the file. It is
  // separate from the host's modified(), which follows the text in the window.
  EXPECT_TRUE(editor().unsaved());
  // The robot's own inputs stay bound: "left" is its first variable.
  EXPECT_EQ(robot.program->find_variable("left"), robot.inputs.variable[0]);
  // One step for each of the three lines: x becomes 3, y becomes 3 * 2 = 6, and left takes 6.
  for (int i = 0; i < 3; ++i) robot.program->step(false);
  EXPECT_EQ(robot.program->get_variable(robot.program->find_variable("left")), 6.0f);

  // Download gives the compiled lines back, indented, and Upload of those compiles the same.
  command(EDITOR_DOWNLOAD);
  EXPECT_EQ(host->text(), "    x = 3.000\n    y = x * 2.000\n    left = y\n");
  EXPECT_FALSE(host->modified());
  EXPECT_TRUE(editor().unsaved()) << "what was uploaded is still not saved";
}

TEST_F(EditorFixture, UploadCutsALongTextWithAWarning) {
  Robot& robot = add_cart();
  g_scene_proxie->open_program_editor();
  // The line of 6 bytes and 976 comment lines of 41 bytes make 40022 bytes, well over the limit.
  std::string text = "a = 1\n";
  while (text.size() < 40000) text += "// a comment that makes the program long\n";
  host->type(text);
  command(EDITOR_UPLOAD);
  // The source buffer has 32768 bytes and the text may fill all but one, hence the 32767 in the
  // message. The upload goes ahead with the shortened text and is not refused.
  EXPECT_EQ(source(robot).size(), static_cast<size_t>(kSourceBytes - 1));
  EXPECT_EQ(status(), "Program cut to 32767 bytes");
}

TEST_F(EditorFixture, SaveWritesTheTextWithCrLfLineEnds) {
  Robot& robot = add_cart();
  g_scene_proxie->open_program_editor();
  // One line end of each kind: \n, \r\n and a lone \r. Each must become exactly one \r\n, so an
  // existing pair is neither doubled nor split into an empty line.
  host->type("a = 1\nb = 2\r\nc = 3\rd = 4\n");
  command(EDITOR_UPLOAD);
  command(EDITOR_SAVE);
  EXPECT_EQ(data.read("programs/walk.txt"), "a = 1\r\nb = 2\r\nc = 3\r\nd = 4\r\n");
  // Both marks are cleared by a save that worked: the uploaded program and the text in the window
  // now match the file.
  EXPECT_FALSE(editor().unsaved());
  EXPECT_FALSE(host->modified());
  EXPECT_EQ(robot.program_name, std::string("walk.txt"));
}

TEST_F(EditorFixture, SaveAsTakesTheChosenNameWithTxtAddedUploadsAndSaves) {
  Robot& robot = add_cart();
  g_scene_proxie->open_program_editor();
  host->type("z = 9\n");
  // The command by itself just opens the chooser. Naming, uploading and writing follow when the
  // chosen file arrives as an event of its own.
  command(EDITOR_SAVE_AS);
  ASSERT_EQ(host->choosers, 1);
  EXPECT_EQ(host->chooser.kind, ChooserKind::save);
  EXPECT_EQ(host->chooser.title, "Select program name to save");
  // Compared as paths rather than strings, so that a difference in repeated separators does not
  // matter.
  EXPECT_EQ(fs::path(host->chooser.folder), fs::path(programs()));
  EXPECT_EQ(host->chooser.filter_name, "Program Files (*.txt)");
  EXPECT_EQ(host->chooser.pattern, "*.txt");
  EXPECT_EQ(host->chooser.suggested_name, "walk.txt");

  // The chosen name has no extension, so "hop" becomes "hop.txt" for the robot, the window title
  // and the file alike.
  host->push_file(programs() + "/hop");
  editor().pump();
  EXPECT_EQ(robot.program_name, std::string("hop.txt"));
  EXPECT_EQ(host->title, "hop.txt");
  EXPECT_EQ(data.read("programs/hop.txt"), "z = 9\r\n");
  EXPECT_EQ(source(robot), "z = 9\r\n");
  EXPECT_FALSE(editor().unsaved());
  // The program's former file keeps its content; the new name does not rename or overwrite it.
  EXPECT_EQ(data.read("programs/walk.txt"), kWalkFile);
}

TEST_F(EditorFixture, SaveAsAsksBeforeReplacingAFileThatTheAddedTxtNames) {
  add_cart();
  g_scene_proxie->open_program_editor();
  // Typed once for both rounds: after the No, the text must still be in the window for the Yes to
  // write.
  host->type("w = 1\n");
  for (bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "yes" : "no");
    command(EDITOR_SAVE_AS);
    // The chosen path ends in "walk", and no such file exists. The clash appears once ".txt" is
    // added, so the editor itself has to ask about "walk.txt".
    host->push_file(programs() + "/walk");
    editor().pump();
    EXPECT_EQ(host->question_text, "walk.txt already exists.\nDo you want to replace it?");
    host->push_answer(replace);
    editor().pump();
    EXPECT_EQ(data.read("programs/walk.txt"), replace ? "w = 1\r\n" : kWalkFile);
  }
}

TEST_F(EditorFixture, ChoosersKeepToTheProgramsFolder) {
  Robot& robot = add_cart();
  g_scene_proxie->open_program_editor();
  host->type("v = 1\n");
  data.write("elsewhere/far.txt", "far = 1\r\n");
  // The second path begins with the programs folder and leaves it again through "..", so comparing
  // the start of the string would not be enough to turn it down. The others name the outside file
  // directly, one for saving and one for loading.
  struct Case {
    int command;
    std::string path;
  } cases[] = {
      {EDITOR_SAVE_AS, (data.path() / "elsewhere" / "far.txt").string()},
      {EDITOR_SAVE_AS, programs() + "/../elsewhere/far.txt"},
      {EDITOR_LOAD_FROM, (data.path() / "elsewhere" / "far.txt").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    command(c.command);
    host->push_file(c.path);
    editor().pump();
    EXPECT_EQ(status(), "Programs are kept in the programs folder");
    // Neither command may touch the outside file, and the robot must keep its program name, so a
    // refusal comes before any renaming or writing.
    EXPECT_EQ(data.read("elsewhere/far.txt"), "far = 1\r\n");
    EXPECT_EQ(robot.program_name, std::string("walk.txt"));
  }
}

TEST_F(EditorFixture, LoadFromLoadsTheChosenProgramIntoTheRobotAndShowsIt) {
  Robot& robot = add_cart();
  data.write("programs/other.txt", "q=2\r\n");
  g_scene_proxie->open_program_editor();
  command(EDITOR_UPLOAD);  // unsaved, until a program is loaded
  command(EDITOR_LOAD_FROM);
  ASSERT_EQ(host->choosers, 1);
  EXPECT_EQ(host->chooser.kind, ChooserKind::open);
  EXPECT_EQ(host->chooser.title, "Select program file to load");
  EXPECT_EQ(fs::path(host->chooser.folder), fs::path(programs()));

  // A chooser closed without a choice leaves the robot's program as it was, and the next Load From
  // can open a new chooser.
  host->push_dismissed();
  editor().pump();
  EXPECT_EQ(robot.program_name, std::string("walk.txt"));

  command(EDITOR_LOAD_FROM);
  host->push_file(programs() + "/other.txt");
  editor().pump();
  EXPECT_EQ(robot.program_name, std::string("other.txt"));
  EXPECT_EQ(host->title, "other.txt");
  // The robot keeps the source as it stands in the file, while the window shows the listing made
  // from it.
  EXPECT_EQ(source(robot), "q=2\r\n");
  EXPECT_EQ(host->text(), "    q = 2.000\n");
  // The upload from the start of the test no longer counts, since the robot's program now comes
  // straight from a file.
  EXPECT_FALSE(editor().unsaved());
}

TEST_F(EditorFixture, ClosingAsksWhileTheTextIsNotSaved) {
  Robot& robot = add_cart();
  struct Case {
    const char* what;
    bool type, upload;
    EditorEventKind answer;
    bool yes;
    bool asks, written, closed;
  } cases[] = {
      {"typed, no", true, false, EditorEventKind::answer, false, true, false, true},
      {"typed, yes", true, false, EditorEventKind::answer, true, true, true, true},
      {"uploaded, no", false, true, EditorEventKind::answer, false, true, false, true},
      {"uploaded, yes", false, true, EditorEventKind::answer, true, true, true, true},
      {"typed, dismissed", true, false, EditorEventKind::dismissed, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the same state. A Yes in the case before has overwritten the file, so
    // it is written and loaded again, and the window is closed directly on the host, which asks
    // nothing.
    data.write("programs/walk.txt", kWalkFile);
    robot.load_program("walk.txt");
    host->close();
    host->questions = 0;
    g_scene_proxie->open_program_editor();
    if (c.type) host->type("t = 1\n");
    // The window still holds the listing here, so saving it changes the file even though nothing
    // was typed: "a=5" becomes "    a = 5.000". That is how the check on written can see the save.
    if (c.upload) command(EDITOR_UPLOAD);
    host->push_close();
    editor().pump();
    EXPECT_EQ(host->questions, c.asks ? 1 : 0);
    EXPECT_EQ(host->question_title, "Your program has not been saved");
    EXPECT_EQ(host->question_text, "Do you wish to save it now");
    EXPECT_TRUE(host->is_open()) << "the window waits for the answer";
    command(EDITOR_UPLOAD);  // commands wait for the answer too
    // In the typed cases unsaved() is still false, which shows that this upload was not carried
    // out: typed text alone does not set it. In the uploaded cases it is true from the upload
    // before the close.
    EXPECT_EQ(editor().unsaved(), c.upload);
    answer(c.answer, c.yes);
    EXPECT_EQ(data.read("programs/walk.txt") != kWalkFile, c.written);
    EXPECT_EQ(host->is_open(), !c.closed);
  }
}

// The main window's close waits for the editor's question; the answer that closes the editor
// closes the program, any other keeps both.
TEST_F(EditorFixture, ClosingTheMainWindowAsksFirstWhileTheEditorHoldsUnsavedText) {
  add_cart();
  struct Case {
    const char* what;
    bool type;
    EditorEventKind answer;
    bool yes;
    bool asks, written, ends;
  } cases[] = {
      {"saved", false, EditorEventKind::none, false, false, false, true},
      {"typed, yes", true, EditorEventKind::answer, true, true, true, true},
      {"typed, no", true, EditorEventKind::answer, false, true, false, true},
      {"typed, dismissed", true, EditorEventKind::dismissed, false, true, false, false},
  };
  // Empties the platform's queue and tells whether an event of this kind was in it. Events of
  // other kinds are thrown away, so a second call cannot find what an earlier one passed over.
  auto next_event = [&](EventKind kind) {
    Event e;
    bool found = false;
    while (platform.poll_event(e)) found |= e.kind == kind;
    return found;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    data.write("programs/walk.txt", kWalkFile);
    host->questions = 0;
    g_scene_proxie->open_program_editor();
    if (c.type) host->type("t = 1\n");
    Event close;
    close.kind = EventKind::close;
    // The test hands over the close itself, since no main loop runs here. With nothing unsaved
    // this call alone posts the quit.
    window_procedure(close);
    EXPECT_EQ(host->questions, c.asks ? 1 : 0);
    if (c.asks) {
      EXPECT_FALSE(next_event(EventKind::quit)) << "the program waits for the answer";
      // The autosaved scene is written when the close goes through, so its absence shows that the
      // program has not begun to end.
      EXPECT_FALSE(data.exists("situations/+Default.txt"));
      answer(c.answer, c.yes);
      EXPECT_EQ(data.read("programs/walk.txt") != kWalkFile, c.written);
      // The answer that closed the editor closes the main window again, now without a question.
      if (next_event(EventKind::close)) window_procedure(close);
    }
    // After a dismissed question no close was posted again, so there is no quit either, and the
    // editor window stays open.
    EXPECT_EQ(next_event(EventKind::quit), c.ends);
    if (c.asks) {
      EXPECT_EQ(host->is_open(), !c.ends);
    }
    EXPECT_EQ(data.exists("situations/+Default.txt"), c.ends);
    // Still one question after the second close: the answer settled the matter and the user is not
    // asked twice.
    EXPECT_EQ(host->questions, c.asks ? 1 : 0);
    // Removed so that the next case cannot find this one's autosave. Removing a file that is not
    // there is no error.
    fs::remove(data.path() / "situations" / "+Default.txt");
    host->close();
  }
}

// An answered No closes the window with its upload forgotten: opened again, it starts saved.
TEST_F(EditorFixture, AnOpeningAfterNoStartsSaved) {
  add_cart();
  g_scene_proxie->open_program_editor();
  command(EDITOR_UPLOAD);
  // Close and answer are both queued before a single pump, so the editor must take the answer in
  // the same turn in which it asks.
  host->push_close();
  host->push_answer(false);
  editor().pump();
  ASSERT_FALSE(host->is_open());
  g_scene_proxie->open_program_editor();
  EXPECT_FALSE(editor().unsaved());
  host->push_close();
  editor().pump();
  // This one question is from the first close; the second close asked nothing, because the upload
  // was forgotten with the No.
  EXPECT_EQ(host->questions, 1);
  EXPECT_FALSE(host->is_open());
}

TEST_F(EditorFixture, AFailedSaveStaysUnsavedAndSaysSo) {
  add_cart();
  g_scene_proxie->open_program_editor();
  host->type("s = 1\n");
  command(EDITOR_UPLOAD);
  // A folder where the file would go: no write can replace it.
  fs::remove(data.path() / "programs" / "walk.txt");
  // The folder takes the file's own name, so the file has to be removed first.
  fs::create_directories(data.path() / "programs" / "walk.txt");
  command(EDITOR_SAVE);
  EXPECT_EQ(status(), "Could not write programs\\walk.txt");
  EXPECT_TRUE(editor().unsaved());
  // A failed save clears neither mark. Clearing one would let the next close drop the text without
  // a question.
  EXPECT_TRUE(host->modified());

  // Yes to saving on close: the save fails, so the window and its text stay.
  host->push_close();
  host->push_answer(true);
  editor().pump();
  EXPECT_TRUE(host->is_open());
  EXPECT_EQ(host->text(), "s = 1\n");
  EXPECT_TRUE(editor().unsaved());
}

TEST_F(EditorFixture, StaysBoundToTheRobotItWasOpenedFor) {
  Robot& first = add_cart();
  g_scene_proxie->open_program_editor();
  Robot& second = add_cart();  // selected now
  // A different program from the first robot's, so that the title and the source show which robot
  // the editor is working on.
  second.load_program("cart.txt");
  std::string second_source = source(second);
  // Opening again does not move the editor to the robot that is selected now; the title is still
  // that of the first robot's program.
  g_scene_proxie->open_program_editor();  // already open: only brought to the front
  EXPECT_EQ(host->title, "walk.txt");

  host->type("k = 4\n");
  command(EDITOR_UPLOAD);
  EXPECT_EQ(source(first), "k = 4\r\n");
  EXPECT_EQ(source(second), second_source);
  command(EDITOR_SAVE);
  EXPECT_EQ(data.read("programs/walk.txt"), "k = 4\r\n");
  EXPECT_EQ(data.read("programs/cart.txt").find("k = 4"), std::string::npos);

  // Its robot removed, a new one may take its place in memory; the editor knows the difference
  // and can still save its text.
  ASSERT_TRUE(scene().remove_robot(0));
  Robot& third = add_cart();
  std::string third_source = source(third);
  host->type("k = 5\n");
  command(EDITOR_UPLOAD);
  EXPECT_EQ(status(), "The program editor has no robot");
  EXPECT_EQ(source(third), third_source);
  EXPECT_EQ(editor().robot(), nullptr);
  // Save writes the text of the window under the name the editor remembers, so it works without a
  // robot and after an upload that was refused.
  command(EDITOR_SAVE);
  EXPECT_EQ(data.read("programs/walk.txt"), "k = 5\r\n");
}

// The program ready for run_program on an empty data folder, the headless platform and the null
// render system, with host as its editor window.
struct LoopProgram {
  explicit LoopProgram(std::unique_ptr<HeadlessEditorHost> owned) : host(*owned) {
    for (const char* folder : {"parts", "robots", "situations"})
      fs::create_directories(data.path() / folder);
    app.d3d_app->system_factory = make_null_render_system;
    app.set_editor_host(std::move(owned));
  }
  TempDataFolder data;
  HeadlessPlatform platform;
  App app{platform};
  HeadlessEditorHost& host;
};

// The main loop hands the editor window its turn on every pass.
TEST(ProgramEditorLoop, RunProgramPumpsTheEditorEachPass) {
  LoopProgram program(std::make_unique<HeadlessEditorHost>());
  App& app = program.app;
  HeadlessPlatform& platform = program.platform;
  HeadlessEditorHost& host = program.host;
  app.program_editor->open();
  // Queued before the loop starts, so the chooser counted at the end can have opened only if the
  // loop pumped the editor.
  host.push_command(EDITOR_SAVE);  // no name yet: Save asks for one
  Event close;
  close.kind = EventKind::close;
  platform.script_event(200, close);
  EXPECT_EQ(run_program(app), 0);
  // At least one pump for each frame drawn. The check on more than two frames keeps this from
  // passing on a loop that ended at once.
  EXPECT_GE(host.pumped, app.scene->frames_drawn);
  EXPECT_GT(app.scene->frames_drawn, 2);
  EXPECT_EQ(host.choosers, 1);
}

// The user's answers to the editor's questions, one per question, as they come.
struct AnsweringHost : HeadlessEditorHost {
  std::vector<EditorEventKind> answers;
  void ask(const std::string& title, const std::string& text) override {
    HeadlessEditorHost::ask(title, text);
    if (questions <= static_cast<int>(answers.size()))
      push({answers[static_cast<size_t>(questions - 1)], 0, false, {}});
  }
};

TEST(ProgramEditorLoop, AQuitWaitsUntilTheEditorsQuestionIsAnswered) {
  struct Case {
    const char* what;
    std::vector<EditorEventKind> answers;  // all No or dismissed
    int quits;
  } cases[] = {
      {"no", {EditorEventKind::answer}, 1},
      {"dismissed, then no", {EditorEventKind::dismissed, EditorEventKind::answer}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto owned = std::make_unique<AnsweringHost>();
    // Bound before the move into LoopProgram, and valid afterwards because moving the unique_ptr
    // does not move the host.
    AnsweringHost& host = *owned;
    host.answers = c.answers;
    LoopProgram program(std::move(owned));
    program.app.program_editor->open();
    host.type("t = 1\n");
    Event quit;
    quit.kind = EventKind::quit;  // as the quit question's Yes posts it
    // One quit for each expected question, at 200 and 400. In the second case the first quit is
    // dismissed and the program runs on; the second is answered No, which closes the editor and
    // lets the program end.
    for (int i = 0; i < c.quits; ++i) program.platform.script_event(200 * (i + 1), quit);
    EXPECT_EQ(run_program(program.app), 0);
    EXPECT_EQ(host.questions, c.quits);
    EXPECT_FALSE(host.is_open());
  }
}

}  // namespace
