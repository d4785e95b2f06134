// The message box: its seven layouts, its answers by click and by Enter, and the preview of the
// file chooser with a picture.

#include "gui/message_box.h"

#include "gui/gui_manager.h"
#include "platform/file_util.h"
#include "platform/paths.h"
#include "platform/resource_ids.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "scene/scene_proxie.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Asks the user one question at a time, with the request and its result held in the painter's
// msgbox_* fields. GuiManager::message_box fills those fields and opens the dialog, whose
// procedure builds the controls from the kLayouts row for the kind. The slots named here let the
// later handlers find the edit box, list, check box, picture and caption again. A click or Enter
// goes through accept and answer, which store the result, hide the window and send GM_ANSWER to
// the owner.
enum BoxSlot { SLOT_EDIT = 0, SLOT_LIST = 1, SLOT_CHECK = 2, SLOT_PICTURE = 3, SLOT_CAPTION = 4 };

// Corners in GUI units with y upwards: x1, y1 is the lower left and x2, y2 the upper right.
struct Rect {
  float x1, y1, x2, y2;
};

// One layout. The left button (Yes, Accept) moves left by the widening, the right one (No,
// Cancel) and the picture move right; a centre button stays. A button without text is absent.
struct BoxLayout {
  Rect frame, label;
  const char* left_text;
  Rect left;
  const char* right_text;
  Rect right;
  const char* centre_text;
  Rect centre;
  int picture_id;  // 0: no picture
  Rect picture;
  bool grows;  // widened with the message's longest line
};

constexpr Rect kNone = {0, 0, 0, 0};
constexpr Rect kSmallFrame = {-0.52f, -0.23f, 0.52f, 0.31f};
constexpr Rect kSmallLabel = {-0.49f, -0.04f, 0.49f, 0.18f};
constexpr Rect kNoButton = {0.07f, -0.18f, 0.49f, -0.08f};
constexpr Rect kYesButton = {-0.49f, -0.18f, -0.07f, -0.08f};
constexpr Rect kSmallPicture = {0.3f, -0.04f, 0.49f, 0.18f};
constexpr Rect kFileFrame = {-0.52f, -0.75f, 0.52f, 0.83f};
constexpr Rect kFileLabel = {-0.49f, 0.6f, 0.49f, 0.7f};
constexpr Rect kFileCancel = {0.07f, -0.7f, 0.49f, -0.58f};
constexpr Rect kFileAccept = {-0.49f, -0.7f, -0.07f, -0.58f};

// Indexed by kind; the last row serves every kind outside 0..6.
constexpr BoxLayout kLayouts[] = {
    {kSmallFrame, kSmallLabel, "Yes", kYesButton, "No", kNoButton, nullptr, kNone, kBitmapQuestion,
     kSmallPicture, true},
    {kSmallFrame,
     kSmallLabel,
     nullptr,
     kNone,
     nullptr,
     kNone,
     "OK",
     {-0.2f, -0.18f, 0.2f, -0.08f},
     kBitmapInformation,
     kSmallPicture,
     true},
    {kSmallFrame, kSmallLabel, "Accept", kYesButton, "Cancel", kNoButton, nullptr, kNone, 0, kNone,
     false},
    {kFileFrame, kFileLabel, "Accept", kFileAccept, "Cancel", kFileCancel, nullptr, kNone, 0, kNone,
     false},
    {{-0.62f, -0.75f, 0.62f, 0.83f},
     {-0.59f, 0.6f, 0.59f, 0.7f},
     "Accept",
     {-0.59f, -0.7f, -0.07f, -0.58f},
     "Cancel",
     {0.07f, -0.7f, 0.59f, -0.58f},
     nullptr,
     kNone,
     0,
     kNone,
     false},
    {kFileFrame, kFileLabel, "Accept", kFileAccept, "Cancel", kFileCancel, nullptr, kNone, 0, kNone,
     false},
    {{-0.52f, -0.3f, 0.52f, 0.31f},
     kSmallLabel,
     "Yes",
     {-0.49f, -0.25f, -0.07f, -0.15f},
     "No",
     {0.07f, -0.25f, 0.49f, -0.15f},
     nullptr,
     kNone,
     kBitmapQuestion,
     kSmallPicture,
     true},
    {{-0.62f, -0.23f, 0.62f, 0.31f},
     {-0.59f, -0.2f, 0.59f, 0.1f},
     nullptr,
     kNone,
     nullptr,
     kNone,
     nullptr,
     kNone,
     kBitmapInformation,
     {0.3f, -0.04f, 0.59f, 0.18f},
     true},
};
// Both the index of the fallback row and the number of real kinds. A new kind needs its row before
// the last one and this constant raised; the assertion catches a mismatch in the row count.
constexpr int kOtherLayout = 7;
static_assert(sizeof kLayouts / sizeof kLayouts[0] == kOtherLayout + 1);

