// Running programs: expression values, control flow with its step counts, waits, blocks, print
// and the debug dump.

#include <gtest/gtest.h>

#include "support/case_names.h"

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "platform/random.h"
#include "program_test_host.h"

namespace {

// Runs short scripts on an interpreter and checks what they leave behind: variable values, step
// counts, stack depths, wake times and the lines logged by a test host. Most tests take the same
// path: build a program on a host, load source text, step or update it, then read a variable by
// name. Normal runs may take shortcuts for lines marked simple, while debug runs reduce every line
// on the expression stack, so several suites run one text both ways and compare the results. The
// order of host changes matters, since loading resets the program and reads the clock. Line
// numbers in error texts count from 0.
struct ExpressionCase {
  const char* expression;  // assigned to y
  float value;
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of the struct.
// Without it a failing case would be shown as raw bytes instead of its expression.
void PrintTo(const ExpressionCase& c, std::ostream* os) { *os << c.expression; }

class ExpressionTest : public ::testing::TestWithParam<ExpressionCase> {};

TEST_P(ExpressionTest, Value) {
  TestHost host;
  auto p = make_program(&host);
  // The order of the assignments fixes the variable indices: a is 0, b is 1 and c is 2. The cases
  // with # and var rest on this: "#c" gives 2, and "var(#a + 1)" reads variable 1, which is b, and
  // gives 5. A new line placed before these would shift those results.
  std::string text =
      std::string("a = 3\r\nb = 5\r\nc = 7\r\ny = ") + GetParam().expression + "\r\n";
  load_text(*p, text);
  run_to_end(*p);
  float y = value_of(*p, "y");
  // The tolerance is relative for large values and absolute near zero. An expected 0 allows 1e-5,
  // while 2147483647 allows about 21475, which a fixed small margin could not do at float
  // precision.
  EXPECT_NEAR(y, GetParam().value, 1e-5f * std::fmax(1.0f, std::fabs(GetParam().value)))
      << GetParam().expression;
}

// Several results differ from C. Powers group from the left, so 2 ^ 3 ^ 2 is 8 ^ 2 = 64, and a
// sign binds before the power, so -3 ^ 2 is 9. A shift count wraps at 32, so 1 << 33 shifts by 1
// and gives 2. The root of -4 is 2, "not" gives 1 for -1 but 0 for 0.5, and "!" gives 1 for 0.5.
// Converting to int saturates for 1 / 0 and gives 0 for 0 / 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpressionTest,
    ::testing::Values(
        ExpressionCase{"2 + 3 * 4", 14}, ExpressionCase{"(2 + 3) * 4", 20},
        ExpressionCase{"8 - 3 - 2", 3}, ExpressionCase{"2 ^ 3 ^ 2", 64},
        ExpressionCase{"-3 ^ 2", 9}, ExpressionCase{"- 3 + 5", 2}, ExpressionCase{"2 * -3", -6},
        ExpressionCase{"a - -b", 8}, ExpressionCase{"12 / 4 / 3", 1}, ExpressionCase{"7 % 3", 1},
        ExpressionCase{"-7 % 3", -1}, ExpressionCase{"0.1 + 0.2 == 0.3", 1},
        ExpressionCase{"1 == 1.00001", 0}, ExpressionCase{"1 != 1.0000001", 0},
        ExpressionCase{"1 != 2", 1}, ExpressionCase{"a < b", 1}, ExpressionCase{"a > b", 0},
        ExpressionCase{"a >= 3", 1}, ExpressionCase{"a <= 2", 0}, ExpressionCase{"1 + 1 == 2", 1},
        ExpressionCase{"a < b and b < c", 1}, ExpressionCase{"a > b or b > c", 0},
        ExpressionCase{"not -1", 1}, ExpressionCase{"not 0", 1}, ExpressionCase{"not 0.5", 0},
        ExpressionCase{"!0.5", 1}, ExpressionCase{"!2", 0}, ExpressionCase{"~0", -1},
        ExpressionCase{"5 & 3", 1}, ExpressionCase{"5 | 3", 7}, ExpressionCase{"1 << 33", 2},
        ExpressionCase{"-7 >> 1", -4}, ExpressionCase{"1 << 31", -2147483648.0f},
        ExpressionCase{"abs -4", 4}, ExpressionCase{"int -2.7", -2}, ExpressionCase{"int 2.7", 2},
        ExpressionCase{"sqrt -4", 2}, ExpressionCase{"sqrt(16) + 1", 5}, ExpressionCase{"sin 0", 0},
        ExpressionCase{"cos 0", 1}, ExpressionCase{"tan 0", 0},
        ExpressionCase{"asin 1", 1.5707964f}, ExpressionCase{"acos 1", 0},
        ExpressionCase{"atan 1", 0.7853982f}, ExpressionCase{"atan2(1, 0)", 1.5707964f},
        ExpressionCase{"min(4, 4)", 4}, ExpressionCase{"min(a + 1, b)", 4},
        ExpressionCase{"max a, b", 5}, ExpressionCase{"max(a, b)", 5},
        ExpressionCase{"min(a, b) - 1", 2}, ExpressionCase{"min(a, b - 1)", 3},
        ExpressionCase{"lerp(0.25, 10, 20)", 12.5f},
        ExpressionCase{"min(a, max(b, c))", 0},  // min meets max before max is a value
        ExpressionCase{"min(max(b, c), a)", 3}, ExpressionCase{"var(#a + 1)", 5},
        ExpressionCase{"#c", 2}, ExpressionCase{"var 2000", 0}, ExpressionCase{"true + true", 2},
        ExpressionCase{"false", 0}, ExpressionCase{"joystick", 0}, ExpressionCase{"axis 0", 0},
        ExpressionCase{"int (1 / 0)", 2147483647.0f}, ExpressionCase{"int(0 / 0)", 0},
        ExpressionCase{"~(0 / 0)", -1}, ExpressionCase{"a.b", 0}),
    NamedByCase());

// Each variable is copied from the one before, so an error in one operator shows in the later ones
// too: 10 + 5 = 15, 15 - 3 = 12, 12 * 2 = 24, 24 / 4 = 6. Used inside an expression, e++ yields
// the new value, so f and e both end at 3. The last line writes to a through its index, after b
// has already taken 15 from it.
TEST(Execution, AssignmentOperators) {
  TestHost host;
  auto p = make_program(&host);
  load_text(*p,
            "a = 10\r\na += 5\r\nb = a\r\nb -= 3\r\nc = b\r\nc *= 2\r\nd = c\r\nd /= 4\r\n"
            "e = 1\r\ne++\r\nf = e++\r\ng = 5\r\ng--\r\nvar(2000) = 9\r\nvar(#a) = 42\r\n");
  run_to_end(*p);
  EXPECT_EQ(value_of(*p, "a"), 42.0f);
  EXPECT_EQ(value_of(*p, "b"), 12.0f);
  EXPECT_EQ(value_of(*p, "c"), 24.0f);
  EXPECT_EQ(value_of(*p, "d"), 6.0f);
  EXPECT_EQ(value_of(*p, "e"), 3.0f);
  EXPECT_EQ(value_of(*p, "f"), 3.0f);
  EXPECT_EQ(value_of(*p, "g"), 4.0f);
  // An index past the table is held to the last slot, so var(2000) lands in 1023.
  EXPECT_EQ(p->variable_values[1023], 9.0f);
}

TEST(Execution, RandomNumbersFollowTheSharedSequence) {
  TestHost host;
  auto p = make_program(&host);
  load_text(*p, "r = rand\r\ns = randx\r\n");
  // The state is read after loading and before running, so the local copy starts where the script
  // will. The generator is shared, and a draw between this line and the run would put the two out
  // of step.
  uint32_t state = qv_rand_state();
  auto next = [&state]() {
    state = state * 214013u + 2531011u;
    return static_cast<float>((state >> 16) & 0x7FFF);
  };
  float r = next() / 32767.0f;
  // The second draw is spread over -1 to 1: a draw of 0 gives 1 and a draw of 32767 gives -1. The
  // order of the two calls to next has to match the order of the script lines.
  float s = 1.0f - 2.0f * next() / 32767.0f;
  run_to_end(*p);
  EXPECT_FLOAT_EQ(value_of(*p, "r"), r);
  EXPECT_FLOAT_EQ(value_of(*p, "s"), s);
}

TEST(Execution, FirstNumbersOfTheSequence) {
  // The sequence as the shared generator gives it from its start state 1.
  uint32_t state = 1;
  std::vector<int> first;
  for (int k = 0; k < 3; ++k) {
    // Unsigned arithmetic wraps at 32 bits, which the recurrence depends on. The first round gives
    // 214013 + 2531011 = 2745024, and shifting that right by 16 leaves 41.
    state = state * 214013u + 2531011u;
    first.push_back(static_cast<int>((state >> 16) & 0x7FFF));
  }
  EXPECT_EQ(first, (std::vector<int>{41, 18467, 6334}));
}

// Loading takes 5000 as the start tick and the run happens at 6500. ticks is the raw clock, 6500,
// while time is in seconds since the start tick, (6500 - 5000) / 1000 = 1.5. The reset line moves
// the start tick to 6500, so the next time is 0.
TEST(Execution, TimeAndTicksFollowTheHostClock) {
  TestHost host;
  auto p = make_program(&host);
  host.clock = 5000;
  load_text(*p, "t = ticks\r\nu = time\r\nreset\r\nv = time\r\n");
  host.clock = 6500;
  run_to_end(*p);
  EXPECT_EQ(value_of(*p, "t"), 6500.0f);
  EXPECT_FLOAT_EQ(value_of(*p, "u"), 1.5f);
  EXPECT_FLOAT_EQ(value_of(*p, "v"), 0.0f);
}

struct FlowCase {
  const char* source;
  const char* variable;
  float value;
  int steps;  // steps that return true before the program ends
};
void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.source; }

