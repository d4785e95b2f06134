// The scene-edit toolbar through the window procedure, in a started program: its toggles and
// the editor's tool, entering and leaving edit mode with the physics world emptied and built
// again from the edited poses, adding, cloning and deleting through the message box, the
// selection's floor, reset and fixed buttons, the hotkeys, and a situation saved after editing.

#include "support/bundled_world_fixture.h"

#include "gui/gui_manager.h"
#include "physics/physics_world.h"
#include "platform/virtual_keys.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "robot/component.h"
#include "robot/robot.h"
#include "scene/mesh.h"
#include "scene/object_factories.h"
#include "scene/scene_proxie.h"
#include "screens/screens.h"
#include "shell/scene.h"

#include <ode/ode.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The values are row numbers counted from the top of the toolbar; click_button() turns them into a
// height on the screen, so they must follow the order of the buttons.
enum Button : int {
  ADD = 0,
  CLONE = 1,
  MOVE = 2,
  SCALE = 3,
  ROTATE = 4,
  AXIS_X = 5,
  AXIS_Y = 6,
  AXIS_Z = 7,
  SHOW_TOOLS = 8,
  SET_ON_FLOOR = 9,
  RESET_TRANSFORM = 10,
  RESET_POSITION = 11,
  FIXED_FREE = 12,
  DELETE = 13,
};

struct SceneEditToolbar : BundledWorldFixture {
  void SetUp() override {
    // The table of screen procedures is shared between tests, so it is emptied before registering
    // and again after the base fixture is torn down.
    clear_screen_procedures();
    register_screens();
    start(false);
    g_scene_proxie->num_birds = 0;
    leave_start_screen();  // a fresh world
    scene().tick();        // the first tick enters the simulation: the Tools toolbar shows
    settle();
  }
  void TearDown() override {
    BundledWorldFixture::TearDown();
    clear_screen_procedures();
  }
  SceneProxie& shared() { return *g_scene_proxie; }
  // The GUI's update and the matrices its drawing makes, without a simulation step.
  void settle() {
    // Leaving out the tick matters: objects stay exactly where a test put them, and a position can
    // be compared without any simulated motion in it. The matrices follow the update so that they
    // match the windows' new state.
    g_gui->update();
    g_gui->update_tree_matrices();
  }
  void mouse(EventKind kind, float x, float y) {
    const D3DApp& d3d = *app->d3d_app;
    Event e;
    e.kind = kind;
    // Maps GUI x from minus to plus gui_half_width onto the buffer: x = 0 lands on the middle
    // column. The y below is turned over, because GUI y grows upwards and client y downwards.
    e.x = static_cast<int>(std::lround((x / g_painter->gui_half_width + 1.0f) * 0.5f *
                                       static_cast<float>(d3d.back_buffer_width)));
    e.y = static_cast<int>(std::lround((1.0f - y / g_painter->gui_half_height) * 0.5f *
                                       static_cast<float>(d3d.back_buffer_height)));
    window_procedure(e);
  }
  // A left click at a point of the GUI space.
  void click(float x, float y) {
    // The pointer is moved to the spot before the press, as a real mouse would arrive there.
    mouse(EventKind::mouse_move, x, y);
    mouse(EventKind::mouse_down, x, y);
    mouse(EventKind::mouse_up, x, y);
    settle();
  }
  void click_button(int n) {
    float H = g_painter->gui_half_height;
    // Rows are 0.11 H high and start 0.1 below the top, and the click goes 0.05 H into the row.
    // With H = 1, button 0 is clicked at y = 0.85 and button 13 at 1 - 0.1 - 1.43 - 0.05 = -0.58.
    // The Tools toolbar is clicked with the same measures.
    click(0.95f * g_painter->gui_half_width, H - 0.1f - 0.11f * H * n - 0.05f * H);
  }
  void key(int code) {
    Event e;
    e.kind = EventKind::key_down;
    e.key = code;
    window_procedure(e);
    settle();
  }
  static bool shown(WindowProcedure p) {
    Window* w = g_gui->find_dialog(p);
    return w && w->visible;
  }
  Window* message_box() const {
    return g_gui->find_dialog(screen_procedure(ScreenId::message_box));
  }
  // The Yes and No of a short question, as the box lays them out.
  void answer(bool yes) {
    // A failing ASSERT_ here leaves only this helper; the test that called it goes on.
    ASSERT_TRUE(shown(screen_procedure(ScreenId::message_box)));
    click(yes ? -0.28f : 0.28f, -0.13f);
  }
  // Picks a file in the chooser's list and accepts it.
  void choose_file(const char* name) {
    Window* box = message_box();
    ASSERT_TRUE(box && box->visible);
    ASSERT_GT(box->child_count, 0);
    Window* list = box->children[0];
    // The name is selected directly in the list, and the click then accepts it. The button is
    // lower than in a short question because the chooser's box is taller.
    list->list_select_text(name);
    click(-0.28f, -0.64f);
  }
  void open_editor() {
    // This needs the Tools toolbar on the screen, since the button that opens the editor is on it.
    click_button(8);  // the Tools toolbar's "Edit Scene"
    ASSERT_TRUE(shown(screen_scene_edit));
  }
  Mesh* add_mesh(const char* model, float x, float z, bool movable = true) {
    Mesh* mesh = nullptr;
    // The mesh is handed to the scene but not to the physics world, so tests that compare bodies
    // call rebuild afterwards.
    EXPECT_EQ(create_mesh(scene().objects, &mesh), RESULT_OK);
    EXPECT_TRUE(mesh->load_file(model));
    mesh->movable = movable;
    mesh->set_position(x, 0.5f, z);
    // The bounds are computed after the mesh has been placed, so they describe it in its final
    // pose.
    mesh->compute_bounds();
    mesh->compute_radius();
    return mesh;
  }
  std::vector<Mesh*> free_meshes() {
    std::vector<Mesh*> found;
    SceneObject* objects = scene().objects;
    for (int i = 0; i < objects->child_count; ++i) {
      SceneObject* child = objects->children[i];
      // Robot parts are meshes too but have an owner, so this leaves only the free ones. They come
      // in child order, which puts the newest last.
      if (child->type_code == OBJ_MESH && !child->owner) found.push_back(static_cast<Mesh*>(child));
    }
    return found;
  }
  // The index found in owners is also the index of the body in bodies; -1 means the object has
  // none.
  int body_of(const SceneObject* owner) const {
    for (int i = 0; i < g_physics->object_count; ++i)
      if (g_physics->owners[i] == owner) return i;
    return -1;
  }
  std::vector<SceneObject*> selection() {
    // Returns a copy of the selected pointers, so the result stays the same if the selection
    // changes later.
    return {shared().selection, shared().selection + shared().selection_count};
  }
  void select(std::initializer_list<SceneObject*> objects) {
    // The old selection is dropped first, so the result is exactly the given objects in the given
    // order.
    shared().editor_clear_selection();
    for (SceneObject* o : objects) shared().editor_add_to_selection(o);
  }
};

