#pragma once
// Three- and four-component float vectors with the functions the program's geometry uses.
// Row vectors: a vector is transformed by a matrix on its right (see matrix_math.h).

#include <cmath>

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;
};

inline Vector3 operator+(const Vector3& a, const Vector3& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vector3 operator-(const Vector3& a, const Vector3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vector3 operator-(const Vector3& a) { return {-a.x, -a.y, -a.z}; }
inline Vector3 operator*(const Vector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vector3 operator*(float s, const Vector3& a) { return a * s; }
inline Vector3& operator+=(Vector3& a, const Vector3& b) { return a = a + b; }
inline Vector3& operator-=(Vector3& a, const Vector3& b) { return a = a - b; }
inline bool operator==(const Vector3& a, const Vector3& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

inline float vec3_dot(const Vector3& a, const Vector3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline float vec3_length_sq(const Vector3& v) { return vec3_dot(v, v); }
// Inline like the others: every pose copy takes three lengths a body.
inline float vec3_length(const Vector3& v) { return std::sqrt(vec3_length_sq(v)); }

// a × b in the usual formula; with left-handed axes, x × y = z still holds.
inline Vector3 vec3_cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline void vec3_cross(Vector3& out, const Vector3& a, const Vector3& b) { out = vec3_cross(a, b); }
inline void vec3_set(Vector3& out, float x, float y, float z) { out = {x, y, z}; }

// a + (b − a)·t.
inline Vector3 vec3_lerp(const Vector3& a, const Vector3& b, float t) {
  return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

// Unit vector along v; the zero vector stays zero.
Vector3 vec3_normalize(const Vector3& v);

inline float vec4_dot(const Vector4& a, const Vector4& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