constexpr int kLongestLineExamined = 256;

const BoxLayout& layout_of(int kind) {
  return kind >= 0 && kind < kOtherLayout ? kLayouts[kind] : kLayouts[kOtherLayout];
}

bool is_file_kind(int kind) {
  return kind == MSGBOX_FILE || kind == MSGBOX_FILE_WIDE || kind == MSGBOX_FILE_PREVIEW;
}

// How far a growing box widens on each side: 0.01 per character of the longest line past 35.
float widening(const BoxLayout& layout, const char* message) {
  if (!layout.grows) return 0.0f;
  // The longest single line counts, not the whole message, so line breaks keep a box narrow.
  int longest = g_file_util.longest_line(message, kLongestLineExamined);
  // With 60 characters the result is 0.60 - 0.35 = 0.25, so the small frame grows from -0.52..0.52
  // to -0.77..0.77. Lines of up to 35 characters give 0.
  return std::max(0.0f, static_cast<float>(longest) * 0.01f - 0.35f);
}

Control& add(Window& w, Rect r, int type, const char* text) {
  Control& control = *w.add_control();
  control.set(r.x1, r.y1, r.x2, r.y2, type);
  control.set_text(text);
  return control;
}

Rect shifted(Rect r, float dx) { return {r.x1 + dx, r.y1, r.x2 + dx, r.y2}; }

// The order in which the buttons are added does not matter to on_click, which tells them apart by
// their text.
void add_buttons(Window& w, const BoxLayout& layout, float e) {
  if (layout.right_text) add(w, shifted(layout.right, e), CTRL_BUTTON, layout.right_text);
  if (layout.left_text) add(w, shifted(layout.left, -e), CTRL_BUTTON, layout.left_text);
  if (layout.centre_text) add(w, layout.centre, CTRL_BUTTON, layout.centre_text);
}

void add_picture(Window& w, const BoxLayout& layout, float e) {
  if (!layout.picture_id) return;
  Control& picture = add(w, shifted(layout.picture, e), CTRL_PICTURE, "");
  picture.outlined = 0;
  g_painter->load_texture_resource(layout.picture_id, &picture.image, true);
}

// The list of a file chooser; the preview kind adds its picture and caption and keeps only the
// folder of the pattern in msgbox_input.
void add_file_list(Window& w, int kind) {
  GuiPainter& p = *g_painter;
  Rect r = kind == MSGBOX_FILE_WIDE      ? Rect{-0.59f, -0.52f, 0.59f, 0.55f}
           : kind == MSGBOX_FILE_PREVIEW ? Rect{-0.49f, -0.52f, -0.07f, 0.55f}
                                         : Rect{-0.49f, -0.52f, 0.49f, 0.55f};
  Window& list = *w.add_child();
  list.build_frame(r.x1, r.y1, r.x2, r.y2, FRAME_LIST);
  // The second argument is false only for the wide kind, whose names are listed without extension.
  list.list_fill_from_files(p.msgbox_input, kind != MSGBOX_FILE_WIDE);
  list.list_sort();
  // accept_file and show_preview read the selection through this slot.
  w.slots[SLOT_LIST].window = &list;
  if (kind != MSGBOX_FILE_PREVIEW) return;
  w.slots[SLOT_PICTURE].control = &add(w, {0.0f, 0.0f, 0.45f, 0.55f}, CTRL_PICTURE, "");
  Control& caption = add(w, {0.0f, 0.47f, 0.45f, 0.55f}, CTRL_CAPTION, "Object Name");
  caption.fill_colour[3] = 127;
  w.slots[SLOT_CAPTION].control = &caption;
  if (char* star = std::strchr(p.msgbox_input, '*')) *star = '\0';
}

