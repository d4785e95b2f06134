// Cutting text into tokens, classifying them, labels, line tables and nesting depths.

#include <gtest/gtest.h>

#include "support/case_names.h"

#include <cstdio>
#include <ostream>
#include <string>

#include "program_test_host.h"

namespace {

// The token stream as text: names for keywords and variables, numbers (hexadecimal with "h"),
// strings in quotes, ";" for each line end.
std::string render_tokens(const Program& p) {
  // For variables, constants and strings, subtracting the base of the token's kind gives its index
  // in the matching table of the program. A keyword token indexes g_keywords directly.
  std::string out;
  for (int k = 0; k < p.token_count; ++k) {
    Token t = p.tokens[k];
    char piece[200];
    // Tested before the keywords because entry 0 of g_keywords is "null": a lookup would print
    // that name instead of the line end.
    if (t == 0) {
      snprintf(piece, sizeof piece, ";");
    } else if (is_keyword_token(t)) {
      snprintf(piece, sizeof piece, "%s", g_keywords[t]);
    } else if (is_variable_token(t)) {
      snprintf(piece, sizeof piece, "%s", p.variable_names[t - kTokenVariable]);
    } else if (is_constant_token(t)) {
      int c = t - kTokenConstant;
      // The flag changes only the prefix and the value stays decimal, so 0x1F is rendered as h31.
      snprintf(piece, sizeof piece, "%s%g", p.constant_is_hex[c] ? "h" : "", p.constant_values[c]);
    } else {
      snprintf(piece, sizeof piece, "'%s'", p.strings[t - kTokenString]);
    }
    if (!out.empty()) out += ' ';
    out += piece;
  }
  return out;
}

struct TokenCase {
  const char* source;
  const char* tokens;
};
void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.source; }

class TokenizerTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizerTest, CompilesToTokens) {
  TestHost host;
  auto program = make_program(&host);
  load_text(*program, GetParam().source);
  EXPECT_EQ(render_tokens(*program), GetParam().tokens) << GetParam().source;
}

// Some inputs lose characters: 0X1F gives 0, since only a lower-case x starts a hexadecimal
// number, and 12ab gives 12. The word null yields token 0, the same as a line end, hence the two ;
// for x null. A comment stays in the stream as a string with its slashes, and a last line without
// a line end gets no closing ;.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenizerTest,
    ::testing::Values(TokenCase{"x = 5\r\n", "x = 5 ;"}, TokenCase{"x=-1\r\n", "x = - 1 ;"},
                      TokenCase{"a<=b\r\n", "a <= b ;"}, TokenCase{"a==b\r\n", "a == b ;"},
                      TokenCase{"a+=b\r\n", "a += b ;"},
                      TokenCase{"a+-b\r\n", "a b ;"},  // "+-" is a syntax error and dropped
                      TokenCase{"(x)\r\n", "( x ) ;"}, TokenCase{"((x))\r\n", "( ( x ) ) ;"},
                      TokenCase{"x1=0x1F\r\n", "x1 = h31 ;"}, TokenCase{"y=0X1F\r\n", "y = 0 ;"},
                      TokenCase{"y=1.5e3\r\n", "y = 1500 ;"}, TokenCase{"y=12ab\r\n", "y = 12 ;"},
                      TokenCase{"y=arm.x\r\n", "y = arm . x ;"},
                      TokenCase{"y=a.b.c\r\n", "y = a . b . c ;"},
                      TokenCase{"y=#a\r\n", "y = # a ;"}, TokenCase{"Print x\r\n", "Print x ;"},
                      TokenCase{"a|b\r\n", "a | b ;"}, TokenCase{"x null\r\n", "x ; ;"},
                      TokenCase{"_x .5\r\n", ";"}, TokenCase{"print \"==x\"\r\n", "print 'x' ;"},
                      TokenCase{"print \"a\"b\r\n", "print 'a' ;"},
                      TokenCase{"print \" hello world \"\r\n", "print ' hello world ' ;"},
                      TokenCase{"x = 1 // set x\r\n", "x = 1 '// set x' ;"},
                      TokenCase{"//\r\n", "'//' ;"},
                      TokenCase{"// caf\xc3\xa9 au lait\r\n", "'// caf\xc3\xa9 au lait' ;"},
                      TokenCase{"a\nb\n", "a ; b ;"}, TokenCase{"a\rb\r", "a ; b ;"},
                      TokenCase{"a\r\n\r\nb\r\n", "a ; ; b ;"}, TokenCase{"a\n\nb", "a ; ; b"},
                      TokenCase{"a\tb\x01"
                                "c\xff"
                                "d\r\n",
                                "a b c d ;"}),
    NamedByCase());

TEST(Tokenizer, LineStartsOfFirstLine) {
  TestHost host;
  auto p = make_program(&host);
  load_text(*p, "x = 5\r\ny = 6\r\n");
  ASSERT_EQ(p->line_count, 2);
  EXPECT_EQ(p->line_starts[0], 0);
  EXPECT_EQ(p->line_starts[1], 4);
  EXPECT_EQ(p->line_starts[2], 8);
}

TEST(Tokenizer, SyntaxErrorGoesToOutputAndLog) {
  TestHost host;
  auto p = make_program(&host);
  p->clear();
  const char* text = "a+-b\r\n";
  p->set_source(text, 6);
  p->compile();
  EXPECT_STREQ(p->output, "001 - syntax error +-\r\n");
  ASSERT_GE(host.log.size(), 1u);
  EXPECT_EQ(host.log[0],
            "\x15"
            "Error: syntax error +- on line 0");
}

