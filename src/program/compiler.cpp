// The tokenizer and compiler: program text to tokens, with the tables of variables, constants and
// strings, the line tables, labels and the nesting depth of every line.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "program/program.h"

namespace {

constexpr int kLastSourcePos = kSourceBytes - 1;  // reading stops before this position

enum CharClass { kSeparator = 0, kSymbol = 1, kDigit = 2, kLetter = 3, kHash = 4 };

int char_class(unsigned char c) {
  if (c <= 32 || c >= 128) return kSeparator;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '`') return kLetter;
  if ((c >= '0' && c <= '9') || c == '.') return kDigit;
  if (c == '#') return kHash;
  return kSymbol;
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool is_line_break(unsigned char c) { return c == '\r' || c == '\n'; }

// Copies at most size - 1 bytes and always terminates.
void copy_cut(char* dst, const char* src, int size) {
  int n = 0;
  while (src[n] && n < size - 1) {
    dst[n] = src[n];
    ++n;
  }
  dst[n] = 0;
}

// A decimal number as the text begins with one: digits, a point, digits, an exponent. Hexadecimal
// and other spellings a C parser would take are not numbers here ("0X1F" is 0).
float parse_decimal(const char* text) {
  char buf[kTokenTextBytes];
  int n = 0;
  auto digits = [&](const char* s, int i) {
    while (s[i] >= '0' && s[i] <= '9' && n < kTokenTextBytes - 1) buf[n++] = s[i++];
    return i;
  };
  int i = digits(text, 0);
  if (text[i] == '.' && n < kTokenTextBytes - 1) {
    buf[n++] = '.';
    i = digits(text, i + 1);
  }
  if ((text[i] == 'e' || text[i] == 'E') && text[i + 1] >= '0' && text[i + 1] <= '9' &&
      n < kTokenTextBytes - 2) {
    buf[n++] = 'e';
    digits(text, i + 1);
  }
  buf[n] = 0;
  return n ? strtof(buf, nullptr) : 0.0f;
}

float parse_hex(const char* text) {
  unsigned long long v = strtoull(text, nullptr, 16);
  if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
  return static_cast<float>(v);
}

}  // namespace

void Program::print_output(const char* format, ...) {
  if (!output) return;
  char line[256];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  int n = static_cast<int>(strlen(line));
  if (output_length + n + 2 >= kOutputBytes) output_length = 0;
  memcpy(output + output_length, line, n);
  output_length += n;
  output[output_length++] = '\r';
  output[output_length++] = '\n';
  output[output_length] = 0;
}

void Program::error_line(int line, const char* format, ...) {
  char message[256];
  va_list args;
  va_start(args, format);
  vsnprintf(message, sizeof message, format, args);
  va_end(args);
  log("%cError: %s on line %d", kColourError, message, line);
}

// Compile errors go to the output text and, with the colour byte of errors, to the message log;
// the structure check counts them.
void Program::compile_error(const char* what) {
  print_output("%03d - %s", token_count, what);
  error_line(line_count, "%s", what);
  ++compile_errors;
}

// A full table refuses every further entry, but says so once per compile.
void Program::report_full_table(RefusedTable table, const char* what) {
  if (!(refused_tables_ & table)) compile_error(what);
  refused_tables_ |= table;
}

bool Program::append_token(Token t) {
  // The last slot is kept for the end-of-line token that closes the line.
  int limit = (t == kTokenLineEnd) ? kMaxTokens : kMaxTokens - 1;
  if (token_count >= limit) {
    compile_error("too many tokens");
    compile_stopped_ = true;
    return false;
  }
  tokens[token_count++] = t;
  return true;
}

void Program::compile() {
  if (!source) return;
  robot_variable_count = variable_count;
  compile_stopped_ = false;
  refused_tables_ = 0;
  char text[kTokenTextBytes];
  while (!compile_stopped_ && read_pos < kLastSourcePos && source[read_pos] != 0) {
    next_token(text);
    const char* slashes = strstr(text, "//");
    if (slashes) {
      // A comment holds every byte to the line end.
      char comment[kStringChars + kTokenTextBytes];
      char rest[kTokenTextBytes];
      read_to_line_end(rest);
      snprintf(comment, sizeof comment, "%s%s", slashes + 2, rest);
      add_comment(comment);
    } else if (text[0] == '"') {
      char rest[kTokenTextBytes];
      read_to_line_end(rest);
      add_string(rest);
    } else {
      classify_token(text);
    }
  }
  compute_depths();
  prepare_simple_lines();
  check_blocks();
}

void Program::next_token(char* text) {
  text[0] = 0;
  // Separators; CR LF, LF alone and CR alone each end a line.
  while (read_pos < kLastSourcePos && !compile_stopped_) {
    unsigned char c = static_cast<unsigned char>(source[read_pos]);
    if (c == 0 || char_class(c) != kSeparator) break;
    if (c == '\r' || (c == '\n' && (read_pos == 0 || source[read_pos - 1] != '\r'))) end_line();
    ++read_pos;
  }
  if (compile_stopped_ || read_pos >= kLastSourcePos || source[read_pos] == 0) return;

  int n = 0;
  char c = source[read_pos++];
  int cls = char_class(static_cast<unsigned char>(c));
  text[n++] = c;
  if (c != '(' && c != ')') {
    while (read_pos < kLastSourcePos) {
      char next = source[read_pos];
      int next_cls = char_class(static_cast<unsigned char>(next));
      if (next_cls == kSeparator || next == '(' || next == ')') break;
      if (c == '=' && next != '=') break;
      bool joins = next_cls == cls || (cls == kLetter && next_cls == kDigit) ||
                   (cls == kDigit && next_cls == kLetter);
      if (!joins) break;
      if (n < kTokenTextBytes - 1) text[n++] = next;  // an overlong token is cut, not overrun
      cls = next_cls;
      c = next;
      ++read_pos;
    }
  }
  text[n] = 0;
}

