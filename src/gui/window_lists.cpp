// Lists: items, selection by index, text and key, type-ahead, sorting and folder listings; and
// the menu bar's titles and the drop-down menus' entries.

#include "gui/window.h"

#include "platform/file_util.h"
#include "platform/paths.h"
#include "platform/virtual_keys.h"
#include "render/gui_painter.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

// List items form an unbroken run at the end of the control array, so an item's index counts from
// first_item_index, while selected_control holds its array position plus one, with 0 for none.
// Selecting sets that number and moves the vertical thumb where needed, then relayout turns the
// thumb's position into the items' offsets and visibility. Keys end in the two selection methods.
// For menus, add_menu must come first, as it makes the title and the child menu whose strip
// add_menu_item hangs entries from.
constexpr float kItemHeight = 0.08f;
constexpr float kMenuTitleWidth = 0.3f;

// A lower-case key matches a capital initial.
bool begins_with(const Control& item, int c) {
  // An empty or null text gives 0 and matches no key. 'R' is 82, so key 114 ('r') matches it, but
  // key 'R' does not match an item that starts with 'r'.
  int first = item.text ? static_cast<unsigned char>(item.text[0]) : 0;
  return first != 0 && (first == c || first + 32 == c);
}

// Whether the item lies wholly inside the area as it is scrolled.
bool inside(const Control& item, const Control& area) {
  return item.y1 + item.offset_y >= area.y1 - 1e-5f && item.y2 + item.offset_y <= area.y2 + 1e-5f;
}

// The thumb that brings an item to the top of the area, or to its bottom.
void scroll_item_into_view(Control& thumb, const Control& item, const Control& area, bool to_top) {
  // relayout_list shifts the items up by (range - offset_y) * value_scale, so f is the wanted
  // shift turned back into thumb travel, with a margin of 0.008 at the edge. A zero value_scale
  // leaves f at 0 and the thumb at the top.
  float f = 0.0f;
  if (thumb.value_scale != 0.0f)
    f = to_top ? (area.y2 - item.y2 - 0.008f) / thumb.value_scale
               : (area.y1 + 0.008f - item.y1) / thumb.value_scale;
  float p = std::clamp(thumb.range - f, 0.0f, std::max(0.0f, thumb.range));
  thumb.committed_y = thumb.offset_y = p;
}

}  // namespace

int Window::first_item_index() const {
  // A control of another kind added after the items would end this walk at once and hide them from
  // the list methods. Without items the result is control_count.
  int i = control_count;
  while (i > 0 && controls[i - 1]->type == CTRL_LIST_ITEM) --i;
  return i;
}

void Window::list_add(const char* text) {
  Control* area = first_control(CTRL_LIST_AREA);
  if (frame_type != FRAME_LIST || !area) return;
  // Counted before the new control is appended: with three items present, the fourth spans from
  // 0.32 to 0.24 below the area's top.
  float top = area->y2 - static_cast<float>(list_count()) * kItemHeight;
  Control& item = *add_control();
  item.set(area->x1, top - kItemHeight, area->x2, top, CTRL_LIST_ITEM);
  item.set_text(text ? text : "");
  relayout();
}

void Window::list_clear() {
  if (frame_type != FRAME_LIST) return;
  while (control_count > 0 && controls[control_count - 1]->type == CTRL_LIST_ITEM)
    remove_last_control();
  pressed_control = selected_control = 0;
  relayout();
}

void Window::list_scroll_to_end() {
  Control* thumb = first_control(CTRL_THUMB_V);
  if (frame_type != FRAME_LIST || !thumb) return;
  thumb->committed_y = thumb->offset_y = 0.0f;
}

void Window::list_scroll_to_top() {
  Control* thumb = first_control(CTRL_THUMB_V);
  if (frame_type != FRAME_LIST || !thumb) return;
  // The travel runs upward: range shows the start of the list and 0 its end.
  thumb->committed_y = thumb->offset_y = thumb->range;
  relayout();
}

int Window::list_count() const {
  return frame_type == FRAME_LIST ? control_count - first_item_index() : 0;
}

void Window::list_select_index(int index) {
  Control* area = first_control(CTRL_LIST_AREA);
  Control* thumb = first_control(CTRL_THUMB_V);
  if (frame_type != FRAME_LIST || !area || !thumb) return;
  // The view test and the thumb's new position below read the items' offsets and value_scale, so
  // both must be current.
  relayout();
  if (index < 0 || index >= list_count()) return;
  int at = first_item_index() + index;
  pressed_control = selected_control = at + 1;
  const Control& item = *controls[at];
  // An item already in view moves nothing. Otherwise scroll_to_top, which list_key sets from the
  // direction of travel, picks the edge where it appears.
  if (!inside(item, *area)) scroll_item_into_view(*thumb, item, *area, scroll_to_top);
  relayout();
}

void Window::list_select_text(const char* text) {
  Control* area = first_control(CTRL_LIST_AREA);
  Control* thumb = first_control(CTRL_THUMB_V);
  if (frame_type != FRAME_LIST || !area || !thumb || !text) return;
  relayout();
  for (int i = first_item_index(); i < control_count; ++i) {
    if (!controls[i]->text || !names_equal_nocase(controls[i]->text, text)) continue;
    pressed_control = selected_control = i + 1;
    // Unlike selection by index, this scrolls even when the item is in view. Of equal texts the
    // first wins, and no match leaves the selection alone.
    scroll_item_into_view(*thumb, *controls[i], *area, true);
    break;
  }
  relayout();
}

