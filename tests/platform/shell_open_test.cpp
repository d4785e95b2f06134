// The shell-open service hands the name to the opener as one argument, whatever it holds.

#include "platform/shell_open.h"

#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

std::string read_when_written(const std::filesystem::path& file) {
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().find("end\n") != std::string::npos) return text.str();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "";
}

struct OpenerRestore {
  ~OpenerRestore() { set_shell_open_command(previous); }
  std::string previous = shell_open_command();
};

TEST(ShellOpen, TheNameIsOneArgumentAndNeverShellText) {
  TempDataFolder data;
  OpenerRestore restore;
  std::filesystem::path opener = data.path() / "opener.sh";
  std::filesystem::path seen = data.path() / "seen.txt";
  {
    std::ofstream script(opener);
    script << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '" << seen.string()
           << ".tmp'\necho end >> '" << seen.string() << ".tmp'\nmv '" << seen.string() << ".tmp' '"
           << seen.string() << "'\n";
  }
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  set_shell_open_command(opener.string());
  const std::string name = data.path().string() + "/a b; touch pwned $(id).txt";
  ASSERT_TRUE(shell_open(name));
  EXPECT_EQ(read_when_written(seen), "1|" + name + "\nend\n");
  EXPECT_FALSE(std::filesystem::exists(data.path() / "pwned"));
}

TEST(ShellOpen, RefusesWhatCannotBeOpened) {
  OpenerRestore restore;
  EXPECT_FALSE(shell_open(""));
  EXPECT_FALSE(shell_open("--help"));
  set_shell_open_command("/nonexistent/opener");
  EXPECT_FALSE(shell_open("/tmp/x.txt"));
}

}  // namespace
