#pragma once
// Shared state through which the subsystems meet without knowing each other: the status line,
// the message log, frame timing, view and picking settings, GUI focus, the editor selection and
// the world-origin offset. Light on purpose: every layer includes it.

#include "platform/render_device.h"
#include "scene/matrix_math.h"

#include <cstdint>

class Robot;
class SceneObject;
class SoundBuffer;
class Smoke;
class Window;
class Light;

constexpr int kLogLines = 1024;
constexpr int kLogLineChars = 128;
constexpr int kStatusChars = 128;
constexpr int kSelectionCapacity = 1024;
constexpr int kShaderPairs = 5;
constexpr int kSkyFaces = 7;    // six pictures and one spare slot
constexpr int kGroundFace = 3;  // the bottom picture doubles as the ground

// The shader pairs by use.
enum ShaderPairSlot : int {
  SHADERS_SHADOW_DEPTH = 0,  // depth into the shadow map
  SHADERS_LIT_SHADOWED = 1,  // lit, with the shadow map, bump and cube reflection
  SHADERS_LIT = 2,           // lit without the shadow map
  SHADERS_GROUND_REFLECTION = 3,
  SHADERS_GROUND_SKY_BOX = 4,
};

// The hub's operations that the layers above implement. The defaults are what the hub does with
// nobody above it: no joystick, no other robots, no sound, nothing to move or leave. The shell
// fills in its own at start-up.
class SceneServices {
 public:
  virtual ~SceneServices() = default;
  // The program's axis(n): the joystick axis value while it is active, else 0.
  virtual float joystick_axis(int n) const { return 0.0f; }
  // The program's button(n): 1 while joystick action 6 + n is held, else 0.
  virtual float joystick_button(int n) const { return 0.0f; }
  // The program's target(): the nearest other enabled robot closer than 1024; false leaves the
  // outputs unchanged.
  virtual bool nearest_robot(const Robot* robot, float& distance, float& bearing,
                             float& elevation) const {
    return false;
  }
  // An object was destroyed: its robot (or the object itself) loses its bodies, and the status
  // line and the speech say "%s exploded".
  virtual void announce_explosion(SceneObject* object) {}
  // Turns the view toward the object over the next frames.
  virtual void camera_look_at(const SceneObject* object) {}
  // Frees the camera when its mount or chase target goes away.
  virtual void on_object_removed(const SceneObject* object) {}
  // Interface sounds and music. plain plays on from where the sound is; otherwise it starts
  // from the beginning.
  virtual void play_sound(int slot, bool plain) {}
  // Previews a wave file in the last interface slot; an empty path only stops the preview.
  virtual void play_sound_file(const char* path) {}
  // Starts a random track of the music folder (never "intro.mp3").
  virtual void play_random_music() {}
  // An object's position and velocity in the listener's (the camera's) space; without a
  // listener, its world position at rest.
  virtual void listener_space(SceneObject& object, Vector3& position, Vector3& velocity);
  // Effect sounds of the scene's own objects (the birds' calls). Without a sound device nothing
  // loads. A loaded buffer is 3-D and starts at the effects volume; null when the wave cannot
  // be loaded (logged "Failed to load %s").
  virtual bool sound_ready() const { return false; }
  virtual SoundBuffer* load_effect_sound(const char* path) { return nullptr; }
  // The effects volume, in hundredths of a decibel.
  virtual int effect_volume() const { return 0; }
  // Plays once from where the buffer stands, when sounds are switched on.
  virtual void play_effect_sound(SoundBuffer* buffer) {}
  // Moves the whole world by (dx, dy, dz).
  virtual void move_world(float dx, float dy, float dz) {}
  // Autosaves and goes back to the start screen.
  virtual void leave_simulation() {}
  // The scene editor's marks over the view, in GUI space: the centre plus sign and the rubber
  // band while the editor is on, the selected robot's highlighted input by its part.
  virtual void editor_draw_overlay() {}
  // Arranges the robot panels in layout n (0..8); kNextScreenLayout (any n < 0) takes the next.
  virtual void set_screen_layout(int n) {}
  // Shows the program editor window (made on first use) for the selected robot's program.
  virtual void open_program_editor() {}
};

