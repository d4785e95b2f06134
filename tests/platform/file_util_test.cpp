/*
 * Runs FileUtil's lookup, listing, random pick and deletion against a temporary data folder that
 * each of those tests fills first, and its line measuring on plain text. Names are relative, use
 * backslashes and need not match the letter case on disk. file_exists and pick_random_file take
 * the caller's buffer as both question and answer, so the tests read its text after the call as
 * well as the result.
 */
#include "platform/file_util.h"

#include "platform/headless_platform.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(FileUtil, FileExistsTriesFallbackExtensionsInTheCallersBuffer) {
  TempDataFolder data;
  data.write("parts/wheel.xx", "scrambled");
  data.write("graphics/sky.dds", "dds");
  FileUtil util;

  char path[64] = "parts\\wheel.x";
  EXPECT_TRUE(util.file_exists(path, sizeof path, ".xx"));
  EXPECT_STREQ(path, "parts\\wheel.xx");

  // Fallbacks are tried in order: SKY.jpg is missing, then SKY.dds finds sky.dds. The buffer keeps
  // the caller's letter case, not the disk's.
  char sky[64] = "graphics\\SKY.bmp";
  EXPECT_TRUE(util.file_exists(sky, sizeof sky, ".jpg", ".dds"));
  EXPECT_STREQ(sky, "graphics\\SKY.dds");

  char missing[64] = "parts\\none.x";
  EXPECT_FALSE(util.file_exists(missing, sizeof missing, ".xx", ".yy"));
  EXPECT_STREQ(missing, "parts\\none.yy");  // the last name tried

  // parts/wheel.xx exists, yet a name without a dot has no extension to replace, and nothing is
  // appended.
  char no_dot[64] = "parts\\wheel";
  EXPECT_FALSE(util.file_exists(no_dot, sizeof no_dot, ".xx"));
  EXPECT_STREQ(no_dot, "parts\\wheel");

  // A fallback that would not fit the buffer is not written past its end.
  char small[16] = "parts\\wheel.x";
  // The stem takes 11 characters, the fallback 19 and the terminator 1: 31 for a buffer of 16, so
  // the name stays as it was.
  EXPECT_FALSE(util.file_exists(small, sizeof small, ".extension_too_long"));
  EXPECT_STREQ(small, "parts\\wheel.x");

  char refused[64] = "..\\parts\\wheel.xx";
  EXPECT_FALSE(util.file_exists(refused, sizeof refused));
}

TEST(FileUtil, FileExistsAcceptsWildcards) {
  TempDataFolder data;
  data.write("music/track", "x");
  FileUtil util;
  char pattern[64] = "music\\*.*";
  EXPECT_TRUE(util.file_exists(pattern, sizeof pattern));
  char none[64] = "sounds\\*.wav";
  EXPECT_FALSE(util.file_exists(none, sizeof none));
}

TEST(FileUtil, AFolderListsSortedIgnoringCaseWithoutItsOwnEntries) {
  TempDataFolder data;
  data.write("parts/Sun.x", "x");
  data.write("parts/box.x", "x");
  data.write("parts/a.x", "x");
  data.write("parts/Sky.x", "x");
  data.write("parts/notes.txt", "x");
  FileUtil util;
  // Plain byte order would put Sky.x and Sun.x before a.x, because capitals sort first.
  EXPECT_EQ(util.list_folder("parts\\*.x"),
            (std::vector<std::string>{"a.x", "box.x", "Sky.x", "Sun.x"}));
  EXPECT_EQ(util.list_folder("parts\\*").size(), 5u);  // never "." or ".."
  EXPECT_TRUE(util.list_folder("nowhere\\*.x").empty());
  EXPECT_TRUE(util.list_folder("..\\parts\\*.x").empty());
}

TEST(FileUtil, AFolderListingCanKeepOnlyTheFoldersInIt) {
  TempDataFolder data;
  data.write("graphics/sunset/posz.jpg", "x");
  data.write("graphics/Clear/posz.jpg", "x");
  data.write("graphics/plain", "a file without an extension");
  data.write("graphics/sun.dds", "x");
  FileUtil util;
  // The file named plain is left out too, so a missing extension does not make an entry a folder.
  EXPECT_EQ(util.list_folder("graphics\\*", true), (std::vector<std::string>{"Clear", "sunset"}));
  EXPECT_EQ(util.list_folder("graphics\\*").size(), 4u);
}

TEST(FileUtil, PickRandomFileSkipsTheAvoidedNameAndShortNames) {
  TempDataFolder data;
  HeadlessPlatform platform;
  // The global borrows the address of a local, so it must not be used after this test.
  g_platform = &platform;
  FileUtil util;

  data.write("music/intro.mp3", "x");
  data.write("music/ab", "x");  // shorter than 3 characters
  char only_avoided[64] = "music\\*.*";
  // The avoided name is given without its extension and still rules out intro.mp3; ab is too
  // short, which leaves no candidate.
  EXPECT_FALSE(util.pick_random_file(only_avoided, sizeof only_avoided, "intro"));

  data.write("music/one.ogg", "x");
  data.write("music/two", "x");  // no dot: "*.*" matches it too
  std::set<std::string> seen;
  for (int tick = 0; tick < 8; ++tick) {
    platform.set_clock(tick);
    // A successful pick overwrites the pattern with the bare file name, without "music\\", so each
    // round needs a fresh buffer.
    char pattern[64] = "music\\*.*";
    ASSERT_TRUE(util.pick_random_file(pattern, sizeof pattern, "intro"));
    seen.insert(pattern);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"one.ogg", "two"}));

  char empty_folder[64] = "nothing\\*.*";
  EXPECT_FALSE(util.pick_random_file(empty_folder, sizeof empty_folder, nullptr));
  g_platform = nullptr;
}

TEST(FileUtil, LongestLine) {
  FileUtil util;
  // The line feed is not counted. With a limit of 6 the walk sees "abc", the line feed and "01",
  // so the longest line is 3.
  struct Case {
    const char* text;
    int limit;
    int expected;
  } cases[] = {
      {"abc\n0123456789\nabcde", 100, 10},
      {"abc\n0123456789\nabcde", 6, 3},  // the limit cuts the walk
      {"", 10, 0},
      {"no line feed at all", 100, 19},
      {"\n\n\n", 10, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(util.longest_line(c.text, c.limit), c.expected) << c.text;
  EXPECT_EQ(util.longest_line(nullptr, 10), 0);
}

TEST(FileUtil, DeletesReadOnlyFiles) {
  TempDataFolder data;
  data.write("situations/old.txt", "x");
  std::filesystem::permissions(data.path() / "situations/old.txt",
                               std::filesystem::perms::owner_read);
  FileUtil util;
  // Neither the missing write permission nor the different letter case may stop the deletion.
  util.delete_file("situations\\OLD.txt");
  EXPECT_FALSE(data.exists("situations/old.txt"));
  util.delete_file("situations\\missing.txt");  // ignored
  util.delete_file("..\\outside.txt");          // refused, nothing happens
}

}  // namespace
