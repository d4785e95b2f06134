// Lines of the form "variable op= operand (operator operand)..." run straight from a postfix
// copy of their tokens, without the expression stack. Reducing the stack applies operators of
// higher precedence first and those of equal precedence from left to right; the postfix order
// below is built by the same rule, so the values are the same. Debug runs use the stack, so
// that their dumps show every reduction.

#include "program/program.h"

namespace {

constexpr int kSimpleDepth = 16;  // pending operators rise in precedence: at most 6 levels

bool is_simple_operator(Token t) {
  uint32_t flags = token_flags(t);
  uint32_t cls = flags & kClassMask;
  return (flags & kKindMask) == kKindBinary && cls != kClassAssign && cls != kClassProperty;
}

bool is_simple_operand(Token t) { return is_variable_token(t) || is_constant_token(t); }

int precedence_of(Token t) { return static_cast<int>(token_flags(t) & kPrecedenceMask); }

}  // namespace

void Program::prepare_simple_lines() {
  for (int line = 0; line < line_count; ++line) {
    line_is_simple[line] = 0;
    int first = line_starts[line];
    int end = line_starts[line + 1] - 1;  // the line's end-of-line token
    int n = end - first;
    if (n < 3 || n % 2 == 0 || tokens[end] != 0) continue;
    if (!is_variable_token(tokens[first])) continue;
    Token assign = tokens[first + 1];
    if (assign < KW_ASSIGN || assign > KW_DIV_ASSIGN) continue;
    bool simple = true;
    for (int k = first + 2; k < end && simple; ++k) {
      bool operand_place = (k - first) % 2 == 0;
      simple = operand_place ? is_simple_operand(tokens[k]) : is_simple_operator(tokens[k]);
    }
    if (!simple) continue;

    Token pending[kSimpleDepth];
    int pending_count = 0;
    int out = first + 2;
    for (int k = first + 2; k < end && simple; ++k) {
      Token t = tokens[k];
      if (is_simple_operand(t)) {
        simple_code[out++] = t;
        continue;
      }
      while (pending_count > 0 && precedence_of(pending[pending_count - 1]) >= precedence_of(t)) {
        simple_code[out++] = pending[--pending_count];
      }
      if (pending_count >= kSimpleDepth) simple = false;
      else pending[pending_count++] = t;
    }
    while (pending_count > 0) simple_code[out++] = pending[--pending_count];
    line_is_simple[line] = simple ? 1 : 0;
  }
}

bool Program::run_simple_line() {
  int line = current_line;
  if (line < 0 || line >= line_count || !line_is_simple[line] || line_starts[line] != pc) {
    return false;
  }
  int first = pc;
  int end = line_starts[line + 1] - 1;
  float stack[kSimpleDepth + 1];
  int depth = 0;
  for (int k = first + 2; k < end; ++k) {
    Token t = simple_code[k];
    if (t >= kTokenConstant) {
      stack[depth++] = constant_values[t - kTokenConstant];
    } else if (t >= kTokenVariable) {
      stack[depth++] = variable_values[t - kTokenVariable];
    } else {
      --depth;
      stack[depth - 1] = binary_operator_value(t, stack[depth - 1], stack[depth]);
    }
  }
  assign_operator(tokens[first + 1], variable_values[tokens[first] - kTokenVariable], stack[0]);
  expr_count = 0;
  pc = end + 1;
  current_line = line + 1;
  return true;
}
