// The view input controller and the scene editor through the window procedure: view angles by
// drag and keys, double clicks, picking robots, selection by click, Ctrl-click and rubber band,
// the move, turn and scale drags, flying by a left drag, and a selection that never keeps an
// object that went away.

#include "shell/scene.h"

#include "gui/gui_manager.h"
#include "platform/headless_platform.h"
#include "platform/virtual_keys.h"
#include "render/d3d_app.h"
#include "robot/robot.h"
#include "scene/mesh.h"
#include "scene/object_factories.h"
#include "scene/scene_proxie.h"
#include "scene/smoke.h"
#include "shell/app.h"
#include "support/bundled_world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kMoveTool = kEditMode | TOOL_X | TOOL_Z;

// A dialog over the middle of the view.
int cover_the_middle(Window* w, int message) {
  if (message == GM_CREATE) w->build_frame(-0.5f, -0.5f, 0.5f, 0.5f, FRAME_DIALOG);
  return 0;
}

struct ViewInput : BundledWorldFixture {
  void SetUp() override {
    start(false);
    g_scene_proxie->num_birds = 0;  // nothing flies through the picks
    scene().populate();
    place_camera(0.0f, 3.0f, -12.0f);
  }
  SceneProxie& shared() { return *g_scene_proxie; }
  InputControl& input() { return scene().input; }

  // The free camera at (x, y, z) looking along +z, raised by pitch (down when negative), its
  // matrices up to date.
  void place_camera(float x, float y, float z, float pitch = 0.0f) {
    Camera& camera = scene().camera;
    camera.set_position(x, y, z);
    camera.pitch = input().view_pitch = pitch;
    camera.yaw = input().view_yaw = 0.0f;
    camera.frame_move(pitch, 0.0f);
    camera.set_projection(true);
  }
  // The window pixel where a world point shows.
  void pixel_of(const Vector3& p, int& x, int& y) {
    const Camera& camera = scene().camera;
    Vector3 s = vec3_transform_coord(p, camera.inverse_world * camera.projection);
    x = static_cast<int>((s.x * 0.5f + 0.5f) * static_cast<float>(app->d3d_app->back_buffer_width));
    y = static_cast<int>((0.5f - s.y * 0.5f) *
                         static_cast<float>(app->d3d_app->back_buffer_height));
  }
  void mouse(EventKind kind, int button, int x, int y) { send_mouse(kind, button, x, y); }
  void press(int x, int y, int button = 0) { mouse(EventKind::mouse_down, button, x, y); }
  void release(int x, int y, int button = 0) { mouse(EventKind::mouse_up, button, x, y); }
  void move(int x, int y) { mouse(EventKind::mouse_move, 0, x, y); }
  // A click on what shows at p, with Ctrl held when asked.
  void click_on(const Vector3& p, bool ctrl = false) {
    int x = 0, y = 0;
    pixel_of(p, x, y);
    platform.set_key_held(VK_CONTROL, ctrl);
    press(x, y);
    release(x, y);
    platform.set_key_held(VK_CONTROL, false);
  }
  void drag(int x1, int y1, int x2, int y2, int button = 0) {
    move(x1, y1);
    press(x1, y1, button);
    move(x2, y2);
    release(x2, y2, button);
  }
  void key(int code, bool shift = false) { send_key(code, shift); }
  Mesh* add_crate(float x, float y, float z) {
    Mesh* mesh = nullptr;
    EXPECT_EQ(create_mesh(scene().objects, &mesh), RESULT_OK);
    EXPECT_TRUE(mesh->load_file("parts\\box_crate.x"));
    mesh->set_position(x, y, z);
    mesh->compute_bounds();
    mesh->compute_radius();
    return mesh;
  }
  std::vector<SceneObject*> selection() {
    return {shared().selection, shared().selection + shared().selection_count};
  }
  // A part of the robot, as the world holds it.
  SceneObject* part_of(const Robot* robot) {
    SceneObject* objects = scene().objects;
    for (int i = 0; i < objects->child_count; ++i)
      if (objects->children[i]->owner == robot && objects->children[i]->type_code == OBJ_MESH)
        return objects->children[i];
    return nullptr;
  }
};

