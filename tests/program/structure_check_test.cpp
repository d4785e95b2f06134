// The structure check: each small program and the exact lines it logs, with one beep for any.

#include <gtest/gtest.h>

#include "support/case_names.h"

#include <ostream>
#include <string>
#include <vector>

#include "program_test_host.h"

namespace {

// One program text and the complete log expected after loading it. An empty list means the text
// must load silently.
struct CheckCase {
  const char* source;
  std::vector<std::string> messages;
};
// googletest finds this overload through the parameter's type and prints a failing case as its
// program text instead of raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.source; }

// Puts the byte 0x15 before the text, the colour byte 21 that the font tests draw red. It is a
// literal of its own because a hex escape takes in all hex digits after it: written as one
// literal, it would swallow the E of Error.
std::string error(const char* text) { return std::string("\x15") + text; }

class StructureCheckTest : public ::testing::TestWithParam<CheckCase> {};

// Loading through load_text is enough to run the check; no step of the program is executed. The
// whole log is compared, so an extra, missing or reordered line fails too.
TEST_P(StructureCheckTest, LogsExactMessages) {
  TestHost host;
  auto p = make_program(&host);
  load_text(*p, GetParam().source);
  EXPECT_EQ(host.log, GetParam().messages) << GetParam().source;
  // One beep per program, not per error: x = 1 followed by end logs three lines and beeps once.
  EXPECT_EQ(host.error_beeps, GetParam().messages.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StructureCheckTest,
    ::testing::Values(CheckCase{"", {}}, CheckCase{"x = 1\r\n", {}},
                      CheckCase{"if a > 1 then b = 2\r\n", {}},
                      CheckCase{"if a then\r\nb = 1\r\nelse\r\nb = 2\r\nend\r\n", {}},
                      CheckCase{"for i = 1 to 3\r\nnext\r\nwhile i\r\nnext\r\n", {}},
                      CheckCase{"top\r\ngoto top\r\ncall top\r\n", {}},
                      CheckCase{"if a then goto b\r\nb\r\n", {}},
                      CheckCase{"if a = 1 then\r\nend\r\n",
                                {error("Error: = instead of == on line 0"),
                                 error("1 errors found, fix before running")}},
                      CheckCase{"x = 1\r\nend\r\n",
                                {error("Error: end without if on line 1"),
                                 error("Error: else without if on line 2"),
                                 error("2 errors found, fix before running")}},
                      CheckCase{"if a\r\nend\r\n",
                                {error("Error: if without then on line 0"),
                                 error("1 errors found, fix before running")}},
                      CheckCase{"for i = 1\r\nnext\r\n",
                                {error("Error: for without to on line 0"),
                                 error("1 errors found, fix before running")}},
                      CheckCase{"else\r\nif a then\r\n",
                                {error("Error: else without if on line 0"),
                                 error("Error: if without end on line 2"),
                                 error("2 errors found, fix before running")}},
                      CheckCase{"next\r\n",
                                {error("Error: next without for on line 0"),
                                 error("Error: next without for on line 1"),
                                 error("2 errors found, fix before running")}},
                      CheckCase{"for i = 1 to 2\r\n",
                                {error("Error: for without next on line 1"),
                                 error("1 errors found, fix before running")}},
                      CheckCase{"x = 1\r\ngoto nowhere\r\ncall 5\r\n",
                                {error("Error: label not found on line 1"),
                                 error("Error: label not found on line 2"),
                                 error("2 errors found, fix before running")}},
                      CheckCase{"x = 1\r\ny = 2",
                                {error("Error: missing end of line on line 1"),
                                 error("1 errors found, fix before running")}},
                      CheckCase{"x = 1 +- 2\r\n",
                                {error("Error: syntax error +- on line 0"),
                                 error("1 errors found, fix before running")}}),
    NamedByCase());

}  // namespace
