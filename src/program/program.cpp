// Construction, the tables' life, and the operations robots and screens call: variables by name,
// the debugger's line control, listings, token descriptions and the stack dump.

#include "program/program.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// One static host serves every program that has not been given its own, so reset() and log() can
// call through the pointer without a null check. It lives until the process ends, and callers must
// not delete it.
ProgramHost* null_program_host() {
  static ProgramHost host;
  return &host;
}

int32_t truncate_to_int(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

namespace {

// A constant written in hexadecimal is listed in hexadecimal again; the compiler reads such
// constants as 0..0xFFFFFFFF, so they list back to the same value.
unsigned hex_digits_of(float v) {
  // Written as a negated comparison so that NaN also ends up here, along with zero and negative
  // values.
  if (!(v > 0.0f)) return 0;
  // As a float this constant rounds up to 2^32, so whatever passes the test fits in 32 bits and
  // the cast below is defined.
  if (v >= 4294967295.0f) return 0xFFFFFFFFu;
  return static_cast<unsigned>(v);
}

}  // namespace

// The arrays have no initializers in the class, so they are filled here; the counters have theirs.
// The text buffers stay null until allocate_buffers().
Program::Program() {
  memset(tokens, 0, sizeof tokens);
  // Zero would be a valid token position, so an absent label needs its own marker.
  for (int& p : label_positions) p = kNoIndex;
  memset(variable_names, 0, sizeof variable_names);
  memset(variable_values, 0, sizeof variable_values);
  memset(constant_values, 0, sizeof constant_values);
  memset(constant_is_hex, 0, sizeof constant_is_hex);
  memset(strings, 0, sizeof strings);
  memset(expr_tokens, 0, sizeof expr_tokens);
  memset(expr_values, 0, sizeof expr_values);
  memset(call_stack, 0, sizeof call_stack);
  memset(if_stack, 0, sizeof if_stack);
  memset(loop_starts, 0, sizeof loop_starts);
  memset(loop_ends, 0, sizeof loop_ends);
  memset(loop_variables, 0, sizeof loop_variables);
  memset(loop_limits, 0, sizeof loop_limits);
  memset(loop_steps, 0, sizeof loop_steps);
  memset(line_starts, 0, sizeof line_starts);
  memset(line_depths, 0, sizeof line_depths);
  memset(line_is_simple, 0, sizeof line_is_simple);
  memset(simple_code, 0, sizeof simple_code);
}

Program::~Program() { release_buffers(); }

// Releasing first keeps a second call from leaking the old buffers. The trailing () zero-fills the
// new ones, so both start as empty strings, and the two positions that index them start over.
void Program::allocate_buffers() {
  release_buffers();
  source = new char[kSourceBytes]();
  output = new char[kOutputBytes]();
  read_pos = 0;
  output_length = 0;
}

// Nulling the pointers makes a repeated call harmless, the destructor's included, and lets the
// null checks in clear(), set_source() and reset() work.
void Program::release_buffers() {
  delete[] source;
  delete[] output;
  source = nullptr;
  output = nullptr;
}

// Empties the tables mostly by zeroing their counts; old tokens, constants and strings stay in
// memory beyond them. pc and the run stacks are left to reset(). The loop has to run before
// variable_count is zeroed, as that count is its limit.
void Program::clear() {
  token_count = 0;
  for (int v = 0; v < variable_count; ++v) {
    variable_names[v][0] = 0;
    variable_values[v] = 0.0f;
    label_positions[v] = kNoIndex;
  }
  variable_count = 0;
  robot_variable_count = 0;
  constant_count = 0;
  string_count = 0;
  line_count = 0;
  line_starts[0] = 0;
  line_depths[0] = 0;
  current_line = 0;
  compile_errors = 0;
  read_pos = 0;
  if (source) source[0] = 0;
  output_length = 0;
  if (output) output[0] = 0;
}

// Does nothing before allocate_buffers(). The text needs no terminator but must hold length
// readable bytes. A negative length becomes 0, because memcpy would take it as a huge unsigned
// size.
void Program::set_source(const char* text, int length) {
  if (!source) return;
  if (length < 0) length = 0;
  if (length > kSourceBytes - 1) length = kSourceBytes - 1;
  memcpy(source, text, length);
  source[length] = 0;
  read_pos = 0;
}

// Rewinds the run but keeps the compiled tables and the variables' current values. Stack contents
// need no clearing, since the zeroed counts make them unreachable. The host must be set
// beforehand, as its clock supplies start_tick.
void Program::reset() {
  output_length = 0;
  if (output) output[0] = 0;
  expr_count = 0;
  call_count = 0;
  if_count = 0;
  loop_count = 0;
  current_line = 0;
  pc = 0;
  block_mode = kLineByLine;
  wake_time = 0;
  start_tick = host->now_ms();
  host->clear_path_trail();
  host->set_status("program reset");
}

// Messages are cut at 255 characters. The buffer is on the stack, so the pointer handed to the
// host is valid only during the call.
void Program::log(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  host->log_message(line);
}

// Looks a name up, case-sensitively, and creates it when it is absent, so asking for an unknown
// name uses up a slot. The index stays valid until clear().
int Program::find_variable(const char* name) {
  if (!name || !name[0]) return kNoIndex;
  // 39 characters is the longest name accepted; this limit is what makes the strcpy below fit its
  // row.
  if (strlen(name) >= static_cast<size_t>(kVariableNameChars)) {
    log("%cError: variable name too long: %.60s", kColourError, name);
    return kNoIndex;
  }
  for (int v = 0; v < variable_count; ++v) {
    if (strcmp(variable_names[v], name) == 0) return v;
  }
  if (variable_count >= kMaxVariables) {
    log("%cError: too many variables: %s", kColourError, name);
    return kNoIndex;
  }
  strcpy(variable_names[variable_count], name);
  // set_variable() accepts indexes beyond variable_count, so a fresh slot may hold an old value
  // and is zeroed here.
  variable_values[variable_count] = 0.0f;
  label_positions[variable_count] = kNoIndex;
  return variable_count++;
}

void Program::check_invariants() const {
  struct Bound {
    const char* name;
    int value;
    int lowest;
    int highest;
  };
  // line_count stops one short of the table size because line_starts[line_count] is read as the
  // end of the last line. current_line may equal line_count, one past the last line.
  const Bound bounds[] = {
      {"token_count", token_count, 0, kMaxTokens},
      {"line_count", line_count, 0, kMaxLines - 1},
      {"current_line", current_line, 0, line_count},
      {"variable_count", variable_count, 0, kMaxVariables},
      {"robot_variable_count", robot_variable_count, 0, variable_count},
      {"constant_count", constant_count, 0, kMaxConstants},
      {"string_count", string_count, 0, kMaxStrings},
      {"expr_count", expr_count, 0, kStackEntries},
      {"call_count", call_count, 0, kStackEntries},
      {"if_count", if_count, 0, kStackEntries},
      {"loop_count", loop_count, 0, kMaxLoops},
  };
  auto broken = [](const char* name, int value) {
    fprintf(stderr, "program invariant broken: %s = %d\n", name, value);
    abort();
  };
  for (const Bound& b : bounds) {
    if (b.value < b.lowest || b.value > b.highest) broken(b.name, b.value);
  }
  // Only live frames are checked. kNoIndex is legal here, as it marks a while loop.
  for (int f = 0; f < loop_count; ++f) {
    if (loop_variables[f] < kNoIndex || loop_variables[f] >= kMaxVariables) {
      broken("loop_variables", loop_variables[f]);
    }
  }
}

// Checked against the table size, not variable_count: an unused slot yields its empty name, and
// the result is never null.
const char* Program::variable_name(int index) const {
  return (index >= 0 && index < kMaxVariables) ? variable_names[index] : "";
}

// Moves current_line and pc together so that they name the same place. The stacks are untouched,
// so open loops and calls remain.
void Program::go_to_line(int line) {
  if (line < 0 || line >= line_count) return;
  current_line = line;
  pc = line_starts[line];
}

// Builds each token's text in piece and appends it whole or not at all, so a short buffer ends the
// listing between tokens.
void Program::format_line(int line, char* text, int size, bool colours) const {
  if (!text || size <= 0) return;
  // The later memcpy calls copy no terminator; this zero fill supplies it, and also leaves an
  // empty string for a line out of range.
  memset(text, 0, size);
  if (line < 0 || line >= line_count) return;
  int length = 0;
  int depth = line_depths[line];
  for (int k = 0; k < depth * 3 && length < size - 1; ++k) text[length++] = ' ';

  for (int p = line_starts[line]; p < token_count && tokens[p] != kTokenLineEnd; ++p) {
    Token t = tokens[p];
    char piece[kStringChars + 16];
    if (is_keyword_token(t)) {
      if (colours) snprintf(piece, sizeof piece, " %c%s", kColourKeyword, g_keywords[t]);
      else snprintf(piece, sizeof piece, " %s", g_keywords[t]);
    } else if (is_variable_token(t)) {
      int v = t - kTokenVariable;
      // The robot's variables hold the lowest indexes, so one comparison tells the two groups
      // apart.
      char colour = v >= robot_variable_count ? kColourProgramVariable : kColourRobotVariable;
      if (colours) snprintf(piece, sizeof piece, " %c%s", colour, variable_names[v]);
      else snprintf(piece, sizeof piece, " %s", variable_names[v]);
    } else if (is_constant_token(t)) {
      int c = t - kTokenConstant;
      if (constant_is_hex[c]) {
        snprintf(piece, sizeof piece, " 0x%x", hex_digits_of(constant_values[c]));
      } else if (colours) {
        snprintf(piece, sizeof piece, " %c%5.3f", kColourNumber, constant_values[c]);
      } else {
        snprintf(piece, sizeof piece, " %5.3f", constant_values[c]);
      }
    } else {
      int s = t - kTokenString;
      const char* str = s < string_count ? strings[s] : "";
      Token before = p > 0 ? tokens[p - 1] : kTokenLineEnd;
      // Strings that print or load take are quoted again, so that a listing compiles back.
      bool quoted = (before == KW_PRINT || before == KW_LOAD) && strncmp(str, "//", 2) != 0;
      // A string starting with "//" stays bare even after print, since quotes would make it text
      // instead of a comment.
      if (quoted) {
        if (colours) snprintf(piece, sizeof piece, " %c\"%s\"", kColourString, str);
        else snprintf(piece, sizeof piece, " \"%s\"", str);
      } else {
        if (colours) snprintf(piece, sizeof piece, " %c%s", kColourString, str);
        else snprintf(piece, sizeof piece, " %s", str);
      }
    }
    int n = static_cast<int>(strlen(piece));
    // Equality stops too, keeping the last byte zero: with size 10 and length 6, a piece of 4 is
    // refused.
    if (length + n >= size) break;
    memcpy(text + length, piece, n);
    length += n;
  }
}

int Program::describe_token(int line, int token_index, char* text, int size) const {
  if (line < 0 || line >= line_count || token_index < 0) return kDescribedPastEnd;
  int p = line_starts[line] + token_index;
  // For the last line this reads line_starts[line_count], the entry past the final line.
  if (p >= line_starts[line + 1] || p >= token_count) return kDescribedPastEnd;
  if (!text || size <= 0) return kDescribedPastEnd;
  Token t = tokens[p];
  if (t == kTokenLineEnd) {
    snprintf(text, size, "End of line\n");
    return kDescribedPastEnd;
  }
  if (is_keyword_token(t)) {
    snprintf(text, size, "[%s] is a keyword\n", g_keywords[t]);
    return t;
  }
  if (is_variable_token(t)) {
    int v = t - kTokenVariable;
    // A variable that is the only token on its line is taken as a label; label_positions is not
    // consulted.
    bool alone = (p == 0 || tokens[p - 1] == kTokenLineEnd) && p + 1 < token_count &&
                 tokens[p + 1] == kTokenLineEnd;
    if (alone) snprintf(text, size, "[%s] is a label\n", variable_names[v]);
    else
      snprintf(text, size, "[%s = %4.2f] is a variable\n", variable_names[v], variable_values[v]);
    return kDescribedOther;
  }
  if (is_constant_token(t)) {
    int c = t - kTokenConstant;
    if (constant_is_hex[c]) {
      snprintf(text, size, "[0x%x] is a number\n", hex_digits_of(constant_values[c]));
    } else {
      snprintf(text, size, "[%5.3f] is a number\n", constant_values[c]);
    }
    return kDescribedOther;
  }
  int s = t - kTokenString;
  const char* str = s < string_count ? strings[s] : "";
  snprintf(text, size, strstr(str, "//") ? "[%s] is a comment\n" : "[%s] is a string\n", str);
  return kDescribedOther;
}

// Prints the expression stack from the bottom up as one log line, after the line number padded to
// three digits, as in "007 -".
void Program::dump_stack() {
  char line[256];
  int length = snprintf(line, sizeof line, "%03d -", current_line);
  for (int k = 0; k < expr_count && length < static_cast<int>(sizeof line) - 1; ++k) {
    Token t = expr_tokens[k];
    int room = static_cast<int>(sizeof line) - length;
    int n;
    // On this stack code 0 means a value, so it is tested before the keyword and string ranges.
    if (t == kTokenValue) {
      n = snprintf(line + length, room, " %4.2f", expr_values[k]);
    } else if (is_keyword_token(t)) {
      n = snprintf(line + length, room, " %s", g_keywords[t]);
    } else if (is_string_token(t)) {
      int s = t - kTokenString;
      n = snprintf(line + length, room, " %s", s < string_count ? strings[s] : "");
    } else {
      int v = t - kTokenVariable;
      // A reference can name a slot that has no name yet; it is then shown by number, such as
      // var[900].
      if (v < variable_count) n = snprintf(line + length, room, " %s", variable_names[v]);
      else n = snprintf(line + length, room, " var[%d]", v);
    }
    // snprintf returns the length it wanted, not what it wrote. With length 250 and room 6, a
    // piece of 10 adds only 5, giving 255, which ends the loop.
    length += n < room ? n : room - 1;
  }
  host->log_message(line);
}
