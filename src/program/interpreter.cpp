// The execution engine: one line per step, an expression stack reduced by precedence at the line
// end, and the control flow of ifs, loops, jumps and calls. Nothing here allocates.

#include <cmath>
#include <cstring>

#include "program/program.h"

namespace {

constexpr float kEqualTolerance = 1e-6f;
// A sign binds tighter than any keyword's own precedence.
constexpr int kSignPrecedence = 8;

#ifdef NDEBUG
constexpr bool kCheckInvariantsEachStep = false;
#else
constexpr bool kCheckInvariantsEachStep = true;
#endif

bool is_separator_token(Token t) { return t == KW_OPEN || t == KW_CLOSE || t == KW_COMMA; }

}  // namespace

// Runtime errors stop the program with an error line, so that a fault never goes on silently.
void Program::run_error(const char* what) {
  int line = pc < token_count ? line_of_token(pc) : line_count;
  error_line(line, "%s", what);
  stop();
}

bool Program::push_entry(Token t, float value) {
  if (expr_count >= kStackEntries) {
    run_error("expression too long");
    return false;
  }
  expr_tokens[expr_count] = t;
  expr_values[expr_count++] = value;
  return true;
}

bool Program::push_value(float value) { return push_entry(kTokenValue, value); }

bool Program::push_reference(int variable) { return push_entry(kTokenVariable + variable, 0.0f); }

bool Program::push_token(Token keyword) { return push_entry(keyword, 0.0f); }

bool Program::push_string(int string_index) { return push_token(kTokenString + string_index); }

void Program::pop_entries(int position, int n) {
  if (position < 0 || n <= 0 || position >= expr_count) return;
  int count = expr_count;
  if (position + n > count) n = count - position;
  int moved = count - position - n;
  if (moved > 0) {
    memmove(expr_tokens + position, expr_tokens + position + n, moved * sizeof(Token));
    memmove(expr_values + position, expr_values + position + n, moved * sizeof(float));
  }
  expr_count = count - n;
}

bool Program::step(bool debug) {
  bool running = run_line(debug);
  if (kCheckInvariantsEachStep) check_invariants();
  return running;
}

bool Program::run_line(bool debug) {
  if (wake_time != 0) {
    if (static_cast<int32_t>(host->now_ms() - wake_time) > 0) wake_time = 0;
    update_current_line();
    return true;
  }
  expr_count = 0;
  if (pc >= token_count) {
    update_current_line();
    return false;
  }
  int first_pc = pc;
  if (!debug && run_simple_line() == kSimpleDone) return true;
  // A jump at then or else can lead back before the line end it skips, so that the walk never
  // reaches one: after as many tokens as the program holds the step gives up on the line.
  int walked = 0;
  for (; pc < token_count; ++pc) {
    if (++walked > token_count) {
      pc = first_pc;
      run_error("line never reaches its end");
      break;
    }
    if (pc < 0) continue;  // a jump back before the first token
    Token t = tokens[pc];
    if (t == kTokenLineEnd) {
      evaluate(debug, false);
      ++pc;
      update_current_line();
      return true;
    }
    if (t >= kTokenVariable) {
      push_operand(t);
    } else {
      run_keyword(t, debug);
    }
  }
  update_current_line();
  return true;
}

// A string, constant or variable token at pc onto the stack.
void Program::push_operand(Token t) {
  if (t >= kTokenString) {
    Token before = pc > 0 ? tokens[pc - 1] : t;
    if (before == KW_PRINT || before == KW_LOAD) push_string(t - kTokenString);
    return;
  }
  if (t >= kTokenConstant) {
    push_value(constant_values[t - kTokenConstant]);
    return;
  }
  Token before = pc > 0 ? tokens[pc - 1] : t;
  Token after = pc + 1 < token_count ? tokens[pc + 1] : kTokenLineEnd;
  uint32_t before_class = token_flags(before) & kClassMask;
  uint32_t after_class = token_flags(after) & kClassMask;
  int v = t - kTokenVariable;
  if (before_class == kClassTakesName || before_class == kClassProperty ||
      after_class == kClassAssign || after_class == kClassProperty) {
    push_reference(v);
  } else {
    push_value(variable_values[v]);
  }
}

