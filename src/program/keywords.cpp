/*
 * Holds the two parallel tables that define the language's words: the spelling of each token code
 * and one packed flag word for it. Both are indexed by the same code, so a row's position is its
 * meaning and must agree with the Keyword enum. token_flags() reads the second table for codes 1
 * to 79 and answers 0 for other codes. The data is constant and needs no setup call.
 */
#include "program/keywords.h"

// Each row has room for 9 characters and the terminating zero; the longest words here, such as
// "continue", use 8. "+" stands at index 35, which is KW_PLUS, so a word inserted in the middle
// shifts every later code.
const char g_keywords[kKeywordCount][kKeywordChars] = {
    "null", "beep",  "reset",  ">>>",      "<<<",   "print",  "load",     "if",     "then",
    "else", "end",   "for",    "to",       "next",  "step",   "while",    "goto",   "stop",
    "wait", "call",  "return", "continue", "break", "==",     "!=",       ">",      "<",
    ">=",   "<=",    "and",    "or",       "not",   "(",      ")",        ",",      "+",
    "-",    "*",     "/",      "^",        "%",     ".",      "&",        "|",      "<<",
    ">>",   "!",     "~",      "abs",      "int",   "sqrt",   "sin",      "cos",    "tan",
    "asin", "acos",  "atan2",  "atan",     "min",   "max",    "lerp",     "var",    "#",
    "++",   "--",    "=",      "+=",       "-=",    "*=",     "/=",       "rand",   "randx",
    "time", "ticks", "true",   "false",    "axis",  "button", "joystick", "target",
};

namespace {
// Each argument must already sit inside its own mask, since the parts are simply or-ed together.
// For "+", 4 | 0x60 | 0x300 gives 0x364.
constexpr uint32_t f(uint32_t precedence, uint32_t cls, uint32_t kind) {
  return precedence | cls | kind;
}
}  // namespace

// A dropped row still compiles: later flags move up by one and the last entry becomes 0. An
// all-zero row, as for "then", looks the same through token_flags() as a code that is no keyword.
const uint32_t g_keyword_flags[kKeywordCount] = {
    f(0, 0, 0),         // null
    f(0, 0, 0),         // beep
    f(0, 0, 0),         // reset
    f(0, 0, 0),         // >>>
    f(0, 0, 0),         // <<<
    f(1, 0x80, 0x200),  // print
    f(1, 0, 0x200),     // load
    f(1, 0, 0x200),     // if
    f(0, 0, 0),         // then
    f(0, 0, 0),         // else
    f(0, 0, 0),         // end
    f(0, 0, 0),         // for
    f(1, 0, 0x200),     // to
    f(1, 0x50, 0),      // next
    f(1, 0, 0x200),     // step
    f(1, 0, 0x200),     // while
    f(1, 0x80, 0x200),  // goto
    f(1, 0x50, 0),      // stop
    f(1, 0, 0x200),     // wait
    f(1, 0x80, 0x200),  // call
    f(1, 0x50, 0),      // return
    f(1, 0x50, 0),      // continue
    f(1, 0x50, 0),      // break
    f(3, 0, 0x300),     // ==
    f(3, 0, 0x300),     // !=
    f(3, 0, 0x300),     // >
    f(3, 0, 0x300),     // <
    f(3, 0, 0x300),     // >=
    f(3, 0, 0x300),     // <=
    f(2, 0, 0x300),     // and
    f(2, 0, 0x300),     // or
    f(2, 0, 0x200),     // not
    f(0, 0x30, 0),      // (
    f(0, 0x30, 0),      // )
    f(0, 0x30, 0),      // ,
    f(4, 0x60, 0x300),  // +
    f(4, 0x60, 0x300),  // -
    f(5, 0, 0x300),     // *
    f(5, 0, 0x300),     // /
    f(6, 0, 0x300),     // ^
    f(6, 0, 0x300),     // %
    f(6, 0x70, 0x300),  // .
    f(6, 0, 0x300),     // &
    f(6, 0, 0x300),     // |
    f(6, 0, 0x300),     // <<
    f(6, 0, 0x300),     // >>
    f(6, 0, 0x200),     // !
    f(6, 0, 0x200),     // ~
    f(6, 0, 0x200),     // abs
    f(6, 0, 0x200),     // int
    f(6, 0, 0x200),     // sqrt
    f(6, 0, 0x200),     // sin
    f(6, 0, 0x200),     // cos
    f(6, 0, 0x200),     // tan
    f(6, 0, 0x200),     // asin
    f(6, 0, 0x200),     // acos
    f(6, 0, 0x200),     // atan2
    f(6, 0, 0x200),     // atan
    f(6, 0, 0x200),     // min
    f(6, 0, 0x200),     // max
    f(6, 0, 0x200),     // lerp
    f(6, 0, 0x200),     // var
    f(6, 0x80, 0x200),  // #
    f(6, 0x40, 0x100),  // ++
    f(6, 0x40, 0x100),  // --
    f(1, 0x40, 0x300),  // =
    f(1, 0x40, 0x300),  // +=
    f(1, 0x40, 0x300),  // -=
    f(1, 0x40, 0x300),  // *=
    f(1, 0x40, 0x300),  // /=
    f(6, 0, 0x400),     // rand
    f(6, 0, 0x400),     // randx
    f(6, 0, 0x400),     // time
    f(6, 0, 0x400),     // ticks
    f(6, 0, 0x400),     // true
    f(6, 0, 0x400),     // false
    f(6, 0, 0x200),     // axis
    f(6, 0, 0x200),     // button
    f(6, 0, 0x400),     // joystick
    f(6, 0, 0x200),     // target
};
