// Hostile and oversized programs compile to errors or to a program that runs, never past a table.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "program_test_host.h"

namespace {

// Looks for part of a line, so a message may carry further text around it.
bool has_line_containing(const TestHost& host, const char* text) {
  for (const auto& line : host.log) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// Compiles, then runs a bounded number of updates; the program must end or keep stepping.
void compile_and_run(TestHost& host, Program& p, const std::string& text) {
  load_text(p, text);
  EXPECT_LE(p.token_count, kMaxTokens);
  // Unlike the other tables, the line count must stay strictly below its limit.
  EXPECT_LT(p.line_count, kMaxLines);
  EXPECT_LE(p.variable_count, kMaxVariables);
  EXPECT_LE(p.constant_count, kMaxConstants);
  EXPECT_LE(p.string_count, kMaxStrings);
  // The bound ends the test for programs that loop forever. The clock moves on each time so that
  // waits can end, and the flag is true on every third call, which mixes both kinds of step.
  for (int k = 0; k < 20000; ++k) {
    host.clock += 7;
    if (!p.step(k % 3 == 0)) break;
    ASSERT_LE(p.expr_count, kStackEntries);
    ASSERT_LE(p.call_count, kStackEntries);
    ASSERT_LE(p.loop_count, kMaxLoops);
    ASSERT_LE(p.if_count, kStackEntries);
  }
  char buffer[128];
  for (int line = 0; line < p.line_count; ++line) {
    p.format_line(line, buffer, sizeof buffer, true);
    // Asks for four tokens on every line, whether or not the line has that many, so positions past
    // its end are covered too.
    for (int t = 0; t < 4; ++t) p.describe_token(line, t, buffer, sizeof buffer);
  }
}

TEST(BadInput, RandomBytes) {
  TestHost host;
  host.record_log = false;
  auto p = make_program(&host);
  // A small generator with a fixed start gives the same bytes on every run, so a failure can be
  // repeated.
  uint32_t state = 12345;
  for (int round = 0; round < 40; ++round) {
    // Lengths run from 1 to 15601 bytes. The same Program is used for all rounds, so each load
    // must cope with what the last one left.
    std::string text(1 + round * 400, ' ');
    for (auto& c : text) {
      state = state * 1103515245u + 12345u;
      // The cast keeps bits 23 to 30 of the state, so any byte can occur, zero included.
      c = static_cast<char>(state >> 23);
    }
    compile_and_run(host, *p, text);
  }
}

TEST(BadInput, RandomKeywordSoup) {
  TestHost host;
  host.record_log = false;
  auto p = make_program(&host);
  uint32_t state = 99;
  const char* words[] = {"if",    "then", "else", "end",    "for",   "to",       "step",  "next",
                         "while", "goto", "call", "return", "break", "continue", "(",     ")",
                         ",",     "=",    "+",    "-",      "a",     "b",        "1",     "0",
                         "min",   "var",  "#",    ".",      "++",    "print",    "\"s\"", "\r\n",
                         "\r\n",  "wait", "stop", ">>>",    "<<<",   "lerp",     "/"};
  constexpr int kWords = sizeof words / sizeof words[0];
  for (int round = 0; round < 40; ++round) {
    std::string text;
    for (int k = 0; k < 300; ++k) {
      state = state * 1103515245u + 12345u;
      // The low bits of such a generator repeat after a few steps, so the word is picked from the
      // upper ones.
      text += words[(state >> 16) % kWords];
      text += ' ';
    }
    compile_and_run(host, *p, text + "\r\n");
  }
}

TEST(BadInput, ThirtyTwoKilobytesOfOpeningBrackets) {
  TestHost host;
  auto p = make_program(&host);
  compile_and_run(host, *p, std::string(32 * 1024, '('));
  EXPECT_TRUE(has_line_containing(host, "too many tokens"));
  EXPECT_TRUE(has_line_containing(host, "expression too long"));
  // With these errors the program must refuse to run at all.
  EXPECT_FALSE(p->step(false));
}

TEST(BadInput, ManyEmptyLines) {
  TestHost host;
  auto p = make_program(&host);
  compile_and_run(host, *p, std::string(16383, '\n'));
  EXPECT_EQ(p->line_count, kMaxLines - 1);
  EXPECT_TRUE(has_line_containing(host, "too many lines"));
}

TEST(BadInput, LongName) {
  TestHost host;
  auto p = make_program(&host);
  // Only the line with the 300-character name is lost; the next one must still compile and run.
  compile_and_run(host, *p, std::string(300, 'n') + " = 1\r\nx = 2\r\n");
  EXPECT_TRUE(has_line_containing(host, "name too long"));
  EXPECT_EQ(value_of(*p, "x"), 2.0f);
}

TEST(BadInput, MoreVariablesThanTheTableHolds) {
  TestHost host;
  auto p = make_program(&host);
  std::string text;
  // One name more than fits: v0 to v1023 fill the table and v1024 is refused.
  for (int v = 0; v < 1025; ++v)
    text += "v" + std::to_string(v) + " = " + std::to_string(v) + "\r\n";
  text += "v0 = v0 + v1\r\n";  // no new constant: that table is full too
  compile_and_run(host, *p, text);
  EXPECT_EQ(p->variable_count, kMaxVariables);
  EXPECT_TRUE(has_line_containing(host, "too many variables"));
  EXPECT_EQ(value_of(*p, "v1023"), 1023.0f);
  // v0 starts as 0 and the last line adds v1 = 1.
  EXPECT_EQ(value_of(*p, "v0"), 1.0f);  // the refused name wrote into no other variable
}

TEST(BadInput, MoreConstantsAndStringsThanTheTablesHold) {
  TestHost host;
  auto p = make_program(&host);
  std::string text;
  for (int k = 0; k < 1100; ++k)
    text += "print \"" + std::to_string(k) + "\" // " + std::to_string(k) + "\r\n";
  for (int k = 0; k < 1100; ++k) text += "x = " + std::to_string(k) + "\r\n";
  compile_and_run(host, *p, text);
  EXPECT_EQ(p->string_count, kMaxStrings);
  EXPECT_EQ(p->constant_count, kMaxConstants);
  EXPECT_TRUE(has_line_containing(host, "too many strings"));
  EXPECT_TRUE(has_line_containing(host, "too many constants"));
}

TEST(BadInput, ProgramOfThirtyTwoKilobytes) {
  TestHost host;
  host.record_log = false;
  auto p = make_program(&host);
  std::string line = "x = x + 1\r\n";
  std::string text;
  while (text.size() < 32768) text += line;
  // Lines of 11 bytes reach 32769, so the cut removes the final '\n' and the last line ends in a
  // bare '\r'.
  text.resize(32768);
  compile_and_run(host, *p, text);
  // The last byte of the buffer is kept for the terminating zero, so at most 32767 bytes of the
  // text are stored.
  EXPECT_EQ(p->source[32767], 0);
  EXPECT_GT(value_of(*p, "x"), 100.0f);
}

TEST(BadInput, DeepNestingAndStrayBlocks) {
  TestHost host;
  host.record_log = false;
  auto p = make_program(&host);
  std::string text;
  for (int k = 0; k < 1100; ++k) text += "for i = 1 to 2\r\n";
  for (int k = 0; k < 1100; ++k) text += "if 1 then\r\n";
  // Closes only a few of the 2200 open blocks and ends with a return that no call matches.
  text += "else\r\nend\r\nend\r\nnext\r\nnext\r\nreturn\r\n";
  compile_and_run(host, *p, text);
}

TEST(BadInput, OutputBufferWrapsInsteadOfOverrunning) {
  TestHost host;
  host.record_log = false;
  auto p = make_program(&host);
  p->clear();
  std::string text;
  while (text.size() < 32000) text += "+- ";
  p->set_source(text.data(), static_cast<int>(text.size()));
  p->compile();
  // The length is also the index of the terminating zero, so it must stay strictly inside the
  // buffer.
  EXPECT_LT(p->output_length, kOutputBytes);
  EXPECT_EQ(p->output[p->output_length], 0);
}

}  // namespace

namespace {

// The bounds the hostile programs above keep are the ones check_invariants guards; a table
// count past its capacity is caught and named.
TEST(BadInputDeathTest, InvariantCheckNamesTheBrokenBound) {
  TestHost host;
  auto p = make_program(&host);
  load_text(*p, "for i = 1 to 2\r\nnext\r\n");
  // The intact program has to pass first, so that each death below comes from the planted value.
  p->check_invariants();
  const struct {
    // A pointer to a member lets one loop damage a different count in each case.
    int Program::*count;
    int broken;
    const char* name;
  } cases[] = {
      {&Program::expr_count, kStackEntries + 1, "expr_count"},
      {&Program::loop_count, kMaxLoops + 1, "loop_count"},
      {&Program::call_count, -1, "call_count"},
      {&Program::token_count, kMaxTokens + 1, "token_count"},
  };
  for (const auto& c : cases) {
    int kept = (*p).*c.count;
    (*p).*c.count = c.broken;
    // The check dies in a child process and its message must contain the name of the count. This
    // process lives on with the bad value, so it is put back before the next case.
    EXPECT_DEATH(p->check_invariants(), c.name);
    (*p).*c.count = kept;
  }
}

}  // namespace