void add_kind_controls(Window& w, int kind) {
  GuiPainter& p = *g_painter;
  if (kind == MSGBOX_PROMPT) {
    Control& edit = add(w, {-0.49f, -0.03f, 0.49f, 0.07f}, CTRL_EDIT, p.msgbox_input);
    // Window::on_key does nothing on Enter while a multi-line edit box has the keyboard, so Enter
    // does not accept the prompt then; commit_edit_buffer turns a carriage return in the text into
    // a line feed.
    edit.multi_line = 1;
    w.slots[SLOT_EDIT].control = &edit;
  } else if (is_file_kind(kind)) {
    add_file_list(w, kind);
  } else if (kind == MSGBOX_QUESTION_CHECK) {
    Control& check = add(w, {-0.49f, -0.06f, -0.1f, 0.04f}, CTRL_CHECK_BOX, p.msgbox_input);
    check.centred = 0;
    // message_box does not reset msgbox_check, so the box starts with what the caller or an
    // earlier answer left there.
    check.state = p.msgbox_check;
    w.slots[SLOT_CHECK].control = &check;
  }
}

void build(Window& w) {
  GuiPainter& p = *g_painter;
  w.clear();
  // The window is reused for later requests of other kinds, and the handlers take a null slot to
  // mean that the control is absent. A pointer left from the previous box would mislead them.
  for (WindowSlot& slot : w.slots) slot.pointer = nullptr;
  // answer only hides the window, so a reused one has to be shown again.
  w.visible = 1;
  const BoxLayout& layout = layout_of(p.msgbox_kind);
  // The same widening goes to the frame, label, buttons and picture, which keeps their margins
  // equal.
  float e = widening(layout, p.msgbox_text);
  w.build_frame(layout.frame.x1 - e, layout.frame.y1, layout.frame.x2 + e, layout.frame.y2,
                FRAME_DIALOG);
  if (Control* body = w.first_control(CTRL_BODY)) body->fill_colour[3] = 255;
  w.set_title(p.msgbox_title);
  Control& label =
      add(w, {layout.label.x1 - e, layout.label.y1, layout.label.x2 + e, layout.label.y2},
          CTRL_LABEL, p.msgbox_text);
  label.multi_line = 1;
  add_buttons(w, layout, e);
  add_picture(w, layout, e);
  add_kind_controls(w, p.msgbox_kind);
}

// The chooser's selected name into msgbox_input: 1, or 0 without a selection.
int accept_file(const Window& w) {
  const Window* list = w.slots[SLOT_LIST].window;
  if (!list || list->list_selected_index() < 0) return 0;
  // The name replaces the pattern or folder in msgbox_input. In the preview kind the owner
  // therefore gets the name without the folder that the preview path used.
  std::snprintf(g_painter->msgbox_input, sizeof g_painter->msgbox_input, "%s",
                list->selected_text());
  return 1;
}

// What Accept, Enter (and Yes) give back in the box's kind.
int accept(const Window& w) {
  GuiPainter& p = *g_painter;
  if (p.msgbox_kind == MSGBOX_PROMPT) {
    const Control* edit = w.slots[SLOT_EDIT].control;
    // An edit box without text gives an empty string and still counts as accepted.
    std::snprintf(p.msgbox_input, sizeof p.msgbox_input, "%s",
                  edit && edit->text ? edit->text : "");
    return 1;
  }
  // Without a selection this is 0, so the owner sees the same answer as for Cancel.
  if (is_file_kind(p.msgbox_kind)) return accept_file(w);
  if (p.msgbox_kind == MSGBOX_QUESTION_CHECK && w.slots[SLOT_CHECK].control)
    p.msgbox_check = w.slots[SLOT_CHECK].control->state;
  return 1;
}

// Hides the box and tells the owner. The owner may ask again from GM_ANSWER, which rebuilds
// this window: nothing of it is touched afterwards.
void answer(Window& w, int value) {
  GuiPainter& p = *g_painter;
  // The result is stored and the box hidden before the message goes out, because the owner reads
  // msgbox_answer in its handler. Hiding afterwards would also hide a new question asked from
  // there.
  p.msgbox_answer = value;
  w.visible = 0;
  if (p.msgbox_owner) p.msgbox_owner->send(GM_ANSWER);
}