// A keyword at pc inside a line: run at once, or pushed for the reduction.
void Program::run_keyword(Token t, bool debug) {
  switch (t) {
    case KW_BEEP: host->beep(); break;
    case KW_RESET: start_tick = host->now_ms(); break;
    case KW_BLOCK_BEGIN: block_mode = kWholeBlock; break;
    case KW_BLOCK_END: block_mode = kLineByLine; break;
    // The condition before then and the branch before else are reduced from the bottom of
    // the stack: starting after the highest separator, as inside brackets, would leave an if
    // whose condition holds a function of several arguments undone.
    case KW_THEN: evaluate(debug, false); break;
    case KW_ELSE:
      evaluate(debug, false);
      if (if_count > 0 && if_stack[if_count - 1]) skip_to_else_or_end();
      break;
    case KW_END: break;
    case KW_FOR: push_for(); break;
    case KW_WHILE:
      push_while();
      if (pc < token_count) push_token(t);
      break;
    case KW_CLOSE:
    case KW_COMMA:
      if (push_token(t)) evaluate(debug, true);
      break;
    default: push_token(t); break;
  }
}

bool Program::run_update() {
  bool running = step(false);
  for (int lines = 1; running && block_mode == kWholeBlock && lines < kBlockLines; ++lines)
    running = step(false);
  return running;
}

void Program::prefetch_run_state() const {
  // The run state's scalars: from token_count to robot, at most two lines.
  __builtin_prefetch(&token_count);
  __builtin_prefetch(&robot);
  __builtin_prefetch(&variable_values[0]);
  int at = pc, line = current_line;
  if (at >= 0 && at < kMaxTokens) {
    __builtin_prefetch(&tokens[at]);
    __builtin_prefetch(&simple_code[at]);
  }
  if (line >= 0 && line < kMaxLines) {
    __builtin_prefetch(&line_starts[line]);
    __builtin_prefetch(&line_is_simple[line]);
  }
}

bool Program::is_sign(int i) const {
  Token t = expr_tokens[i];
  if (t != KW_PLUS && t != KW_MINUS) return false;
  if (i == 0) return true;
  Token before = expr_tokens[i - 1];
  return before >= 1 && before <= KW_DIV_ASSIGN;
}

int Program::precedence_at(int i) const {
  Token t = expr_tokens[i];
  if (!is_keyword_token(t)) return 0;
  if (is_sign(i)) return kSignPrecedence;
  return static_cast<int>(g_keyword_flags[t] & kPrecedenceMask);
}

void Program::evaluate(bool debug, bool partial) {
  if (debug) dump_stack();
  if (expr_count > 0 &&
      (token_flags(expr_tokens[expr_count - 1]) & kClassMask) == kClassStatement) {
    apply_statement(expr_count - 1);
    if (debug) dump_stack();
    return;
  }
  int start = reduction_start(partial);
  // A ")" right after the last argument of a list closes the list.
  bool closes_list = partial && start > 0 && expr_tokens[start] == KW_COMMA &&
                     expr_tokens[expr_count - 1] == KW_CLOSE;
  reduce_from(start, debug);
  remove_parentheses();
  // A list inside brackets keeps the bracket's "(" under its function: no later reduction short
  // of the line end reaches the function, and there the "(" stops the operator before it. So
  // the function is applied now and the "(" waits for its own ")" or ",". A list outside
  // brackets waits for the line end, where min(a, max(b, c)) meets max before it is a value.
  if (closes_list) {
    int function = function_of_bracketed_list();
    if (function >= 0) reduce_from(function, debug);
  }
}