TEST_F(SceneEditToolbar, TogglesWriteTheToolAndItsAxesIntoTheEditorMode) {
  struct Case {
    std::vector<int> clicks;  // on a fresh toolbar
    int editor_mode;
  };
  // The modes are sums: 1, 2 and 4 for the axes x, y and z, 8 for rotate, 16 for scale, nothing
  // extra for move, and 256 in each case while the toolbar is open. So 261 is 256 + 4 + 1, 266 is
  // 256 + 8 + 2 and 279 is 256 + 16 + 4 + 2 + 1.
  const Case cases[] = {
      {{}, 261},               // move in the ground plane
      {{ROTATE}, 266},         // rotate about y
      {{ROTATE, SCALE}, 279},  // uniform scale
      {{MOVE}, 256},           // move switched off: no axis
      {{AXIS_Y}, 256 + 2},     // lift
      {{ROTATE, AXIS_X}, 256 + 8 + 1},
      {{ROTATE, AXIS_Z}, 256 + 8 + 4},
      {{SCALE, AXIS_Y}, 256 + 16},          // Y was on: off, and the other two with it
      {{SCALE, MOVE}, 261},                 // back to the ground plane
      {{ROTATE, ROTATE}, 256},              // rotate off again, no axis left
      {{AXIS_X, AXIS_Y, AXIS_Z}, 256 + 4},  // each axis turns the other two off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.editor_mode);
    open_editor();
    for (int b : c.clicks) click_button(b);
    EXPECT_EQ(shared().editor_mode, c.editor_mode);
    g_gui->close_screen(ScreenId::scene_edit);  // the next case starts from a fresh toolbar
    EXPECT_EQ(shared().editor_mode, 0);
    // The next round enters through the Tools toolbar's button, so that toolbar has to be back
    // first.
    g_gui->open_screen(ScreenId::tools);
    settle();
  }
}

