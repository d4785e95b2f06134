/*
 * Checks how Windows-style names turn into paths below the data folder, which names are refused,
 * how a data folder is recognised and how wildcards match. The path tests run inside a temporary
 * folder that stands as the data folder while it lives. LogCapture redirects the platform log into
 * g_logged, so refusals can be counted.
 */
#include "platform/paths.h"
#include "platform/platform_log.h"

#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_logged;
// Copies the line, so the text need not outlive the call. The list is global because a plain
// function has no state of its own.
void capture(const char* line) { g_logged.push_back(line); }

// Installs the capturing hook for one scope. The destructor puts the previous hook back, even when
// a failed ASSERT leaves the test early.
struct LogCapture {
  LogCapture() {
    g_logged.clear();
    previous = g_platform_log;
    g_platform_log = capture;
  }
  ~LogCapture() { g_platform_log = previous; }
  PlatformLogHook previous;
};

TEST(Paths, RefusesNamesOutsideTheDataFolder) {
  TempDataFolder data;
  LogCapture log;
  // Any ".." is refused, even in "a\\..\\b", which would end up inside the folder again.
  const char* refused[] = {"..\\x", "/etc/passwd",    "a\\..\\b", "parts\\..\\..\\x",
                           "\\abs", "C:\\windows\\x", "",         "parts/../x"};
  for (const char* name : refused) {
    std::filesystem::path out;
    EXPECT_FALSE(resolve_data_path(name, out)) << name;
    // Only one of the two calls may log: 8 names must give 8 lines, not 16.
    EXPECT_FALSE(is_safe_data_name(name)) << name;
  }
  // Every refusal is logged (the empty name included).
  EXPECT_EQ(g_logged.size(), std::size(refused));
  EXPECT_NE(g_logged[0].find("..\\x"), std::string::npos);
}

TEST(Paths, MapsBackslashesAndFindsComponentsRegardlessOfCase) {
  TempDataFolder data;
  data.write("Robots/Cart.cfg", "x");
  struct Case {
    const char* name;
    const char* expected;  // relative to the data folder
  } cases[] = {
      {"Robots\\Cart.cfg", "Robots/Cart.cfg"},  // exact
      {"robots\\cart.cfg", "Robots/Cart.cfg"},  // both components by case
      {"ROBOTS/CART.CFG", "Robots/Cart.cfg"},
      {"robots\\new.cfg", "Robots/new.cfg"},      // missing file keeps its name in the found folder
      {"nothing\\here.txt", "nothing/here.txt"},  // missing folder is kept as written
      {".\\robots\\cart.cfg", "Robots/Cart.cfg"},
  };
  // Success means that the name is allowed, not that the file exists; the rows with new.cfg and
  // here.txt resolve too.
  for (const Case& c : cases) {
    std::filesystem::path out;
    ASSERT_TRUE(resolve_data_path(c.name, out)) << c.name;
    EXPECT_EQ(out, data.path() / c.expected) << c.name;
  }
}

// All three folders are needed, in any letter case; others, such as programs, make no difference.
TEST(Paths, ADataFolderHasPartsRobotsAndSituations) {
  struct Case {
    std::vector<const char*> folders;
    bool is_data_folder;
  } cases[] = {
      {{"parts", "robots", "situations"}, true},
      {{"Parts", "ROBOTS", "situations", "programs"}, true},
      {{"parts", "robots"}, false},
      {{"src", "tests", "data"}, false},  // a checkout's root
      {{}, false},
  };
  for (const Case& c : cases) {
    TempDataFolder data;
    for (const char* folder : c.folders) std::filesystem::create_directories(data.path() / folder);
    EXPECT_EQ(is_data_folder(data.path()), c.is_data_folder) << c.folders.size();
  }
  TempDataFolder data;
  data.write("situations", "a file, not a folder");
  // The other two are real folders, so only the file named situations can fail the check.
  std::filesystem::create_directories(data.path() / "parts");
  std::filesystem::create_directories(data.path() / "robots");
  EXPECT_FALSE(is_data_folder(data.path()));
  EXPECT_FALSE(is_data_folder(data.path() / "missing"));
}

TEST(Paths, WildcardsMatchAsWindowsDoes) {
  // The pattern is compared as a whole, so a folder part in it is not skipped. In "abc.*" the dot
  // and the star together may match nothing.
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "readme", true},  // a name without a dot still matches "*.*"
      {"*.*", "a.b.c", true},
      {"*.txt", "Situation.TXT", true},
      {"*.txt", "situation.txt.bak", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"*", "", true},
      {"music\\*.*", "x", false},
      {"x*y*z", "xaaybbz", true},
      {"x*y*z", "xaaybb", false},
      {"abc.*", "abc", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

}  // namespace
