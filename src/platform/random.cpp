/*
 * Steps one shared 32-bit state, relying on unsigned wrap-around; from 1, the first result is 41.
 */
#include "platform/random.h"

namespace {
uint32_t g_rand_state = 1;
}

int qv_rand() {
  g_rand_state = g_rand_state * 214013u + 2531011u;
  return static_cast<int>((g_rand_state >> 16) & 0x7FFFu);
}

uint32_t qv_rand_state() { return g_rand_state; }

void qv_set_rand_state(uint32_t state) { g_rand_state = state; }