// The screen layout that set_screen_layout takes for "the one after the current".
constexpr int kNextScreenLayout = -1;

// editor_mode: kEditMode is set in every edit mode; the scene-edit toolbar adds its tool bits
// (editor_mode & 0xFF). Move is the tool when neither Rotate nor Scale is on.
constexpr int kEditMode = 0x100;
enum EditorToolBits : int { TOOL_X = 1, TOOL_Y = 2, TOOL_Z = 4, TOOL_ROTATE = 8, TOOL_SCALE = 16 };

// What a draw of the scene takes: every subset, or opaque and translucent ones in passes of their
// own (translucent after opaque, so that they blend over it).
enum RenderPass : int { PASS_ALL = 0, PASS_OPAQUE = 1, PASS_TRANSLUCENT = 2 };

class SceneProxie {
 public:
  SceneProxie();
  ~SceneProxie();
  SceneProxie(const SceneProxie&) = delete;
  SceneProxie& operator=(const SceneProxie&) = delete;

  // Pushes a line onto the message log (newest first, cut to 127 characters); returns log_count.
  int log_message(const char* text);
  void clear_log();
  // Formats into status_text (at most 127 characters). The status overlay logs and shows it.
  void set_status(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Hands a non-empty status text to the log once and empties it; returns whether there was one.
  // The status overlay calls this once per frame.
  bool take_status(char* shown, int shown_size);

  // The start-up splash (the painter draws it). print_message formats a status text of at most
  // 119 characters into startup_message and, while the splash is open, shows it there.
  void begin_splash();
  void print_message(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void end_splash();

  // Never null; the defaults until the shell sets its own.
  SceneServices* services = &default_services;

  // What the layers above do on the hub's behalf (SceneServices); the calls read as the rest of
  // the program writes them.
  float joystick_axis(int n) const { return services->joystick_axis(n); }
  float joystick_button(int n) const { return services->joystick_button(n); }
  bool nearest_robot(const Robot* robot, float& distance, float& bearing, float& elevation) const {
    return services->nearest_robot(robot, distance, bearing, elevation);
  }
  void announce_explosion(SceneObject* object) { services->announce_explosion(object); }
  void camera_look_at(const SceneObject* object) { services->camera_look_at(object); }
  void on_object_removed(const SceneObject* object) { services->on_object_removed(object); }
  void play_sound(int slot, bool plain) { services->play_sound(slot, plain); }
  void play_sound_file(const char* path) { services->play_sound_file(path); }
  void play_random_music() { services->play_random_music(); }
  void listener_space(SceneObject& object, Vector3& position, Vector3& velocity) {
    services->listener_space(object, position, velocity);
  }
  void leave_simulation() { services->leave_simulation(); }
  void editor_draw_overlay() { services->editor_draw_overlay(); }
  bool sound_ready() const { return services->sound_ready(); }
  SoundBuffer* load_effect_sound(const char* path) { return services->load_effect_sound(path); }
  int effect_volume() const { return services->effect_volume(); }
  void play_effect_sound(SoundBuffer* buffer) { services->play_effect_sound(buffer); }
  void set_screen_layout(int n) { services->set_screen_layout(n); }
  void open_program_editor() { services->open_program_editor(); }

  // Reads the clock and updates the timing fields.
  void update_frame_timer();

  // A burst of sparks at (x, y, z) under parent ("objects" when null).
  void spawn_explosion(float x, float y, float z, SceneObject* parent, float size,
                       float point_scale);
  // A smoke trail at (x, y, z) under parent (or "objects"), white, 64 puffs drifting up; it
  // becomes current_object. Null when it could not be made (logged).
  Smoke* spawn_smoke(float x, float y, float z, SceneObject* parent, float size);

  // Shared device resources (device_resources.cpp): textures, shader pairs, render targets and
  // the sky box, made after the device exists and released before it goes. A file or shader
  // that is missing leaves its field null; every user copes with that.
  void create_device_resources();
  void load_shaders();
  // The reflection target (half the back buffer) and the 1024 x 1024 shadow map.
  void create_render_targets();
  void release_render_targets();
  // Releases every resource above; every field becomes null, so a second call does nothing.
  void release_device_resources();
  // Darkens the pixels the planar shadows marked in the stencil buffer by half.
  void draw_shadow_darkening();

  // The sky box (sky_box.cpp): the six faces of graphics\<skybox>, the floor picture in the
  // ground slot when they are not all there, and the sun's colour and direction from the sky
  // box's light.cfg (the default sun without one). sun may be null.
  void load_skybox();
  void load_floor_texture();
  void load_light_config(Light* sun);

  // Pictures of one object for the GUI (scene_proxie_thumbnails.cpp), drawn off screen with a
  // light and camera of their own; the device's transforms and light 0 are left as they were.
  // texture is released first and holds the picture afterwards (null when it failed, logged).
  // A 256 x 256 picture of a model file (a data name), turned to show three sides.
  void render_mesh_thumbnail(const char* model_path, DeviceTexture*& texture);
  // A 512 x 512 picture of object turned by angle radians about the vertical.
  void render_object_thumbnail(SceneObject* object, float angle, DeviceTexture*& texture);

  // Window pixels to normalised device coordinates of the back buffer.
  bool pixel_to_ndc(float& out_x, float& out_y, float pixel_x, float pixel_y) const;

  // The scene editor (scene_editor.cpp). The selection holds top-level objects (a robot for
  // its parts) without duplicates, in the order they were added, each showing its bounds box;
  // current_object is the last one added. Add, deselect and clear report "%d objects
  // selected" while editor_mode is set.
  //
  // The ray through a window pixel: from the camera (perspective), or along +z from the pixel's
  // place on an orthographic view of width camera_zoom and height 1. False without a back
  // buffer.
  bool make_pick_ray(Vector3& direction, Vector3& origin, float x, float y, bool perspective) const;
  // The top-level object nearest under the pixel, or null.
  SceneObject* pick_object(float x, float y);
  // A click in the editor: Ctrl adds or removes the object under the pixel, a plain click makes
  // it the selection (a plain click on nothing empties it); Shift does nothing here.
  void editor_pick(float x, float y);
  bool editor_deselect(SceneObject* object);
  bool editor_is_selected(const SceneObject* object) const;
  void editor_clear_selection();
  // Nothing when the object is already selected or the selection is full.
  void editor_add_to_selection(SceneObject* object);
  void editor_replace_in_selection(SceneObject* object, SceneObject* replacement);
  // Moves, turns or scales the selection by the tool of editor_mode for a mouse move from the
  // previous point to (x, y), in pixels; the status line reads the last object's value.
  void editor_drag(float x, float y, float previous_x, float previous_y);
  void editor_show_position(const SceneObject& object);
  // Adds every leaf below "objects" whose position projects strictly inside the rectangle
  // between the two pixels (its top-level owner). What lies behind the camera is left out.
  void editor_select_in_rect(float x1, float y1, float x2, float y2);
  void editor_select_if_inside(SceneObject* leaf);
  // The object is going away: it and everything below it leave the selection (their bounds
  // boxes hidden), and current_object when it is one of them.
  void editor_forget(const SceneObject* object);

  // The camera crossed into another cell: origin_offset grows by (dx, dy, dz) and the world
  // moves by the opposite (SceneServices::move_world), so absolute positions stay where they were.
  void shift_origin(float dx, float dy, float dz);
  // Points the camera fields back at the stand-ins (the camera is going away).
  void unpublish_camera();

  // Text and log.
  char status_text[kStatusChars] = {};
  char edit_buffer[2048] = {};
  char log_lines[kLogLines][kLogLineChars] = {};
  int log_count = 0;
  int log_width = 0;

  // Timing.
  float frame_dt = 0.1f;
  float step_dt = 0.1f;
  float sim_rate = 1.0f;
  int fps = 25;
  int show_indicators = 1;
  int last_tick = 0;
  int now_ms = 0;
  float smoothed_frame_ms = 1.0f;  // the frame timer's smoothed raw frame length

  // View and picking.
  float far_plane = 50000.0f;
  float view_distance = 5000.0f;
  int render_pass = PASS_ALL;  // a RenderPass
  uint8_t pick_nearest = 1;
  float pick_distance = 1e6f;
  float pick_margin = 2.0f;
  float hit_normal[3] = {0.0f, 1.0f, 0.0f};
  float light_direction[3] = {1.0f, 1.0f, 0.0f};
  uint32_t sun_color = 0xFFFFFFFFu;
  SceneObject* objects = nullptr;
  float origin_offset[3] = {0.0f, 0.0f, 0.0f};

  // Identity, used to reset world transforms.
  Matrix identity = matrix_identity();
  // The GUI pass's view transform: GUI units onto the viewport (set by the GUI on resize).
  Matrix gui_transform = matrix_identity();
  // The camera's fields, published by the camera; stand-ins until there is one.
  float no_camera_zoom = 1.0f;
  float no_camera_fov = 0.785398f;
  float no_camera_angle = 0.0f;
  float* camera_zoom = &no_camera_zoom;  // the camera's aspect
  float* camera_fov = &no_camera_fov;
  float* camera_pitch = &no_camera_angle;
  float* camera_yaw = &no_camera_angle;
  const Matrix* camera_view = &identity;
  const Matrix* camera_projection = &identity;
  const Matrix* camera_world = &identity;
  const Matrix* camera_world_rotation = &identity;
  const Matrix* camera_pitch_matrix = &identity;
  const Matrix* camera_heading_matrix = &identity;
  const Matrix* camera_billboard = &identity;
  // Shared device resources; null until made (and when their file is missing).
  DeviceTexture* white_texture = nullptr;
  DeviceTexture* yellow_texture = nullptr;
  DeviceTexture* bump_texture = nullptr;
  DeviceTexture* reflection_cube = nullptr;
  DeviceTexture* sun_sprite = nullptr;
  DeviceTexture* light_sprite = nullptr;
  DeviceTexture* sky_faces[kSkyFaces] = {};
  ShaderPair* shader_pairs[kShaderPairs] = {};
  RenderToSurface* reflection_surface = nullptr;
  DeviceTexture* reflection_texture = nullptr;
  RenderToSurface* shadow_surface = nullptr;
  DeviceTexture* shadow_texture = nullptr;
  // The sun's view and orthographic projection, written by the shadow-map pass.
  Matrix light_view = matrix_identity();
  Matrix light_projection = matrix_identity();
  // Diffuse and ambient white, the rest black.
  DeviceMaterial white_material = {{1, 1, 1, 1}, {1, 1, 1, 1}, {}, {}, 0.0f};
  // The sun's device light record; null when there is no world.
  DeviceLight* sun_light = nullptr;

  int num_birds = 10;
  char skybox[40] = "[NULL]";
  char floor_texture[40] = "floor_wood.jpg";

  // GUI and input state.
  uint8_t debug_run = 0;
  uint8_t gui_list_focus = 0;
  uint8_t gui_edit_focus = 0;
  uint8_t console_visible = 0;
  uint8_t gui_mouse_captured = 0;
  uint8_t gui_typeahead_pending = 0;
  int gui_typeahead_time = 0;
  Window* gui_focus_window = nullptr;
  Window* gui_edit_window = nullptr;
  int gui_caret = 0;
  int screen_layout = 0;
  uint8_t origin_unmoved = 0;
  float origin_shift[3] = {0.0f, 0.0f, 0.0f};

  // Scene editor.
  int editor_mode = 0;
  SceneObject* current_object = nullptr;
  uint8_t show_joints = 0;
  int selected_joint = 0;
  int selection_count = 0;
  SceneObject* selection[kSelectionCapacity] = {};
  uint8_t rubber_band = 0;
  float rubber_band_rect[4] = {};  // device coordinates x1, y1, x2, y2; x1 <= x2, y1 <= y2
  Matrix rubber_band_transform = matrix_identity();  // view x projection of the last band

  char startup_message[120] = {};

 private:
  static SceneServices default_services;
};

extern SceneProxie* g_scene_proxie;
