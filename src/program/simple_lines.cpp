// Runs of "atom (operator atom)..." with binary operators only are kept in postfix order (at
// their own token positions) so that common lines run without the expression stack:
// assignments of such a run, and if and while lines whose condition is one. An atom is an
// optional sign before a variable or number, a property a.b of two variables, time, ticks,
// true or false, a run in brackets, a function without side effects of one run in brackets, as
// in sin(a * 2), or at the top of a run a function of several variables and numbers, as in
// min(a, 2). Reducing the stack applies signs first, then functions and operators of higher
// precedence first and those of equal precedence from left to right, a function always before
// the operator after its arguments, a bracket's run when its ")" is read, and every keyword
// around these runs has a lower precedence than any operator in them; the postfix order is
// built by the same rule, so the values and effects are the same. Inside brackets a "," would
// start the stack's reduction at the wrong place, so lists stay at the top. Properties are the
// one call with effects (a magnet's attach): the stack reads those in brackets when the bracket
// closes, so a line with one inside brackets is simple only when it reads no other. Debug runs
// use the stack, so that their dumps show every reduction.

#include "program/program.h"

namespace {

constexpr int kSimpleDepth = 16;   // pending operators rise in precedence: at most 6 levels
constexpr int kPostfixDepth = 32;  // values run_postfix holds at once

enum SimpleKind : uint8_t { kNotSimple = 0, kSimpleAssign, kSimpleIf, kSimpleWhile };

bool is_simple_operator(Token t) {
  uint32_t flags = token_flags(t);
  uint32_t cls = flags & kClassMask;
  return (flags & kKindMask) == kKindBinary && cls != kClassAssign && cls != kClassProperty;
}

bool is_simple_operand(Token t) { return is_variable_token(t) || is_constant_token(t); }

bool is_sign_token(Token t) { return t == KW_PLUS || t == KW_MINUS; }

// Nullary keywords whose value does not depend on when in the line they are read (the stack
// reads one on top first); rand and randx draw from the sequence, so they stay with the stack.
bool is_steady_nullary(Token t) {
  return t == KW_TIME || t == KW_TICKS || t == KW_TRUE || t == KW_FALSE;
}

// Functions of values only, and var of a value.
bool is_simple_function(Token t) { return is_math_function(t) || t == KW_VAR; }

int precedence_of(Token t) { return static_cast<int>(token_flags(t) & kPrecedenceMask); }

// Each token of a line pushes at most one entry, so a line no longer than the stack never
// overflows it; longer lines stay with the stack, so that they fail as in a debug run.
bool fits_the_stack(int first, int end) { return end - first <= kStackEntries; }

constexpr Token kEndOfCode = -1;
constexpr Token kCodeNegate = -2;  // the sign "-" before an atom

}  // namespace

// The position after the atom that starts at k (k itself when none starts there).
int Program::simple_atom_end(int k, int end, bool lists) const {
  if (k < end && is_sign_token(tokens[k])) {
    int primary = simple_primary_end(k + 1, end, lists);
    return primary > k + 1 ? primary : k;
  }
  return simple_primary_end(k, end, lists);
}

// The same for an atom without a sign.
int Program::simple_primary_end(int k, int end, bool lists) const {
  if (k >= end) return k;
  Token t = tokens[k];
  if (is_variable_token(t) && k + 2 < end && tokens[k + 1] == KW_DOT &&
      is_variable_token(tokens[k + 2])) {
    return k + 3;
  }
  if (is_simple_operand(t) || is_steady_nullary(t)) return k + 1;
  if (t == KW_OPEN) {
    int close = simple_run_end(k + 1, end, false);
    return close > k + 1 && close < end && tokens[close] == KW_CLOSE ? close + 1 : k;
  }
  if (!is_simple_function(t)) return k;
  int arity = function_arity(t);
  if (arity == 1) {
    bool bracket = k + 1 < end && tokens[k + 1] == KW_OPEN;
    int after = bracket ? simple_primary_end(k + 1, end, false) : k + 1;
    return after > k + 1 ? after : k;
  }
  if (!lists) return k;
  int close = k + 2 * arity + 1;
  if (close >= end || tokens[k + 1] != KW_OPEN || tokens[close] != KW_CLOSE) return k;
  for (int a = 0; a < arity; ++a) {
    if (!is_simple_operand(tokens[k + 2 + 2 * a])) return k;
    if (a + 1 < arity && tokens[k + 3 + 2 * a] != KW_COMMA) return k;
  }
  return close + 1;
}

// The position after the run that starts at from (from itself when no run starts there); lists
// allows functions of several arguments.
int Program::simple_run_end(int from, int end, bool lists) const {
  int k = simple_atom_end(from, end, lists);
  if (k == from) return from;
  while (k < end && is_simple_operator(tokens[k])) {
    int next = simple_atom_end(k + 1, end, lists);
    if (next == k + 1) break;
    k = next;
  }
  return k;
}

// Whether the run reads its properties in the stack's order: left to right at the top, but
// inside brackets when the bracket closes.
bool Program::keeps_property_order(int from, int to) const {
  int depth = 0, top = 0, inside = 0;
  for (int k = from; k < to; ++k) {
    Token t = tokens[k];
    if (t == KW_OPEN) ++depth;
    else if (t == KW_CLOSE) --depth;
    else if (t == KW_DOT) ++(depth > 0 ? inside : top);
  }
  return inside == 0 || inside + top == 1;
}

