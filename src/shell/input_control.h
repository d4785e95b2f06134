#pragma once
// The view input controller: turns the mouse and a few keys into the two view angles the camera
// steers toward, and routes presses to picking in the world (selecting robots, the scene
// editor's selection, drags and rubber band). One lives in Scene; every window message reaches
// it through Scene::on_message.

struct Event;
class Robot;
class Scene;

// Presses closer together than this count as a double click.
constexpr int kDoubleClickMs = 300;

// Bits of InputControl::buttons.
enum MouseButtonBits : int { MOUSE_LEFT = 1, MOUSE_RIGHT = 2 };

class InputControl {
 public:
  explicit InputControl(Scene& scene);
  virtual ~InputControl() = default;
  InputControl(const InputControl&) = delete;
  InputControl& operator=(const InputControl&) = delete;

  void handle_message(const Event& event);
  // Keeps both angles within -pi..pi, moving the start angles and the camera's look angles by
  // the same whole turn, so that the camera turns the short way.
  void wrap_angles();
  // The press of the button that just went down, at (x, y).
  void on_mouse_down(int x, int y);
  void on_mouse_move(int x, int y);
  void on_mouse_up();

  int buttons = 0;  // MouseButtonBits held at the last mouse message; 0 after a release
  int press_x = 0, press_y = 0;    // where the drag started; follows the cursor with no button
  int cursor_x = 0, cursor_y = 0;  // pixels, at the last mouse message
  float drag_dx = 0.0f, drag_dy = 0.0f;        // cursor - press point
  float view_pitch = 0.0f, view_yaw = 0.0f;    // radians, where the camera steers
  float start_yaw = 0.0f, start_pitch = 0.0f;  // the angles when the drag started
  // Right-drag turn per pixel and radian of field of view; pitch_rate is also the left-drag
  // flying speed per pixel.
  float yaw_rate = -0.005f;
  float pitch_rate = -0.0025f;
  bool double_click = false;  // the last press came within kDoubleClickMs of the one before

 private:
  void on_key_down(const Event& event);
  void on_button_down(const Event& event);
  void on_left_down(int x, int y);
  void on_right_down(int x, int y);
  // Makes the robot the selected one, with its name on the status line and a click.
  void select_robot(Robot& robot);
  // The Robot Menu, opened or shown again with its origin at the mouse.
  void open_robot_menu(int x, int y);
  // Puts the chase target's bounds box back (emptying the editor selection hid it).
  void show_chase_target();

  Scene& scene_;
  int held_ = 0;     // MouseButtonBits held now, kept from the presses and releases
  int pressed_ = 0;  // the MouseButtonBits of the last press
  int last_press_ms_ = 0;
  bool has_pressed_ = false;
};
