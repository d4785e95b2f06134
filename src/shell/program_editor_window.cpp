// The program editor's window as the built-in resources describe it, and the names of the
// files its choosers give.

#include "shell/program_editor.h"

#include "platform/image.h"
#include "platform/paths.h"
#include "platform/resource_ids.h"
#include "platform/resource_store.h"
#include "render/d3d_app.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace {

// "key value" lines: title, width, height, menu (resource number), icon (resource number).
void read_dialog_lines(const char* text, EditorWindowSpec& request, int& menu_id, int& icon_id) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // getline splits at LF only; a CR left behind would become part of the title.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only the first space separates, so "title Program Editor" gives the key "title" and the
    // value "Program Editor". Lines without a space are skipped.
    size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    std::string key = line.substr(0, space), value = line.substr(space + 1);
    // Text that is not a number gives 0, which the size checks below reject, leaving the width or
    // height as it was.
    int number = std::atoi(value.c_str());
    if (key == "title") request.title = value;
    else if (key == "width" && number > 0) request.width = number;
    else if (key == "height" && number > 0) request.height = number;
    else if (key == "menu") menu_id = number;
    else if (key == "icon") icon_id = number;
  }
}

// "<command id> <label>" lines.
void read_menu_lines(const char* text, std::vector<EditorMenuItem>& menu) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t space = line.find(' ');
    // atoi stops at the space: "32777 Save" gives command 32777 and the label "Save". A line that
    // does not start with a positive number is left out of the menu.
    int command = std::atoi(line.c_str());
    if (space == std::string::npos || command <= 0) continue;
    menu.push_back(EditorMenuItem{command, line.substr(space + 1)});
  }
}

void read_icon(int icon_id, EditorWindowSpec& request) {
  ResourceBytes bytes = find_resource(icon_id, ResourceType::icon);
  Image icon;
  // The icon is optional: if it is missing or cannot be decoded, the request stays without one.
  if (!bytes.found() || !decode_image(bytes.data, bytes.size, "program editor icon", icon)) return;
  request.icon = icon.plane(0, 0);
  request.icon_width = icon.width;
  request.icon_height = icon.height;
}

}  // namespace

EditorWindowSpec program_editor_window_spec() {
  EditorWindowSpec request;
  request.title = "Program Editor";
  // Defaults that the dialog's lines may replace, so the dialog has to be read before the menu and
  // the icon are looked up.
  int menu_id = kMenuProgramEditor, icon_id = kIconProgramEditor;
  ResourceBytes dialog = find_resource(kDialogProgramEditor, ResourceType::dialog);
  if (dialog.found()) read_dialog_lines(dialog.text(), request, menu_id, icon_id);
  read_menu_lines(find_resource(menu_id, ResourceType::menu).text(), request.menu);
  if (request.menu.empty()) g_d3d_app->log("Program editor: menu %d has no commands", menu_id);
  read_icon(icon_id, request);
  return request;
}

bool program_file_name(const std::string& path, bool add_extension, ChosenProgram& chosen) {
  namespace fs = std::filesystem;
  fs::path folder;
  if (!resolve_data_path("programs", folder)) return false;
  fs::path file(path);
  std::error_code ec1, ec2;
  // Both sides are made canonical so that different spellings of the same folder match; a file in
  // a subfolder is refused. The error codes are tested too, because a failed call returns an empty
  // path and two failures would compare equal.
  if (fs::weakly_canonical(file.parent_path(), ec1) != fs::weakly_canonical(folder, ec2) || ec1 ||
      ec2)
    return false;
  chosen.name = file.filename().string();
  // With add_extension, "walk" becomes "walk.txt", while "walk.dat" stays as it is. The length
  // check below counts the added characters and leaves room for the terminating zero.
  chosen.extension_added = add_extension && !file.has_extension();
  if (chosen.extension_added) chosen.name += ".txt";
  // A backslash in a Linux file name would name a folder inside the data folder.
  return !chosen.name.empty() && chosen.name.size() < kRobotFileNameChars &&
         chosen.name.find('\\') == std::string::npos &&
         is_safe_data_name("programs\\" + chosen.name);
}