// Writes the postfix code of the atom from..to at out.
void Program::emit_atom(int from, int to, int& out) {
  Token t = tokens[from];
  if (is_sign_token(t)) {
    emit_atom(from + 1, to, out);
    if (t == KW_MINUS) simple_code[out++] = kCodeNegate;
  } else if (to - from == 3 && tokens[from + 1] == KW_DOT) {
    simple_code[out++] = KW_DOT;  // then the two variables
    simple_code[out++] = t;
    simple_code[out++] = tokens[from + 2];
  } else if (to - from == 1) {
    simple_code[out++] = t;
  } else if (t == KW_OPEN) {
    emit_run(from + 1, to - 1, out);
  } else if (function_arity(t) == 1) {
    emit_atom(from + 1, to, out);
    simple_code[out++] = t;
  } else {
    for (int a = 0; a < function_arity(t); ++a) simple_code[out++] = tokens[from + 2 + 2 * a];
    simple_code[out++] = t;
  }
}

// Writes the postfix code of the run from..to at out; false when its operators nest too deep.
bool Program::emit_run(int from, int to, int& out) {
  Token pending[kSimpleDepth];
  int pending_count = 0;
  int k = from;
  for (;;) {
    int atom_end = simple_atom_end(k, to, true);
    emit_atom(k, atom_end, out);
    k = atom_end;
    if (k >= to) break;
    Token op = tokens[k++];
    while (pending_count > 0 && precedence_of(pending[pending_count - 1]) >= precedence_of(op)) {
      simple_code[out++] = pending[--pending_count];
    }
    if (pending_count >= kSimpleDepth) return false;
    pending[pending_count++] = op;
  }
  while (pending_count > 0) simple_code[out++] = pending[--pending_count];
  return true;
}

bool Program::build_postfix(int from, int to) {
  if (from >= to || !keeps_property_order(from, to)) return false;
  int out = from;
  if (!emit_run(from, to, out)) return false;
  simple_code[out] = kEndOfCode;
  // The values the code holds at once must fit run_postfix's stack.
  int depth = 0;
  for (int k = from; k < out; ++k) {
    Token t = simple_code[k];
    if (t == KW_DOT) {
      k += 2;
      ++depth;
    } else if (t >= kTokenVariable || is_steady_nullary(t)) {
      ++depth;
    } else if (t != kCodeNegate) {
      depth -= (token_flags(t) & kKindMask) == kKindBinary ? 1 : function_arity(t) - 1;
    }
    if (depth > kPostfixDepth) return false;
  }
  return true;
}

float Program::run_postfix(int from) const {
  float stack[kPostfixDepth];
  int depth = 0;
  for (int k = from;; ++k) {
    Token t = simple_code[k];
    if (t == kEndOfCode) break;
    if (t >= kTokenConstant) {
      stack[depth++] = constant_values[t - kTokenConstant];
    } else if (t >= kTokenVariable) {
      stack[depth++] = variable_values[t - kTokenVariable];
    } else if (t == kCodeNegate) {
      stack[depth - 1] = -stack[depth - 1];
    } else if (t == KW_DOT) {
      stack[depth++] = host->get_property(simple_code[k + 1] - kTokenVariable,
                                          simple_code[k + 2] - kTokenVariable);
      k += 2;
    } else if ((token_flags(t) & kKindMask) == kKindBinary) {
      --depth;
      stack[depth - 1] = binary_operator_value(t, stack[depth - 1], stack[depth]);
    } else if (is_steady_nullary(t)) {
      stack[depth++] = nullary_value(t);
    } else if (t == KW_VAR) {
      stack[depth - 1] = variable_values[variable_index_of(stack[depth - 1])];
    } else {
      int arity = function_arity(t);
      depth -= arity - 1;
      float* args = stack + depth - 1;
      args[0] =
          math_function_value(t, args[0], arity > 1 ? args[1] : 0.0f, arity > 2 ? args[2] : 0.0f);
    }
  }
  return stack[0];
}

void Program::prepare_simple_lines() {
  for (int line = 0; line < line_count; ++line) {
    line_is_simple[line] = kNotSimple;
    int first = line_starts[line];
    int end = line_starts[line + 1] - 1;  // the line's end-of-line token
    if (end - first < 2 || tokens[end] != kTokenLineEnd || !fits_the_stack(first, end)) continue;
    Token head = tokens[first];
    if (is_variable_token(head) && tokens[first + 1] >= KW_ASSIGN &&
        tokens[first + 1] <= KW_DIV_ASSIGN) {
      int run_end = simple_run_end(first + 2, end, true);
      if (run_end > first + 2 && run_end == end && build_postfix(first + 2, end)) {
        line_is_simple[line] = kSimpleAssign;
      }
    } else if (head == KW_IF) {
      int run_end = simple_run_end(first + 1, end, true);
      if (run_end > first + 1 && run_end < end && tokens[run_end] == KW_THEN &&
          build_postfix(first + 1, run_end)) {
        simple_code[first] = run_end;
        line_is_simple[line] = kSimpleIf;
      }
    } else if (head == KW_WHILE) {
      int run_end = simple_run_end(first + 1, end, true);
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
                      run_postfix(first + 2));
      pc = end + 1;
      current_line = line + 1;
      return kSimpleDone;
    case kSimpleIf: {
      // As at the then token: the condition is reduced and acted on, the walk goes on.
      int then_pos = simple_code[first];
      float condition = run_postfix(first + 1);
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
      float condition = run_postfix(first + 1);
      pc = end;
      test_while(condition != 0.0f);
      ++pc;
      update_current_line();
      return kSimpleDone;
    }
    default: return kSimpleNone;
  }
}