// Positions are token indexes. The lines before loop take 2, 4, 2 and 2 tokens, which puts loop at
// 10; its own two and the three of goto loop put the second start at 15. The name x, which is not
// a label, keeps -1.
TEST(Tokenizer, LabelsAreLinesHoldingOnlyAName) {
  TestHost host;
  auto p = make_program(&host);
  load_text(*p, "start\r\nx = 1\r\n5\r\n// c\r\nloop\r\ngoto loop\r\nstart\r\n");
  int start = p->find_variable("start");
  int loop = p->find_variable("loop");
  int x = p->find_variable("x");
  EXPECT_EQ(p->label_positions[start], 15);  // a later label line replaces an earlier one
  EXPECT_EQ(p->label_positions[loop], 10);
  EXPECT_EQ(p->label_positions[x], -1);
}

TEST(Tokenizer, LabelOnFirstLineIsALabel) {
  TestHost host;
  auto p = make_program(&host);
  load_text(*p, "top\r\ngoto top\r\n");
  // 0 is a valid position, so a missing label can only be told by -1.
  EXPECT_EQ(p->label_positions[p->find_variable("top")], 0);
  EXPECT_TRUE(host.log.empty());  // the check finds it
}

struct DepthCase {
  const char* source;
  std::vector<int> depths;
};
void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.source; }

class DepthTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(DepthTest, NestingDepthOfEachLine) {
  TestHost host;
  auto p = make_program(&host);
  load_text(*p, GetParam().source);
  // Stops here on a mismatch, as the loop below could otherwise index past the end of depths.
  ASSERT_EQ(p->line_count, static_cast<int>(GetParam().depths.size())) << GetParam().source;
  for (int line = 0; line < p->line_count; ++line) {
    EXPECT_EQ(p->line_depths[line], GetParam().depths[line])
        << GetParam().source << " line " << line;
  }
}

// Lines that open, divide or close a block stand at the outer depth and only the body is one
// deeper, so if, else and end give 0 around bodies at 1. A statement after then on the same line
// opens no block, but a comment there does not count as a statement.
INSTANTIATE_TEST_SUITE_P(
    Cases, DepthTest,
    ::testing::Values(DepthCase{"if a then b = 1\r\nc = 2\r\n", {0, 0}},
                      DepthCase{"if a then\r\nb = 1\r\nend\r\nc = 2\r\n", {0, 1, 0, 0}},
                      DepthCase{"if a then // note\r\nb = 1\r\nend\r\n", {0, 1, 0}},
                      DepthCase{"if a then\r\nb = 1\r\nelse\r\nb = 2\r\nend\r\n", {0, 1, 0, 1, 0}},
                      DepthCase{"for i = 1 to 3\r\nwhile a\r\nb = 1\r\nnext\r\nnext\r\nc = 1\r\n",
                                {0, 1, 2, 1, 0, 0}},
                      DepthCase{"if a then b = 1 else b = 2\r\nc = 1\r\n", {0, 0}}),
    NamedByCase());

TEST(Tokenizer, OverlongAndOversizedTextStaysBounded) {
  TestHost host;
  auto p = make_program(&host);
  std::string long_string = "print \"" + std::string(500, 'q') + "\"\r\n";
  load_text(*p, long_string);
  ASSERT_EQ(p->string_count, 1);
  EXPECT_EQ(std::string(p->strings[0]), std::string(119, 'q'));
  std::string long_name = std::string(300, 'n') + " = 1\r\n";
  // load_text clears the program but not the host's record, so without this log[0] below could
  // come from the first load.
  host.log.clear();
  load_text(*p, long_name);
  // Unlike the string, which is cut to 119 characters, an overlong name is refused: no variable is
  // made for it.
  EXPECT_EQ(p->variable_count, 0);
  ASSERT_FALSE(host.log.empty());
  EXPECT_NE(host.log[0].find("name too long"), std::string::npos);
}

TEST(Tokenizer, CompilingTwiceAppends) {
  TestHost host;
  auto p = make_program(&host);
  load_text(*p, "x = 1\r\n");
  p->set_source("y = 2\r\n", 7);
  p->compile();
  EXPECT_EQ(render_tokens(*p), "x = 1 ; y = 2 ;");
  EXPECT_EQ(p->robot_variable_count, 1);
}

}  // namespace

namespace {

// Tokens index g_keywords directly, so a keyword inserted in the middle shifts the numbers of
// those after it. The names checked here pin positions along the table.
TEST(KeywordTable, NamesAndFlags) {
  EXPECT_STREQ(g_keywords[0], "null");
  EXPECT_STREQ(g_keywords[43], "|");
  EXPECT_STREQ(g_keywords[79], "target");
  EXPECT_EQ(g_keyword_flags[KW_PRINT], 0x281u);
  EXPECT_EQ(g_keyword_flags[KW_NEXT], 0x51u);
  EXPECT_EQ(g_keyword_flags[KW_PLUS], 0x364u);
  EXPECT_EQ(g_keyword_flags[KW_DOT], 0x376u);
  EXPECT_EQ(g_keyword_flags[KW_INC], 0x146u);
  EXPECT_EQ(g_keyword_flags[KW_ASSIGN], 0x341u);
  EXPECT_EQ(g_keyword_flags[KW_RAND], 0x406u);
  EXPECT_EQ(g_keyword_flags[KW_OPEN], 0x30u);
  EXPECT_EQ(token_flags(kTokenVariable + 3), 0u);
  for (int k = 0; k < kKeywordCount; ++k) {
    // Starting at k + 1 compares each pair once. A name present twice would stand for two
    // different tokens.
    for (int j = k + 1; j < kKeywordCount; ++j) EXPECT_STRNE(g_keywords[k], g_keywords[j]);
  }
}

}  // namespace