TEST_F(SceneEditToolbar, TheToggleStatesSurviveHidingAndShowingTheToolbar) {
  open_editor();
  click_button(ROTATE);
  key('E');  // hides it, edit mode ends
  EXPECT_EQ(shared().editor_mode, 0);
  EXPECT_FALSE(shown(screen_scene_edit));
  key('E');
  EXPECT_TRUE(shown(screen_scene_edit));
  EXPECT_FALSE(shown(screen_tools));
  // The value 266 is rotate about y. A toolbar that had been made anew would report 261, so the
  // hidden window must have kept its toggles.
  EXPECT_EQ(shared().editor_mode, 266);
}

TEST_F(SceneEditToolbar, EditingEmptiesThePhysicsWorldAndClosingRestoresItsBodies) {
  add_mesh("parts\\box_crate.x", 2.0f, 3.0f);
  add_mesh("parts\\wall.x", -4.0f, 3.0f, false);
  ASSERT_TRUE(scene().add_robot("cart.cfg", false));
  Robot& cart = *scene().robots[0];
  // Gathering makes the parts children of the robot, so that moving it takes them along. They are
  // scattered again before the physics world is built.
  cart.gather_parts();  // away from the origin, where a robot gathered twice would jump to
  cart.move_by(3.0f, 0.0f, 4.0f);
  cart.scatter_parts();
  g_physics->rebuild(false);
  int bodies = g_physics->object_count;
  int joints = g_physics->joint_count;
  // The two meshes can account for two bodies, so a larger count shows that the robot is in the
  // world as well.
  ASSERT_GT(bodies, 2);
  int cart_parts = cart.child_count;
  Vector3 cart_at = cart.world_position();

  open_editor();
  g_gui->open_screen(ScreenId::scene_edit);  // opened again while open: gathered once only
  EXPECT_EQ(g_physics->object_count, 0);
  EXPECT_EQ(g_physics->joint_count, 0);
  EXPECT_GT(cart.child_count, cart_parts);  // the robot holds its parts

  click_button(SHOW_TOOLS);
  EXPECT_FALSE(shown(screen_scene_edit));
  EXPECT_TRUE(shown(screen_tools));
  EXPECT_EQ(shared().editor_mode, 0);
  // Bodies and joints must return in the same numbers as before editing, and the robot must have
  // let go of the parts it gathered.
  EXPECT_EQ(g_physics->object_count, bodies);
  EXPECT_EQ(g_physics->joint_count, joints);
  EXPECT_EQ(cart.child_count, cart_parts);
  EXPECT_EQ(shared().selection_count, 0);
  EXPECT_NEAR(cart.world_position().x, cart_at.x, 1e-4f);
  EXPECT_NEAR(cart.world_position().z, cart_at.z, 1e-4f);
  g_gui->close_screen(ScreenId::scene_edit);  // closed again while closed: rebuilt once only
  EXPECT_EQ(g_physics->object_count, bodies);
}

TEST_F(SceneEditToolbar, ThePhysicsWorldIsBuiltFromTheEditedPoses) {
  Mesh* crate = add_mesh("parts\\box_crate.x", 2.0f, 3.0f);
  ASSERT_TRUE(scene().add_robot("cart.cfg", false));
  Robot& cart = *scene().robots[0];
  g_physics->rebuild(false);
  Vector3 cart_before = cart.world_position();

  open_editor();
  // The physics world is empty while editing, so these moves change only the scene. The bodies
  // take up the new poses when the editor closes.
  crate->set_position(7.0f, 0.5f, -5.0f);
  cart.move_by(-3.0f, 0.0f, 4.0f);  // as a drag moves the selected robot, parts and all
  key('E');

  int c = body_of(crate);
  ASSERT_GE(c, 0);
  const dReal* p = dBodyGetPosition(g_physics->bodies[c]);
  EXPECT_NEAR(-p[0], 7.0, 1e-3);  // physics x is the scene's -x, y the scene's z
  EXPECT_NEAR(p[1], -5.0, 1e-3);
  Vector3 cart_after = cart.world_position();
  EXPECT_NEAR(cart_after.x - cart_before.x, -3.0f, 1e-3f);
  EXPECT_NEAR(cart_after.z - cart_before.z, 4.0f, 1e-3f);
  // The first part of the first component is looked up in the physics world. Its tolerance is
  // wider, 0.05, than the one used for the robot itself.
  int root = body_of(cart.components[0]->parts[0]);
  ASSERT_GE(root, 0);
  const dReal* r = dBodyGetPosition(g_physics->bodies[root]);
  EXPECT_NEAR(-r[0], cart_after.x, 0.05);
  EXPECT_NEAR(r[1], cart_after.z, 0.05);
}

