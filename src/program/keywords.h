#pragma once
// The keyword table of the program dialect. The index of a name is its token code; the flag word
// of each keyword drives the compiler, the evaluator and the help screen alike.

#include <cstdint>

constexpr int kKeywordCount = 80;
constexpr int kKeywordChars = 10;

extern const char g_keywords[kKeywordCount][kKeywordChars];
extern const uint32_t g_keyword_flags[kKeywordCount];

// Fields of a flag word.
constexpr uint32_t kPrecedenceMask = 0x00F;
constexpr uint32_t kClassMask = 0x0F0;
constexpr uint32_t kKindMask = 0xF00;

constexpr uint32_t kClassSeparator = 0x30;
constexpr uint32_t kClassAssign = 0x40;
constexpr uint32_t kClassStatement = 0x50;
constexpr uint32_t kClassSignable = 0x60;
constexpr uint32_t kClassProperty = 0x70;
constexpr uint32_t kClassTakesName = 0x80;

constexpr uint32_t kKindPostfix = 0x100;
constexpr uint32_t kKindPrefix = 0x200;
constexpr uint32_t kKindBinary = 0x300;
constexpr uint32_t kKindNullary = 0x400;

// Token codes of the keywords the compiler and interpreter name.
// clang-format off
enum Keyword : int {
  KW_NULL = 0, KW_BEEP, KW_RESET, KW_BLOCK_BEGIN, KW_BLOCK_END, KW_PRINT, KW_LOAD, KW_IF, KW_THEN,
  KW_ELSE, KW_END, KW_FOR, KW_TO, KW_NEXT, KW_STEP, KW_WHILE, KW_GOTO, KW_STOP, KW_WAIT, KW_CALL,
  KW_RETURN, KW_CONTINUE, KW_BREAK, KW_EQ, KW_NE, KW_GT, KW_LT, KW_GE, KW_LE, KW_AND, KW_OR,
  KW_NOT, KW_OPEN, KW_CLOSE, KW_COMMA, KW_PLUS, KW_MINUS, KW_MUL, KW_DIV, KW_POW, KW_MOD, KW_DOT,
  KW_BITAND, KW_BITOR, KW_SHL, KW_SHR, KW_LOGNOT, KW_BITNOT, KW_ABS, KW_INT, KW_SQRT, KW_SIN,
  KW_COS, KW_TAN, KW_ASIN, KW_ACOS, KW_ATAN2, KW_ATAN, KW_MIN, KW_MAX, KW_LERP, KW_VAR, KW_INDEX,
  KW_INC, KW_DEC, KW_ASSIGN, KW_ADD_ASSIGN, KW_SUB_ASSIGN, KW_MUL_ASSIGN, KW_DIV_ASSIGN, KW_RAND,
  KW_RANDX, KW_TIME, KW_TICKS, KW_TRUE, KW_FALSE, KW_AXIS, KW_BUTTON, KW_JOYSTICK, KW_TARGET,
};
// clang-format on

// Flags of any token: keywords have theirs, every other code has none.
inline uint32_t token_flags(int token) {
  return (token > 0 && token < kKeywordCount) ? g_keyword_flags[token] : 0u;
}
