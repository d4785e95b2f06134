#pragma once
// A fresh data folder under the system's temporary folder, made the program's data root for the
// life of the object and removed afterwards.

#include <filesystem>
#include <string>

class TempDataFolder {
 public:
  TempDataFolder();
  ~TempDataFolder();
  TempDataFolder(const TempDataFolder&) = delete;
  TempDataFolder& operator=(const TempDataFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes a file (relative path with '/'), creating its folders.
  void write(const std::string& relative, const std::string& content) const;
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_root_;
};