int Window::list_selected_index() const {
  int first = first_item_index();
  if (frame_type != FRAME_LIST || selected_control <= first || selected_control > control_count)
    return kNoIndex;
  // With six controls before the items, selected_control 8 gives index 1.
  return selected_control - 1 - first;
}

void Window::list_sort() {
  if (frame_type != FRAME_LIST) return;
  // Only the texts change places. The controls keep their rectangles, and the selection stays on
  // its row.
  std::vector<std::string> texts;
  for (int i = first_item_index(); i < control_count; ++i)
    texts.emplace_back(controls[i]->text ? controls[i]->text : "");
  std::sort(texts.begin(), texts.end(), names_less_nocase);
  for (size_t k = 0; k < texts.size(); ++k)
    controls[first_item_index() + k]->set_text(texts[k].c_str());
}

void Window::list_key(int key) {
  int count = list_count();
  if (frame_type != FRAME_LIST || count == 0) return;
  int step = 0;
  switch (key) {
    case VK_PRIOR:
      scroll_to_top = 1;
      step = -10;
      break;
    case VK_NEXT:
      scroll_to_top = 0;
      step = 10;
      break;
    case VK_LEFT:
    case VK_UP:
      scroll_to_top = 1;
      step = -1;
      break;
    case VK_RIGHT:
    case VK_DOWN:
      scroll_to_top = 0;
      step = 1;
      break;
    default: break;
  }
  if (step != 0) {
    // With 30 items and index 25 selected, VK_NEXT asks for 35 and gets 29.
    list_select_index(std::clamp(list_selected_index() + step, 0, count - 1));
    return;
  }
  // The same initial again walks on to the next item that has it.
  int selected = list_selected_index();
  int next = first_item_index() + selected + 1;
  // Only the direct neighbour is tried, which suits a sorted list. With Ant, Apple and Bear, 'a'
  // goes from Ant to Apple; from Apple the neighbour fails and the loop below starts again at Ant.
  if (selected >= 0 && next < control_count && begins_with(*controls[next], key)) {
    list_select_text(controls[next]->text);
    return;
  }
  for (int i = 0; i < count; ++i) {
    if (!begins_with(*controls[first_item_index() + i], key)) continue;
    list_select_index(i);
    return;
  }
}

void Window::list_fill_from_files(const char* pattern, bool with_extension) {
  if (frame_type != FRAME_LIST) return;
  for (std::string name : g_file_util.list_folder(pattern)) {
    // Cuts at the first dot, so a.b.txt becomes a. Without a dot, find returns npos and the whole
    // name stays.
    if (!with_extension) name = name.substr(0, name.find('.'));
    list_add(name.c_str());
  }
}

void Window::add_menu(const char* title, WindowProcedure menu_procedure) {
  if (frame_type != FRAME_MENU_BAR || !g_painter) return;
  int titles = 0;
  for (int i = 0; i < control_count; ++i) titles += controls[i]->type == CTRL_MENU_ITEM;
  // Titles run from the left edge of the screen: the third starts at 0.6 - gui_half_width.
  float x = static_cast<float>(titles) * kMenuTitleWidth - g_painter->gui_half_width;
  float h = g_painter->gui_half_height;
  Control& item = *add_control();
  item.set(x, h - kItemHeight, x + kMenuTitleWidth, h, CTRL_MENU_ITEM);
  item.set_text(title);
  item.visible = 0;
  Window& menu = *add_child();
  menu.build_frame(x, h - kItemHeight, x + kMenuTitleWidth, h, FRAME_MENU);
  menu.procedure = menu_procedure;
  if (control_count > 1) controls[1]->x1 = x + kMenuTitleWidth;  // the rest of the bar
}

void Window::add_menu_item(const char* text) {
  Control* strip = first_control(CTRL_MENU_STRIP);
  if (frame_type != FRAME_MENU || !strip) return;
  // Starting at 1 puts the first entry one row below the strip and the third 0.24 below it.
  int entries = 1;
  for (int i = 0; i < control_count; ++i) entries += controls[i]->type == CTRL_MENU_ITEM;
  float drop = static_cast<float>(entries) * kItemHeight;
  Control& item = *add_control();
  item.set(strip->x1, strip->y1 - drop, strip->x2, strip->y2 - drop, CTRL_MENU_ITEM);
  item.set_text(text);
  item.visible = 0;
  // The bevelled panel goes last and down to the new entry, framing the whole open menu.
  for (int i = 0; i < control_count; ++i) {
    if (controls[i]->type != CTRL_PANEL) continue;
    Control* panel = controls[i];
    // Closes the gap and keeps the order: strip, panel, a, b becomes strip, a, b, panel. Only
    // pointers move, so item still refers to the new entry.
    std::copy(controls + i + 1, controls + control_count, controls + i);
    controls[control_count - 1] = panel;
    panel->y1 = item.y1;
    break;
  }
}
