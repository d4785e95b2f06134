// The prefix operators and functions, the nullary keywords, print, load and wait.

#include <cmath>

#include "platform/random.h"
#include "program/program.h"

namespace {

bool is_function_operand(Token t) { return t == kTokenValue; }

// Variable index from a value: limited to lo..hi, NaN gives nan_index.
int value_to_index(float v, int lo, int hi, int nan_index) {
  if (std::isnan(v)) return nan_index;
  if (v < static_cast<float>(lo)) return lo;
  if (v > static_cast<float>(hi)) return hi;
  return static_cast<int>(v);
}

}  // namespace

bool is_math_function(Token op) {
  switch (op) {
    case KW_LOGNOT:
    case KW_BITNOT:
    case KW_ABS:
    case KW_INT:
    case KW_SQRT:
    case KW_SIN:
    case KW_COS:
    case KW_TAN:
    case KW_ASIN:
    case KW_ACOS:
    case KW_ATAN:
    case KW_ATAN2:
    case KW_MIN:
    case KW_MAX:
    case KW_LERP: return true;
    default: return false;
  }
}

int function_arity(Token op) {
  switch (op) {
    case KW_ATAN2:
    case KW_MIN:
    case KW_MAX: return 2;
    case KW_LERP:
    case KW_TARGET: return 3;
    default: return 1;
  }
}

float math_function_value(Token op, float v, float b, float c) {
  switch (op) {
    case KW_LOGNOT: return truncate_to_int(v) == 0 ? 1.0f : 0.0f;
    case KW_BITNOT: return static_cast<float>(~truncate_to_int(v));
    case KW_ABS: return std::fabs(v);
    case KW_INT: return static_cast<float>(truncate_to_int(v));
    case KW_SQRT: return std::sqrt(std::fabs(v));
    case KW_SIN: return std::sin(v);
    case KW_COS: return std::cos(v);
    case KW_TAN: return std::tan(v);
    case KW_ASIN: return std::asin(v);
    case KW_ACOS: return std::acos(v);
    case KW_ATAN: return std::atan(v);
    case KW_ATAN2: return std::atan2(v, b);
    case KW_MIN: return std::fmin(v, b);
    case KW_MAX: return std::fmax(v, b);
    case KW_LERP: return b * (1.0f - v) + v * c;
    default: return 0.0f;
  }
}

int variable_index_of(float v) {
  return value_to_index(v, 0, kMaxVariables - 1, kMaxVariables - 1);
}

void Program::replace_with_value(int i, int consumed, float value) {
  expr_tokens[i] = kTokenValue;
  expr_values[i] = value;
  pop_entries(i + 1, consumed - 1);
}

bool Program::apply_prefix(int i) {
  if (i < 0 || i + 1 >= expr_count) return false;
  Token op = expr_tokens[i];
  Token operand = expr_tokens[i + 1];
  if (is_sign(i)) {
    if (operand != kTokenValue) return false;
    float v = expr_values[i + 1];
    replace_with_value(i, 2, op == KW_MINUS ? -v : v);
    return true;
  }
  if ((token_flags(op) & kKindMask) != kKindPrefix) return false;

  if (is_variable_token(operand)) {
    int v = operand - kTokenVariable;
    switch (op) {
      case KW_GOTO: jump_to_label(v); return true;
      case KW_CALL: call_label(v); return true;
      case KW_INDEX: replace_with_value(i, 2, static_cast<float>(v)); return true;
      case KW_PRINT:
        if (v < variable_count) log("%s = %4.2f", variable_names[v], variable_values[v]);
        else log("var[%d] = %4.2f", v, variable_values[v]);
        pop_entries(i, 2);
        entries_removed_ = true;
        return false;  // the pass goes on with the next position
      default: return false;
    }
  }
  if (is_string_token(operand)) {
    int s = operand - kTokenString;
    const char* text = s < string_count ? strings[s] : "";
    if (op == KW_PRINT) {
      log("%s", text);
      pop_entries(i, 2);
    } else if (op == KW_LOAD) {
      host->load_program(text);
      log("Loading %s", text);
      pop_entries(i, 2);
    }
    if (op == KW_PRINT || op == KW_LOAD) entries_removed_ = true;
    return false;
  }
  if (!is_function_operand(operand)) return false;
  return apply_function(i);
}

Program::Arguments Program::arguments_at(int i) const {
  Arguments args;
  args.v = expr_values[i + 1];
  auto value_follows = [&](int comma) {
    return comma + 1 < expr_count && expr_tokens[comma] == KW_COMMA &&
           expr_tokens[comma + 1] == kTokenValue;
  };
  if (value_follows(i + 2)) {
    args.count = 2;
    args.b = expr_values[i + 3];
    if (value_follows(i + 4)) {
      args.count = 3;
      args.c = expr_values[i + 5];
    }
  }
  return args;
}

