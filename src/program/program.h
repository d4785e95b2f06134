#pragma once
// One program of the robots' BASIC dialect: its source, its compiled tokens with their tables of
// variables, constants and strings, and its run state. The robot keeps it on the heap (about
// 300 KB) and runs one line per call of step(). Every table has a fixed capacity and refuses what
// does not fit with an error line.

#include <cstdint>

#include "platform/no_index.h"
#include "program/keywords.h"
#include "program/program_host.h"

class Robot;

using Token = int;

constexpr int kMaxTokens = 16384;
constexpr int kMaxLines = 4096;
constexpr int kMaxVariables = 1024;
constexpr int kVariableNameChars = 40;
constexpr int kMaxConstants = 1024;
constexpr int kMaxStrings = 1024;
constexpr int kStringChars = 120;
constexpr int kStackEntries = 1024;
constexpr int kMaxLoops = 1024;
constexpr int kSourceBytes = 32768;
constexpr int kOutputBytes = 32768;
constexpr int kTokenTextBytes = 256;
constexpr int kBlockLines = 256;

// Token code ranges.
constexpr Token kTokenVariable = 1024;
constexpr Token kTokenConstant = 2048;
constexpr Token kTokenString = 3072;
constexpr Token kTokenEnd = 4096;
// Code 0 means two things: in the token list the end of a line, on the expression stack an entry
// that holds a value (in expr_values).
constexpr Token kTokenLineEnd = 0;
constexpr Token kTokenValue = 0;

// Colour bytes of listings and error lines.
constexpr char kColourProgramVariable = 20;
constexpr char kColourRobotVariable = 21;
constexpr char kColourError = 21;
constexpr char kColourString = 22;
constexpr char kColourKeyword = 23;
constexpr char kColourNumber = 24;

inline bool is_keyword_token(Token t) { return t > 0 && t < kKeywordCount; }
inline bool is_variable_token(Token t) { return t >= kTokenVariable && t < kTokenConstant; }
inline bool is_constant_token(Token t) { return t >= kTokenConstant && t < kTokenString; }
inline bool is_string_token(Token t) { return t >= kTokenString && t < kTokenEnd; }

// Float to a 32-bit integer toward zero; NaN gives 0 and values out of range saturate.
int32_t truncate_to_int(float v);
// A binary operator between two values, and an assignment operator on a variable.
float binary_operator_value(Token op, float a, float b);
void assign_operator(Token op, float& variable, float value);
// Functions of their arguments only (no clock, random numbers, joystick or robot), the
// arguments a function takes (1, 2 or 3), and the value of such a function.
bool is_math_function(Token op);
int function_arity(Token op);
float math_function_value(Token op, float v, float b, float c);
// The variable that "var" of a value names: limited to 0..1023, NaN gives 1023.
int variable_index_of(float v);

class Program {
 public:
  Program();
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  void allocate_buffers();
  void release_buffers();

  // Loading: clear, bind the robot's variables, set_source, compile, reset.
  void clear();
  // Copies at most 32,767 bytes of text into the source buffer, zero-terminated.
  void set_source(const char* text, int length);
  void compile();
  void reset();

  // Runs one line; false once the program has ended. With debug set the expression stack goes to
  // the log at every evaluation and after every reduction.
  bool step(bool debug);
  // One simulation step of a running program: one line, and while inside a ">>>" block further
  // lines, at most 256 in all. Returns the result of the last step.
  bool run_update();
  void update_current_line();
  // Asks the caches for what the next run_update reads first: the run state, the variables
  // and the code at pc. Changes nothing.
  void prefetch_run_state() const;

  // Variables by name and index (the robot's inputs, outputs, lights and sounds).
  // find_variable returns kNoIndex when the name is empty, too long or the table is full.
  int find_variable(const char* name);
  float get_variable(int index) const {
    return (index >= 0 && index < kMaxVariables) ? variable_values[index] : 0.0f;
  }
  void set_variable(int index, float value) {
    if (index >= 0 && index < kMaxVariables) variable_values[index] = value;
  }
  int get_variable_count() const { return variable_count; }
  const char* variable_name(int index) const;

  void go_to_line(int line);
  // The display text of a line, with colour bytes when colours is set.
  void format_line(int line, char* text, int size, bool colours) const;
  // A one-line description of token number token_index of a line; returns the keyword code,
  // kDescribedOther for other tokens, kDescribedPastEnd at or past the line's end.
  int describe_token(int line, int token_index, char* text, int size) const;
  static constexpr int kDescribedOther = -1;
  static constexpr int kDescribedPastEnd = -2;
  void dump_stack();

  // Finds the simple lines after a compile; runs one when pc is at its start: kSimpleDone when
  // the step is over, kSimpleGoOn when the walk goes on at pc, kSimpleNone for other lines.
  void prepare_simple_lines();
  int run_simple_line();
  static constexpr int kSimpleNone = 0;
  static constexpr int kSimpleDone = 1;
  static constexpr int kSimpleGoOn = 2;

