#pragma once
// The in-3-D toolkit's two building blocks. A Window is a node of the GUI tree: it owns its
// controls (drawn in order, hit-tested backwards), its child windows (the last one drawn last
// and hit first), a local transform and a window procedure that the toolkit calls with a
// GuiMessage. A Control is one rectangle with a kind, colours, flags, an optional text buffer
// and up to three pictures.
//
// GUI space: units, y up, laid out for a 640 x 480 view at constant pixel size: one unit is 320
// pixels across and 240 up, (0, 0) is the view's centre, and the view spans +-gui_half_width
// across and +-gui_half_height up (fields of GuiPainter). Indices a window holds into its
// controls and children (pressed_control, selected_control, hit_child, hovered_control,
// hovered_child) are 1-based with 0 for none.
//
// The class name clashes with Xlib's Window typedef: never include both in one file.

#include "platform/no_index.h"
#include "scene/matrix_math.h"

#include <cstdint>

// How Window::open_dialog opens a dialog; an existing one is rebuilt by GM_CREATE in every mode
// but DIALOG_OPEN, which shows it again with GM_REOPEN.
enum DialogOpening : int {
  DIALOG_OPEN = 0,     // create it, or show the existing one again
  DIALOG_LARGE = 1,    // in its large (maximised) layout
  DIALOG_AT_RECT = 2,  // at the given rectangle
  DIALOG_DEFAULT = 3,  // in its default layout
};

class DeviceTexture;
class Window;

// The messages a window procedure receives.
enum GuiMessage : int {
  GM_CREATE = 0,        // build or rebuild the window
  GM_PRESS = 1,         // the mouse went down on one of its controls
  GM_CLICK = 2,         // the mouse came up after such a press; pressed_control names it
  GM_DRAG = 3,          // a mouse move while one of its controls is held
  GM_DRAW = 4,          // after its children were drawn, when wants_draw is set
  GM_FRAME = 5,         // once per frame, when wants_frame is set
  GM_REOPEN = 6,        // an existing dialog is opened again
  GM_CLOSE = 7,         // closed, hidden or deleted
  GM_ENTER = 8,         // the Enter key
  GM_ANSWER = 9,        // the message box answers its owner
  GM_CHILD_PRESS = 10,  // from a child without procedure; the parent's hit_child names it
  GM_CHILD_SELECT = 11,
  GM_CHILD_CHANGE = 12,
  GM_REFRESH = 13,  // screens ask each other to re-read their data; never sent by the toolkit
};

using WindowProcedure = int (*)(Window* window, int message);

// Kinds of control; any other value behaves as CTRL_PANEL.
enum ControlType : int {
  CTRL_BODY = 0,
  CTRL_TITLE = 1,
  CTRL_CLOSE = 2,
  CTRL_MAXIMIZE = 3,
  CTRL_ARROW_UP = 4,
  CTRL_ARROW_DOWN = 5,
  CTRL_ARROW_LEFT = 6,
  CTRL_ARROW_RIGHT = 7,
  CTRL_CHECK_BOX = 8,
  CTRL_BUTTON = 9,
  CTRL_TEXT_AREA = 10,
  CTRL_LABEL = 11,
  CTRL_THUMB_H = 12,
  CTRL_THUMB_V = 13,
  CTRL_TRACK = 14,
  CTRL_LIST_AREA = 15,
  CTRL_LIST_ITEM = 16,
  CTRL_PICTURE = 17,
  CTRL_MENU_STRIP = 18,
  CTRL_CAPTION = 19,
  CTRL_MENU_ITEM = 20,
  CTRL_COMBO_FIELD = 21,
  CTRL_PAD = 22,
  CTRL_KNOB = 23,
  CTRL_EDIT = 24,
  CTRL_IMAGE_PANEL = 25,
  CTRL_TAB = 26,
  CTRL_IMAGE = 27,
  CTRL_RESIZE_TOP_LEFT = 28,
  CTRL_RESIZE_TOP_RIGHT = 29,
  CTRL_RESIZE_BOTTOM_LEFT = 30,
  CTRL_RESIZE_BOTTOM_RIGHT = 31,
  CTRL_RESIZE_LEFT = 32,
  CTRL_RESIZE_RIGHT = 33,
  CTRL_RESIZE_BOTTOM = 34,
  CTRL_RESIZE_TOP = 35,
  CTRL_IMAGE_BUTTON = 36,
  CTRL_PANEL = 37,
};

