// The structure check after every compile: unmatched blocks, "=" where "==" was meant, jumps to
// missing labels and a last line without its end. It only reports; the program can still run.

#include "program/program.h"

namespace {

// Statements that, right after then, make the if a one-line if.
bool closes_one_line_if(Token t) {
  switch (t) {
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
    case KW_DIV_ASSIGN: return true;
    default: return false;
  }
}

// One walk over the token list: the open ifs and loops, and what the current line still owes.
class BlockWalk {
 public:
  explicit BlockWalk(Program& program) : p_(program), errors_(program.compile_errors) {}

  void token(int k);
  void finish();

 private:
  void report(const char* what) {
    p_.error_line(line_, "%s", what);
    ++errors_;
  }
  // A statement right after then closes a one-line if.
  void close_one_line_if() {
    if (after_then_) {
      after_then_ = false;
      --if_depth_;
    }
  }
  // A closing keyword without its opening one; a for still waiting for its to is forgiven.
  void closer_without_opener(int depth, const char* what) {
    if (depth < 1) {
      report(what);
      want_to_ = false;
    }
  }
  void line_end();
  void jump(int k);

  Program& p_;
  int errors_;
  int line_ = 0;
  int if_depth_ = 0;
  int loop_depth_ = 0;
  bool want_then_ = false;
  bool after_then_ = false;
  bool want_to_ = false;
};

void BlockWalk::line_end() {
  if (want_then_) {
    report("if without then");
    want_then_ = false;
  }
  if (want_to_) {
    report("for without to");
    want_to_ = false;
  }
  ++line_;
  after_then_ = false;
}

void BlockWalk::jump(int k) {
  close_one_line_if();
  Token target = k + 1 < p_.token_count ? p_.tokens[k + 1] : kTokenLineEnd;
  if (!is_variable_token(target) || p_.label_positions[target - kTokenVariable] == kNoIndex) {
    report("label not found");
  }
}

void BlockWalk::token(int k) {
  Token t = p_.tokens[k];
  switch (t) {
    case kTokenLineEnd: line_end(); break;
    case KW_IF:
      ++if_depth_;
      want_then_ = true;
      break;
    case KW_THEN:
      want_then_ = false;
      after_then_ = true;
      break;
    case KW_ELSE: closer_without_opener(if_depth_, "else without if"); break;
    case KW_END:
      closer_without_opener(if_depth_, "end without if");
      --if_depth_;
      break;
    case KW_FOR:
      ++loop_depth_;
      want_to_ = true;
      break;
    case KW_TO: want_to_ = false; break;
    case KW_NEXT:
      closer_without_opener(loop_depth_, "next without for");
      --loop_depth_;
      break;
    case KW_WHILE: ++loop_depth_; break;
    case KW_GOTO:
    case KW_CALL: jump(k); break;
    case KW_ASSIGN:
      if (want_then_) {
        report("= instead of ==");
      } else {
        close_one_line_if();
      }
      break;
    default:
      if (closes_one_line_if(t)) close_one_line_if();
      break;
  }
}

void BlockWalk::finish() {
  if (if_depth_ < 0) report("else without if");
  if (if_depth_ > 0) report("if without end");
  if (loop_depth_ < 0) report("next without for");
  if (loop_depth_ > 0) report("for without next");
  if (p_.token_count > 0 && p_.tokens[p_.token_count - 1] != kTokenLineEnd) {
    report("missing end of line");
  }
  if (errors_ > 0) {
    p_.host->play_error_beep();
    p_.log("%c%d errors found, fix before running", kColourError, errors_);
  }
}

}  // namespace

void Program::check_blocks() {
  BlockWalk walk(*this);
  for (int k = 0; k < token_count; ++k) walk.token(k);
  walk.finish();
}