  // Compiler (exposed for the editor and tests).
  void next_token(char* text);
  void read_to_line_end(char* text);
  void classify_token(const char* text);
  void end_line();
  void add_comment(const char* text);
  void add_string(const char* text);
  void compute_depths();
  void print_output(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // "Error: <message> on line <line>" to the message log, in the colour of errors.
  void error_line(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void check_blocks();

  // The bounds every table keeps between steps. A break is a fault of the interpreter, not of
  // the program it runs: it is reported on stderr and aborts. Debug builds check at every step.
  void check_invariants() const;

  // Evaluator.
  void evaluate(bool debug, bool partial);
  // Every entry goes on the expression stack through push_entry; a full stack stops the program.
  bool push_entry(Token t, float value);
  bool push_value(float value);
  bool push_reference(int variable);
  bool push_token(Token keyword);
  bool push_string(int string_index);
  void pop_entries(int position, int n);
  bool apply_binary(int i);
  bool apply_prefix(int i);
  bool apply_postfix(int i);
  bool apply_nullary(int i);
  // The value of a nullary keyword (rand and randx draw the next number).
  float nullary_value(Token op) const;
  bool apply_statement(int i);
  void remove_parentheses();

  // Control flow.
  void do_if(bool condition);
  void skip_to_else_or_end();
  void push_for();
  void push_while();
  void test_while(bool condition);
  void do_next();
  void do_break();
  void jump_to_label(int variable);
  void call_label(int variable);
  void do_return();
  void stop();

  // Message log of the program's host (print, load, errors).
  void log(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Run state. What every step reads first sits together in one or two cache lines: the step
  // finds the program cold after the physics step.
  int token_count = 0;
  int pc = 0;
  // Inside a ">>>" block one simulation step runs further lines (run_update).
  enum BlockMode : uint8_t { kLineByLine = 0, kWholeBlock = 1 };
  BlockMode block_mode = kLineByLine;
  uint32_t wake_time = 0;
  uint32_t start_tick = 0;
  int current_line = 0;
  int line_count = 0;
  int expr_count = 0;
  int call_count = 0;
  int if_count = 0;
  int loop_count = 0;
  // Where the program reaches its robot, the shell, the clock and the log; never null.
  ProgramHost* host = null_program_host();
  Robot* robot = nullptr;

  // Compiled program.
  int read_pos = 0;
  int output_length = 0;
  Token tokens[kMaxTokens];
  int variable_count = 0;
  int robot_variable_count = 0;
  int label_positions[kMaxVariables];  // kNoIndex: no label
  char variable_names[kMaxVariables][kVariableNameChars];
  float variable_values[kMaxVariables];
  int constant_count = 0;
  float constant_values[kMaxConstants];
  uint8_t constant_is_hex[kMaxConstants];
  int string_count = 0;
  char strings[kMaxStrings][kStringChars];

  // The stacks and tables of the run.
  Token expr_tokens[kStackEntries];
  float expr_values[kStackEntries];
  int call_stack[kStackEntries];
  uint8_t if_stack[kStackEntries];
  int loop_starts[kMaxLoops];
  int loop_ends[kMaxLoops];
  int loop_variables[kMaxLoops];  // kNoIndex for a while loop
  float loop_limits[kMaxLoops];
  float loop_steps[kMaxLoops];
  int line_starts[kMaxLines];
  int line_depths[kMaxLines];
  char* source = nullptr;
  char* output = nullptr;

  // Lines that run without the expression stack (simple_lines.cpp) and their postfix code.
  uint8_t line_is_simple[kMaxLines];
  Token simple_code[kMaxTokens];

  // Errors the compiler reported since the last clear (counted by the structure check).
  int compile_errors = 0;

 private:
  bool run_line(bool debug);
  void push_operand(Token t);
  void run_keyword(Token t, bool debug);
  bool append_token(Token t);
  void compile_error(const char* what);
  // Tables whose overflow was already reported in this compile.
  enum RefusedTable : uint32_t {
    kRefusedVariables = 1u << 0,
    kRefusedConstants = 1u << 1,
    kRefusedStrings = 1u << 2,
  };
  void report_full_table(RefusedTable table, const char* what);
  char* new_string_slot();
  void run_error(const char* what);
  int line_of_token(int position) const;
  bool is_sign(int i) const;
  int reduction_start(bool partial) const;
  void reduce_from(int start, bool debug);
  int function_of_bracketed_list() const;
  bool top_reduces_alone() const;
  int precedence_at(int i) const;
  bool is_comment_token(Token t) const;
  // The values after a prefix keyword at i: v, or an argument list v , b or v , b , c.
  struct Arguments {
    int count = 1;
    float v = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
  };
  Arguments arguments_at(int i) const;
  bool apply_function(int i);
  float function_result(Token op, const Arguments& args, int* consumed);
  float target_result(const Arguments& args, int* consumed);
  void start_wait(float seconds);
  void replace_with_value(int i, int consumed, float value);
  void set_loop_frame(int loop_variable, int jump_back);

  int first_line_at_or_after_pc() const;
  int simple_atom_end(int k, int end, bool lists) const;
  int simple_primary_end(int k, int end, bool lists) const;
  int simple_run_end(int from, int end, bool lists) const;
  bool keeps_property_order(int from, int to) const;
  void emit_atom(int from, int to, int& out);
  bool emit_run(int from, int to, int& out);
  bool build_postfix(int from, int to);
  float run_postfix(int from) const;

  bool compile_stopped_ = false;
  bool entries_removed_ = false;  // print or load took entries without reporting a change
  uint32_t refused_tables_ = 0;   // RefusedTable bits: one error line per full table and compile
};