TEST_F(ViewInput, RightDragTurnsTheViewByTheFieldOfViewAndReleaseWrapsTheAngles) {
  float fov = scene().camera.fov;
  ASSERT_NEAR(fov, 0.785398f, 1e-5f);
  drag(300, 200, 200, 200, 1);  // 100 pixels left
  EXPECT_NEAR(input().view_yaw, -100 * 0.005f * fov, 1e-5f);
  EXPECT_NEAR(input().view_pitch, 0.0f, 1e-6f);
  drag(300, 200, 300, 240, 1);  // 40 down from where the last drag left the view
  EXPECT_NEAR(input().view_yaw, -100 * 0.005f * fov, 1e-5f);
  EXPECT_NEAR(input().view_pitch, 40 * 0.0025f * fov, 1e-5f);

  // A zoomed-in camera turns more slowly.
  scene().camera.fov = fov / 4;
  input().view_yaw = 0.0f;
  drag(300, 200, 400, 200, 1);
  EXPECT_NEAR(input().view_yaw, 100 * 0.005f * fov / 4, 1e-5f);

  // Past pi the angles and the camera's own turn back by a whole turn together.
  scene().camera.fov = fov;
  input().view_yaw = 3.0f;
  scene().camera.yaw = 2.9f;
  drag(300, 200, 400, 200, 1);  // + 0.39
  EXPECT_NEAR(input().view_yaw, 3.0f + 100 * 0.005f * fov - 2 * 3.14159265f, 1e-5f);
  EXPECT_NEAR(scene().camera.yaw, 2.9f - 2 * 3.14159265f, 1e-5f);
  EXPECT_NEAR(input().start_yaw, 3.0f - 2 * 3.14159265f, 1e-5f);
}