TEST_F(SceneEditToolbar, AnEditedSituationSavedAndLoadedGivesTheEditedWorld) {
  Mesh* crate = add_mesh("parts\\box_crate.x", 2.0f, 3.0f);
  ASSERT_TRUE(scene().add_robot("cart.cfg", false));
  Robot& cart = *scene().robots[0];
  g_physics->rebuild(false);
  open_editor();
  crate->set_position(6.0f, 0.5f, -2.0f);
  cart.move_by(5.0f, 0.0f, 1.0f);
  select({crate});
  // The crate starts out movable, so one press makes it fixed; the loaded copy must come back that
  // way.
  click_button(FIXED_FREE);
  key('E');
  // The position is copied before loading, because loading replaces the robots and the meshes.
  // After it everything is looked up again instead of using the old pointers.
  Vector3 cart_at = cart.world_position();
  ASSERT_TRUE(scene().save_situation("situations\\edited.txt", ""));

  scene().load_situation("situations\\edited.txt");
  std::vector<Mesh*> meshes = free_meshes();
  ASSERT_EQ(meshes.size(), 1u);
  EXPECT_NEAR(meshes[0]->world_position().x, 6.0f, 0.01f);
  EXPECT_NEAR(meshes[0]->world_position().z, -2.0f, 0.01f);
  EXPECT_FALSE(meshes[0]->movable);
  ASSERT_EQ(scene().robot_count, 1);
  EXPECT_NEAR(scene().robots[0]->world_position().x, cart_at.x, 0.01f);
  EXPECT_NEAR(scene().robots[0]->world_position().z, cart_at.z, 0.01f);
}

TEST_F(SceneEditToolbar, AddObjectRestsTheChosenModelOnTheGroundAheadOfTheView) {
  g_scene_proxie->shift_origin(0.0f, 2.0f, 0.0f);  // the ground is not at y = 0 here
  // The view starts with a pitch of 0.3, so the -0.25 checked below can only come from pressing
  // Add.
  scene().input.view_pitch = 0.3f;
  scene().camera.frame_move(0.3f, 0.0f);
  open_editor();
  size_t before = free_meshes().size();
  click_button(ADD);
  EXPECT_FLOAT_EQ(scene().input.view_pitch, -0.25f);
  ASSERT_NE(message_box(), nullptr);
  EXPECT_EQ(g_painter->msgbox_kind, 5);
  EXPECT_NE(std::strstr(g_painter->msgbox_title, "Add Object"), nullptr);
  EXPECT_STREQ(g_painter->msgbox_text, "Select object file to load");
  choose_file("box_crate.x");

  std::vector<Mesh*> meshes = free_meshes();
  ASSERT_EQ(meshes.size(), before + 1);
  Mesh* added = meshes.back();
  EXPECT_STREQ(added->name, "parts\\box_crate.x");
  EXPECT_EQ(selection(), std::vector<SceneObject*>{added});
  // Its lowest point is on the ground, wherever the floating origin put the ground.
  EXPECT_NEAR(added->world_position().y + added->bounds_min.y, -g_scene_proxie->origin_offset[1],
              1e-4f);
  // Where the camera's forward ray meets the ground.
  const Matrix& camera = *g_scene_proxie->camera_world;
  // Row 3 of the camera matrix is its position and row 2 its forward direction. For a camera y of
  // 2 and a forward y of -0.25, t is 8. The lower limit of 0.1 keeps a nearly level view from
  // sending the object far off; for the same camera t cannot exceed 20.
  float t = camera.m[3][1] / std::max(-camera.m[2][1], 0.1f);
  EXPECT_NEAR(added->world_position().x, camera.m[3][0] + t * camera.m[2][0], 1e-3f);
  EXPECT_NEAR(added->world_position().z, camera.m[3][2] + t * camera.m[2][2], 1e-3f);
}

