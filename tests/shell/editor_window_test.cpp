// The program editor's real window: GTK on an X server of the test's own, typed into and
// clicked as a user does, while the main loop's pump is its only driver. The robot then runs
// what was typed, and closing the window asks to save it.

#include "platform/editor_host.h"
#include "platform/virtual_keys.h"
#include "program/program.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "shell/app.h"
#include "shell/program_editor.h"
#include "shell/scene.h"
#include "support/bundled_world_fixture.h"

#include "support/xvfb.h"
#include "x_user.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kTyped = "left = 5\nright = left - 8\n";

// The session runs in a child process (GTK starts once per process and keeps its allocations
// to the end); it reports on standard error and ends with 0 when every check held.
class EditorSession {
 public:
  explicit EditorSession(App& app) : app_(app) {}

  // Runs the main loop's editor pump until done() or ten seconds have passed.
  bool pump_until(const std::function<bool()>& done, const char* what) {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      app_.program_editor->pump();
      user.sync();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return fail(what);
  }
  XWindowId wait_for_window(const char* title) {
    XWindowId w = 0;
    return pump_until([&] { return (w = user.viewable_window(title)) != 0; }, title) ? w : 0;
  }
  bool check(bool holds, const char* what) { return holds || fail(what); }
  bool fail(const char* what) {
    std::fprintf(stderr, "failed: %s\n", what);
    ++failures_;
    return false;
  }
  [[noreturn]] void end() {
    std::fprintf(stderr, failures_ ? "editor session failed\n" : "editor session ok\n");
    std::fflush(stderr);
    _exit(failures_ ? 1 : 0);
  }

  XUser user;

 private:
  App& app_;
  int failures_ = 0;
};

[[noreturn]] void type_upload_run_and_close(App& app, Robot& robot, const TempDataFolder& data,
                                            const std::string& display) {
  setenv("DISPLAY", display.c_str(), 1);
  setenv("GDK_BACKEND", "x11", 1);
  setenv("NO_AT_BRIDGE", "1", 1);            // no accessibility bus on the test's server
  setenv("GSETTINGS_BACKEND", "memory", 1);  // nor the user's desktop settings
  app.set_editor_host(std::unique_ptr<EditorHost>(create_gtk_editor_host()));
  EditorSession session(app);
  XUser& user = session.user;
  if (!user.connect(display)) session.fail("no connection to the X server"), session.end();

  g_scene_proxie->open_program_editor();
  XWindowId editor = session.wait_for_window("new_program.txt");
  if (!editor) session.end();
  session.check(user.has_icon(editor), "the editor window shows its icon");

  user.focus(editor);
  user.type(kTyped);
  EditorHost& host = *app.editor_host;
  session.pump_until([&] { return host.text() == kTyped; }, "the typed text reaches the editor");
  session.check(host.modified(), "typing marks the text modified");

  robot.listing_changed = 0;
  user.click(editor, 20, 10);  // "Upload", first on the menu bar
  session.pump_until([&] { return robot.listing_changed == 1; }, "Upload compiles the text");
  session.check(std::string(robot.program->source) == "left = 5\r\nright = left - 8\r\n",
                "the program holds the typed text with CR LF line ends");

  Event f5;
  f5.kind = EventKind::key_down;
  f5.key = VK_F5;
  window_procedure(f5);
  for (int i = 0; i < 10; ++i) app.scene->tick();
  Program& program = *robot.program;
  session.check(program.get_variable(program.find_variable("right")) == -3.0f,
                "the robot ran both lines");
  session.check(robot.inputs.value[0] == 5.0f, "the left wheel's motor takes the program's speed");

  // Uploaded but not saved: closing asks, and Return answers Yes, which saves.
  user.ask_to_close(editor);
  if (XWindowId question = session.wait_for_window("Your program has not been saved")) {
    user.focus(question);
    user.type("\n");
  }
  session.pump_until([&] { return !host.is_open(); }, "the window closes after the answer");
  session.pump_until([&] { return !user.is_viewable(editor); }, "the window leaves the screen");
  session.check(data.read("programs/new_program.txt") == "left = 5\r\nright = left - 8\r\n",
                "Yes saved the text with CR LF line ends");
  session.end();
}

struct EditorWindowFixture : BundledWorldFixture {
  void SetUp() override { start(true); }
};

TEST_F(EditorWindowFixture, TypedTextUploadsAndTheRobotRunsIt) {
  XvfbServer server;
  ASSERT_TRUE(server.start()) << "Xvfb did not start";
  ASSERT_TRUE(scene().add_robot("cart.cfg", false));
  scene().select_robot(0);
  Robot& robot = *scene().robots[0];

  EXPECT_EXIT(type_upload_run_and_close(*app, robot, data, server.display()),
              ::testing::ExitedWithCode(0), "editor session ok");
  server.stop();
}

}  // namespace
