// The shell-open service hands the name to the opener as one argument, whatever it holds.

#include "platform/shell_open.h"

#include "support/recording_opener.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ShellOpen, TheNameIsOneArgumentAndNeverShellText) {
  TempDataFolder data;
  RecordingOpener opener(data.path());
  const std::string name = data.path().string() + "/a b; touch pwned $(id).txt";
  ASSERT_TRUE(shell_open(name));
  EXPECT_EQ(opener.seen(), "1|" + name + "\n");
  EXPECT_FALSE(std::filesystem::exists(data.path() / "pwned"));
}

TEST(ShellOpen, RefusesWhatCannotBeOpened) {
  TempDataFolder data;
  RecordingOpener restore(data.path());
  EXPECT_FALSE(shell_open(""));
  EXPECT_FALSE(shell_open("--help"));
  set_shell_open_command("/nonexistent/opener");
  EXPECT_FALSE(shell_open("/tmp/x.txt"));
}

}  // namespace