TEST_F(ViewInput, KeysTurnAndLevelTheViewUnlessShiftOrAFocusedListHasThem) {
  struct Case {
    int key;
    bool ctrl;
    float pitch, yaw;
  } cases[] = {
      {VK_NUMPAD8, false, 0.1f, 0.0f},  {VK_UP, true, 0.1f, 0.0f},
      {VK_NUMPAD2, false, -0.1f, 0.0f}, {VK_DOWN, true, -0.1f, 0.0f},
      {VK_NUMPAD4, false, 0.0f, 0.1f},  {VK_LEFT, true, 0.0f, 0.1f},
      {VK_NUMPAD6, false, 0.0f, -0.1f}, {VK_RIGHT, true, 0.0f, -0.1f},
      {VK_UP, false, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    input().view_pitch = input().view_yaw = 0.0f;
    platform.set_key_held(VK_CONTROL, c.ctrl);
    key(c.key);
    platform.set_key_held(VK_CONTROL, false);
    EXPECT_NEAR(input().view_pitch, c.pitch, 1e-6f) << c.key << " ctrl " << c.ctrl;
    EXPECT_NEAR(input().view_yaw, c.yaw, 1e-6f) << c.key << " ctrl " << c.ctrl;
  }
  for (bool ctrl_space : {false, true}) {
    input().view_pitch = input().start_pitch = 0.7f;
    input().view_yaw = input().start_yaw = -0.3f;
    platform.set_key_held(VK_CONTROL, ctrl_space);
    key(ctrl_space ? VK_SPACE : VK_NUMPAD5);
    platform.set_key_held(VK_CONTROL, false);
    EXPECT_EQ(input().view_pitch, 0.0f);
    EXPECT_EQ(input().view_yaw, 0.0f);
    EXPECT_EQ(input().start_pitch, 0.0f);
    EXPECT_EQ(input().start_yaw, 0.0f);
  }
  input().view_pitch = 0.7f;
  key(VK_NUMPAD5, true);
  EXPECT_EQ(input().view_pitch, 0.7f) << "with Shift";
  shared().gui_list_focus = 1;
  key(VK_NUMPAD8);
  shared().gui_list_focus = 0;
  EXPECT_EQ(input().view_pitch, 0.7f) << "a list has the keyboard";
}

TEST_F(ViewInput, PressesWithin300MsAreADoubleClickWhateverTheButtons) {
  struct Case {
    int gap_ms, first, second;
    bool double_click;
  } cases[] = {{250, 0, 0, true},  {350, 0, 0, false}, {250, 1, 0, true}, {250, 0, 1, true},
               {350, 1, 1, false}, {299, 1, 1, true},  {300, 0, 0, false}};
  for (const Case& c : cases) {
    platform.advance(1000);
    press(5, 5, c.first);
    release(5, 5, c.first);
    EXPECT_FALSE(input().double_click) << "the first press, a second after the last";
    platform.advance(c.gap_ms);
    press(5, 5, c.second);
    release(5, 5, c.second);
    EXPECT_EQ(input().double_click, c.double_click) << c.gap_ms << " ms " << c.first << c.second;
  }
}

TEST_F(ViewInput, ClickingARobotsPartSelectsTheRobot) {
  ASSERT_TRUE(scene().add_robot("cart.cfg", false));
  Robot* cart = scene().robots[0];
  SceneObject* part = part_of(cart);
  ASSERT_NE(part, nullptr);

  // In the simulation: the robot becomes the selected one, named in capitals.
  click_on(part->world_position());
  EXPECT_EQ(scene().selected_robot, cart);
  EXPECT_EQ(std::string(shared().status_text), "CART Selected");
  EXPECT_EQ(shared().current_object, cart);

  // A click on nothing keeps the robot but empties the editor selection.
  shared().editor_add_to_selection(cart);
  press(5, 5);
  release(5, 5);
  EXPECT_EQ(scene().selected_robot, cart);
  EXPECT_TRUE(selection().empty());

  // In the scene editor: the whole robot is selected.
  shared().editor_mode = kMoveTool;
  click_on(part->world_position());
  EXPECT_EQ(selection(), std::vector<SceneObject*>{cart});
  EXPECT_TRUE(cart->show_bounds);
  EXPECT_EQ(std::string(shared().status_text), "1 objects selected");
}

TEST_F(ViewInput, ClickAndCtrlClickMakeTheSelection) {
  shared().editor_mode = kMoveTool;
  Mesh* a = add_crate(-3.0f, 0.5f, 0.0f);
  Mesh* b = add_crate(3.0f, 0.5f, 0.0f);
  Vector3 nothing = {0.0f, 6.0f, 0.0f};

  click_on(a->world_position());
  EXPECT_EQ(selection(), std::vector<SceneObject*>{a});
  click_on(b->world_position());
  EXPECT_EQ(selection(), std::vector<SceneObject*>{b});
  EXPECT_FALSE(a->show_bounds);
  click_on(b->world_position());
  EXPECT_EQ(selection(), std::vector<SceneObject*>{b}) << "a selected object stays selected";

  click_on(a->world_position(), true);
  EXPECT_EQ(selection(), (std::vector<SceneObject*>{b, a}));
  EXPECT_EQ(shared().current_object, a);
  EXPECT_EQ(std::string(shared().status_text), "2 objects selected");
  click_on(nothing, true);
  EXPECT_EQ(selection(), (std::vector<SceneObject*>{b, a})) << "Ctrl-click on nothing";
  click_on(a->world_position(), true);
  EXPECT_EQ(selection(), std::vector<SceneObject*>{b}) << "Ctrl-click toggles";
  EXPECT_FALSE(a->show_bounds);
  EXPECT_TRUE(b->show_bounds);
  EXPECT_EQ(shared().current_object, nullptr);

  // Shift leaves the press to the rubber band.
  platform.set_key_held(VK_SHIFT, true);
  click_on(a->world_position());
  platform.set_key_held(VK_SHIFT, false);
  EXPECT_EQ(selection(), std::vector<SceneObject*>{b});

  click_on(nothing);
  EXPECT_TRUE(selection().empty());
  EXPECT_FALSE(b->show_bounds);
  EXPECT_EQ(std::string(shared().status_text), "0 objects selected");
}

TEST_F(ViewInput, TheSelectionHoldsAtMost1024Objects) {
  std::vector<SceneObject*> nodes;
  for (int i = 0; i < kSelectionCapacity + 1; ++i) {
    SceneObject* node = nullptr;
    ASSERT_EQ(create_node(scene().objects, &node), RESULT_OK);
    shared().editor_add_to_selection(node);
    nodes.push_back(node);
  }
  EXPECT_EQ(shared().selection_count, kSelectionCapacity);
  EXPECT_TRUE(nodes[kSelectionCapacity - 1]->show_bounds);
  EXPECT_FALSE(nodes[kSelectionCapacity]->show_bounds);
  EXPECT_FALSE(shared().editor_is_selected(nodes[kSelectionCapacity]));
  EXPECT_EQ(shared().current_object, nodes[kSelectionCapacity - 1]);
  shared().editor_add_to_selection(nodes[5]);
  EXPECT_EQ(shared().selection_count, kSelectionCapacity) << "no duplicates";
}

TEST_F(ViewInput, TheRubberBandSelectsTheSameEitherWayAndNothingBehindTheCamera) {
  shared().editor_mode = kMoveTool;
  Mesh* left = add_crate(-3.0f, 0.5f, 0.0f);
  Mesh* right = add_crate(3.0f, 0.5f, 0.0f);
  Mesh* far_left = add_crate(-30.0f, 0.5f, 0.0f);
  // Behind the camera, where dividing by the depth instead of w would mirror it into the band
  // between the other two.
  Mesh* behind = add_crate(0.0f, 3.0f + 2.5f * 8.25f / 12.0f, -20.0f);
  int lx = 0, ly = 0, rx = 0, ry = 0;
  pixel_of(left->world_position(), lx, ly);
  pixel_of(right->world_position(), rx, ry);
  struct Corners {
    int x1, y1, x2, y2;
  } ways[] = {{lx - 20, ly - 20, rx + 20, ry + 20},
              {rx + 20, ry + 20, lx - 20, ly - 20},
              {lx - 20, ry + 20, rx + 20, ly - 20}};
  for (const Corners& c : ways) {
    shared().editor_clear_selection();
    platform.set_key_held(VK_SHIFT, true);
    drag(c.x1, c.y1, c.x2, c.y2);
    platform.set_key_held(VK_SHIFT, false);
    std::vector<SceneObject*> got = selection();
    EXPECT_EQ(got, (std::vector<SceneObject*>{left, right})) << c.x1 << "," << c.y1;
    EXPECT_EQ(std::string(shared().status_text), "2 objects selected");
    EXPECT_EQ(shared().rubber_band, 0);
    EXPECT_LE(shared().rubber_band_rect[0], shared().rubber_band_rect[2]);
    EXPECT_LE(shared().rubber_band_rect[1], shared().rubber_band_rect[3]);
  }
  EXPECT_FALSE(far_left->show_bounds);
  EXPECT_FALSE(behind->show_bounds);

  // While the band is dragged the selection does not move.
  platform.set_key_held(VK_SHIFT, true);
  Vector3 before = left->world_position();
  move(10, 10);
  press(10, 10);
  move(200, 200);
  EXPECT_EQ(shared().rubber_band, 1);
  EXPECT_EQ(left->world_position(), before);
  release(200, 200);
  platform.set_key_held(VK_SHIFT, false);
}

TEST_F(ViewInput, DragsMoveTurnAndScaleTheSelection) {
  place_camera(0.0f, 8.0f, -12.0f, -0.5f);  // looking down at the ground ahead
  Mesh* a = add_crate(-3.0f, 2.0f, 0.0f);
  Mesh* b = add_crate(3.0f, 3.0f, 0.0f);
  shared().editor_mode = kEditMode;
  shared().editor_add_to_selection(a);
  shared().editor_add_to_selection(b);
  // Each drag starts on a selected object, which keeps the selection as it is.
  auto drag_tool = [&](int tool, int dx, int dy) {
    shared().editor_mode = kEditMode | tool;
    int x = 0, y = 0;
    pixel_of(a->world_position(), x, y);
    drag(x, y, x + dx, y + dy);
    ASSERT_EQ(shared().selection_count, 2);
  };

  // Along the ground: a drag to the right moves along the camera's x axis, up moves away.
  drag_tool(TOOL_X | TOOL_Z, 50, 0);
  EXPECT_GT(a->world_position().x, -3.0f);
  EXPECT_NEAR(a->world_position().x - -3.0f, b->world_position().x - 3.0f, 1e-5f);
  float z = a->world_position().z;
  drag_tool(TOOL_X | TOOL_Z, 0, -50);
  EXPECT_GT(a->world_position().z, z);
  EXPECT_EQ(a->world_position().y, 2.0f);
  std::string status = shared().status_text;
  char expected[128];
  Vector3 p = b->world_position();
  std::snprintf(expected, sizeof expected, "%5.2f   %5.2f   %5.2f", p.x, p.y, p.z);
  EXPECT_EQ(status, expected) << "the last object's position";

  // Tool Y lifts: a drag up raises.
  drag_tool(TOOL_Y, 0, -30);
  EXPECT_GT(a->world_position().y, 2.0f);

  // Set on floor: the objects slide on the ground with their origins on it, also after the
  // floating origin has moved the ground.
  drag_tool(TOOL_X | TOOL_Y | TOOL_Z, 10, 0);
  EXPECT_NEAR(a->world_position().y, 0.0f, 1e-5f);
  EXPECT_NEAR(b->world_position().y, 0.0f, 1e-5f);
  shared().origin_offset[1] = 5.0f;  // the ground now lies at y = -5
  drag_tool(TOOL_X | TOOL_Y | TOOL_Z, 10, 0);
  EXPECT_NEAR(a->world_position().y, -5.0f, 1e-5f);
  shared().origin_offset[1] = 0.0f;

  // Turns: 50 pixels are half a radian.
  drag_tool(TOOL_ROTATE | TOOL_Y, -50, 0);
  EXPECT_EQ(std::string(shared().status_text), "Angle = 28.6");
  drag_tool(TOOL_ROTATE | TOOL_Y, 50, 0);
  EXPECT_EQ(std::string(shared().status_text), "Angle = 0.0");

  // Scale by 100 pixels to the right doubles every mesh.
  drag_tool(TOOL_SCALE | TOOL_X | TOOL_Y | TOOL_Z, 100, 0);
  for (Mesh* m : {a, b}) {
    EXPECT_NEAR(vec3_length(matrix_row(m->local, 0)), 2.0f, 1e-5f);
    EXPECT_NEAR(vec3_length(matrix_row(m->local, 2)), 2.0f, 1e-5f);
  }
  EXPECT_EQ(std::string(shared().status_text), "Scale = 2.000000");
  drag_tool(TOOL_SCALE | TOOL_Y, 0, -50);
  EXPECT_NEAR(vec3_length(matrix_row(a->local, 1)), 3.0f, 1e-5f);
  EXPECT_EQ(std::string(shared().status_text), "Sy = 3.000000");
  // However fast the drag to the left, a mesh keeps a size and its sides.
  drag_tool(TOOL_SCALE | TOOL_X, -150, 0);
  EXPECT_GT(a->local.m[0][0], 0.0f);
}

TEST_F(ViewInput, ScalingLeavesWhatIsNotAMesh) {
  SceneObject* node = nullptr;
  ASSERT_EQ(create_node(scene().objects, &node), RESULT_OK);
  shared().editor_mode = kEditMode | TOOL_SCALE | TOOL_X;
  shared().editor_add_to_selection(node);
  drag(300, 200, 400, 200);
  EXPECT_FALSE(node->scaled);
  EXPECT_EQ(node->local.m[0][0], 1.0f);
}

TEST_F(ViewInput, ALeftDragFliesTheCameraUnlessSomethingElseHasIt) {
  struct Case {
    const char* what;
    int dy;
    bool shift, captured, selected, editor;
    float speed;  // after the frame's decay of 0.9
  } cases[] = {
      {"up flies forward", -40, false, false, false, false, 40 * 0.0025f * 0.9f},
      {"down flies back", 40, false, false, false, false, -40 * 0.0025f * 0.9f},
      {"in the editor with nothing selected", -40, false, false, false, true, 40 * 0.0025f * 0.9f},
      {"Shift held", -40, true, false, false, false, 0.0f},
      {"the GUI took the press", -40, false, true, false, false, 0.0f},
      {"the editor drags its selection", -40, false, false, true, true, 0.0f},
  };
  Mesh* crate = add_crate(0.0f, 1.0f, 0.0f);
  for (const Case& c : cases) {
    scene().camera.speed[2] = 0.0f;
    shared().editor_mode = c.editor ? kMoveTool : 0;
    shared().editor_clear_selection();
    if (c.selected) shared().editor_add_to_selection(crate);
    // A press on the selection keeps it; one on nothing would empty it.
    int x = 300, y = 120;
    if (c.selected) pixel_of(crate->world_position(), x, y);
    move(x, y);
    press(x, y);
    shared().gui_mouse_captured = c.captured;
    platform.set_key_held(VK_SHIFT, c.shift);
    move(x, y + c.dy);
    scene().tick();
    EXPECT_NEAR(scene().camera.speed[2], c.speed, 1e-6f) << c.what;
    platform.set_key_held(VK_SHIFT, false);
    release(x, y + c.dy);
    EXPECT_EQ(shared().gui_mouse_captured, 0) << "the release ends the GUI's hold";
  }
}

TEST_F(ViewInput, TheSelectionForgetsWhatLeavesTheWorld) {
  shared().editor_mode = kMoveTool;
  // Deferred removal.
  Mesh* crate = add_crate(0.0f, 0.5f, 0.0f);
  shared().editor_add_to_selection(crate);
  crate->remove_me = true;
  scene().step();
  EXPECT_TRUE(selection().empty());
  EXPECT_EQ(shared().current_object, nullptr);

  // A smoke trail that burnt out was the current object.
  Smoke* smoke = shared().spawn_smoke(0.0f, 1.0f, 0.0f, nullptr, 1.0f);
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(shared().current_object, smoke);
  smoke->remove_me = true;
  scene().step();
  EXPECT_EQ(shared().current_object, nullptr);

  // Deleted by the editor.
  Mesh* other = add_crate(2.0f, 0.5f, 0.0f);
  Mesh* kept = add_crate(-2.0f, 0.5f, 0.0f);
  shared().editor_add_to_selection(other);
  shared().editor_add_to_selection(kept);
  destroy_held_object(&other);
  EXPECT_EQ(selection(), std::vector<SceneObject*>{kept});

  // Exploded in the simulation.
  shared().editor_mode = 0;
  shared().announce_explosion(kept);
  EXPECT_TRUE(selection().empty());
  EXPECT_FALSE(kept->show_bounds);

  // A removed robot.
  ASSERT_TRUE(scene().add_robot("cart.cfg", false));
  scene().select_robot(0);
  EXPECT_EQ(selection(), std::vector<SceneObject*>{scene().robots[0]});
  scene().remove_robot(0);
  EXPECT_TRUE(selection().empty());
}

TEST_F(ViewInput, APressTheGuiTakesIsNotAPick) {
  ASSERT_TRUE(scene().add_robot("cart.cfg", false));
  Robot* cart = scene().robots[0];
  place_camera(0.0f, 1.5f, -8.0f);  // the robot within the dialog
  Vector3 at = part_of(cart)->world_position();
  scene().tick();  // the GUI enters the simulation first
  g_gui->open_dialog(cover_the_middle, 0);
  ASSERT_NE(g_gui->find_dialog(cover_the_middle), nullptr);
  scene().render();
  for (int editor : {0, kMoveTool}) {
    shared().editor_mode = editor;
    click_on(at);
    EXPECT_EQ(scene().selected_robot, nullptr) << editor;
    EXPECT_TRUE(selection().empty()) << editor;
    EXPECT_EQ(shared().gui_mouse_captured, 0) << "held only while the button is down";
  }
  // Without the dialog the same click picks the robot.
  g_gui->close_dialog(cover_the_middle);
  shared().editor_mode = 0;
  click_on(at);
  EXPECT_EQ(scene().selected_robot, cart);
}

}  // namespace
