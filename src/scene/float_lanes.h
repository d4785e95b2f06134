#pragma once
// Four floats worked on at once: the ray queries' pre-tests and triangle tests, the matrix
// product and the smoke's puffs. Every operation rounds lane by lane exactly as the scalar one
// does, so that work four at a time gives each lane what the scalar code gives it.

#include <cmath>
#include <cstring>

namespace float_lanes {

constexpr int kLanes = 4;
typedef float Lanes __attribute__((vector_size(16)));
typedef int LaneMask __attribute__((vector_size(16)));

inline Lanes load(const float* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline Lanes filled(float value) { return Lanes{} + value; }

inline Lanes absolute(Lanes v) {
  LaneMask bits;
  std::memcpy(&bits, &v, sizeof v);
  bits &= 0x7fffffff;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// std::max({a, b, c}) lane by lane: the first of the largest, as max_element picks it.
inline Lanes largest_of(Lanes a, Lanes b, Lanes c) {
  Lanes m = a < b ? b : a;
  return m < c ? c : m;
}

// Both forms round as std::sqrt does: the square root is exact to the last bit in IEEE
// arithmetic, four lanes at a time or one.
inline Lanes square_root(Lanes v) {
#if defined(__SSE__)
  return __builtin_ia32_sqrtps(v);
#else
  for (int k = 0; k < kLanes; ++k) v[k] = std::sqrt(v[k]);
  return v;
#endif
}

// Bit k set when lane k of m is set.
inline unsigned bits_of(LaneMask m) {
#if defined(__SSE__)
  return static_cast<unsigned>(__builtin_ia32_movmskps(reinterpret_cast<Lanes>(m)));
#else
  unsigned bits = 0;
  for (int k = 0; k < kLanes; ++k) bits |= m[k] ? 1u << k : 0u;
  return bits;
#endif
}

}  // namespace float_lanes