void Program::reduce_from(int start, bool debug) {
  // Levels from the sign's down to 1; at each, passes until one changes nothing. A pass tries the
  // top entry, then every position of at least the level's precedence from the left. Two shortcuts
  // keep the order of reductions: precedences are gathered once per change, and after a pass that
  // changed nothing, positions above the level are known to fail until the stack changes.
  int precedence[kStackEntries];
  uint32_t present = 0;
  auto gather = [&]() {
    present = 0;
    for (int i = start; i <= expr_count - 2; ++i) {
      precedence[i] = precedence_at(i);
      present |= 1u << precedence[i];
    }
  };
  gather();
  bool fresh = true;  // the stack changed since its positions were last tried
  for (int level = kSignPrecedence; level >= 1; --level) {
    for (;;) {
      bool changed = false;
      int top = expr_count - 1;
      if (top >= 0) {
        uint32_t kind = token_flags(expr_tokens[top]) & kKindMask;
        changed = (kind == kKindPostfix && apply_postfix(top)) ||
                  (kind == kKindNullary && apply_nullary(top));
      }
      bool fresh_after_pass = false;
      bool candidates = fresh ? (present >> level) != 0 : (present & (1u << level)) != 0;
      if (!changed && candidates) {
        for (int i = start; i <= expr_count - 2; ++i) {
          int p = precedence[i];
          if (p < level || (!fresh && p > level)) continue;
          if (apply_binary(i) || apply_prefix(i) || apply_postfix(i) || apply_nullary(i)) {
            changed = true;
            break;
          }
          if (entries_removed_) {
            // print or load took their entries without reporting a change: the pass goes on
            // over the moved entries.
            entries_removed_ = false;
            gather();
            fresh_after_pass = true;
          }
        }
      }
      if (!changed) {
        fresh = fresh_after_pass;
        break;
      }
      fresh = true;
      gather();
      if (debug) dump_stack();
    }
    // Levels without a position of their precedence change nothing, unless the top entry is a
    // postfix or nullary keyword: go straight to the next level that has one.
    if (expr_count == 0) break;
    if (!fresh && !top_reduces_alone()) {
      uint32_t below = present & ((1u << level) - 2u);
      if (below == 0) break;
      level = 32 - __builtin_clz(below);  // the loop's decrement lands on that level
    }
  }
}

// The position of the function of several arguments whose list of values v , v ... ends at the
// top of the stack, when an open bracket lies below it; otherwise -1.
int Program::function_of_bracketed_list() const {
  int top = expr_count - 1;
  if (top < 0 || expr_tokens[top] != kTokenValue) return -1;
  int first = top;
  while (first >= 2 && expr_tokens[first - 1] == KW_COMMA && expr_tokens[first - 2] == kTokenValue)
    first -= 2;
  int function = first - 1;
  if (first == top || function < 0 || function_arity(expr_tokens[function]) < 2) return -1;
  for (int i = function - 1; i >= 0; --i) {
    if (expr_tokens[i] == KW_OPEN) return function;
  }
  return -1;
}

// Where a reduction begins: the bottom of the stack, or for a partial one (at a "," or ")")
// the highest separator below the top.
int Program::reduction_start(bool partial) const {
  if (!partial) return 0;
  for (int i = expr_count - 2; i >= 1; --i) {
    if (is_separator_token(expr_tokens[i])) return i;
  }
  return 0;
}

// A postfix or nullary keyword on top of the stack reduces without a position of its level.
bool Program::top_reduces_alone() const {
  uint32_t kind = token_flags(expr_tokens[expr_count - 1]) & kKindMask;
  return kind == kKindPostfix || kind == kKindNullary;
}

void Program::remove_parentheses() {
  if (expr_count < 3) return;
  int i = expr_count - 3;
  Token a = expr_tokens[i];
  Token c = expr_tokens[i + 2];
  if (a == KW_OPEN && (c == KW_CLOSE || c == KW_COMMA)) {
    pop_entries(i, 1);  // "(" X ")" is X; "(" X "," is X ","
    if (c == KW_CLOSE) pop_entries(i + 1, 1);
  } else if (a == KW_COMMA && c == KW_CLOSE) {
    pop_entries(i + 2, 1);  // "," X ")" is "," X
  }
}

float binary_operator_value(Token op, float a, float b) {
  switch (op) {
    case KW_EQ: return std::fabs(a - b) < kEqualTolerance ? 1.0f : 0.0f;
    case KW_NE: return std::fabs(a - b) > kEqualTolerance ? 1.0f : 0.0f;
    case KW_GT: return a > b ? 1.0f : 0.0f;
    case KW_LT: return a < b ? 1.0f : 0.0f;
    case KW_GE: return a >= b ? 1.0f : 0.0f;
    case KW_LE: return a <= b ? 1.0f : 0.0f;
    case KW_AND: return (a != 0.0f && b != 0.0f) ? 1.0f : 0.0f;
    case KW_OR: return (a != 0.0f || b != 0.0f) ? 1.0f : 0.0f;
    case KW_PLUS: return a + b;
    case KW_MINUS: return a - b;
    case KW_MUL: return a * b;
    case KW_DIV: return a / b;
    case KW_POW: return std::pow(a, b);
    case KW_MOD: return std::fmod(a, b);
    case KW_BITAND: return static_cast<float>(truncate_to_int(a) & truncate_to_int(b));
    case KW_BITOR: return static_cast<float>(truncate_to_int(a) | truncate_to_int(b));
    case KW_SHL:
    case KW_SHR: {
      int32_t x = truncate_to_int(a);
      uint32_t shift = static_cast<uint32_t>(truncate_to_int(b)) & 31u;
      if (op == KW_SHR) return static_cast<float>(x >> shift);
      return static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(x) << shift));
    }
    default: return b;  // assignments and "." between two values
  }
}