// The standard sets of controls that Window::build_frame creates.
enum FrameType : int {
  FRAME_DIALOG_RESIZABLE = 0,  // body, title, close, maximise, eight resize handles
  FRAME_DIALOG = 1,            // body, title, close; maximise with has_maximise
  FRAME_TEXT_VIEW = 2,
  FRAME_LIST = 3,
  FRAME_COMBO = 4,
  FRAME_HSLIDER = 5,
  FRAME_VSLIDER = 6,
  FRAME_HSLIDER_TWO_TONE = 7,
  FRAME_VSLIDER_TWO_TONE = 8,
  FRAME_MENU_BAR = 9,  // the root in simulation mode
  FRAME_MENU = 10,
  FRAME_PANEL = 11,  // the root in start-screen mode
  FRAME_NONE = 12,
};

// Colour roles of Control::apply_colour_scheme: 0..4 follow the colour scheme, 5 and 6 are fixed.
enum ColourRole : int {
  ROLE_BODY = 0,
  ROLE_TITLE = 1,
  ROLE_BUTTON = 2,
  ROLE_FIELD = 3,
  ROLE_PANEL = 4,
  ROLE_IMAGE_PANEL = 5,
  ROLE_IMAGE_BUTTON = 6,
};

constexpr int kColourSchemes = 7;
constexpr int kWindowArrayStep = 64;  // both arrays start at, and grow by, this many entries
constexpr int kWindowSlots = 64;
constexpr int kControlTextBytes = 128;
constexpr int kTextAreaBytes = 16384;
constexpr int kEditBoxBytes = 2048;
constexpr float kMinWindowScale = 0.5f;  // the resize handles stop shrinking here
// One pixel of the 640 x 480 reference view, in GUI units.
constexpr float kPixelX = 0.003125f;
constexpr float kPixelY = 0.004166f;
// A control's one-line text (not centred) starts this far in from its left edge.
constexpr float kTextInset = 0.02f;

class Control;
// The painter font (PainterFont) a control's text is drawn in.
int control_font(const Control& c);

// True for the two dialog frames.
inline bool is_dialog_frame(int frame_type) {
  return frame_type == FRAME_DIALOG_RESIZABLE || frame_type == FRAME_DIALOG;
}

class Control {
 public:
  Control() = default;
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // Rectangle and kind, the kind's colour role and flags (only those the kind names change) and
  // a fresh zero-filled text buffer of the kind's size. Called once, right after add_control.
  void set(float x1, float y1, float x2, float y2, int type);
  // The colours of a role under the current colour scheme (roles 5 and 6 are fixed).
  void apply_colour_scheme(int role);

  // The point in window-local units, strictly inside, after the content offset is taken back.
  bool hit_test(float x, float y) const;
  // Hovered within one reference pixel around the rectangle; sets the sizing cursors.
  bool hover_test(float x, float y) const;
  // Draws the control in the window's current transform; batched text goes to the fonts' batches.
  void draw(bool active, bool hover, float text_scale_x, float text_scale_y, bool batched);

  // Bytes of the text buffer (0 when the control has none).
  int text_capacity() const { return text_capacity_; }
  // Copies text into the buffer, cut to fit; nothing without a buffer.
  void set_text(const char* text);
  // Replaces the kind's text buffer by a zero-filled one of bytes (at least 1).
  void set_text_buffer(int bytes);
  // The content offset along the axes the kind uses: out = in - offset.
  void take_back_offset(float& x, float& y) const;