class FlowTest : public ::testing::TestWithParam<FlowCase> {};

// Each source runs once normally and once in debug mode, and both have to give the same value, the
// same number of steps and the same depths of the if, loop and call stacks. Comparing the depths
// catches a shortcut that reaches the right value but leaves a frame behind or drops one.
TEST_P(FlowTest, ValueAndSteps) {
  // Debug runs reduce every line on the stack; the others take the shortcuts of simple lines.
  int stacks[2][3];
  for (int debug = 0; debug < 2; ++debug) {
    TestHost host;
    host.record_log = false;
    auto p = make_program(&host);
    load_text(*p, GetParam().source);
    int steps = 0;
    while (steps < 10000 && p->step(debug == 1)) ++steps;
    EXPECT_EQ(value_of(*p, GetParam().variable), GetParam().value) << GetParam().source << debug;
    EXPECT_EQ(steps, GetParam().steps) << GetParam().source << debug;
    // A program that has ended stays ended: a further step must not start it again.
    EXPECT_FALSE(p->step(false));
    stacks[debug][0] = p->if_count;
    stacks[debug][1] = p->loop_count;
    stacks[debug][2] = p->call_count;
  }
  for (int k = 0; k < 3; ++k) EXPECT_EQ(stacks[0][k], stacks[1][k]) << GetParam().source;
}