void on_click(Window& w) {
  int index = w.pressed_control;
  // pressed_control counts from 1, with 0 for none. Without an owner a click on a button does
  // nothing, and the box stays until it is closed.
  if (!g_painter->msgbox_owner || index <= 0 || index > w.control_count) return;
  const Control& pressed = *w.controls[index - 1];
  if (pressed.type != CTRL_BUTTON || !pressed.text) return;
  std::string text = pressed.text;
  // The captions in kLayouts decide the meaning, so a changed caption needs a change here too.
  // Case is ignored, which lets "OK" match "Ok". No and Cancel skip accept, so msgbox_input and
  // msgbox_check keep their values.
  if (names_equal_nocase(text, "No") || names_equal_nocase(text, "Cancel")) answer(w, 0);
  else if (names_equal_nocase(text, "Yes") || names_equal_nocase(text, "Accept"))
    answer(w, accept(w));
  else if (names_equal_nocase(text, "Ok")) answer(w, 1);
}

void show_preview(Window& w) {
  GuiPainter& p = *g_painter;
  const Window* list = w.slots[SLOT_LIST].window;
  Control* picture = w.slots[SLOT_PICTURE].control;
  if (p.msgbox_kind != MSGBOX_FILE_PREVIEW || !list || !picture || list->list_selected_index() < 0)
    return;
  char path[sizeof p.msgbox_input];
  std::snprintf(path, sizeof path, "%s%s", p.msgbox_input, list->selected_text());
  if (Control* caption = w.slots[SLOT_CAPTION].control) caption->set_text(path);
  // The previous preview's texture is released before another is put in its place.
  if (picture->image) g_d3d_app->release_texture(picture->image);
  g_scene_proxie->play_sound_file("");
  // The kind of preview follows from the path: a match is case-sensitive and may lie anywhere in
  // it, ".x" is tried before ".wav", and everything else is loaded as a picture.
  if (std::strstr(path, ".x")) g_scene_proxie->render_mesh_thumbnail(path, picture->image);
  else if (std::strstr(path, ".wav")) g_scene_proxie->play_sound_file(path);
  else g_d3d_app->load_texture(path, &picture->image, TEXTURE_OPAQUE, false);
}

}  // namespace

int screen_message_box(Window* window, int message) {
  Window& w = *window;
  // The helpers above use g_painter without a test and rely on this one.
  if (!g_painter) return 0;
  switch (message) {
    case GM_CREATE:
    // A request made while a box exists arrives as a reopening and gets a full rebuild, since its
    // kind may differ.
    case GM_REOPEN: build(w); break;
    case GM_CLICK: on_click(w); break;
    case GM_ENTER:
      // Enter stands for Yes, Accept or OK. It also answers 1 for a kind without buttons, provided
      // there is an owner.
      if (g_painter->msgbox_owner) answer(w, accept(w));
      break;
    case GM_CHILD_SELECT: show_preview(w); break;
    default: break;
  }
  return 0;
}

void GuiManager::message_box(Window* owner, const char* title, const char* message, int kind,
                             int tag, const char* input) {
  if (!g_painter) return;
  GuiPainter& p = *g_painter;
  const char* name = g_d3d_app ? g_d3d_app->title : "";
  // Overlong text is cut to the buffer and null becomes empty. No argument may overlap the buffer
  // it is copied into, since snprintf does not allow that.
  std::snprintf(p.msgbox_title, sizeof p.msgbox_title, "%s - %s", name, title ? title : "");
  std::snprintf(p.msgbox_text, sizeof p.msgbox_text, "%s", message ? message : "");
  std::snprintf(p.msgbox_input, sizeof p.msgbox_input, "%s", input ? input : "");
  p.msgbox_answer = 0;
  // Only the pointer is kept and answer sends through it later, so the owner must still exist when
  // the user answers.
  p.msgbox_owner = owner;
  p.msgbox_kind = kind;
  p.msgbox_tag = tag;
  if (g_scene_proxie) g_scene_proxie->play_sound(0, false);
  // Comes last because build reads the fields filled above while the dialog is being opened.
  open_dialog(screen_message_box, DIALOG_OPEN);
}