  char* text = nullptr;
  DeviceTexture* image = nullptr;
  DeviceTexture* active_image = nullptr;
  DeviceTexture* side_image = nullptr;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  float offset_x = 0, offset_y = 0;        // thumb travel, list scroll, pad point, knob value
  float committed_x = 0, committed_y = 0;  // a thumb's settled position
  float range = 0;                         // a thumb's travel
  float value_scale = 1.0f;
  float blink = 1.0f;  // caret timer of an edit box, seconds
  int type = CTRL_PANEL;
  int fill_colour[4] = {225, 225, 225, 255};  // R G B A
  int line_colour[4] = {0, 0, 0, 255};
  int text_colour[4] = {0, 0, 0, 255};
  int fill_active[3] = {255, 255, 255};
  int fill_hover[3] = {127, 127, 127};
  int line_active[3] = {};
  int line_hover[3] = {};
  int text_active[3] = {};
  int text_hover[3] = {};
  uint8_t visible = 1;
  uint8_t hit_testable = 1;
  uint8_t hoverable = 0;
  uint8_t highlight = 1;  // the active colours while pressed, selected or switched on
  uint8_t on_top = 0;     // drawn after the window's children
  uint8_t draggable = 0;
  uint8_t offset_both = 0;
  uint8_t filled = 0;
  uint8_t outlined = 0;
  uint8_t state = 0;  // ticked, down, marked, maximised
  uint8_t bevelled = 0;
  uint8_t toggle = 0;
  uint8_t fixed_font = 0;
  uint8_t centred = 1;
  uint8_t middle = 0;
  uint8_t multi_line = 0;
  uint8_t bold = 0;
  uint8_t font_medium = 0;
  uint8_t font_large = 0;
  uint8_t font_small = 0;
  uint8_t edit_box = 0;
  uint8_t point_filtered = 0;
  uint8_t faded = 0;  // the picture is drawn at the fill alpha, not opaque (a fading preview)

 private:
  int text_capacity_ = 0;
};

// One general-purpose slot of a window procedure; the toolkit never reads them.
union WindowSlot {
  void* pointer;
  Window* window;
  Control* control;
  int integer;
  float real;
};

class Window {
 public:
  Window();
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The tree.
  Control* add_control();  // a constructed control at the end; the caller calls set on it
  Window* add_child();
  void remove_last_control();
  // Sends GM_CLOSE to the child (0-based), deletes it and closes the gap; always clears the key
  // focus. Returns the new child count, 0 for an invalid index.
  int close_child(int index);
  // Deletes every child and control; no messages.
  void clear();
  // Clears the key focus, stores the procedure and sends it GM_CREATE; returns its result.
  int set_procedure(WindowProcedure new_procedure);
  void set_position(float x, float y);
  void set_scale(float sx, float sy);
  float scale_x() const { return local_matrix.m[0][0]; }
  float scale_y() const { return local_matrix.m[1][1]; }
  float position_x() const { return local_matrix.m[3][0]; }
  float position_y() const { return local_matrix.m[3][1]; }
  // The procedure's result, 0 without one.
  int send(int message);
  // 1-based index of a child, 0 when it is not one.
  int child_index(const Window* child) const;

  // Frames and drawing (window_frames.cpp, window_draw.cpp).
  void build_frame(float x1, float y1, float x2, float y2, int type);
  void set_title(const char* title);
  void draw();
  // world_matrix, pick_matrix, inverse_world and the text scale when dirty; the children
  // become dirty with it.
  void update_matrices();
  // update_matrices over the visible tree, as a frame's drawing does.
  void update_tree_matrices();
  void frame_update();

  // Mouse, in normalised device coordinates (window_mouse.cpp).
  bool mouse_down(float x, float y);
  bool press_action();
  void mouse_drag(float x, float y);
  void drag_action(float dx, float dy);
  bool hover(float x, float y);
  void mouse_up();
  // What depends on the thumbs of a scroll frame.
  void relayout();
  // The pressed item's text, else the selected control's, else the status line.
  const char* selected_text() const;
  // The parent learns that this child chose something: GM_CHILD_PRESS, then GM_CHILD_SELECT.
  void notify_parent_selection();
  // Enter for the root; Page Up, Page Down and the arrows for the list or text view that has
  // the keyboard (gui_keys.cpp).
  void on_key(int key);

  // Lists (FRAME_LIST; elsewhere nothing, 0 or -1). Items are CTRL_LIST_ITEM controls 0.08
  // high below each other from the top of the list area, always the window's last controls
  // (window_lists.cpp).
  void list_add(const char* text);
  void list_clear();
  void list_scroll_to_end();
  void list_scroll_to_top();
  int list_count() const;
  void list_select_index(int index);  // 0-based
  void list_select_text(const char* text);
  int list_selected_index() const;  // kNoIndex when none
  int first_item_index() const;     // 0-based index of the first item, control_count if none
  void list_sort();
  // Page Up, Page Down and the arrow keys (or the characters with their codes) move the
  // selection; any other code is a type-ahead initial.
  void list_key(int key);
  // The names of a folder listing (FileUtil::list_folder); with_extension off cuts each at its
  // first '.'.
  void list_fill_from_files(const char* pattern, bool with_extension);