TEST_F(SceneEditToolbar, AChosenFileThatIsNotAModelAddsNothingAndSaysSo) {
  // The file has a proper header, but its mesh breaks off after the vertex count of 3, so loading
  // fails after it has begun.
  data.write("parts/broken.x", "xof 0303txt 0032\nMesh {\n 3;\n");
  open_editor();
  size_t before = free_meshes().size();
  click_button(ADD);
  choose_file("broken.x");
  // The count must be unchanged: a mesh that failed to load may not stay behind in the scene.
  EXPECT_EQ(free_meshes().size(), before);
  EXPECT_NE(std::strstr(shared().status_text, "Could not load parts\\broken.x"), nullptr);
  EXPECT_EQ(shared().selection_count, 0);
}

TEST_F(SceneEditToolbar, DeletingARobotAndTwoModelsRemovesAllThreeAndEmptiesTheSelection) {
  Mesh* crate = add_mesh("parts\\box_crate.x", 2.0f, 3.0f);
  Mesh* wall = add_mesh("parts\\wall.x", -4.0f, 3.0f, false);
  Mesh* kept = add_mesh("parts\\box_crate.x", 0.0f, 8.0f);
  ASSERT_TRUE(scene().add_robot("cart.cfg", false));
  ASSERT_TRUE(scene().add_robot("car.cfg", false));
  // The pointer is kept because the index will not hold: once the cart is deleted, the car moves
  // from place 1 to place 0.
  Robot* car = scene().robots[1];
  g_physics->rebuild(false);
  open_editor();
  // The robot stands between the two models, so both kinds have to be handled in a mixed list.
  select({crate, scene().robots[0], wall});

  click_button(DELETE);
  EXPECT_NE(std::strstr(g_painter->msgbox_title, "Delete Objects"), nullptr);
  EXPECT_STREQ(g_painter->msgbox_text, "Ok to delete 3 objects");
  answer(false);  // No changes nothing
  EXPECT_EQ(scene().robot_count, 2);
  EXPECT_EQ(free_meshes().size(), 3u);
  EXPECT_EQ(shared().selection_count, 3);

  click_button(DELETE);
  answer(true);
  EXPECT_EQ(scene().robot_count, 1);
  EXPECT_EQ(scene().robots[0], car);
  EXPECT_EQ(free_meshes(), std::vector<Mesh*>{kept});
  EXPECT_EQ(shared().selection_count, 0);
  // Still editing: no physics, and the robot left still holds its parts.
  EXPECT_EQ(g_physics->object_count, 0);
  EXPECT_EQ(shared().editor_mode, 261);
  int car_parts = car->child_count;
  // Leaving the editor scatters the remaining robot's parts, so it has fewer children afterwards,
  // and the kept crate gets a body again.
  key('E');
  EXPECT_LT(car->child_count, car_parts);
  EXPECT_GE(body_of(kept), 0);
}

TEST_F(SceneEditToolbar, TheAnswerActsOnWhatWasAskedAboutAndIsStillSelected) {
  Mesh* a = add_mesh("parts\\box_crate.x", 2.0f, 3.0f);
  Mesh* b = add_mesh("parts\\box_crate.x", 4.0f, 3.0f);
  Mesh* c = add_mesh("parts\\box_crate.x", 6.0f, 3.0f);
  open_editor();
  select({a, b});
  click_button(DELETE);
  // Now a was asked about but is no longer selected, and c is selected but was not asked about.
  // Only b is both, so only b may go.
  select({b, c});  // the user picks again while the question is open
  answer(true);
  EXPECT_EQ(free_meshes(), (std::vector<Mesh*>{a, c}));

  // Once the toolbar has closed, an answer changes nothing.
  click_button(ADD);
  // The chooser stays open when the toolbar closes, which is why a file can still be picked; the
  // pick must then be ignored.
  key('E');
  choose_file("box_crate.x");
  EXPECT_EQ(free_meshes(), (std::vector<Mesh*>{a, c}));
}

