/*
 * Fills a list window with trimmed file names and reads back the text of its selected row, which
 * sits first_item_index() places into the window's controls.
 */
#include "screens/screen_controls.h"

#include "platform/file_util.h"

#include <string>

void fill_with_file_names(Window& list, const char* pattern) {
  for (std::string name : g_file_util.list_folder(pattern)) {
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    if (name.size() > 2) list.list_add(name.c_str());
  }
}

const char* chosen_item(const Window& list) {
  int index = list.list_selected_index();
  if (index < 0) return nullptr;
  const Control* item = list.controls[list.first_item_index() + index];
  return item->text;
}
