// Saving and loading situations on screen, with a folder of fixture situations: the sorted list
// with each description after its '@', Load >> and New from the start screen and in the
// simulation, deleting exactly what the question named, the save dialog's proposal, pause,
// refusals and failures.

#include "support/screen_driver.h"

#include "gui/gui_manager.h"
#include "gui/message_box.h"
#include "platform/image.h"
#include "platform/platform.h"
#include "platform/virtual_keys.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "screens/screen_helpers.h"
#include "screens/screens.h"
#include "shell/app.h"
#include "shell/scene.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One crate line, then robot lines if given, then the '@' that parts the objects from the
// description. An empty robot_line gives a situation without robots. The description gets a
// closing newline, which is why the tests expect "Where you left\n" on screen.
std::string situation(const std::string& robot_line, const std::string& description) {
  return "\nbox_crate.x\t1.00\t0.50\t4.00\t1.00\t1.00\t1.00\t0.00\t0.00\t0.00\t0.20\t0.00\n" +
         robot_line + "@\n" + description + "\n";
}

// Reads in binary so that line endings arrive unchanged. A file that cannot be opened yields an
// empty string rather than a failure here.
std::string read_bundled(const char* relative) {
  std::ifstream in(std::string(QV_DATA) + "/" + relative, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One robot line, complete with its newline, so kCart + kCart makes a situation with two robots.
const std::string kCart = "[robot]\tcart.cfg\t-1.50\t0.42\t0.00\t0.00\t0.00\t0.00\n";

// Works on the running program through its dialogs. A test calls start_with first, since the
// program is not started in SetUp; the accessors below look the dialogs up afresh at each call,
// because a dialog may be hidden, deleted or replaced between steps.
struct SituationScreens : ScreenDriver {
  // The counter is global and outlives a test, so it is zeroed before and after each one;
  // otherwise a save in one test would shift the number proposed in the next.
  void SetUp() override { g_situation_counter = 0; }
  void TearDown() override {
    ScreenDriver::TearDown();
    g_situation_counter = 0;
  }
  // The fixture folder, then the program on its start screen.
  void start_with(const std::vector<std::pair<std::string, std::string>>& files) {
    // The files are written before the program starts, so it finds them in place from its first
    // frame.
    for (const auto& [name, text] : files) data.write("situations/" + name, text);
    start_program();
  }
  Window* load_screen() const { return g_gui->find_dialog(screen_load_situation); }
  Window* save_screen() const { return g_gui->find_dialog(screen_save_situation); }
  Window* message_box() const { return g_gui->find_dialog(screen_message_box); }
  // Valid only while the load dialog exists: load_screen() is dereferenced without a check. The
  // dialog's first child is the list and its second the description.
  Window& list() const { return *load_screen()->children[0]; }
  Window& description() const { return *load_screen()->children[1]; }
  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    const Window& l = list();
    // Starts at the first item, so the controls the list keeps ahead of its items do not appear
    // among the names.
    for (int i = l.first_item_index(); i < l.control_count; ++i)
      names.emplace_back(l.controls[i]->text);
    return names;
  }
  const char* description_text() const { return description().first_control(CTRL_TEXT_AREA)->text; }
  const char* title(const Window& w) const { return w.first_control(CTRL_TITLE)->text; }
  // The start screen's Load button.
  void press_load_on_the_start_screen() {
    float H = g_painter->gui_half_height;
    // Both coordinates scale with the view, x with the smaller half so that it holds its place in
    // a wide one. Half sizes of 2.0 and 1.6 give the point (-1.28, 1.136).
    click(-0.8f * std::min(g_painter->gui_half_width, H), 0.71f * H);
    ASSERT_NE(load_screen(), nullptr);
  }
  void press(Window& w, const char* text) {
    int index = control_with_text(w, text);
    // A missing control ends only this helper, before the index could be used; the test itself
    // goes on.
    ASSERT_GE(index, 0) << text;
    click_control(w, index);
  }
  void pick(const char* name) {
    Window& l = list();
    for (int i = l.first_item_index(); i < l.control_count; ++i)
      if (std::strcmp(l.controls[i]->text, name) == 0) {
        // Item rectangles are in the list's own units, so the list's position is added to reach
        // the screen's. No scroll offset is added, so the item has to be in view already.
        click(l.position_x() + (l.controls[i]->x1 + l.controls[i]->x2) / 2,
              l.position_y() + (l.controls[i]->y1 + l.controls[i]->y2) / 2);
        return;
      }
    // Records the failure without stopping the test, whose next checks then see the old selection.
    ADD_FAILURE() << name << " is not listed";
  }
  void enter_the_simulation() {
    leave_start_screen();
    frame();
  }
};

TEST_F(SituationScreens, TheListIsSortedNamedUpToTheLastExtensionAndShowsTheDescription) {
  // "a.b.txt" shows that only the last extension is cut, and "notes.cfg" that other extensions are
  // left out. The first entry is selected as soon as the dialog opens, so its title and
  // description are checked before anything is picked.
  start_with({{"b.txt", situation("", "Bee")},
              {"A.txt", situation("", "Upper A")},
              {"+Default.txt", situation("", "Where you left")},
              {"a.b.txt", situation("", "A dot B")},
              {"notes.cfg", "not a situation"}});
  press_load_on_the_start_screen();
  EXPECT_EQ(listed(), (std::vector<std::string>{"+Default", "A", "a.b", "b"}));
  EXPECT_STREQ(title(*load_screen()), "Load Situation - +Default");
  EXPECT_STREQ(description_text(), "Where you left\n");
  pick("a.b");
  EXPECT_STREQ(title(*load_screen()), "Load Situation - a.b");
  EXPECT_STREQ(description_text(), "A dot B\n");
}

TEST_F(SituationScreens, LoadFromTheStartScreenGivesTheSimulationWithItsRobotsOneFrameLater) {
  start_with(
      {{"course.txt", situation(kCart + kCart, "two carts")}, {"empty.txt", situation("", "")}});
  press_load_on_the_start_screen();
  pick("course");
  // This reference must not be used after the click below: loading replaces the start screen's
  // tree, and the dialog goes with it.
  Window& screen = *load_screen();
  int load = control_with_text(screen, "Load >>");
  ASSERT_GE(load, 0);
  click_control(screen, load);  // the frame of the click runs the command it left
  EXPECT_EQ(app->d3d_app->start_screen, 0);
  EXPECT_TRUE(g_gui->in_simulation());
  EXPECT_EQ(scene().robot_count, 2);
  EXPECT_EQ(load_screen(), nullptr);  // the menu bar's root replaced the start screen's
}

TEST_F(SituationScreens, NewEntersAnEmptyWorldOrEmptiesTheCurrentOne) {
  start_with({{"course.txt", situation(kCart, "a cart")}});
  press_load_on_the_start_screen();
  // From the start screen, New has to enter the simulation as well: land is there, but no robots.
  press(*load_screen(), "New");
  EXPECT_TRUE(g_gui->in_simulation());
  EXPECT_NE(scene().land, nullptr);
  EXPECT_EQ(scene().robot_count, 0);
  // Gives the second New something to remove; without it a robot count of 0 would prove nothing.
  ASSERT_TRUE(scene().add_robot("cart.cfg", false));
  g_gui->open_screen(ScreenId::load_situation);
  frame();
  press(*load_screen(), "New");
  EXPECT_EQ(scene().robot_count, 0);
  // In the simulation the dialog is hidden, not deleted, so it can still be found.
  EXPECT_EQ(load_screen()->visible, 0);
}

TEST_F(SituationScreens, WithNothingSelectedLoadAndDeleteSayNoSituationWasSelected) {
  // An empty folder leaves the list without items and so without a selection.
  start_with({});
  press_load_on_the_start_screen();
  EXPECT_TRUE(listed().empty());
  for (const char* button : {"Load >>", "Delete"}) {
    SCOPED_TRACE(button);
    press(*load_screen(), button);
    ASSERT_NE(message_box(), nullptr);
    EXPECT_EQ(message_box()->visible, 1);
    EXPECT_EQ(g_painter->msgbox_kind, MSGBOX_INFO);
    EXPECT_STREQ(g_painter->msgbox_text, "No situation was selected");
    EXPECT_NE(std::strstr(g_painter->msgbox_title, "Selection Error"), nullptr);
    // Closes the message before the next button is tried, so the second round checks a message of
    // its own.
    press(*message_box(), "OK");
    // A refused Load must not start the simulation.
    EXPECT_EQ(app->d3d_app->start_screen, 1);
  }
}

TEST_F(SituationScreens, DeleteRemovesExactlyTheFilesOfTheNameTheQuestionAskedAbout) {
  // The neighbours catch a match that is too wide: "a.b.txt" would fall to a pattern like a.*, and
  // the two "ab" files to a*. Both the text and the picture of "a" have to go.
  start_with({{"a.txt", situation("", "a")},
              {"a.jpg", "picture"},
              {"a.b.txt", situation("", "a.b")},
              {"ab.txt", situation("", "ab")},
              {"ab.jpg", "picture"}});
  press_load_on_the_start_screen();
  pick("a");
  press(*load_screen(), "Delete");
  ASSERT_NE(message_box(), nullptr);
  EXPECT_STREQ(g_painter->msgbox_text, "Ok to delete [a]");
  // No has to leave both files, and the same selection serves for the second question.
  press(*message_box(), "No");
  EXPECT_TRUE(data.exists("situations/a.txt"));
  EXPECT_TRUE(data.exists("situations/a.jpg"));

  press(*load_screen(), "Delete");
  list().list_select_text("ab");  // the selection moves while the question waits
  press(*message_box(), "Yes");
  // The name fixed when the question was asked decides, so "a" goes and "ab" stays although "ab"
  // is selected by now.
  EXPECT_FALSE(data.exists("situations/a.txt"));
  EXPECT_FALSE(data.exists("situations/a.jpg"));
  for (const char* kept : {"situations/a.b.txt", "situations/ab.txt", "situations/ab.jpg"})
    EXPECT_TRUE(data.exists(kept)) << kept;
  EXPECT_EQ(listed(), (std::vector<std::string>{"a.b", "ab"}));
}

TEST_F(SituationScreens, SaveThenLoadGivesTheSameObjectsWithAPicture) {
  start_with({{"course.txt", situation(kCart, "a cart")}});
  enter_the_simulation();
  // Loaded straight into the scene, so that the save dialog is the first one used here.
  scene().load_situation("situations\\course.txt");
  ASSERT_EQ(scene().robot_count, 1);
  // The object count and the robot's place are noted before saving, to be compared after the world
  // has been emptied and loaded again.
  int objects = scene().objects->child_count;
  Vector3 robot_at = scene().robots[0]->world_position();

  g_gui->open_screen(ScreenId::save_situation);
  frame();
  Window& save = *save_screen();
  // Opening the dialog pauses the world, and a successful save lets it run again.
  EXPECT_EQ(app->d3d_app->paused, 1);
  EXPECT_NE(save.first_control(CTRL_PICTURE)->image, nullptr);
  EXPECT_GE(control_with_text(save, "Situation number 000"), 0);
  EXPECT_GE(control_with_text(save, "This is situation number 000."), 0);
  press(save, "Save");
  EXPECT_EQ(save.visible, 0) << g_scene_proxie->status_text;
  EXPECT_EQ(app->d3d_app->paused, 0);
  EXPECT_EQ(g_situation_counter, 1);
  Image picture;
  ASSERT_TRUE(load_image_file(data.path() / "situations" / "Situation number 000.jpg", picture));
  // The picture is half the back buffer each way: 1024 x 768 would give 512 x 384.
  EXPECT_EQ(picture.width, app->d3d_app->back_buffer_width / 2);
  EXPECT_EQ(picture.height, app->d3d_app->back_buffer_height / 2);
  ASSERT_TRUE(data.exists("situations/Situation number 000.txt"));
  EXPECT_NE(
      data.read("situations/Situation number 000.txt").find("@\nThis is situation number 000."),
      std::string::npos);

  // Empties the world and sets up a fresh one, so that the robot found below can come only from
  // the saved file.
  scene().clear(true);
  scene().populate();
  g_gui->open_screen(ScreenId::load_situation);
  frame();
  pick("Situation number 000");
  press(*load_screen(), "Load >>");
  ASSERT_EQ(scene().robot_count, 1);
  EXPECT_EQ(scene().objects->child_count, objects);
  Vector3 again = scene().robots[0]->world_position();
  // The position has passed through a text file, so it is compared within 0.01 and not exactly.
  EXPECT_NEAR(again.x, robot_at.x, 0.01f);
  EXPECT_NEAR(again.z, robot_at.z, 0.01f);
}

TEST_F(SituationScreens, TheProposalIsTheFirstUnusedNumberAndOnlyASaveAdvancesIt) {
  // Numbers 000 and 001 are taken on disk while the counter stands at 0, so the proposal has to
  // skip to 002.
  start_with({{"Situation number 000.txt", situation("", "")},
              {"Situation number 001.txt", situation("", "")}});
  enter_the_simulation();
  g_gui->open_screen(ScreenId::save_situation);
  frame();
  // The dialog is only hidden by Cancel and Save, so this reference serves for every reopening
  // below.
  Window& save = *save_screen();
  EXPECT_GE(control_with_text(save, "Situation number 002"), 0);
  press(save, "Cancel");
  EXPECT_EQ(app->d3d_app->paused, 0);
  g_gui->open_screen(ScreenId::save_situation);
  frame();
  EXPECT_GE(control_with_text(save, "Situation number 002"), 0);
  // A typed name: the box takes the keys after a click.
  int name_box = control_with_text(save, "Situation number 002");
  click_control(save, name_box);
  // The proposed name has 20 characters, so 30 backspaces empty the box with some to spare; the
  // extra ones must do no harm.
  for (int i = 0; i < 30; ++i) type("\b");
  type("my run");
  press(save, "Save");
  EXPECT_TRUE(data.exists("situations/my run.txt"));
  EXPECT_FALSE(data.exists("situations/Situation number 002.txt"));
  g_gui->open_screen(ScreenId::save_situation);
  frame();
  // The save went under a typed name and 002 is still free on disk, yet the proposal moves on to
  // 003: a save advances the number whatever name it used.
  EXPECT_GE(control_with_text(save, "Situation number 003"), 0);
}

TEST_F(SituationScreens, ANameOutsideTheFolderOrAFailedWriteKeepsTheDialogOpenAndSaysWhy) {
  start_with({});
  // Writing a file beneath "blocked.txt" makes that name a folder. The name itself is acceptable,
  // so the save gets as far as writing and fails there.
  data.write("situations/blocked.txt/in the way", "");
  enter_the_simulation();
  struct Case {
    const char* name;
    const char* status;
  } cases[] = {
      {"", "Not a situation name"},    {"   ", "Not a situation name"},
      {"..", "Not a situation name"},  {"..\\robots\\x", "Not a situation name"},
      {"a/b", "Not a situation name"}, {"c:x", "Not a situation name"},
      {"a*", "Not a situation name"},  {"blocked", "Could not write situations\\blocked.txt"},
  };
  // Two kinds of failure share the loop: names refused before writing, and one valid name whose
  // file cannot be written. Each must leave the dialog open, the world paused and the counter at
  // 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_gui->open_screen(ScreenId::save_situation);
    frame();
    Window& save = *save_screen();
    // Finds the name box by its proposal, which is 000 again in every round because a failed save
    // does not advance the counter. The text is set directly, without going through the keyboard.
    save.controls[control_with_text(save, "Situation number 000")]->set_text(c.name);
    press(save, "Save");
    EXPECT_EQ(save.visible, 1);
    EXPECT_EQ(app->d3d_app->paused, 1);
    EXPECT_NE(std::strstr(g_scene_proxie->status_text, c.status), nullptr)
        << g_scene_proxie->status_text;
    ASSERT_NE(message_box(), nullptr);
    EXPECT_EQ(message_box()->visible, 1);
    // The message box repeats the status line word for word.
    EXPECT_STREQ(g_painter->msgbox_text, g_scene_proxie->status_text);
    EXPECT_EQ(g_situation_counter, 0);
    press(*message_box(), "OK");
    // OK closes the message alone, leaving the dialog open for another try.
    EXPECT_EQ(save.visible, 1);
    press(save, "Cancel");
  }
  // These are the places two of the refused names would have reached: one climbs out of the
  // folder, the other goes into a subfolder.
  EXPECT_FALSE(data.exists("robots/x.txt"));
  EXPECT_FALSE(data.exists("situations/a/b.txt"));
}