TEST_F(SceneEditToolbar, CloneStandsEachModelsCopyOnTopOfItAndSelectsTheCopies) {
  // The crate is fixed, stretched and given its own surface values, so that each property differs
  // from a plain model and a copy that missed one would show it.
  Mesh* crate = add_mesh("parts\\box_crate.x", 2.0f, 3.0f, false);
  crate->scale_by(1.0f, 2.0f, 1.0f);
  crate->set_bump_reflect(0.5f, 0.25f);
  ASSERT_TRUE(scene().add_robot("cart.cfg", false));
  Robot* cart = scene().robots[0];
  open_editor();
  select({cart, crate});
  click_button(CLONE);
  EXPECT_STREQ(g_painter->msgbox_text, "Ok to clone 2 objects");
  answer(true);

  std::vector<Mesh*> meshes = free_meshes();
  ASSERT_EQ(meshes.size(), 2u);
  Mesh* copy = meshes[1];
  EXPECT_STREQ(copy->name, crate->name);
  EXPECT_EQ(selection(), (std::vector<SceneObject*>{cart, copy}));  // robots are not cloned
  EXPECT_EQ(scene().robot_count, 1);
  // own_max is measured on the unscaled model, so the crate's y scale of 2 is applied here. An
  // own_max.y of 0.5 would lift the copy by 1.
  float lift = copy->own_max.y * 2.0f;
  EXPECT_NEAR(copy->local.m[3][1], crate->local.m[3][1] + lift, 1e-4f);
  EXPECT_NEAR(copy->local.m[3][0], crate->local.m[3][0], 1e-5f);
  EXPECT_NEAR(copy->local.m[1][1], 2.0f, 1e-5f);
  EXPECT_FLOAT_EQ(copy->bump, 0.5f);
  EXPECT_FLOAT_EQ(copy->reflect, 0.25f);
  EXPECT_FALSE(copy->movable);
  // The bounds are shown for selected objects, so they must have passed from the original to its
  // copy.
  EXPECT_FALSE(crate->show_bounds);
  EXPECT_TRUE(copy->show_bounds);
}

TEST_F(SceneEditToolbar, WithoutASelectionTheButtonsAskNothingAndChangeNothing) {
  Mesh* crate = add_mesh("parts\\box_crate.x", 2.0f, 3.0f);
  // The crate is lifted clear of the ground, so a floor or reset button that acted without a
  // selection would visibly move it.
  crate->set_position(2.0f, 4.0f, 3.0f);
  open_editor();
  shared().editor_clear_selection();
  for (int b : {CLONE, DELETE, FIXED_FREE, SET_ON_FLOOR, RESET_TRANSFORM, RESET_POSITION}) {
    SCOPED_TRACE(b);
    click_button(b);
    Window* box = message_box();
    // The box may never have been created, which counts the same as hidden.
    EXPECT_TRUE(!box || !box->visible);
  }
  EXPECT_NEAR(crate->local.m[3][1], 4.0f, 1e-6f);
  EXPECT_TRUE(crate->movable);
}