  // Text views (FRAME_TEXT_VIEW; window_scroll.cpp).
  void text_view_set_text(const char* text);
  // A data file's bytes, TABs expanded to columns of 16; skip_to_at drops everything up to the
  // first '@' and the line end after it. Nothing happens when the file cannot be read.
  void text_view_load_file(const char* path, bool skip_to_at);
  void text_view_key(int key);

  // Sliders, 0 at the left or bottom to 255 (window_scroll.cpp); 0 on other frames.
  float slider_get() const;
  void slider_set(float value);

  // Menus: a title with its drop-down menu on a menu bar; an entry on a drop-down menu
  // (window_lists.cpp).
  void add_menu(const char* title, WindowProcedure menu_procedure);
  void add_menu_item(const char* text);

  // The first control of a kind, null when there is none.
  Control* first_control(int type) const;

  // Dialogs by procedure; only on a root (frame 9 or 11), else nothing (window_dialogs.cpp).
  // mode is a DialogOpening.
  int open_dialog(WindowProcedure p, int mode, float x1 = 0, float y1 = 0, float x2 = 0,
                  float y2 = 0);
  void close_dialog(WindowProcedure p);
  Window* find_dialog(WindowProcedure p) const;  // on any window
  bool toggle_dialog(WindowProcedure p);
  void close_transient_dialogs();
  void close();
  bool is_root() const { return frame_type == FRAME_MENU_BAR || frame_type == FRAME_PANEL; }
  bool is_dialog() const { return is_dialog_frame(frame_type); }

  Window* parent = nullptr;
  Matrix local_matrix = matrix_identity();
  Matrix world_matrix = matrix_identity();
  Matrix pick_matrix = matrix_identity();  // NDC to window-local units
  Matrix inverse_world = matrix_identity();
  int frame_type = FRAME_NONE;
  uint8_t visible = 1;
  uint8_t transparency_capped = 0;
  uint8_t wants_draw = 0;
  uint8_t wants_frame = 0;
  uint8_t has_maximise = 0;
  uint8_t maximised = 0;
  uint8_t use_stored_rect = 0;
  uint8_t esc_proof = 0;
  uint8_t dirty = 1;
  uint8_t scroll_to_top = 1;
  float frame_width = 0, frame_height = 0;
  float text_scale_x = 1.0f, text_scale_y = 1.0f;
  float last_mouse_x = 0, last_mouse_y = 0;  // NDC at the last press or drag step
  float mouse_x = 0, mouse_y = 0;            // the same in window-local units
  float press_scale_x = 0, press_scale_y = 0;
  int control_count = 0;
  int child_count = 0;
  int pressed_control = 0;
  int selected_control = 0;
  int hit_child = 0;
  int hovered_control = 0;
  int hovered_child = 0;
  int text_columns = 0, text_lines = 0;
  int control_capacity = 0, child_capacity = 0;
  Control** controls = nullptr;
  Window** children = nullptr;
  WindowSlot slots[kWindowSlots] = {};
  float frame_rect[4] = {};  // x1, y1, x2, y2 of the last build_frame, or the stored rectangle
  WindowProcedure procedure = nullptr;

 protected:
  // Swaps a child with the last one, which comes to the top.
  void swap_to_top(int index);
  // Deletes a child; keep_order moves the later ones down, else the last takes its place.
  void delete_child_at(int index, bool keep_order);

 private:
  void draw_controls(bool on_top_pass, bool batched);
  void move_by_title(float dx, float dy);
  void resize_by_handle(int type, float dx, float dy);
  void release_pressed(Control& control);
  void toggle_maximised(Control& control);
  void fold_scale_into_rect();
  void notify_release(int released_type);
  void show_menu_entries(bool shown);
  // What the scroll frames compute from their thumbs (window_scroll.cpp).
  void relayout_slider();
  void relayout_text_view();
  void relayout_list();
  // Arrows and tracks of a list, text view or horizontal slider on a press.
  void scroll_by_press(const Control& pressed);
};

// Clears the GUI key focus: no edit box and no list has the keyboard, no type-ahead waits.
void clear_key_focus();
// The cursor the platform shows (nothing without a platform).
void set_gui_cursor(int cursor_kind);