// The dialog gives back the pause it made once: hidden by Save, Cancel or its close button and
// deleted later (Esc closing another dialog), it leaves alone a pause the user set in between
// with Alt or F10. Found hidden and opened again, it pauses afresh.
TEST_F(SituationScreens, TheSaveDialogResumesOnlyThePauseItHolds) {
  start_with({});
  enter_the_simulation();
  // A reference, so every check below reads the flag as it is at that moment.
  const uint8_t& paused = app->d3d_app->paused;
  Event pause_key;
  pause_key.kind = EventKind::system_menu_key;
  for (const char* way_out : {"Save", "Cancel", "its close button"}) {
    SCOPED_TRACE(way_out);
    g_gui->open_screen(ScreenId::save_situation);
    frame();
    Window& save = *save_screen();
    ASSERT_EQ(paused, 1);
    // The close button is found by its type, while the other two ways out are pressed by their
    // text.
    if (std::strcmp(way_out, "its close button") == 0)
      click_control(save, control_index(save, save.first_control(CTRL_CLOSE)) - 1);
    else press(save, way_out);
    EXPECT_EQ(save.visible, 0);
    EXPECT_EQ(paused, 0);
    // The dialog still exists, hidden, and is opened a second time: it must take a new pause and
    // give that one back too.
    g_gui->open_screen(ScreenId::save_situation);
    frame();
    EXPECT_EQ(save.visible, 1);
    EXPECT_EQ(paused, 1);
    press(save, "Cancel");
    ASSERT_EQ(paused, 0);

    window_procedure(pause_key);  // the user's own pause
    ASSERT_EQ(paused, 1);
    g_gui->open_screen(ScreenId::load_situation);
    frame();
    send_key(VK_ESCAPE);  // closes the load screen and deletes the hidden save dialog
    frame();
    EXPECT_EQ(save_screen(), nullptr);
    EXPECT_EQ(load_screen(), nullptr);
    // Deleting the hidden dialog must not resume the world, since its own pause was given back at
    // Cancel.
    EXPECT_EQ(paused, 1);
    // The same key toggles the pause off, so that the next way out starts with the world running.
    window_procedure(pause_key);
    ASSERT_EQ(paused, 0);
  }
  // Resumed and paused again by the user while it shows, the pause is no longer the dialog's.
  g_gui->open_screen(ScreenId::save_situation);
  frame();
  // The first key resumes and the second pauses again. A frame runs between them, so the program
  // passes through an unpaused frame instead of finding the flag at 1 both before and after.
  window_procedure(pause_key);
  frame();
  ASSERT_EQ(paused, 0);
  window_procedure(pause_key);
  frame();
  press(*save_screen(), "Cancel");
  EXPECT_EQ(save_screen()->visible, 0);
  // The flag is 1 as it was when the dialog opened, but this pause is the user's, so Cancel has to
  // leave it.
  EXPECT_EQ(paused, 1);
}

