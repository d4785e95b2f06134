#pragma once
// The world and its loop (g_scene): the scene graph with the ground, the sun and the robots, the
// camera and its modes, situations, and the steps the main loop runs each frame and each
// simulation step. The window, the device and the log belong to D3DApp below it.

#include "platform/platform.h"
#include "platform/render_device.h"
#include "scene/camera.h"
#include "scene/scene_object.h"
#include "shell/input_control.h"
#include "shell/script_gui.h"

#include <string>

class Land;
class Light;
class Robot;

constexpr int kMaxRobots = 12;
// The situation saved when the window closes, and opened at start-up, and its picture.
constexpr const char* kAutosaveSituation = "situations\\+Default.txt";
constexpr const char* kAutosavePicture = "situations\\+Default.jpg";

// When the world is saved on its own: on leaving the simulation for the start screen, on closing
// the window, and on ending because the render device is gone (no picture can be drawn then).
enum class AutosaveMoment : uint8_t { leaving, closing, device_gone };

class SoundBuffer;

constexpr int kUiSounds = 8;

// Where the camera is; the numbers are those situation files and settings keep.
enum CameraMode : int {
  CAMERA_CHASE = 0,    // follows the selected robot's view node from behind
  CAMERA_FREE = 1,     // flown by the user
  CAMERA_MOUNTED = 2,  // a child of the selected robot's view node ("pilot" in situations)
  CAMERA_PLACED = 3,   // where a situation's camera line of no known word put it
};
// F2 turns through the first three.
constexpr int kCameraKeyModes = 3;

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Creates the devices and shared resources; false when the device cannot be created.
  bool startup(Platform& platform);
  // Releases everything at the end of the main loop.
  void shutdown();

  // One frame's update, before rendering.
  void tick();
  // A left drag that no press of the GUI or the editor took flies the free camera: forward
  // while the mouse is above the press point, back while below.
  void fly_by_drag();
  // One simulation step; tick runs it sim_rate times.
  void step();
  // Draws one frame (or resets the device and draws nothing) (frame_passes.cpp).
  void render();
  // The sky box around the camera, or without a complete one the gradient dome with the sun's
  // glare; normal false draws them mirrored for the reflection (the dome is then left out).
  void draw_sky(bool normal);
  void draw_simple_sky(bool normal);
  // The depth of the objects seen from the sun into the shadow map, around where the camera
  // looks at the ground (light_view and light_projection are written here).
  void render_shadow_map();
  // The world above the ground mirrored in it, into the reflection target.
  void render_reflection();
  // One frame without the GUI into a new texture of width x height in holder (the old one is
  // released first). False, with the holder empty and a log line, when it could not be drawn.
  bool render_to_surface(DeviceTexture*& holder, int width, int height);

  // The hotkeys (keyboard_commands.cpp).
  void on_key_down(int key, bool shift);
  // What the joystick's actions 0 to 5 run; 6 to 15 only mark their button held.
  void run_joystick_action(int action);
  void select_next_robot();
  void leave_pause_and_edit_mode();

  // Every window message passes here first.
  void on_message(const Event& event);
  // Keys, characters, the wheel and the left button's presses, moves and releases to the GUI.
  // Returns whether the GUI took a press.
  bool offer_to_gui(const Event& event);
  // The window changed size; returns whether the device was reset.
  bool on_resize();
  // Commits the frame's deferred 3-D listener settings.
  void commit_sound();
  // Reads qvn.ini into the global objects and deletes it.
  void load_settings();
  // Writes qvn.ini, when it was read in this run; returns whether it was written.
  bool save_settings();

  // Silences the interface sounds and every object's sounds.
  void stop_sounds();
  // Interface sounds (interface_sounds.cpp): 0 click, 1 check, 2 change, 3 beep, 4 mark, 5 bump,
  // 6 bang, 7 the file last previewed.
  void load_ui_sounds();
  void release_ui_sounds();
  // Applies the sound settings to the interface sounds, the world's sounds, music and speech.
  void apply_volumes();
  SoundBuffer* ui_sounds[kUiSounds] = {};

  // Builds a fresh world: ground, sun, "objects", birds, camera position, physics world.
  // Returns whether the physics world was made.
  bool populate();
  // count birds ("animal") under "objects", each put on its ring around the camera.
  void add_birds(int count);
  // Situations (situation_file.cpp). save_situation returns whether the file was written.
  bool save_situation(const char* path, const char* description);
  // The view beside the situation at path (situations\<name>.txt) as situations\<name>.jpg,
  // unless there is no world to show; false when it could not be drawn or written.
  bool save_situation_picture(const char* path);
  // Replaces the world by the one in the file; a file that cannot be read leaves a fresh world.
  void load_situation(const char* path);
  // Saves the world as situations\+Default.txt and, while the device is there, its picture,
  // except on the start screen and in edit mode. A write that fails is on the status line and in
  // the log; when the program ends, where nobody sees those, on standard error too. False when a
  // write failed.
  bool autosave(AutosaveMoment moment);

  // Empties the world; end_script also ends a running tutorial script.
  void clear(bool end_script);
  // Moves the world by (dx, dy, dz): the free camera, the ground and every child of "objects",
  // then tells the whole tree (particle effects move their particles).
  void shift_origin(float dx, float dy, float dz);
  // Around a device reset.
  void invalidate_device_objects();
  void restore_device_objects();

  // The robot list (robot_list.cpp). add_robot reads a robot or component file into a new
  // robot under "objects", resting on the ground at the origin or where the view meets the
  // ground; false without a world or with twelve robots already.
  bool add_robot(const char* file_name, bool at_view);
  // Deletes robot index, keeping the order of the others, and rebuilds the physics world.
  bool remove_robot(int index);
  void select_robot(int index);
  // The robot of the list that object is, or null.
  Robot* robot_of(const SceneObject* object) const;

  // Chase, free or mounted on the selected robot's view node; any other value is stored.
  void set_camera_mode(int mode);
  // The camera modes on a given view node (set_camera_mode passes the selected robot's).
  void chase_camera(SceneObject* view_node);
  void free_camera(SceneObject* view_node);
  void mount_camera(SceneObject* view_node);

  Camera camera;
  // The view angles the camera steers toward, and the mouse's picking and dragging.
  InputControl input{*this};
  SceneObject world_root;
  Light* sun = nullptr;
  Land* land = nullptr;  // the ground
  SceneObject* objects = nullptr;
  Robot* selected_robot = nullptr;
  int robot_count = 0;
  Robot* robots[kMaxRobots] = {};
  int tab_start = 0;
  // The joystick's run/stop action sets every robot's running to this, turned over each time.
  bool run_programs = false;

  int camera_mode = CAMERA_FREE;  // a CameraMode

  // Tutorial scripts (tutorial_script.cpp). One frame of the running script: at most one
  // command, none while it waits for the pane's button, sweeps an input or the selected robot's
  // program runs.
  void script_step();
  // Ends the running script: the file closed, nothing active or waiting.
  void end_script();

  // The tutorial script a situation names; it starts on the next frame.
  char script_name[40] = {};
  bool script_active = false;
  bool script_open = false;       // its text is read in
  bool script_waiting = false;    // waiting for the pane's button
  bool script_step_back = false;  // the pane asked to go back one step
  int loop_frames = 0;            // frames left in the running input sweep (0 = none)
  int loop_input = 0;             // the robot input being swept
  float loop_value = 0.0f;        // what the sweep sets next
  float loop_end = 0.0f;          // what the sweep was asked to reach
  float loop_increment = 0.0f;    // change per frame
  int step_count = 0;             // button steps passed (0 at the start)
  // Where step k begins in script_text; entry 0 is its start.
  static constexpr int kScriptSteps = 1024;
  size_t step_positions[kScriptSteps] = {};
  std::string script_text;     // the open script
  size_t script_position = 0;  // where its next line begins
  // The GUI's side of the scripts; never null.
  ScriptGui* script_gui = &default_script_gui_;
  long long steps_run = 0;  // simulation steps that advanced the world (pause excluded)
  long long frames_drawn = 0;
  bool settings_loaded = false;  // load_settings ran in this run

 private:
  // The world's frame: the shader passes, clear, camera, sky, ground, shadows and the world in
  // its opaque and translucent passes.
  void render_world(RenderDevice& device);
  void render_ground_and_shadows();
  // A reset that failed ends the program; the world is saved first.
  void on_reset_failed();
  // The two phases of the sun's glare, each kept in 0..2 pi from frame to frame.
  float glare_phase_[2] = {};
  // Set while a picture is drawn: no present, no GUI.
  bool drawing_picture_ = false;
  // scene_coordinates takes the position as it is, without the origin offset.
  void load_situation_object(const std::string& line, bool fixed, bool scene_coordinates = false);
  void load_situation_robot(const std::string& line);
  void load_situation_camera(const std::string& line);
  // Tutorial scripts: reading lines and the commands' groups (tutorial_script.cpp).
  bool open_script();
  bool next_script_line(std::string& line);
  void run_script_line(const std::string& line);
  bool run_script_flow(const std::string& line);
  bool run_script_panel(const std::string& line);
  bool run_script_world(const std::string& line);
  bool run_script_program(const std::string& line);
  void script_message();
  void script_button(const std::string& line);
  void script_objects();
  void script_program_text();
  void script_load_robot(const std::string& line);
  void script_add_robot(const std::string& line);
  void script_camera(const std::string& line);
  void script_clear_program();
  void script_show_editor();
  void place_at_origin(Robot& robot);
  void reset_programs();
  ScriptGui default_script_gui_;
  Platform* platform_ = nullptr;
  bool left_button_held_ = false;
  bool started_ = false;
};

extern Scene* g_scene;

// Where the camera's forward ray meets the ground (x, z in scene units).
void view_ground_point(const Matrix& camera, float least_slope, float& x, float& z);

// The joystick's action hook: runs the action on g_scene.
void joystick_action(int action);