// A prefix keyword with a value: the value, or an argument list v , b or v , b , c.
bool Program::apply_function(int i) {
  Token op = expr_tokens[i];
  Arguments args = arguments_at(i);
  // An argument list still being read (its last entry a "," at the top of the stack) waits for
  // its next value, so that "min a, b" is min(a, b).
  if (args.count < function_arity(op) && i + 2 * args.count == expr_count - 1 &&
      expr_tokens[expr_count - 1] == KW_COMMA) {
    return false;
  }
  switch (op) {
    case KW_IF: do_if(args.v != 0.0f); return true;
    case KW_WHILE: test_while(args.v != 0.0f); return true;
    case KW_VAR:
      if (i == 0) {
        // The left side of an assignment: the variable itself.
        expr_tokens[0] = kTokenVariable + variable_index_of(args.v);
        pop_entries(1, 1);
        return true;
      }
      break;
    default: break;
  }
  int consumed = 2;
  float result = function_result(op, args, &consumed);
  replace_with_value(i, consumed, result);
  return true;
}

// The value a function leaves on the stack, and in consumed the entries it takes (2 unless an
// argument list is complete).
float Program::function_result(Token op, const Arguments& args, int* consumed) {
  float v = args.v;
  if (is_math_function(op)) {
    int wanted = function_arity(op);
    if (args.count < wanted) return 0.0f;
    *consumed = 2 * wanted;
    return math_function_value(op, v, args.b, args.c);
  }
  switch (op) {
    case KW_TO:
      if (loop_count > 0) loop_limits[loop_count - 1] = v;
      return 0.0f;
    case KW_STEP:
      if (loop_count > 0) loop_steps[loop_count - 1] = v;
      return 0.0f;
    case KW_PRINT: log("%4.2f", v); return 0.0f;
    case KW_WAIT: start_wait(v); return 0.0f;
    case KW_NOT: return v > 0.0f ? 0.0f : 1.0f;
    case KW_TARGET: return target_result(args, consumed);
    case KW_VAR: return variable_values[variable_index_of(v)];
    case KW_AXIS: return host->joystick_axis(truncate_to_int(v));
    case KW_BUTTON: return host->joystick_button(truncate_to_int(v));
    default: return 0.0f;  // goto, call, load and # with a value yield 0
  }
}

// wait: the program sleeps for seconds of simulated time.
void Program::start_wait(float seconds) {
  float rate = host->sim_rate();
  if (!(rate >= 1.0f)) rate = 1.0f;
  int32_t ms = truncate_to_int(seconds * 1000.0f / rate);
  wake_time = host->now_ms() + static_cast<uint32_t>(ms);
}

// target a, b, c: the nearest robot's distance, bearing and elevation into the variables that
// a, b and c name; the value is the robot's number.
float Program::target_result(const Arguments& args, int* consumed) {
  if (args.count != 3) return 0.0f;
  *consumed = 6;
  int a_index = value_to_index(args.v, 0, kMaxVariables - 3, 0);
  int b_index = value_to_index(args.b, 0, kMaxVariables - 3, 0);
  int c_index = value_to_index(args.c, 0, kMaxVariables - 3, 0);
  float distance = 0.0f, bearing = 0.0f, elevation = 0.0f;
  int found = host->nearest_robot(&distance, &bearing, &elevation);
  // Without a target the three variables keep what they held.
  if (found > 0) {
    variable_values[a_index] = distance;
    variable_values[b_index] = bearing;
    variable_values[c_index] = elevation;
  }
  return found >= 0 ? static_cast<float>(found & 0xFF) : 0.0f;
}

bool Program::apply_nullary(int i) {
  if (i < 0 || i >= expr_count) return false;
  Token op = expr_tokens[i];
  if ((token_flags(op) & kKindMask) != kKindNullary) return false;
  expr_tokens[i] = kTokenValue;
  expr_values[i] = nullary_value(op);
  return true;
}

float Program::nullary_value(Token op) const {
  switch (op) {
    case KW_RAND: return static_cast<float>(qv_rand()) / kRandMax;
    case KW_RANDX: return 1.0f - 2.0f * static_cast<float>(qv_rand()) / kRandMax;
    case KW_TIME: return static_cast<float>(host->now_ms() - start_tick) * 0.001f;
    case KW_TICKS: return static_cast<float>(host->now_ms());
    case KW_TRUE: return 1.0f;
    case KW_JOYSTICK: return host->joystick_enabled() ? 1.0f : 0.0f;
    default: return 0.0f;
  }
}