void assign_operator(Token op, float& variable, float value) {
  switch (op) {
    case KW_ASSIGN: variable = value; break;
    case KW_ADD_ASSIGN: variable += value; break;
    case KW_SUB_ASSIGN: variable -= value; break;
    case KW_MUL_ASSIGN: variable *= value; break;
    case KW_DIV_ASSIGN: variable /= value; break;
    default: break;
  }
}

bool Program::apply_binary(int i) {
  if (i <= 0 || i + 1 >= expr_count) return false;
  Token op = expr_tokens[i];
  if ((token_flags(op) & kKindMask) != kKindBinary) return false;
  Token left = expr_tokens[i - 1];
  Token right = expr_tokens[i + 1];
  bool left_value = left == kTokenValue;
  bool right_value = right == kTokenValue;
  bool left_ref = is_variable_token(left);
  bool right_ref = is_variable_token(right);
  if (!(left_value || left_ref) || !(right_value || right_ref)) return false;
  if (left_value && right_ref) return false;

  float result = 0.0f;
  if (left_ref && right_value) {
    assign_operator(op, variable_values[left - kTokenVariable], expr_values[i + 1]);
    pop_entries(i - 1, 3);
    return true;
  }
  if (left_ref && right_ref) {
    if (op == KW_DOT) {
      result = host->get_property(left - kTokenVariable, right - kTokenVariable);
    }
  } else {
    result = binary_operator_value(op, expr_values[i - 1], expr_values[i + 1]);
  }
  expr_tokens[i - 1] = kTokenValue;
  expr_values[i - 1] = result;
  pop_entries(i, 2);
  return true;
}

bool Program::apply_postfix(int i) {
  if (i <= 0 || i >= expr_count) return false;
  Token op = expr_tokens[i];
  if ((token_flags(op) & kKindMask) != kKindPostfix) return false;
  Token left = expr_tokens[i - 1];
  float delta = op == KW_INC ? 1.0f : -1.0f;
  if (is_variable_token(left)) {
    float& var = variable_values[left - kTokenVariable];
    var += delta;
    expr_tokens[i - 1] = kTokenValue;
    expr_values[i - 1] = var;
  } else if (left == kTokenValue) {
    expr_values[i - 1] += delta;
  } else {
    return false;
  }
  pop_entries(i, 1);
  return true;
}

bool Program::apply_statement(int i) {
  Token t = expr_tokens[i];
  pop_entries(i, 1);
  switch (t) {
    case KW_NEXT:
    case KW_CONTINUE: do_next(); return true;
    case KW_STOP: stop(); return true;
    case KW_RETURN: do_return(); return true;
    case KW_BREAK: do_break(); return true;
    default: return false;
  }
}