TEST_F(SceneEditToolbar, FloorResetAndFixedButtonsActOnTheSelection) {
  g_scene_proxie->shift_origin(1.0f, 2.0f, -3.0f);
  const float* o = g_scene_proxie->origin_offset;
  Mesh* crate = add_mesh("parts\\box_crate.x", 2.0f, 3.0f);
  open_editor();
  select({crate});
  auto place = [&] {
    // The transform is reset first, because the scaling would otherwise build up over the three
    // times this is called.
    crate->reset_transform();
    crate->set_rotation_ypr(0.5f, 0.0f, 0.0f);
    crate->scale_by(2.0f, 2.0f, 2.0f);
    crate->set_position(4.0f, 6.0f, 5.0f);
  };
  place();
  click_button(SET_ON_FLOOR);
  // The bounds are refreshed for the turned and doubled crate. They are relative to its position,
  // so the lowest point is the sum of the two, and it must lie on the ground at -o[1].
  crate->compute_bounds();
  EXPECT_NEAR(crate->local.m[3][0], 4.0f, 1e-5f);
  EXPECT_NEAR(crate->local.m[3][2], 5.0f, 1e-5f);
  EXPECT_NEAR(crate->local.m[3][1] + crate->bounds_min.y, -o[1], 1e-4f);

  place();
  click_button(RESET_TRANSFORM);
  EXPECT_NEAR(crate->local.m[0][0], 1.0f, 1e-6f);  // no turn, no scale
  EXPECT_NEAR(crate->local.m[2][0], 0.0f, 1e-6f);
  EXPECT_NEAR(crate->local.m[3][1], 6.0f, 1e-6f);  // where it was
  // No compute_bounds() is called here, so equal bounds show that the button refreshed them itself
  // after removing the scale.
  EXPECT_NEAR(crate->bounds_max.y, crate->own_max.y, 1e-6f);

  place();
  click_button(RESET_POSITION);
  EXPECT_NEAR(crate->local.m[1][1], 1.0f, 1e-6f);
  EXPECT_NEAR(crate->local.m[3][0], -o[0], 1e-5f);  // the absolute origin
  EXPECT_NEAR(crate->local.m[3][2], -o[2], 1e-5f);
  // With the scale back at 1, the model's own lowest point can be used directly.
  EXPECT_NEAR(crate->local.m[3][1] + crate->own_min.y, -o[1], 1e-4f);

  click_button(FIXED_FREE);
  EXPECT_FALSE(crate->movable);
  EXPECT_STREQ(shared().status_text, "Selected objects were made Fixed");
  click_button(FIXED_FREE);
  EXPECT_TRUE(crate->movable);
  EXPECT_STREQ(shared().status_text, "Selected objects were made Free");
}

TEST_F(SceneEditToolbar, RunningTheRobotsLeavesTheEditorForTheToolsToolbar) {
  ASSERT_TRUE(scene().add_robot("cart.cfg", false));
  key('E');
  EXPECT_TRUE(shown(screen_scene_edit));
  EXPECT_FALSE(shown(screen_tools));
  EXPECT_EQ(g_physics->object_count, 0);
  // The robots cannot run while the physics world is empty, so the key has to leave the editor
  // first and rebuild the bodies. The second press only stops the robots.
  key(VK_F5);
  EXPECT_FALSE(shown(screen_scene_edit));
  EXPECT_TRUE(shown(screen_tools));
  EXPECT_EQ(shared().editor_mode, 0);
  EXPECT_GT(g_physics->object_count, 0);
  EXPECT_EQ(scene().robots[0]->running, 1);
  key(VK_F5);
  EXPECT_EQ(scene().robots[0]->running, 0);
}

TEST_F(SceneEditToolbar, LeavingForTheStartScreenWhileEditingEndsEditMode) {
  Mesh* crate = add_mesh("parts\\box_crate.x", 2.0f, 3.0f);
  ASSERT_TRUE(scene().add_robot("cart.cfg", false));
  open_editor();
  select({crate, scene().robots[0]});
  shared().leave_simulation();  // the world goes at once, the screens at the next update
  settle();
  // The window has to be gone altogether, not just hidden as after the E key.
  EXPECT_EQ(g_gui->find_dialog(screen_scene_edit), nullptr);
  EXPECT_EQ(shared().editor_mode, 0);
  // The selection held the crate and the robot, which went with the world; pointers left in it
  // would refer to objects that no longer exist.
  EXPECT_EQ(shared().selection_count, 0);
  EXPECT_EQ(g_physics->object_count, 0);
}

TEST_F(SceneEditToolbar, EveryKeyThatRunsResetsOrArrangesLeavesTheEditorWithItsPhysics) {
  ASSERT_TRUE(scene().add_robot("cart.cfg", false));
  // The rounds share one robot and follow each other directly: each key has to bring back the
  // Tools toolbar, from which E enters the editor in the next round.
  for (int code : {VK_F5, VK_F6, VK_F7, VK_F8, VK_F9}) {
    SCOPED_TRACE(code);
    key('E');
    ASSERT_TRUE(shown(screen_scene_edit));
    EXPECT_FALSE(shown(screen_tools));
    EXPECT_EQ(g_physics->object_count, 0);
    key(code);
    EXPECT_FALSE(shown(screen_scene_edit));
    EXPECT_TRUE(shown(screen_tools));
    EXPECT_EQ(shared().editor_mode, 0);
    EXPECT_GT(g_physics->object_count, 0);
  }
}

}  // namespace