TEST_F(SituationScreens, AMultiLineDescriptionIsSavedAsTyped) {
  start_with({});
  enter_the_simulation();
  g_gui->open_screen(ScreenId::save_situation);
  frame();
  Window& save = *save_screen();
  int text = control_with_text(save, "This is situation number 000.");
  click_control(save, text);
  // The carriage return stands for the Enter key and reaches the file as a plain newline. The
  // typed text follows the proposed line, and the saved description ends with a newline of its
  // own.
  type("\rSecond line");
  press(save, "Save");
  EXPECT_NE(data.read("situations/Situation number 000.txt")
                .find("@\nThis is situation number 000.\nSecond line\n"),
            std::string::npos);
}

}  // namespace

// The newcomer's road without a display: Load on the start screen, the bundled ramp course,
// Load >>, F5, and the car drives along the course.
TEST_F(SituationScreens, FromTheStartScreenTheRampCourseLoadsAndItsCarDrivesAfterF5) {
  // The bundled course is copied into the test's data folder before the program starts, so the
  // load dialog lists it like any other situation.
  data.write("situations/ramp.txt", read_bundled("situations/ramp.txt"));
  start_program();
  press_load_on_the_start_screen();
  pick("ramp");
  press(*load_screen(), "Load >>");
  ASSERT_TRUE(g_gui->in_simulation());
  ASSERT_EQ(scene().robot_count, 1);
  Robot& car = *scene().robots[0];
  // Taken before F5, so the distance below covers the whole drive.
  float start_z = car.world_position().z;
  Event f5;
  f5.kind = EventKind::key_down;
  f5.key = VK_F5;
  // The key goes in through the window procedure, the same entry the pause key uses above.
  window_procedure(f5);
  EXPECT_EQ(car.running, 1);
  // Three seconds in 150 frames is 20 ms a frame.
  for (int i = 0; i < 150; ++i) frame();  // three seconds of the world
  // Only movement toward greater z counts, so a car that stands still, rolls back or merely slides
  // sideways fails. More than 1 unit in three seconds needs an average above about 0.33 units a
  // second.
  EXPECT_GT(car.world_position().z - start_z, 1.0f) << "moved " << car.world_position().z - start_z;
}
