// Lines per second of the interpreter through Program::step, and the same loops in Lua 5.4 as
// the baseline, measured in the same run; prints both and their ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "program/program.h"

#ifdef QV_HAVE_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

namespace {

constexpr int kLinesPerIteration = 1000;

class BenchHost : public ProgramHost {
 public:
  uint32_t now_ms() override { return clock; }
  uint32_t clock = 0;
};

struct Case {
  const char* name;
  const char* setup;      // BASIC lines run once
  const char* line;       // BASIC: the measured line, repeated
  int repeat;             // copies of the line (their constants must fit the table)
  const char* lua_setup;  // Lua: globals
  const char* lua_loop;   // Lua: function(count) running count measured lines
};

const Case kCases[] = {
    {"arithmetic", "a = 3\r\nb = 4\r\nc = 5\r\n", "x = a * b + c - 1\r\n", 1000,
     "a = 3 b = 4 c = 5 x = 0", "return function(n) for i = 1, n do x = a * b + c - 1 end end"},
    {"functions", "a = 3\r\nb = 4\r\nc = -5\r\n", "y = sin(a) + min(a, b) * abs(c)\r\n", 1000,
     "a = 3 b = 4 c = -5 y = 0",
     "return function(n) local sin, min, abs = math.sin, math.min, math.abs "
     "for i = 1, n do y = sin(a) + min(a, b) * abs(c) end end"},
    // The else branch: a true one-line if with else goes on with the next line in the same step.
    {"if_else", "x = 3\r\n", "if x > 5 then y = 1 else y = 2\r\n", 300, "x = 3 y = 0",
     "return function(n) for i = 1, n do if x > 5 then y = 1 else y = 2 end end end"},
    // Two lines per pass: the body and the next.
    {"for_loop", "", "for i = 1 to 1000000000\r\nn = n + 1\r\nnext\r\n", 1, "n = 0",
     "return function(count) for i = 1, count // 2 do n = n + 1 end end"},
};

std::unique_ptr<Program> make_case_program(const Case& c, BenchHost* host) {
  auto p = std::make_unique<Program>();
  p->allocate_buffers();
  p->host = host;
  std::string text = c.setup;
  for (int k = 0; k < c.repeat; ++k) text += c.line;
  p->clear();
  p->set_source(text.data(), static_cast<int>(text.size()));
  p->compile();
  p->reset();
  return p;
}

void BM_Program(benchmark::State& state, const Case* c) {
  BenchHost host;
  auto p = make_case_program(*c, &host);
  int setup_lines = 0;
  for (const char* s = c->setup; *s; ++s) setup_lines += *s == '\n';
  for (int k = 0; k < setup_lines; ++k) p->step(false);
  int first_line = setup_lines;
  for (auto _ : state) {
    for (int k = 0; k < kLinesPerIteration; ++k) {
      if (!p->step(false)) p->go_to_line(first_line);
    }
  }
  state.SetItemsProcessed(state.iterations() * kLinesPerIteration);
}

#ifdef QV_HAVE_LUA
void BM_Lua(benchmark::State& state, const Case* c) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luaL_dostring(L, c->lua_setup);
  if (luaL_dostring(L, c->lua_loop) != LUA_OK) {
    state.SkipWithError(lua_tostring(L, -1));
    lua_close(L);
    return;
  }
  int loop = luaL_ref(L, LUA_REGISTRYINDEX);
  int passes = kLinesPerIteration;
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
    lua_pushinteger(L, passes);
    lua_call(L, 1, 0);
  }
  state.SetItemsProcessed(state.iterations() * kLinesPerIteration);
  lua_close(L);
}
#endif

// Prints the console table and remembers lines per second by name for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Single runs, or the mean of repetitions.
      if (!run.aggregate_name.empty() && run.aggregate_name != "mean") continue;
      auto it = run.counters.find("items_per_second");
      if (it != run.counters.end()) rates[run.run_name.function_name] = it->second.value;
    }
  }
  std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
  for (const Case& c : kCases) {
    benchmark::RegisterBenchmark((std::string("program/") + c.name).c_str(), BM_Program, &c);
#ifdef QV_HAVE_LUA
    benchmark::RegisterBenchmark((std::string("lua/") + c.name).c_str(), BM_Lua, &c);
#endif
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-12s %16s %16s %8s\n", "case", "program lines/s", "lua lines/s", "ratio");
  for (const Case& c : kCases) {
    double ours = reporter.rates[std::string("program/") + c.name];
    double lua = reporter.rates[std::string("lua/") + c.name];
    std::printf("%-12s %16.0f %16.0f %8.3f\n", c.name, ours, lua, lua > 0 ? ours / lua : 0.0);
  }
  benchmark::Shutdown();
  return 0;
}