// A step is not always one line. A true then branch that meets else skips to the next line and
// runs it in the same step, so "if 1 then x = 1 else x = 2" followed by y = 1 takes one step. A
// label line costs a step of its own: the call case runs call, sub, x + 1, return, x * 10 and
// stop, which makes 6 steps and leaves x at (0 + 1) * 10 = 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlowTest,
    ::testing::Values(
        FlowCase{"x = 1\r\nx = 2\r\n", "x", 2, 2},
        // A false one-line if goes on to the next line within the same step.
        FlowCase{"if 0 then x = 5\r\nx = x + 1\r\n", "x", 1, 1},
        FlowCase{"if 1 then x = 5\r\nx = x + 1\r\n", "x", 6, 2},
        FlowCase{"if 0 then x = 1 else x = 2\r\n", "x", 2, 1},
        FlowCase{"if 1 then x = 1 else x = 2\r\ny = 1\r\n", "x", 1, 1},
        FlowCase{"if 0 then\r\nx = 1\r\nelse\r\nx = 2\r\nend\r\n", "x", 2, 3},
        FlowCase{"if 1 then\r\nx = 1\r\nelse\r\nx = 2\r\nend\r\n", "x", 1, 3},
        FlowCase{"if 0 then\r\nx = 1\r\nend\r\nx = x + 5\r\n", "x", 5, 2},
        FlowCase{"if 0 then // no\r\nx = 1\r\nend\r\n", "x", 0, 1},
        FlowCase{"if 1 then\r\nif 0 then\r\nx = 1\r\nend\r\nx = x + 2\r\nend\r\n", "x", 2, 4},
        // A for loop from 1 to 3 runs three times and leaves the variable at 4.
        FlowCase{"for i = 1 to 3\r\nn = n + 1\r\nnext\r\n", "n", 3, 8},
        FlowCase{"for i = 1 to 3\r\nnext\r\n", "i", 4, 5},
        FlowCase{"for i = 10 to 0 step -5\r\nn = n + i\r\nnext\r\n", "n", 15, 8},
        FlowCase{"for i = 1 to 5 step 0\r\nn = n + 1\r\nnext\r\nn = n + 10\r\n", "n", 11, 4},
        FlowCase{"while n < 3\r\nn = n + 1\r\nnext\r\n", "n", 3, 11},
        FlowCase{"for i = 1 to 9\r\nif i == 3 then break\r\nnext\r\n", "i", 3, 5},
        FlowCase{"for i = 1 to 4\r\nif i > 2 then continue\r\nn = n + 1\r\nnext\r\n", "n", 2, 8},
        FlowCase{"for i = 1 to 2\r\nfor j = 1 to 3\r\nn = n + 1\r\nnext\r\nnext\r\n", "n", 6, 20},
        FlowCase{"goto skip\r\nx = 1\r\nskip\r\nx = x + 2\r\n", "x", 2, 3},
        FlowCase{"call sub\r\nx = x * 10\r\nstop\r\nsub\r\nx = x + 1\r\nreturn\r\n", "x", 10, 6},
        FlowCase{"x = 1\r\nreturn\r\nx = 2\r\n", "x", 1, 2},
        FlowCase{"x = 1\r\nstop\r\nx = 2\r\n", "x", 1, 2},
        FlowCase{"x = 1\r\nnext x\r\nx = 2\r\n", "x", 2, 3},  // a statement with trailing tokens
        FlowCase{"x = 7\r\ny = 8", "y", 0, 2},                // the unclosed last line is not run
        FlowCase{"x = 1\r\ngoto nowhere\r\nx = 2\r\n", "x", 1, 2},
        FlowCase{"top\r\nn = n + 1\r\nif n < 3 then goto top\r\n", "n", 3, 9},
        FlowCase{"while n < 3 and m == 0\r\nn = n + 1\r\nnext\r\n", "n", 3, 11},
        FlowCase{"while 0\r\nn = 1\r\nnext\r\nn = n + 5\r\n", "n", 5, 3},
        FlowCase{"x = 4\r\nif x * 2 > 7 then y = 1 else y = 2\r\nz = 1\r\n", "y", 1, 2},
        FlowCase{"x = 3\r\nif x * 2 > 7 then y = 1 else y = 2\r\nz = 1\r\n", "y", 2, 3},
        FlowCase{"x = 3\r\nif abs(x) > 2 then y = abs(x) else y = 2\r\n", "y", 3, 2},
        FlowCase{"while max(n, 1) < 4\r\nn = n + (1)\r\nnext\r\n", "n", 4, 14},
        // Conditions and branches with functions of several arguments.
        FlowCase{"x = 3\r\nif min(x, 9) > 2 then y = abs(x)\r\n", "y", 3, 2},
        FlowCase{"x = 3\r\nif x then y = min(x, 2) else y = 0\r\n", "y", 2, 2},
        FlowCase{"x = 3\r\nif lerp(0.5, x, 1) < 1 then y = 1 else y = max(x, 7)\r\n", "y", 7, 2},
        FlowCase{"x = 3\r\nif x then\r\ny = 1\r\nend\r\nif x - 3 then\r\ny = 2\r\nend\r\n", "y", 1,
                 5},
        // A function of several arguments inside brackets, or as another function's argument,
        // is applied at its ")"; each line starts from 9 to show a line that assigns nothing.
        FlowCase{"lift = 50\r\nlift = min(max(lift, 0), 36)\r\n", "lift", 36, 2},
        FlowCase{"lift = -5\r\nlift = min(max(lift, 0), 36)\r\n", "lift", 0, 2},
        FlowCase{"lift = 20\r\nlift = min(max(lift, 0), 36)\r\n", "lift", 20, 2},
        FlowCase{"y = 9\r\na = 3\r\ny = sin(min(a, 1))\r\n", "y", std::sin(1.0f), 3},
        FlowCase{"y = 9\r\na = 3\r\ny = (min(a, 5) + 1)\r\n", "y", 4, 3},
        FlowCase{"y = 9\r\na = 3\r\ny = -(min(a, 4))\r\n", "y", -3, 3},
        // Outside brackets min meets max at the line end, before max is a value: 0.
        FlowCase{"y = 9\r\na = 3\r\ny = min(a, max(2, 3))\r\n", "y", 0, 3},
        // The bracket around the list stays for its own ")", the last argument is reduced
        // before the function, and what comes before the function in the bracket after it.
        FlowCase{"y = 9\r\na = 3\r\ny = (min(a, 5) + 1) * 2\r\n", "y", 8, 3},
        FlowCase{"y = 9\r\na = 3\r\ny = sin(min(a, 1)) + 1\r\n", "y", std::sin(1.0f) + 1, 3},
        FlowCase{"y = 9\r\na = 3\r\ny = min(max(a, 2 * a), 100)\r\n", "y", 6, 3},
        FlowCase{"y = 9\r\na = 3\r\ny = (a + max(a, 7) * 2)\r\n", "y", 17, 3},
        FlowCase{"y = 9\r\na = 3\r\nif (min(a, 5) > 4) then\r\ny = 1\r\nend\r\n", "y", 9, 3}),
    NamedByCase());

