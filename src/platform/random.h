#pragma once
// The one random sequence the whole program shares. It is never seeded, so every run repeats the
// same numbers: state := state * 214013 + 2531011 from 1, the result is bits 16 to 30 of the state.

#include <cstdint>

constexpr int kRandMax = 32767;

// The next number of the sequence, 0..32767.
int qv_rand();
// The current state, for tests that predict the next numbers.
uint32_t qv_rand_state();
// Puts the sequence back to a state read before, for tests that replay a run.
void qv_set_rand_state(uint32_t state);
