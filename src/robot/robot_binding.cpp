// A program sees its robot only through variables: every input, output, component sound and
// light row is bound by name to a variable of the robot's program.

#include "robot/robot.h"

#include "program/program.h"

#include <cstring>

namespace {

// Binds rows 0..count-1 of one table; a row whose variable could not be made (kNoIndex) stays
// unbound and is never the first of a variable.
void bind_table(Program& program, const char (*names)[kRowNameChars], int count, int32_t* variable,
                uint8_t* first_of_variable) {
  std::memset(variable, 0, sizeof(int32_t) * kRobotRows);
  std::memset(first_of_variable, 0, sizeof(uint8_t) * kRobotRows);
  for (int row = 0; row < count; ++row) {
    int v = program.find_variable(names[row]);
    variable[row] = v;
    if (v < 0) continue;
    bool first = true;
    for (int earlier = 0; earlier < row && first; ++earlier) first = variable[earlier] != v;
    first_of_variable[row] = first ? 1 : 0;
  }
}

}  // namespace

void Robot::bind_variables() {
  if (!program) return;
  bind_table(*program, inputs.name, input_count, inputs.variable, inputs.first_of_variable);
  bind_table(*program, outputs.name, output_count, outputs.variable, outputs.first_of_variable);
  // Only the components' own sounds; the effect and engine sounds have no variables.
  bind_table(*program, sounds.name, component_sound_count, sounds.variable,
             sounds.first_of_variable);
  bind_table(*program, lights.name, light_count, lights.variable, lights.first_of_variable);
}

void Robot::set_by_variable(int variable, float value) {
  if (!program || variable < 0) return;
  program->set_variable(variable, value);
  for (int row = 0; row < input_count; ++row) {
    if (inputs.variable[row] == variable) inputs.value[row] = value;
  }
  for (int row = 0; row < output_count; ++row) {
    if (outputs.variable[row] == variable) outputs.value[row] = value;
  }
  for (int row = 0; row < component_sound_count; ++row) {
    if (sounds.variable[row] == variable) sounds.value[row] = value;
  }
  for (int row = 0; row < light_count; ++row) {
    if (lights.variable[row] == variable) lights.value[row] = value;
  }
}

float Robot::get_input_normalised(int row) const {
  if (!program || row < 0 || row >= input_count) return 0.0f;
  float min = inputs.min[row], max = inputs.max[row];
  // An empty range has no relative place; the panels show its middle.
  if (max == min) return 0.0f;
  float a = program->get_variable(inputs.variable[row]);
  return (2.0f * a - min - max) / (max - min);
}