TEST(Execution, FreshProgramEndsAtOnce) {
  TestHost host;
  auto p = make_program(&host);
  EXPECT_EQ(p->variable_count, 0);
  EXPECT_EQ(p->line_count, 0);
  EXPECT_EQ(p->pc, 0);
  EXPECT_FALSE(p->step(false));
}

// The step that runs stop still counts as a step done, and only the following one reports the end.
// This is why the flow cases with stop count it.
TEST(Execution, StopReturnsTrueOnceThenFalse) {
  TestHost host;
  auto p = make_program(&host);
  load_text(*p, "stop\r\nx = 1\r\n");
  EXPECT_TRUE(p->step(false));
  EXPECT_FALSE(p->step(false));
  EXPECT_FALSE(p->step(false));
  EXPECT_EQ(value_of(*p, "x"), 0.0f);
}

// Loading itself performs a reset, which the status text, the single path clear and the start tick
// show. A reset moves execution back to the start but leaves the variables alone, so the second
// run adds 1 to the 1 left by the first.
TEST(Execution, ResetRestartsAndKeepsVariables) {
  TestHost host;
  auto p = make_program(&host);
  host.clock = 77;
  load_text(*p, "x = x + 1\r\n");
  EXPECT_EQ(host.status, "program reset");
  EXPECT_EQ(host.path_clears, 1);
  EXPECT_EQ(p->start_tick, 77u);
  run_to_end(*p);
  p->reset();
  run_to_end(*p);
  EXPECT_EQ(value_of(*p, "x"), 2.0f);
}

