// Runs of "operand (operator operand)..." with binary operators only are kept in postfix order
// (at their own token positions) so that common lines run without the expression stack:
// assignments of such a run, and if and while lines whose condition is one. Reducing the stack
// applies operators of higher precedence first and those of equal precedence from left to
// right, and every keyword around these runs has a lower precedence than any operator in them;
// the postfix order is built by the same rule, so the values and effects are the same. Debug
// runs use the stack, so that their dumps show every reduction.

#include "program/program.h"

namespace {

constexpr int kSimpleDepth = 16;  // pending operators rise in precedence: at most 6 levels

enum SimpleKind : uint8_t { kNotSimple = 0, kSimpleAssign, kSimpleIf, kSimpleWhile };

bool is_simple_operator(Token t) {
  uint32_t flags = token_flags(t);
  uint32_t cls = flags & kClassMask;
  return (flags & kKindMask) == kKindBinary && cls != kClassAssign && cls != kClassProperty;
}

bool is_simple_operand(Token t) { return is_variable_token(t) || is_constant_token(t); }

int precedence_of(Token t) { return static_cast<int>(token_flags(t) & kPrecedenceMask); }

}  // namespace

// The position after the run that starts at from (from itself when no run starts there).
int Program::simple_run_end(int from, int end) const {
  if (from >= end || !is_simple_operand(tokens[from])) return from;
  int k = from + 1;
  while (k + 1 < end && is_simple_operator(tokens[k]) && is_simple_operand(tokens[k + 1])) k += 2;
  return k;
}

bool Program::build_postfix(int from, int to) {
  Token pending[kSimpleDepth];
  int pending_count = 0;
  int out = from;
  for (int k = from; k < to; ++k) {
    Token t = tokens[k];
    if (is_simple_operand(t)) {
      simple_code[out++] = t;
      continue;
    }
    while (pending_count > 0 && precedence_of(pending[pending_count - 1]) >= precedence_of(t)) {
      simple_code[out++] = pending[--pending_count];
    }
    if (pending_count >= kSimpleDepth) return false;
    pending[pending_count++] = t;
  }
  while (pending_count > 0) simple_code[out++] = pending[--pending_count];
  return true;
}

float Program::run_postfix(int from, int to) const {
  float stack[kSimpleDepth + 1];
  int depth = 0;
  for (int k = from; k < to; ++k) {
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
  return stack[0];
}

void Program::prepare_simple_lines() {
  for (int line = 0; line < line_count; ++line) {
    line_is_simple[line] = kNotSimple;
    int first = line_starts[line];
    int end = line_starts[line + 1] - 1;  // the line's end-of-line token
    if (end - first < 2 || tokens[end] != 0) continue;
    Token head = tokens[first];
    if (is_variable_token(head) && tokens[first + 1] >= KW_ASSIGN &&
        tokens[first + 1] <= KW_DIV_ASSIGN) {
      if (simple_run_end(first + 2, end) == end && build_postfix(first + 2, end)) {
        line_is_simple[line] = kSimpleAssign;
      }
    } else if (head == KW_IF) {
      int run_end = simple_run_end(first + 1, end);
      if (run_end > first + 1 && run_end < end && tokens[run_end] == KW_THEN &&
          build_postfix(first + 1, run_end)) {
        simple_code[first] = run_end;
        line_is_simple[line] = kSimpleIf;
      }
    } else if (head == KW_WHILE) {
      int run_end = simple_run_end(first + 1, end);
      if (run_end > first + 1 && run_end == end && build_postfix(first + 1, end)) {
        line_is_simple[line] = kSimpleWhile;
      }
    }
  }
}

int Program::run_simple_line() {
  int line = current_line;
  if (line < 0 || line >= line_count || !line_is_simple[line] || line_starts[line] != pc) {
    return kSimpleNone;
  }
  int first = pc;
  int end = line_starts[line + 1] - 1;
  switch (line_is_simple[line]) {
    case kSimpleAssign:
      assign_operator(tokens[first + 1], variable_values[tokens[first] - kTokenVariable],
                      run_postfix(first + 2, end));
      pc = end + 1;
      current_line = line + 1;
      return kSimpleDone;
    case kSimpleIf: {
      // As at the then token: the condition is reduced and acted on, the walk goes on.
      int then_pos = simple_code[first];
      float condition = run_postfix(first + 1, then_pos);
      pc = then_pos;
      do_if(condition != 0.0f);
      ++pc;
      return kSimpleGoOn;
    }
    case kSimpleWhile: {
      // As at the end of the line: the loop frame, then the test.
      push_while();
      if (pc >= token_count) {
        update_current_line();
        return kSimpleDone;
      }
      float condition = run_postfix(first + 1, end);
      pc = end;
      test_while(condition != 0.0f);
      ++pc;
      update_current_line();
      return kSimpleDone;
    }
    default:
      return kSimpleNone;
  }
}
