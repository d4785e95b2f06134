/*
 * Tests the text log that D3DApp keeps in memory: its size cap, the cutting of long lines, the
 * lines check_hr adds for results, and the writing of Logfile.txt. A line costs its characters
 * plus two for CR LF, which the expected lengths build on. The app writes the file when it is
 * destroyed unless log_written is set, so the tests that use a data folder create it before the
 * app.
 */
#include "render/d3d_app.h"

#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>

namespace {

std::unique_ptr<D3DApp> make_app() {
  auto app = std::make_unique<D3DApp>(800, 600);
  app->log_written = true;  // tests that want Logfile.txt write it themselves
  return app;
}

TEST(Log, KeepsUnder64000CharactersAndDropsLinesThatDoNotFit) {
  auto app = make_app();
  // Fill to exactly 63,990 characters: lines of 98 characters + CR LF.
  std::string line(98, 'a');
  while (app->log_length() + 100 <= 63990) app->log_text(line.c_str());
  // After 639 full lines the log holds 63,900 characters, so this line gets 88, and its CR LF
  // brings the total to 63,990.
  std::string rest(63990 - app->log_length() - 2, 'b');
  app->log_text(rest.c_str());
  ASSERT_EQ(app->log_length(), 63990);

  app->log("%s", "12345");  // 7 with CR LF: fits
  EXPECT_EQ(app->log_length(), 63997);
  app->log("%s", "0123456789");  // would reach 64,009: dropped
  EXPECT_EQ(app->log_length(), 63997);
  app->log("abc");  // 63,997 + 5 = 64,002: dropped as well
  EXPECT_EQ(app->log_length(), 63997);
  app->log("a");  // 63,997 + 3 = 64,000: the cap itself is refused
  EXPECT_EQ(app->log_length(), 63997);
}

TEST(Log, ShorterLinesFitAfterADroppedOne) {
  auto app = make_app();
  std::string line(98, 'a');
  while (app->log_length() + 100 <= 63990) app->log_text(line.c_str());
  std::string rest(63990 - app->log_length() - 2, 'b');
  app->log_text(rest.c_str());
  app->log("%s", "0123456789");
  app->log("abc");
  // The 12 characters of the first line would reach 64,002 and are dropped, but the log stays
  // open: the next line needs 5 and fits.
  EXPECT_EQ(app->log_length(), 63995);
  EXPECT_EQ(std::string(app->log_buffer() + 63990), "abc\r\n");
}

TEST(Log, LinesAreCutAt253CharactersAndEndInCrLf) {
  auto app = make_app();
  std::string long_text(400, 'z');
  app->log("%s", long_text.c_str());
  // With CR LF the longest line takes 255 characters.
  EXPECT_EQ(std::string(app->log_buffer()), std::string(253, 'z') + "\r\n");
}

TEST(ErrorTrace, NonZeroResultsLogNameFileAndLine) {
  auto app = make_app();
  // RESULT_OK alone returns true and logs nothing; S_FALSE below is reported like an error.
  EXPECT_TRUE(app->check_hr(RESULT_OK, "scene", 10));
  EXPECT_EQ(app->log_length(), 0);

  struct Case {
    Result result;
    const char* file;
    int line;
    const char* expected;
  } cases[] = {
      {S_FALSE_RESULT, "d3d_app", 12, "S_FALSE d3d_app line 12\r\n"},
      {E_FAIL_RESULT, "scene", 7, "E_FAIL scene line 7\r\n"},
      {D3DERR_INVALIDCALL_RESULT, "d3d_font", 300, "D3DERR_INVALIDCALL d3d_font line 300\r\n"},
      {12345, "sprinkle", 1, "Unknown sprinkle line 1\r\n"},
      {E_OUTOFMEMORY_RESULT, "100%s", 2, "E_OUTOFMEMORY 100%s line 2\r\n"},  // no formatting twice
  };
  std::string expected;
  for (const Case& c : cases) {
    EXPECT_FALSE(app->check_hr(c.result, c.file, c.line));
    expected += c.expected;
  }
  EXPECT_EQ(std::string(app->log_buffer()), expected);
}

TEST(Log, IsWrittenToLogfileOnceAtExit) {
  TempDataFolder data;
  {
    // log_written is left alone here, and the inner block ends the app's life before the file is
    // read.
    D3DApp app(800, 600);
    app.log("first");
    app.log("second %d", 2);
  }
  EXPECT_EQ(data.read("Logfile.txt"), "first\r\nsecond 2\r\n");
}

// A disk that fills up while the log is written (the file size limit stands in for it): the
// log of the last run stays whole and nothing half-written is left beside it.
TEST(Log, AFullDiskKeepsTheOldLogfile) {
  TempDataFolder data;
  data.write("Logfile.txt", "the last run\r\n");
  D3DApp app(800, 600);
  app.log_written = true;
  std::string line(100, 'x');
  // 50 lines of 102 characters make 5,100 bytes, well over the limit of 1,000 set below.
  for (int i = 0; i < 50; ++i) app.log_text(line.c_str());

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Just the soft limit is lowered, so the process may raise it again afterwards.
  small.rlim_cur = 1000;
  // By default this signal ends the process. Ignored, it lets the write fail with an error
  // instead, so this must come before the limit is set.
  void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked later, because the limit applies to the whole process and would
  // also hit test output that goes to a file.
  bool written = app.write_log();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(written);
  EXPECT_EQ(data.read("Logfile.txt"), "the last run\r\n");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(data.path()))
    files += entry.is_regular_file();
  // The old log is the single file allowed, so a leftover temporary file would fail here.
  EXPECT_EQ(files, 1);
}

}  // namespace