TEST(Execution, MissingLabelStopsWithErrorLine) {
  TestHost host;
  auto p = make_program(&host);
  load_text(*p, "x = 1\r\ngoto nowhere\r\nx = 2\r\n");
  // Loading writes to the log as well, so it is emptied here to leave only what the run itself
  // logs.
  host.log.clear();
  run_to_end(*p);
  // The literal is split because a hex escape takes in as many hex digits as follow. Joined, the E
  // of "Error" would become part of the escape.
  EXPECT_EQ(host.log, std::vector<std::string>{"\x15"
                                               "Error: label not found on line 1"});
}

// Each round enters a for and a while loop and then jumps out of both without reaching their next
// lines. Frames left behind by 3000 such jumps would pile up to 6000, so the loop stack has to be
// cut back or reused when the loops are entered again. The run ends when n reaches 3001, the first
// value above 3000.
TEST(Execution, GotoOutOfLoopsDoesNotLeakFrames) {
  TestHost host;
  auto p = make_program(&host);
  load_text(*p,
            "top\r\nn = n + 1\r\nif n > 3000 then stop\r\nfor i = 1 to 5\r\nwhile 1\r\n"
            "goto top\r\nnext\r\nnext\r\n");
  run_to_end(*p, 100000);
  EXPECT_EQ(value_of(*p, "n"), 3001.0f);
  EXPECT_LE(p->loop_count, 2);
}

// The routine calls itself and never returns, so the call stack fills. The count has to stop
// exactly at kStackEntries, without writing past it, and the program has to end with a single
// error line, not one for each further attempt.
TEST(Execution, RunawayRecursionStopsWithErrorLine) {
  TestHost host;
  auto p = make_program(&host);
  load_text(*p, "sub\r\ncall sub\r\n");
  host.log.clear();
  run_to_end(*p, 100000);
  EXPECT_EQ(p->call_count, kStackEntries);
  ASSERT_EQ(host.log.size(), 1u);
  EXPECT_EQ(host.log[0],
            "\x15"
            "Error: too many nested calls on line 1");
}

// One-line ifs have no end line to close them. If every true one left an entry for good, 5000
// rounds would leave 5000 entries, so the if stack has to stay within its bound while the loop
// still does all its work.
TEST(Execution, ManyTrueOneLineIfsKeepRunning) {
  TestHost host;
  auto p = make_program(&host);
  load_text(*p, "for i = 1 to 5000\r\nif 1 then n = n + 1\r\nnext\r\n");
  run_to_end(*p, 100000);
  EXPECT_EQ(value_of(*p, "n"), 5000.0f);
  EXPECT_LE(p->if_count, kStackEntries);
}

struct WaitCase {
  float rate;
  uint32_t real_ms;  // how long "wait 1" lasts
};
void PrintTo(const WaitCase& c, std::ostream* os) { *os << "rate " << c.rate; }

class WaitTest : public ::testing::TestWithParam<WaitCase> {};

// A wait stores the tick at which it is due in wake_time, and 0 there means that no wait is
// running. Steps during the wait return true without running a line, so the caller keeps stepping.
// The wait is over only when the clock has passed the due tick, and the next line needs one more
// step after that.
TEST_P(WaitTest, WaitLastsSecondsOverRate) {
  TestHost host;
  host.rate = GetParam().rate;
  host.clock = 1000;
  auto p = make_program(&host);
  load_text(*p, "wait 1\r\nx = 1\r\n");
  ASSERT_TRUE(p->step(false));  // starts the wait
  EXPECT_EQ(p->wake_time, 1000u + GetParam().real_ms);
  EXPECT_EQ(p->current_line, 0);
  host.clock = 1000 + GetParam().real_ms;
  EXPECT_TRUE(p->step(false));  // still waiting at the very millisecond
  EXPECT_EQ(p->wake_time, 1000u + GetParam().real_ms);
  host.clock += 1;
  EXPECT_TRUE(p->step(false));  // the wait ends; this call runs nothing
  EXPECT_EQ(p->wake_time, 0u);
  EXPECT_EQ(value_of(*p, "x"), 0.0f);
  EXPECT_TRUE(p->step(false));
  EXPECT_EQ(value_of(*p, "x"), 1.0f);
}

// The duration is 1000 ms divided by the rate, with the fraction dropped: 1000 / 12 = 83.3 gives
// 83. A rate below 1 does not stretch the wait, so 0.5 still gives 1000 and not 2000.
INSTANTIATE_TEST_SUITE_P(Rates, WaitTest,
                         ::testing::Values(WaitCase{1.0f, 1000}, WaitCase{4.0f, 250},
                                           WaitCase{12.0f, 83}, WaitCase{0.5f, 1000}),
                         NamedByCase());

