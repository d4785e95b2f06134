// Listings with and without colour bytes, token descriptions, and the variable interface.

#include <gtest/gtest.h>

#include "support/case_names.h"

#include <ostream>
#include <string>

#include "program_test_host.h"

namespace {

// Checks how compiled tokens are turned back into text, and how variables are looked up, stored
// and cleared. The listing tests compile a source and format single lines into a caller's buffer,
// plain or with colour bytes, and one test compiles a whole listing again to show that no token is
// lost. The description tests ask for one token by line and position and get a text and a result
// code. The variable tests work on the table directly, including names it refuses and indices
// outside it, and also cover jumping to a line and emptying the program.
struct ListingCase {
  const char* source;
  int line;
  const char* plain;
  const char* coloured;
};
void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.source; }

class ListingTest : public ::testing::TestWithParam<ListingCase> {};

// The loading steps are written out one by one because motor has to enter the table after clear
// and before compile. That is what gives it the colour byte \x15, while names first met in the
// source get \x14.
TEST_P(ListingTest, FormatLineByteForByte) {
  TestHost host;
  auto p = make_program(&host);
  p->clear();
  p->find_variable("motor");  // bound by the robot before compiling
  std::string text = GetParam().source;
  p->set_source(text.data(), static_cast<int>(text.size()));
  p->compile();
  char buffer[256];
  p->format_line(GetParam().line, buffer, sizeof buffer, false);
  EXPECT_EQ(std::string(buffer), GetParam().plain);
  p->format_line(GetParam().line, buffer, sizeof buffer, true);
  EXPECT_EQ(std::string(buffer), GetParam().coloured);
}

// A colour byte is written only where the colour changes, and a hex number has none of its own, so
// it stays in the colour of the "=" before it. Numbers get three decimals, hex digits are listed
// in lower case, and a line inside an if is indented by four spaces instead of one. Literals are
// split after an escape where the next character is a hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListingTest,
    ::testing::Values(
        ListingCase{"print \"ab\"\r\n", 0, " print \"ab\"", " \x17print \x16\"ab\""},
        ListingCase{"motor = x + 2.5\r\n", 0, " motor = x + 2.500",
                    " \x15motor \x17= \x14x \x17+ \x18"
                    "2.500"},
        ListingCase{"y = 0x1F\r\n", 0, " y = 0x1f", " \x14y \x17= 0x1f"},
        ListingCase{"y = 0xFFFFFFFF\r\n", 0, " y = 0xffffffff", " \x14y \x17= 0xffffffff"},
        ListingCase{"x = 1 // note\r\n", 0, " x = 1.000 // note",
                    " \x14x \x17= \x18"
                    "1.000 \x16// note"},
        ListingCase{"load \"b.txt\"\r\n", 0, " load \"b.txt\"", " \x17load \x16\"b.txt\""},
        ListingCase{"if a then\r\nb = 1\r\nend\r\n", 1, "    b = 1.000",
                    "    \x14"
                    "b \x17= \x18"
                    "1.000"},
        ListingCase{"if a then\r\nb = 1\r\nend\r\n", 2, " end",
                    " \x17"
                    "end"},
        ListingCase{"x = 1\r\n", 1, "", ""}, ListingCase{"x = 1\r\n", -1, "", ""}),
    NamedByCase());

// " x = 12345.000" has 14 characters and needs 15 bytes with its terminator. At 14 bytes the
// number is left out whole instead of being cut short, which would show a wrong value.
TEST(Listing, FirstPieceThatDoesNotFitEndsTheLine) {
  TestHost host;
  auto p = make_program(&host);
  load_text(*p, "x = 12345\r\n");
  char buffer[16];
  p->format_line(0, buffer, 8, false);
  EXPECT_STREQ(buffer, " x =");
  p->format_line(0, buffer, 14, false);
  EXPECT_STREQ(buffer, " x =");
  p->format_line(0, buffer, 15, false);
  EXPECT_STREQ(buffer, " x = 12345.000");
  // The mark shows that a buffer of one byte really receives the terminator and is not just left
  // alone.
  buffer[0] = 'z';
  p->format_line(0, buffer, 1, false);
  EXPECT_EQ(buffer[0], 0);
}

TEST(Listing, ListingCompilesBackToTheSameTokens) {
  TestHost host;
  auto p = make_program(&host);
  const char* text = "if a > 1 then\r\nprint \"hi there\"\r\nb = min(a, 2) // c\r\nend\r\n";
  load_text(*p, text);
  std::string listed;
  char buffer[128];
  for (int line = 0; line < p->line_count; ++line) {
    p->format_line(line, buffer, sizeof buffer, false);
    listed += buffer;
    listed += "\r\n";
  }
  auto q = make_program(&host);
  load_text(*q, listed);
  // This has to hold before the loop, which reads both token arrays up to the count of p.
  ASSERT_EQ(q->token_count, p->token_count);
  for (int k = 0; k < p->token_count; ++k) EXPECT_EQ(q->tokens[k], p->tokens[k]) << k;
}

struct DescribeCase {
  int line;
  int token;
  const char* text;
  int result;
};
void PrintTo(const DescribeCase& c, std::ostream* os) {
  *os << "line " << c.line << " token " << c.token;
}

