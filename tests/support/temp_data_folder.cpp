/*
 * Gives a test its own data root: the constructor creates an empty folder and points the program's
 * root at it. The destructor puts the previous root back, then deletes the folder. The root is
 * shared state, so objects whose lives overlap must end in reverse order of creation.
 */
#include "support/temp_data_folder.h"

#include "platform/paths.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

TempDataFolder::TempDataFolder() {
  static std::atomic<int> counter{0};
  path_ = fs::temp_directory_path() /
          ("qv-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  // Process ids are reused, so a folder left behind by an earlier run can have this name.
  fs::remove_all(path_);
  fs::create_directories(path_);
  previous_root_ = data_root();
  set_data_root(path_);
}

TempDataFolder::~TempDataFolder() {
  set_data_root(previous_root_);
  std::error_code ec;
  // Read-only files inside must not keep the folder alive.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

void TempDataFolder::write(const std::string& relative, const std::string& content) const {
  fs::path p = path_ / relative;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

// A missing file reads as an empty string, just like an empty file; exists tells them apart.
std::string TempDataFolder::read(const std::string& relative) const {
  std::ifstream in(path_ / relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempDataFolder::exists(const std::string& relative) const {
  return fs::exists(path_ / relative);
}