TEST(Execution, WaitOfZeroEndsAtNextTick) {
  TestHost host;
  // A clock other than 0 keeps the due tick of a zero wait, here 10, apart from the 0 that means
  // no wait.
  host.clock = 10;
  auto p = make_program(&host);
  load_text(*p, "wait 0\r\nx = 1\r\n");
  p->step(false);
  EXPECT_TRUE(p->step(false));
  EXPECT_NE(p->wake_time, 0u);
  host.clock = 11;
  p->step(false);
  EXPECT_EQ(p->wake_time, 0u);
}

// A block between >>> and <<< lets one update run up to 256 lines. After the first two lines, the
// other 254 of the first update make 127 pairs of body and next, so n is 127. The whole block is a
// little over 2000 lines, and in portions of 256 that takes 8 updates. The line after <<< has to
// wait for an update of its own.
TEST(Execution, BlockRunsManyLinesInOneUpdateUpToItsLimit) {
  TestHost host;
  auto p = make_program(&host);
  load_text(*p, ">>>\r\nfor i = 1 to 1000\r\nn = n + 1\r\nnext\r\n<<<\r\ndone = 1\r\n");
  EXPECT_TRUE(p->run_update());
  // 256 lines: the >>> line, the for line, then body and next lines in turn.
  EXPECT_EQ(value_of(*p, "n"), 127.0f);
  EXPECT_TRUE(p->block_mode);
  // The count starts at 1 because the update above already belongs to the block. The limit of 100
  // keeps a block that never closes from hanging the test.
  int updates = 1;
  while (p->block_mode && updates < 100) {
    p->run_update();
    ++updates;
  }
  EXPECT_EQ(value_of(*p, "n"), 1000.0f);
  EXPECT_EQ(updates, 8);
  EXPECT_EQ(value_of(*p, "done"), 0.0f);
  p->run_update();  // outside the block one line per update
  EXPECT_EQ(value_of(*p, "done"), 1.0f);
}

TEST(Execution, OneLinePerUpdateOutsideBlocks) {
  TestHost host;
  auto p = make_program(&host);
  load_text(*p, "n = n + 1\r\nn = n + 1\r\n");
  EXPECT_TRUE(p->run_update());
  EXPECT_EQ(value_of(*p, "n"), 1.0f);
}

// A variable printed alone comes with its name, other values come as bare numbers with two
// decimals. The %d in the string has to come out as it stands, which shows that script text is not
// used as a format.
TEST(Execution, PrintTexts) {
  TestHost host;
  auto p = make_program(&host);
  load_text(*p,
            "a = 2.5\r\nprint 3\r\nprint a\r\nprint \"hello %d\"\r\nprint a + 1\r\n"
            "print (a + 1)\r\nprint var(1023)\r\nprint #a\r\n");
  host.log.clear();
  run_to_end(*p);
  EXPECT_EQ(host.log,
            (std::vector<std::string>{"3.00", "a = 2.50", "hello %d", "3.50", "0.00", "0.00"}));
}

// Slot 500 has no name, so the expression stack is filled by hand: emptied first, then the print
// keyword and a reference to the slot. With no name to show, the output falls back to the index.
TEST(Execution, PrintOfVariableBeyondTheNamedOnes) {
  TestHost host;
  auto p = make_program(&host);
  load_text(*p, "x = 1\r\n");
  p->variable_values[500] = 1.5f;
  p->expr_count = 0;
  p->push_token(KW_PRINT);
  p->push_reference(500);
  p->evaluate(false, false);
  EXPECT_EQ(host.log.back(), "var[500] = 1.50");
}

TEST(Execution, LoadAsksTheHost) {
  TestHost host;
  auto p = make_program(&host);
  load_text(*p, "load \"other.txt\"\r\n");
  run_to_end(*p);
  EXPECT_EQ(host.loaded, "other.txt");
  EXPECT_EQ(host.log.back(), "Loading other.txt");
}

TEST(Execution, BeepAndPropertiesReachTheHost) {
  TestHost host;
  host.property_value = 103.0f;
  auto p = make_program(&host);
  load_text(*p, "beep\r\ny = arm.x\r\n");
  run_to_end(*p);
  EXPECT_EQ(host.robot_beeps, 1);
  EXPECT_EQ(value_of(*p, "y"), 103.0f);
}

// Debug mode logs the stack before each reduction and once more when it is empty. The product goes
// first, 3.00 * 0.00, then the sum, then the assignment. The unset a shows as its value 0.00,
// while y, the target, shows as its name.
TEST(Execution, DebugDumpText) {
  TestHost host;
  auto p = make_program(&host);
  load_text(*p, "y = 2 + 3 * a\r\n");
  host.log.clear();
  p->step(true);
  EXPECT_EQ(host.log,
            (std::vector<std::string>{"000 - y = 2.00 + 3.00 * 0.00", "000 - y = 2.00 + 0.00",
                                      "000 - y = 2.00", "000 -"}));
}

TEST(Execution, DebugDumpOfStringsAndUnnamedVariables) {
  TestHost host;
  auto p = make_program(&host);
  // The line is loaded only so that string 0 exists for push_string below. It is never stepped.
  load_text(*p, "print \"hi\"\r\n");
  p->expr_count = 0;
  p->push_token(KW_PRINT);
  p->push_string(0);
  p->push_reference(900);
  p->dump_stack();
  EXPECT_EQ(host.log.back(), "000 - print hi var[900]");
}

}  // namespace