class DescribeTest : public ::testing::TestWithParam<DescribeCase> {};

TEST_P(DescribeTest, TextAndResult) {
  TestHost host;
  auto p = make_program(&host);
  load_text(*p, "start\r\nx = start + 0x10 // c\r\nprint \"s\"\r\ny = 2.5\r\n");
  p->variable_values[p->find_variable("start")] = 1.5f;
  char buffer[128] = "unchanged";
  int result = p->describe_token(GetParam().line, GetParam().token, buffer, sizeof buffer);
  EXPECT_EQ(result, GetParam().result);
  EXPECT_STREQ(buffer, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, DescribeTest,
                         ::testing::Values(DescribeCase{0, 0, "[start] is a label\n", -1},
                                           DescribeCase{0, 1, "End of line\n", -2},
                                           DescribeCase{0, 2, "unchanged", -2},
                                           DescribeCase{1, 0, "[x = 0.00] is a variable\n", -1},
                                           DescribeCase{1, 1, "[=] is a keyword\n", KW_ASSIGN},
                                           DescribeCase{1, 2, "[start = 1.50] is a variable\n", -1},
                                           DescribeCase{1, 3, "[+] is a keyword\n", KW_PLUS},
                                           DescribeCase{1, 4, "[0x10] is a number\n", -1},
                                           DescribeCase{1, 5, "[// c] is a comment\n", -1},
                                           DescribeCase{2, 1, "[s] is a string\n", -1},
                                           DescribeCase{3, 2, "[2.500] is a number\n", -1},
                                           DescribeCase{4, 0, "unchanged", -2},
                                           DescribeCase{-1, 0, "unchanged", -2}),
                         NamedByCase());

// Names differ by case, and looking one up adds it if it is new. Indices outside the table read as
// 0 or as an empty name, and writes to them are ignored. An empty name and one of 40 characters
// are refused with -1.
TEST(Variables, FindGetSetAndNames) {
  TestHost host;
  auto p = make_program(&host);
  int a = p->find_variable("arm");
  EXPECT_EQ(p->find_variable("arm"), a);
  int b = p->find_variable("Arm");
  EXPECT_NE(a, b);
  p->set_variable(b, 2.5f);
  EXPECT_EQ(p->get_variable(b), 2.5f);
  EXPECT_STREQ(p->variable_name(b), "Arm");
  EXPECT_EQ(p->get_variable_count(), 2);
  EXPECT_EQ(p->get_variable(-1), 0.0f);
  EXPECT_EQ(p->get_variable(kMaxVariables), 0.0f);
  p->set_variable(kMaxVariables, 1.0f);  // ignored
  EXPECT_STREQ(p->variable_name(5000), "");
  EXPECT_EQ(p->find_variable(""), -1);
  EXPECT_EQ(p->find_variable(std::string(40, 'q').c_str()), -1);
}

// A full table has to refuse a new name instead of handing out a slot already in use, which would
// let two names share one value. Names already present are still found. The single log line comes
// from the refusal, so the successful lookup logs nothing.
TEST(Variables, FullTableRefusesNewNamesWithoutSharing) {
  TestHost host;
  auto p = make_program(&host);
  for (int v = 0; v < kMaxVariables; ++v) {
    ASSERT_EQ(p->find_variable(("v" + std::to_string(v)).c_str()), v);
  }
  host.log.clear();
  EXPECT_EQ(p->find_variable("one_more"), -1);
  EXPECT_EQ(p->find_variable("v1023"), 1023);
  EXPECT_EQ(host.log.size(), 1u);
}

TEST(Variables, GoToLine) {
  TestHost host;
  auto p = make_program(&host);
  load_text(*p, "x = 1\r\ny = 2\r\nz = 3\r\n");
  p->go_to_line(2);
  EXPECT_EQ(p->current_line, 2);
  EXPECT_EQ(p->pc, 8);
  p->step(false);
  EXPECT_EQ(value_of(*p, "z"), 3.0f);
  EXPECT_EQ(value_of(*p, "x"), 0.0f);
  p->go_to_line(3);  // line_count: nothing
  EXPECT_EQ(p->current_line, 3);
  EXPECT_EQ(p->pc, 12);
  p->go_to_line(0);
  EXPECT_EQ(p->pc, 0);
  // A negative line is ignored and leaves the position as it was.
  p->go_to_line(-1);
  EXPECT_EQ(p->pc, 0);
}

TEST(Variables, ClearEmptiesTheProgram) {
  TestHost host;
  auto p = make_program(&host);
  load_text(*p, "a\r\nx = 1 // c\r\nprint \"s\"\r\n");
  p->clear();
  EXPECT_EQ(p->token_count, 0);
  EXPECT_EQ(p->variable_count, 0);
  EXPECT_EQ(p->constant_count, 0);
  EXPECT_EQ(p->string_count, 0);
  EXPECT_EQ(p->line_count, 0);
  EXPECT_EQ(p->source[0], 0);
  // Looking the name up adds it again, so this comes after the counts are checked. It gets index 0
  // as in an empty table, and the -1 below shows that the label position a had before is gone.
  // Otherwise a goto could jump to a place in the old program.
  EXPECT_EQ(p->find_variable("a"), 0);
  EXPECT_EQ(p->label_positions[0], -1);
}

}  // namespace