int Program::line_of_token(int position) const {
  // The last line whose first token is at or before position.
  int lo = 0;
  int hi = line_count;
  while (lo < hi) {
    int mid = (lo + hi + 1) / 2;
    if (line_starts[mid] <= position) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

void Program::do_if(bool condition) {
  if (if_count >= kStackEntries) {
    // Only the top entry is ever read, so the oldest half can go.
    for (int k = 0; k < kStackEntries / 2; ++k) if_stack[k] = if_stack[k + kStackEntries / 2];
    if_count -= kStackEntries / 2;
  }
  if_stack[if_count++] = condition ? 1 : 0;
  if (condition) {
    expr_count = 0;
  } else {
    skip_to_else_or_end();
  }
}

void Program::skip_to_else_or_end() {
  int target = pc + 1;
  while (target < token_count && tokens[target] != kTokenLineEnd && tokens[target] != KW_ELSE &&
         tokens[target] != KW_END) {
    ++target;
  }
  // Comments between then (or else) and the line end leave the if a block if.
  int first = pc + 1;
  while (first < target && is_comment_token(tokens[first])) ++first;
  if (target != first) {
    pc = target;
  } else {
    int line = line_of_token(pc);
    int depth = line_depths[line];
    int found = kNoIndex;
    for (int m = line + 1; m < line_count; ++m) {
      if (line_depths[m] == depth) {
        found = m;
        break;
      }
    }
    // Without a matching line the program ends.
    pc = found != kNoIndex ? line_starts[found] : token_count - 1;
  }
  if (if_count > 0) --if_count;
  expr_count = 0;
}

void Program::set_loop_frame(int loop_variable, int jump_back) {
  // The matching next: the first at nesting level 1 counted from the loop's keyword.
  int level = 1;
  int next = token_count;
  for (int k = pc + 1; k < token_count; ++k) {
    Token t = tokens[k];
    if (t == KW_FOR || t == KW_WHILE) ++level;
    else if (t == KW_NEXT && --level == 0) {
      next = k;
      break;
    }
  }
  loop_starts[loop_count] = jump_back;
  loop_ends[loop_count] = next;
  loop_variables[loop_count] = loop_variable;
  loop_limits[loop_count] = 0.0f;
  loop_steps[loop_count] = 1.0f;
  ++loop_count;
}

void Program::push_for() {
  int line_end = pc + 1;
  while (line_end < token_count && tokens[line_end] != kTokenLineEnd) ++line_end;
  // Running a for line again drops the frame it left open and every frame opened inside it.
  for (int f = loop_count - 1; f >= 0; --f) {
    if (loop_variables[f] != kNoIndex && loop_starts[f] == line_end) {
      loop_count = f;
      break;
    }
  }
  if (pc + 1 >= token_count || !is_variable_token(tokens[pc + 1])) return;
  if (loop_count >= kMaxLoops) {
    run_error("too many open loops");
    return;
  }
  set_loop_frame(tokens[pc + 1] - kTokenVariable, line_end);
}

void Program::push_while() {
  for (int f = loop_count - 1; f >= 0; --f) {
    if (loop_variables[f] == kNoIndex && loop_starts[f] == pc - 1) {
      loop_count = f + 1;  // re-entered; frames left open inside it are dropped
      return;
    }
  }
  if (loop_count >= kMaxLoops) {
    run_error("too many open loops");
    return;
  }
  set_loop_frame(kNoIndex, pc - 1);
}

void Program::test_while(bool condition) {
  if (!condition && loop_count > 0) {
    --loop_count;
    pc = loop_ends[loop_count];
  }
  expr_count = 0;
}

void Program::do_next() {
  if (loop_count == 0) return;
  int f = loop_count - 1;
  if (loop_variables[f] == kNoIndex) {
    pc = loop_starts[f];
    return;
  }
  float s = loop_steps[f];
  if (s == 0.0f) return;
  float& var = variable_values[loop_variables[f]];
  float old = var;
  var = old + s;
  bool again = s > 0.0f ? old < loop_limits[f] : old > loop_limits[f];
  if (again) {
    pc = loop_starts[f];
  } else {
    pc = loop_ends[f];
    --loop_count;
  }
}

void Program::do_break() {
  if (loop_count == 0) return;
  --loop_count;
  pc = loop_ends[loop_count];
  expr_count = 0;
}

void Program::jump_to_label(int variable) {
  expr_count = 0;
  if (variable < 0 || variable >= kMaxVariables || label_positions[variable] == kNoIndex) {
    run_error("label not found");
    return;
  }
  pc = label_positions[variable];
}

void Program::call_label(int variable) {
  if (call_count >= kStackEntries) {
    run_error("too many nested calls");
    return;
  }
  call_stack[call_count++] = pc;
  jump_to_label(variable);
}

void Program::do_return() {
  if (call_count == 0) {
    stop();
    return;
  }
  pc = call_stack[--call_count];
  expr_count = 0;
}

void Program::stop() {
  pc = token_count;
  expr_count = 0;
}

void Program::update_current_line() {
  // The first line whose first token is at or after pc; mostly the line after the last one.
  auto is_first_at_or_after_pc = [this](int line) {
    return line >= 0 && line <= line_count && (line == line_count || line_starts[line] >= pc) &&
           (line == 0 || line_starts[line - 1] < pc);
  };
  int guess = current_line + (wake_time != 0 ? 1 : 0);
  if (is_first_at_or_after_pc(guess + 1)) {
    current_line = guess + 1;
  } else if (is_first_at_or_after_pc(guess)) {
    current_line = guess;
  } else {
    current_line = first_line_at_or_after_pc();
  }
  if (wake_time != 0 && current_line > 0) --current_line;
}

int Program::first_line_at_or_after_pc() const {
  int lo = 0;
  int hi = line_count;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (line_starts[mid] >= pc) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}