void Program::read_to_line_end(char* text) {
  int n = 0;
  // Everything to the line end belongs to the text; control bytes become blanks.
  while (read_pos < kLastSourcePos) {
    unsigned char c = static_cast<unsigned char>(source[read_pos]);
    if (c == 0 || is_line_break(c)) break;
    if (n < kTokenTextBytes - 1) text[n++] = (c < 32) ? ' ' : static_cast<char>(c);
    ++read_pos;
  }
  text[n] = 0;
}

// The next entry of the string table with its token, or null when either table is full.
char* Program::new_string_slot() {
  if (string_count >= kMaxStrings) {
    report_full_table(kRefusedStrings, "too many strings");
    return nullptr;
  }
  if (!append_token(kTokenString + string_count)) return nullptr;
  return strings[string_count++];
}

void Program::add_comment(const char* text) {
  char* s = new_string_slot();
  if (!s) return;
  s[0] = '/';
  s[1] = '/';
  copy_cut(s + 2, text, kStringChars - 2);
}

void Program::add_string(const char* text) {
  char* s = new_string_slot();
  if (!s) return;
  int n = 0;
  while (text[n] && text[n] != '"' && n < kStringChars - 1) {
    s[n] = text[n];
    ++n;
  }
  s[n] = 0;
}

void Program::classify_token(const char* text) {
  if (!text[0]) return;
  for (int k = 0; k < kKeywordCount; ++k) {
    if (strcmp(text, g_keywords[k]) == 0) {
      append_token(k);
      return;
    }
  }
  if (is_ascii_letter(text[0])) {
    const char* dot = strchr(text, '.');
    if (dot) {
      char before[kTokenTextBytes];
      int n = static_cast<int>(dot - text);
      memcpy(before, text, n);
      before[n] = 0;
      classify_token(before);
      append_token(KW_DOT);
      classify_token(dot + 1);
      return;
    }
    if (strlen(text) >= static_cast<size_t>(kVariableNameChars)) {
      char what[kTokenTextBytes + 32];
      snprintf(what, sizeof what, "name too long %.60s", text);
      compile_error(what);
      return;
    }
    for (int v = 0; v < variable_count; ++v) {
      if (strcmp(variable_names[v], text) == 0) {
        append_token(kTokenVariable + v);
        return;
      }
    }
    if (variable_count >= kMaxVariables) {
      report_full_table(kRefusedVariables, "too many variables");
      return;
    }
    copy_cut(variable_names[variable_count], text, kVariableNameChars);
    variable_values[variable_count] = 0.0f;
    label_positions[variable_count] = kNoIndex;
    append_token(kTokenVariable + variable_count);
    ++variable_count;
    return;
  }
  if (text[0] >= '0' && text[0] <= '9') {
    if (constant_count >= kMaxConstants) {
      report_full_table(kRefusedConstants, "too many constants");
      return;
    }
    bool hex = text[1] == 'x';
    constant_values[constant_count] = hex ? parse_hex(text) : parse_decimal(text);
    constant_is_hex[constant_count] = hex ? 1 : 0;
    if (append_token(kTokenConstant + constant_count)) ++constant_count;
    return;
  }
  print_output("%03d - syntax error %s", token_count, text);
  error_line(line_count, "syntax error %.60s", text);
  ++compile_errors;
}

void Program::end_line() {
  if (compile_stopped_) return;
  if (line_count >= kMaxLines - 1) {
    compile_error("too many lines");
    compile_stopped_ = true;
    return;
  }
  int first = line_starts[line_count];
  if (token_count - first == 1 && is_variable_token(tokens[first])) {
    label_positions[tokens[first] - kTokenVariable] = first;
  }
  if (!append_token(kTokenLineEnd)) return;
  ++line_count;
  line_starts[line_count] = token_count;
}

bool Program::is_comment_token(Token t) const {
  return is_string_token(t) && t - kTokenString < string_count &&
         strncmp(strings[t - kTokenString], "//", 2) == 0;
}

namespace {

// Where a line stands after then or else: a statement on the same line makes a one-line if,
// which closes at the line end.
enum class OneLineIf { kNo, kAfterThenOrElse, kStatementFollowed };

}  // namespace

void Program::compute_depths() {
  int depth = 0;
  OneLineIf one_line = OneLineIf::kNo;
  int line = 0;
  line_depths[0] = 0;
  for (int k = 0; k < token_count; ++k) {
    Token t = tokens[k];
    bool line_end = t == kTokenLineEnd && line < line_count && k == line_starts[line + 1] - 1;
    if (line_end) {
      if (one_line == OneLineIf::kStatementFollowed) --depth;
      one_line = OneLineIf::kNo;
      ++line;
      line_depths[line] = depth;
      continue;
    }
    switch (t) {
      case KW_IF:
      case KW_FOR:
      case KW_WHILE: ++depth; break;
      case KW_THEN: one_line = OneLineIf::kAfterThenOrElse; break;
      case KW_ELSE:
        line_depths[line] = depth - 1;
        one_line = OneLineIf::kAfterThenOrElse;
        break;
      case KW_END:
        --depth;
        line_depths[line] = depth;
        one_line = OneLineIf::kNo;
        break;
      case KW_NEXT:
        --depth;
        line_depths[line] = depth;
        break;
      default:
        // A comment after then or else leaves a block if a block if.
        if (one_line == OneLineIf::kAfterThenOrElse && !is_comment_token(t)) {
          one_line = OneLineIf::kStatementFollowed;
        }
        break;
    }
  }
}