namespace {

// Assignment lines of values and binary operators run without the expression stack; debug runs
// always reduce the stack. Both must give the same value and read the same properties in the
// same order: each property's value tells which it is and how many were read before it.
class PropertyHost : public TestHost {
 public:
  // The current read is recorded before the value is made, so the first read already adds 16.
  // Output 0 with property 1 gives 0.25 + 16 = 16.25 when read first and 32.25 when read second,
  // so swapping two reads changes the result as well as the list of calls.
  float get_property(int output_variable, int property_variable) override {
    calls.push_back(output_variable * 100 + property_variable);
    return static_cast<float>(output_variable) + 0.25f * static_cast<float>(property_variable) +
           16.0f * static_cast<float>(calls.size());
  }
  std::vector<int> calls;
};

struct SimpleRun {
  float value;
  std::vector<int> calls;
  bool simple;
};

// Runs one line after four fixed assignments and returns the final y, the property reads in order
// and whether the line was marked simple. The 1 given to y beforehand serves lines such as "y += a
// * b" and shows when an if assigns nothing.
SimpleRun run_line(const std::string& line, bool debug) {
  PropertyHost host;
  host.record_log = false;
  host.clock = 2750;
  auto p = make_program(&host);
  load_text(*p, "a = 3\r\nb = 5\r\nc = 0.5\r\ny = 1\r\n" + line + "\r\n");
  bool simple = p->line_is_simple[4] != 0;
  // Moving the clock after loading gives time and ticks different values: time is (4000 - 2750) /
  // 1000 = 1.25 and ticks is 4000. A mix-up of the two would otherwise be easy to miss.
  host.clock = 4000;
  while (p->step(debug)) {
  }
  return {value_of(*p, "y"), host.calls, simple};
}

// Both runs draw the same random numbers.
void expect_same_as_the_stack(const char* line) {
  uint32_t state = qv_rand_state();
  SimpleRun fast = run_line(line, false);
  qv_set_rand_state(state);
  SimpleRun stack = run_line(line, true);
  // NaN is not equal to itself, so a plain comparison would fail even when both runs agree. A line
  // such as "y = a / 0 - a / 0" can lead here.
  if (std::isnan(stack.value)) {
    EXPECT_TRUE(std::isnan(fast.value)) << line;
  } else {
    EXPECT_EQ(fast.value, stack.value) << line;
  }
  EXPECT_EQ(fast.calls, stack.calls) << line;
}

class SimpleLineTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SimpleLineTest, SameValueAsTheStack) {
  // This check gives the comparison its meaning: a line not marked simple would go through the
  // stack in both runs and prove nothing about the shortcut.
  EXPECT_TRUE(run_line(GetParam(), false).simple) << GetParam();
  expect_same_as_the_stack(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimpleLineTest,
    ::testing::Values(
        "y = a * b + c - 1", "y = a - b - c - 1", "y = a / b / c", "y = 2 ^ 3 ^ 2",
        "y = a + b * c ^ 2 - a % 2", "y = a < b == 1", "y = a < b and b < c", "y = a > b or c",
        "y = a & b | 8 << 2 >> 1", "y = 1 << 33 + a", "y += a * b", "y -= a - b", "y *= b + c",
        "y /= c * a", "y = a == 3 + c - 0.5", "y = a != b * 0.6", "y = a >= b - 2 and c <= 1",
        "y = 0.1 + 0.2 == 0.3", "y = a / 0 - a / 0", "y = y + y * y - y / y",
        "y = a * b * c * a * b * c + a - b + c - a + b - c", "y = sin(a) + min(a, b) * abs(c)",
        "y = a ^ min(b, c)", "y = min(a, b) ^ c", "y = lerp(c, a, b) - atan2(a, b)",
        "y = var(a) + (b) * !(c) - ~(a)", "y = sqrt(c) % int(b)",
        "y = max(a, 2) >= min(b, 9) and cos(c) < 1", "y = asin(c) + acos(c) + atan(a) + tan(c)",
        "y = var(2000) + var(c)", "y = a - min(b, 1) - max(c, 0) ^ 2 ^ abs(a)",
        // properties, signs, steady nullary keywords and runs in brackets
        "y = a.b", "y = c - a.b * 2 + b.c ^ 2", "y = a ^ b.c ^ a", "y += -a.c", "y = -a ^ 2",
        "y = a * -b ^ 2 - -c", "y = +a - +b", "y = -(a - b) * c", "y = a - (b.c + 1) * 0.15",
        "y = ((a + b) * (c - a)) ^ (b % 3)", "y = -sin(a * 0.7) - (c)",
        "y = abs(a.c) + sqrt(abs(-b))", "y = var(a + 1) - var(-(c))",
        "y = c * sin(time * 0.7) - (a.b - b) * 0.15", "y = time - ticks / 1000 + true - false",
        "y = -time ^ 2", "y = min(a, 2) * (b - c) + max(c, b) ^ -a", "y = (a < b) + (c == 0.5)",
        "if -a.b < c - 20 then y = a.c", "if (time - a) * 2 > ticks / 1000 then y = 7"),
    NamedByCase());

// Lines that look like runs but that the stack reduces in another order: they must keep the
// stack's value and order of property reads, whichever way they run.
class StackOrderLineTest : public ::testing::TestWithParam<const char*> {};

// The simple mark is not checked here, since either way of running is allowed as long as the value
// and the order of reads match. The case with two rand calls also needs the generator state to be
// put back between the runs.
TEST_P(StackOrderLineTest, SameValueAndPropertyOrderAsTheStack) {
  expect_same_as_the_stack(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, StackOrderLineTest,
                         ::testing::Values("y = a.c + (b.a)", "y = (a.c) + (b.a)",
                                           "y = (a.b + (b.c)) - c.a", "y = min(max(a, 0), 2)",
                                           "y = (min(a, b) + c)", "y = sin(min(a, b))",
                                           "y = -(min(a, b))", "y = a + rand - rand", "y = - -a",
                                           "y = a.b.c"),
                         NamedByCase());

}  // namespace

namespace {

// A jump at then or else that leads back before the line end it skips: each step still returns,
// and the program stops with an error line naming the line the step ran.
class EndlessLineTest : public ::testing::TestWithParam<const char*> {};

// The three steps are n = 0, the while line and the if line. The jump from the if line never
// brings that step to a line end, so it has to be broken off from inside, as the limit of 100
// counts only steps that return.
TEST_P(EndlessLineTest, StepReturnsAndStopsWithErrorLine) {
  for (int debug = 0; debug < 2; ++debug) {
    TestHost host;
    auto p = make_program(&host);
    load_text(*p, GetParam());
    host.log.clear();
    int steps = 0;
    while (steps < 100 && p->step(debug == 1)) ++steps;
    EXPECT_EQ(steps, 3) << GetParam() << debug;
    EXPECT_EQ(host.log.back(),
              "\x15"
              "Error: line never reaches its end on line 2")
        << GetParam() << debug;
    // n stays 0 because the else branch, the only place that changes it, must not run.
    EXPECT_EQ(value_of(*p, "n"), 0.0f) << GetParam() << debug;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndlessLineTest,
    ::testing::Values("n = 0\r\nwhile n < 3\r\nif 1 then continue else n = n + 1\r\nnext\r\n",
                      "n = 0\r\nwhile n < 3\r\nif 1 then next else n = n + 1\r\nnext\r\n",
                      "n = 0\r\nwhile 1\r\nif 1 then continue else n = n + 1\r\nnext\r\n"),
    NamedByCase());

// x = a + a + ... with as many terms as given, or an if with that sum as its condition.
std::string long_sum(int terms) {
  std::string sum = "a";
  for (int k = 1; k < terms; ++k) sum += " + a";
  return sum;
}

struct LongLineCase {
  std::string line;
  float x;
  bool error;  // "expression too long"
};
// Prints only the start and the length, because the lines run to thousands of characters. The
// first case shows as "x = a + " with 2045 characters.
void PrintTo(const LongLineCase& c, std::ostream* os) {
  *os << c.line.substr(0, 8) << " of " << c.line.size() << " characters";
}

class LongLineTest : public ::testing::TestWithParam<LongLineCase> {};

TEST_P(LongLineTest, NormalAndDebugRunsAgree) {
  const LongLineCase& c = GetParam();
  for (int debug = 0; debug < 2; ++debug) {
    TestHost host;
    auto p = make_program(&host);
    load_text(*p, "a = 1\r\n" + c.line + "\r\n");
    host.log.clear();
    while (p->step(debug == 1)) {
    }
    // Only the last log entry is compared, since a debug run also logs its stack dumps. The test
    // for an empty log comes first because back() on an empty vector is undefined.
    bool error = !host.log.empty() && host.log.back() ==
                                          "\x15"
                                          "Error: expression too long on line 1";
    // After an error x has to be 0: neither a partial sum nor the then branch may reach it. With
    // 511 terms of 1 the sum is exactly 511, so plain equality is enough.
    EXPECT_EQ(value_of(*p, "x"), c.x) << c.line.size() << " debug " << debug;
    EXPECT_EQ(error, c.error) << c.line.size() << " debug " << debug;
  }
}

// The stack holds 1024 entries: "x", "=" and 511 terms with their operators fill 1023.
INSTANTIATE_TEST_SUITE_P(
    Cases, LongLineTest,
    ::testing::Values(LongLineCase{"x = " + long_sum(511), 511, false},
                      LongLineCase{"x = " + long_sum(600), 0, true},
                      LongLineCase{"if " + long_sum(511) + " then x = 1", 1, false},
                      LongLineCase{"if " + long_sum(600) + " then x = 1", 0, true}),
    NamedByCase());

}  // namespace
