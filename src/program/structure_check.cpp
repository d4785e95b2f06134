// The structure check after every compile: unmatched blocks, "=" where "==" was meant, jumps to
// missing labels and a last line without its end. It only reports; the program can still run.

#include "program/program.h"

void Program::check_blocks() {
  int line = 0;
  int errors = compile_errors;
  int if_depth = 0;
  int loop_depth = 0;
  bool want_then = false;
  bool after_then = false;
  bool want_to = false;

  auto report = [&](const char* message, int number) {
    log(message, kColourError, number);
    ++errors;
  };
  // A statement right after then closes a one-line if.
  auto close_one_line_if = [&]() {
    if (after_then) {
      after_then = false;
      --if_depth;
    }
  };

  for (int k = 0; k < token_count; ++k) {
    Token t = tokens[k];
    switch (t) {
      case 0:
        if (want_then) {
          report("%cError: if without then on line %d", line);
          want_then = false;
        }
        if (want_to) {
          report("%cError: for without to on line %d", line);
          want_to = false;
        }
        ++line;
        after_then = false;
        break;
      case KW_IF:
        ++if_depth;
        want_then = true;
        break;
      case KW_THEN:
        want_then = false;
        after_then = true;
        break;
      case KW_ELSE:
        if (if_depth < 1) {
          report("%cError: else without if on line %d", line);
          want_to = false;
        }
        break;
      case KW_END:
        if (if_depth < 1) {
          report("%cError: end without if on line %d", line);
          want_to = false;
        }
        --if_depth;
        break;
      case KW_FOR:
        ++loop_depth;
        want_to = true;
        break;
      case KW_TO:
        want_to = false;
        break;
      case KW_NEXT:
        if (loop_depth < 1) {
          report("%cError: next without for on line %d", line);
          want_to = false;
        }
        --loop_depth;
        break;
      case KW_WHILE:
        ++loop_depth;
        break;
      case KW_GOTO:
      case KW_CALL: {
        close_one_line_if();
        Token target = k + 1 < token_count ? tokens[k + 1] : 0;
        if (!is_variable_token(target) || label_positions[target - kTokenVariable] < 0) {
          report("%cError: label not found on line %d", line);
        }
        break;
      }
      case KW_ASSIGN:
        if (want_then) {
          report("%cError: = instead of == on line %d", line);
        } else {
          close_one_line_if();
        }
        break;
      case KW_BEEP:
      case KW_RESET:
      case KW_PRINT:
      case KW_LOAD:
      case KW_STOP:
      case KW_WAIT:
      case KW_RETURN:
      case KW_CONTINUE:
      case KW_BREAK:
      case KW_INC:
      case KW_DEC:
      case KW_ADD_ASSIGN:
      case KW_SUB_ASSIGN:
      case KW_MUL_ASSIGN:
      case KW_DIV_ASSIGN:
        close_one_line_if();
        break;
      default:
        break;
    }
  }

  if (if_depth < 0) report("%cError: else without if on line %d", line);
  if (if_depth > 0) report("%cError: if without end on line %d", line);
  if (loop_depth < 0) report("%cError: next without for on line %d", line);
  if (loop_depth > 0) report("%cError: for without next on line %d", line);
  if (token_count > 0 && tokens[token_count - 1] != 0) {
    report("%cError: missing end of line on line %d", line);
  }
  if (errors > 0) {
    host->play_error_beep();
    log("%c%d errors found, fix before running", kColourError, errors);
  }
}
