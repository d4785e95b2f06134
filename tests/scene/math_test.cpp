// The math functions against values worked out by hand.

#include "scene/matrix_math.h"
#include "scene/plane_matrices.h"
#include "scene/quaternion_math.h"
#include "scene/vector_math.h"
#include "scene/view_matrices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr float kPi = 3.14159265358979f;
// An absolute tolerance, fit for results of about 1 to 10. Checks with larger inputs or much
// smaller results bring their own.
constexpr float kTolerance = 1e-5f;

// The text in what names the case, since many cases fail on these same lines.
void expect_vec(const Vector3& got, const Vector3& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, kTolerance) << what;
  EXPECT_NEAR(got.y, want.y, kTolerance) << what;
  EXPECT_NEAR(got.z, want.z, kTolerance) << what;
}

void expect_matrix(const Matrix& got, const Matrix& want, const std::string& what) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(got.m[r][c], want.m[r][c], kTolerance) << what << " element " << r << c;
}

// Points are row vectors multiplied from the left, so rows 0 to 2 are the images of the x, y and z
// axes and row 3 is the translation. The last column stays as in the identity.
Matrix rows(const Vector3& x, const Vector3& y, const Vector3& z, const Vector3& p = {}) {
  Matrix m = matrix_identity();
  matrix_set_row(m, 0, x);
  matrix_set_row(m, 1, y);
  matrix_set_row(m, 2, z);
  matrix_set_row(m, 3, p);
  return m;
}

struct PointCase {
  const char* what;
  Matrix matrix;
  Vector3 point;
  Vector3 expected;
};

TEST(MatrixMath, TransformsPointsAsWorkedOutByHand) {
  // In a product the left matrix acts first: scaling and then moving takes x = 1 to 2 and then 3,
  // moving and then scaling takes it to 2 and then 4. The axes (2, 2, 2) and (3, 0, 0) show that
  // an axis need not have unit length. In ypr(90,0,90) roll turns x to y and yaw leaves it there;
  // yaw first would have ended at -z.
  const PointCase cases[] = {
      {"identity", matrix_identity(), {1, 2, 3}, {1, 2, 3}},
      {"translation", matrix_translation(1, 2, 3), {1, 1, 1}, {2, 3, 4}},
      {"scaling", matrix_scaling(2, 3, 4), {1, 1, 1}, {2, 3, 4}},
      {"scale first, then move",
       matrix_scaling(2, 2, 2) * matrix_translation(1, 0, 0),
       {1, 0, 0},
       {3, 0, 0}},
      {"move first, then scale",
       matrix_translation(1, 0, 0) * matrix_scaling(2, 2, 2),
       {1, 0, 0},
       {4, 0, 0}},
      {"x by 90: y to z", matrix_rotation_x(kPi / 2), {0, 1, 0}, {0, 0, 1}},
      {"x by 90: z to -y", matrix_rotation_x(kPi / 2), {0, 0, 1}, {0, -1, 0}},
      {"y by 90: forward turns right", matrix_rotation_y(kPi / 2), {0, 0, 1}, {1, 0, 0}},
      {"y by 90: x to -z", matrix_rotation_y(kPi / 2), {1, 0, 0}, {0, 0, -1}},
      {"z by 90: x to y", matrix_rotation_z(kPi / 2), {1, 0, 0}, {0, 1, 0}},
      {"z by 90: y to -x", matrix_rotation_z(kPi / 2), {0, 1, 0}, {-1, 0, 0}},
      {"axis (1,1,1) by 120: x to y",
       matrix_rotation_axis({1, 1, 1}, 2 * kPi / 3),
       {1, 0, 0},
       {0, 1, 0}},
      {"axis (2,2,2) by 120: y to z",
       matrix_rotation_axis({2, 2, 2}, 2 * kPi / 3),
       {0, 1, 0},
       {0, 0, 1}},
      {"axis x equals rotation x", matrix_rotation_axis({3, 0, 0}, kPi / 2), {0, 1, 0}, {0, 0, 1}},
      // Roll about z first, then pitch about x, then yaw about y.
      {"ypr(90,90,90): x",
       matrix_rotation_yaw_pitch_roll(kPi / 2, kPi / 2, kPi / 2),
       {1, 0, 0},
       {1, 0, 0}},
      {"ypr(90,90,90): y",
       matrix_rotation_yaw_pitch_roll(kPi / 2, kPi / 2, kPi / 2),
       {0, 1, 0},
       {0, 0, 1}},
      {"ypr(90,90,90): z",
       matrix_rotation_yaw_pitch_roll(kPi / 2, kPi / 2, kPi / 2),
       {0, 0, 1},
       {0, -1, 0}},
      {"ypr(90,0,90): x",
       matrix_rotation_yaw_pitch_roll(kPi / 2, 0, kPi / 2),
       {1, 0, 0},
       {0, 1, 0}},
      {"ypr(0,90,90): x",
       matrix_rotation_yaw_pitch_roll(0, kPi / 2, kPi / 2),
       {1, 0, 0},
       {0, 0, 1}},
      {"ypr(90,90,0): z",
       matrix_rotation_yaw_pitch_roll(kPi / 2, kPi / 2, 0),
       {0, 0, 1},
       {0, -1, 0}},
      {"ypr(90,0,0) is yaw", matrix_rotation_yaw_pitch_roll(kPi / 2, 0, 0), {0, 0, 1}, {1, 0, 0}},
  };
  // Every case goes through both point routines. These matrices leave w at 1, so the one that
  // divides by w and the one that works by components must agree.
  for (const PointCase& c : cases) {
    expect_vec(vec3_transform_coord(c.point, c.matrix), c.expected, c.what);
    Vector3 by_rows;
    transform_point(by_rows, c.point.x, c.point.y, c.point.z, c.matrix);
    expect_vec(by_rows, c.expected, std::string(c.what) + " (transform_point)");
  }
}

TEST(MatrixMath, YawPitchRollIsRollThenPitchThenYaw) {
  // Three unequal angles, one of them negative, so that a swapped order or a wrong sign changes
  // the matrix instead of cancelling out.
  const float yaw = 0.7f, pitch = -0.4f, roll = 1.1f;
  Matrix ypr = matrix_rotation_yaw_pitch_roll(yaw, pitch, roll);
  expect_matrix(ypr, matrix_rotation_z(roll) * matrix_rotation_x(pitch) * matrix_rotation_y(yaw),
                "ypr");
  expect_matrix(matrix_rotation_yaw_pitch_roll(kPi / 2, kPi / 2, kPi / 2),
                rows({1, 0, 0}, {0, 0, 1}, {0, -1, 0}), "ypr(90,90,90) rows");
}

TEST(MatrixMath, InverseOfAScaledAndTurnedMatrix) {
  // Scale x by 2, turn 90 degrees about z, move 3 along x.
  Matrix m = matrix_scaling(2, 1, 1) * matrix_rotation_z(kPi / 2) * matrix_translation(3, 0, 0);
  // The x axis is stretched to 2 and then turned onto y, giving (0, 2, 0); y turns to -x. The move
  // comes last, so it is neither scaled nor turned.
  expect_matrix(m, rows({0, 2, 0}, {-1, 0, 0}, {0, 0, 1}, {3, 0, 0}), "the matrix itself");
  Matrix inverse;
  float det = 0;
  ASSERT_TRUE(matrix_inverse(inverse, &det, m));
  // The scaling contributes 2 × 1 × 1; the turn and the move leave the determinant alone.
  EXPECT_NEAR(det, 2.0f, kTolerance);
  // The inverse takes the steps back in reverse order: the move of -3 along x, turned by -90
  // degrees, becomes (0, 3, 0), and halving x does not touch it.
  expect_matrix(inverse, rows({0, -1, 0}, {0.5f, 0, 0}, {0, 0, 1}, {0, 3, 0}), "inverse");
  expect_vec(vec3_transform_coord({3, 2, 0}, inverse), {1, 0, 0}, "back to the start");
  // Both orders are checked, as the test should not lean on one side implying the other in rounded
  // arithmetic.
  expect_matrix(m * inverse, matrix_identity(), "m × inverse");
  expect_matrix(inverse * m, matrix_identity(), "inverse × m");
}

TEST(MatrixMath, InverseOfAGeneralMatrix) {
  Matrix m = matrix_rotation_yaw_pitch_roll(0.3f, 1.2f, -0.5f) * matrix_scaling(1.5f, 0.5f, 3.0f) *
             matrix_translation(-4, 7, 2);
  m.m[0][3] = 0.25f;  // not affine: every cofactor counts
  m.m[2][3] = -0.5f;
  Matrix inverse;
  // The determinant is optional: a null pointer is accepted in its place.
  ASSERT_TRUE(matrix_inverse(inverse, nullptr, m));
  expect_matrix(m * inverse, matrix_identity(), "m × inverse");
  // Two separately rounded determinants are multiplied here, hence the wider tolerance.
  EXPECT_NEAR(matrix_determinant(m) * matrix_determinant(inverse), 1.0f, 1e-4f);
}

TEST(MatrixMath, SingularMatrixHasNoInverseAndLeavesTheOutputAlone) {
  Matrix out = matrix_translation(9, 9, 9);
  // A start value other than 0 shows that the determinant is written even when the inversion
  // fails, while the output matrix keeps its old contents.
  float det = 5;
  EXPECT_FALSE(matrix_inverse(out, &det, matrix_scaling(1, 0, 1)));
  EXPECT_EQ(det, 0.0f);
  expect_matrix(out, matrix_translation(9, 9, 9), "untouched");
}

TEST(MatrixMath, MultiplyTransposeAndIdentity) {
  Matrix a;
  // Element (r, c) is 4r + c, so all sixteen differ and a swap of row and column shows: a has 12
  // at (3, 0) and 3 at (0, 3).
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) a.m[r][c] = static_cast<float>(r * 4 + c);
  Matrix t = matrix_transpose(a);
  EXPECT_EQ(t.m[0][3], 12.0f);
  EXPECT_EQ(t.m[3][0], 3.0f);
  expect_matrix(a * matrix_identity(), a, "a × I");
  expect_matrix(matrix_identity() * a, a, "I × a");
  // Row 1 of a × a: (4, 5, 6, 7) against the columns of a.
  Matrix sq = a * a;
  // By hand this is 0 + 20 + 48 + 84 = 152, and the element below is 12 + 35 + 66 + 105 = 218.
  EXPECT_FLOAT_EQ(sq.m[1][0], 4 * 0 + 5 * 4 + 6 * 8 + 7 * 12);
  EXPECT_FLOAT_EQ(sq.m[1][3], 4 * 3 + 5 * 7 + 6 * 11 + 7 * 15);
  EXPECT_TRUE(matrix_is_identity(matrix_identity()));
  EXPECT_FALSE(matrix_is_identity(matrix_translation(0, 0, 1)));
}

// The poses and sensor readings are repeated bit for bit from run to run and between the fast
// and the exhaustive queries, so the product must round as each row times each column does,
// summed from the left; negative zeros and sums that cancel included.
TEST(MatrixMath, ProductRoundsAsEachRowTimesEachColumn) {
  // A fixed start value gives the same matrices in each run, so a reported trial number can be
  // reproduced.
  uint32_t state = 12345;
  auto next = [&] {
    // The unsigned arithmetic wraps by definition. Shifting by 8 leaves 24 bits, which a float
    // holds exactly, so the conversion adds no rounding of its own.
    state = state * 1664525u + 1013904223u;
    float unit = static_cast<float>(state >> 8) / 16777216.0f;  // [0, 1)
    // The power of two runs from -6 to 6, so values lie between -32 and 32 with very different
    // sizes. Sums of such terms lose low bits, which makes the order of addition visible.
    return (unit - 0.5f) * std::ldexp(1.0f, static_cast<int>(state % 13) - 6);
  };
  for (int trial = 0; trial < 200; ++trial) {
    Matrix a, b;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        // Every seventh trial fills column 1 of a with negative zeros, and every fifth puts ones
        // on the diagonal of b, to bring signed zeros and exact products into the sums.
        a.m[r][c] = trial % 7 == 0 && c == 1 ? -0.0f : next();
        b.m[r][c] = trial % 5 == 0 && r == c ? 1.0f : next();
      }
    // Solves a[2][0]·b[0][3] + a[2][1]·b[1][3] = 0, so the first two terms of element (2, 3)
    // nearly vanish and their rounding remainder carries into the result.
    if (trial % 3 == 0) a.m[2][0] = -a.m[2][1] * b.m[1][3] / b.m[0][3];  // a sum that cancels
    const Matrix product = a * b;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        // This sum is the reference, added strictly from left to right. Regrouping it, or fusing a
        // multiply and an add on one side only, could change the last bit and fail the test.
        const float want = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                           a.m[i][3] * b.m[3][j];
        // Bytes are compared because == takes 0 and -0 as equal and would miss a wrong sign of
        // zero.
        EXPECT_EQ(std::memcmp(&product.m[i][j], &want, sizeof want), 0)
            << "trial " << trial << " element " << i << j << ": " << product.m[i][j] << " against "
            << want;
      }
  }
  // a × I keeps a's negative zeros only where every product in the sum is a negative zero.
  Matrix turned = matrix_identity();
  turned.m[0][1] = -0.0f;
  const Matrix same = turned * matrix_identity();
  // Element (0, 1) sums 1 × 0 = +0 and -0 × 1 = -0, which gives +0. Copying the left matrix as a
  // shortcut for the identity would keep the -0 and fail here.
  EXPECT_FALSE(std::signbit(same.m[0][1]));
}

TEST(MatrixMath, CoordinatesDivideByWAndNormalsIgnoreTranslation) {
  Matrix move = matrix_translation(5, 5, 5);
  expect_vec(vec3_transform_normal({1, 0, 0}, move), {1, 0, 0}, "normal");
  expect_vec(vec3_transform_normal({0, 1, 0}, matrix_rotation_x(kPi / 2)), {0, 0, 1},
             "turned normal");
  Matrix w2 = matrix_identity();
  // With this element at 2 each point gets w = 2. The coordinate form divides it out, (2, 4, 6) to
  // (1, 2, 3), whereas vec3_transform leaves x at 2 and hands w back.
  w2.m[3][3] = 2;
  expect_vec(vec3_transform_coord({2, 4, 6}, w2), {1, 2, 3}, "divided by w");
  Vector4 h = vec3_transform({2, 4, 6}, w2);
  EXPECT_FLOAT_EQ(h.w, 2.0f);
  EXPECT_FLOAT_EQ(h.x, 2.0f);
  // An input w of 0 cancels the translation row, so a direction passes through the move unchanged.
  Vector4 d = vec4_transform({1, 0, 0, 0}, move);
  EXPECT_FLOAT_EQ(d.x, 1.0f);
  EXPECT_FLOAT_EQ(d.y, 0.0f);
  EXPECT_FLOAT_EQ(d.w, 0.0f);
}

TEST(MatrixMath, RowAccessors) {
  Matrix m = rows({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12});
  Vector3 v;
  matrix_right(v, m);
  expect_vec(v, {1, 2, 3}, "right");
  matrix_up(v, m);
  expect_vec(v, {4, 5, 6}, "up");
  matrix_position(v, m);
  expect_vec(v, {10, 11, 12}, "position");
  // Each of these reads one column and adds its translation element: x gives 22, y gives 13 and z
  // gives 2 × 9 + 12 = 30.
  EXPECT_FLOAT_EQ(transform_point_x(1, 1, 1, m), 1 + 4 + 7 + 10);
  EXPECT_FLOAT_EQ(transform_point_y(1, 0, 0, m), 2 + 11);
  EXPECT_FLOAT_EQ(transform_point_z(0, 0, 2, m), 18 + 12);
}

TEST(VectorMath, WorkedOutByHand) {
  EXPECT_FLOAT_EQ(vec3_length({3, 4, 12}), 13.0f);
  EXPECT_FLOAT_EQ(vec3_dot({1, 2, 3}, {4, -5, 6}), 12.0f);
  expect_vec(vec3_cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1}, "x × y");
  expect_vec(vec3_cross({0, 1, 0}, {1, 0, 0}), {0, 0, -1}, "y × x");
  expect_vec(vec3_cross({1, 2, 3}, {4, 5, 6}), {-3, 6, -3}, "general cross");
  Vector3 out;
  vec3_cross(out, {0, 0, 1}, {1, 0, 0});
  expect_vec(out, {0, 1, 0}, "z × x");
  vec3_set(out, 7, 8, 9);
  expect_vec(out, {7, 8, 9}, "set");
  expect_vec(vec3_normalize({3, 0, 4}), {0.6f, 0, 0.8f}, "normalise");
  // Dividing by a length of zero would give NaN; the zero vector must come back instead.
  expect_vec(vec3_normalize({0, 0, 0}), {0, 0, 0}, "zero stays zero");
  // Each component is start + 0.25 × difference: 0 + 2.5, 2 + 0.5 and -4 + 2.
  expect_vec(vec3_lerp({0, 2, -4}, {10, 4, 4}, 0.25f), {2.5f, 2.5f, -2}, "lerp");
  expect_vec(Vector3{1, 2, 3} - Vector3{1, 1, 1} + Vector3{0, 0, 1} * 2.0f, {0, 1, 4}, "operators");
}

TEST(ViewMatrices, LookAtPerspectiveAndOrthographic) {
  // The eye already looks along +z, so no turn is needed and the view only moves the origin to 5
  // ahead.
  Matrix view = matrix_look_at_lh({0, 0, -5}, {0, 0, 0}, {0, 1, 0});
  expect_matrix(view, matrix_translation(0, 0, 5), "look along +z");
  // From +x toward the origin: forward is -x, so right is +z.
  Matrix side = matrix_look_at_lh({5, 0, 0}, {0, 0, 0}, {0, 1, 0});
  expect_vec(vec3_transform_coord({0, 0, 1}, side), {1, 0, 5}, "right of the view");
  expect_vec(vec3_transform_coord({0, 2, 0}, side), {0, 2, 5}, "above the view");

  // 90 degrees, aspect 2, near 1, far 101: x scale 0.5, y scale 1.
  Matrix p = matrix_perspective_fov_lh(kPi / 2, 2.0f, 1.0f, 101.0f);
  // The y scale is 1 / tan 45° = 1, and dividing by the aspect of 2 gives 0.5 for x. The depth
  // scale is 101 / (101 - 1) = 1.01 and its offset is -1 × 1.01.
  EXPECT_NEAR(p.m[0][0], 0.5f, kTolerance);
  EXPECT_NEAR(p.m[1][1], 1.0f, kTolerance);
  EXPECT_NEAR(p.m[2][2], 1.01f, kTolerance);
  // This element copies the view depth into w. At z = 101 the depth is (101 × 1.01 - 1.01) / 101 =
  // 1, and at the near plane it is 0.
  EXPECT_EQ(p.m[2][3], 1.0f);
  EXPECT_NEAR(p.m[3][2], -1.01f, kTolerance);
  EXPECT_EQ(p.m[3][3], 0.0f);
  expect_vec(vec3_transform_coord({2, 1, 1}, p), {1, 1, 0}, "near corner");
  expect_vec(vec3_transform_coord({0, 0, 101}, p), {0, 0, 1}, "far centre");

  // Width 4 and height 2 give half sizes of 2 and 1, which map to ±1. Depth is (z - 1) / 10, so 1
  // goes to 0 and 11 to 1.
  Matrix o = matrix_ortho_lh(4, 2, 1, 11);
  expect_vec(vec3_transform_coord({2, 1, 1}, o), {1, 1, 0}, "ortho near corner");
  expect_vec(vec3_transform_coord({-2, -1, 11}, o), {-1, -1, 1}, "ortho far corner");
}

TEST(PlaneMatrices, ShadowProjectsOntoTheGroundWithPositiveW) {
  // The sun up and toward +x; the ground plane y = -2, given as (0, 1, 0, 2).
  const Vector4 light = {1, 2, 0, 0};
  const Vector4 plane = {0, 1, 0, 2};
  Matrix s = matrix_shadow(light, plane);
  // Here P·p = 3 + 2 = 5 and P·L = 2. The light's own w is 0, so w stays 2 for any point with w =
  // 1, and dividing (-5, -4, 0) by it gives (-2.5, -2, 0).
  Vector4 h = vec3_transform({0, 3, 0}, s);
  // 2·p − (P·p)·L = 2·(0, 3, 0, 1) − 5·(1, 2, 0, 0).
  EXPECT_NEAR(h.x, -5, kTolerance);
  EXPECT_NEAR(h.y, -4, kTolerance);
  EXPECT_NEAR(h.w, 2, kTolerance);
  expect_vec(vec3_transform_coord({0, 3, 0}, s), {-2.5f, -2, 0}, "shadow point");
  // All of these lie above the plane, one of them only 0.5 above it. The coordinates of 1000 are
  // why the height check below allows 1e-4.
  const Vector3 points[] = {{0, 0, 0}, {10, 50, -3}, {-7, -1.5f, 2}, {1000, 0.25f, 1000}};
  for (const Vector3& p : points) {
    // Flipping the sign of the whole matrix would give the same point after the division, so the
    // sign of w needs its own check.
    EXPECT_GT(vec3_transform(p, s).w, 0.0f);
    EXPECT_NEAR(vec3_transform_coord(p, s).y, -2.0f, 1e-4f);
  }
  // An unnormalised plane gives the same matrix.
  expect_matrix(matrix_shadow(light, {0, 4, 0, 8}), s, "plane scale");

  // A point light at (0, 10, 0) over the plane y = 0: (4, 5, 0) lands at (8, 0, 0).
  Matrix point_light = matrix_shadow({0, 10, 0, 1}, {0, 1, 0, 0});
  // Now P·L = 10 and P·p = 5, so the result is 10·(4, 5, 0, 1) - 5·(0, 10, 0, 1) = (40, 0, 0, 5),
  // which divides to (8, 0, 0).
  EXPECT_GT(vec3_transform({4, 5, 0}, point_light).w, 0.0f);
  expect_vec(vec3_transform_coord({4, 5, 0}, point_light), {8, 0, 0}, "point light shadow");
}

TEST(PlaneMatrices, ReflectionInYEqualsH) {
  const float h = 3;
  // The plane (0, 1, 0, -h) is y = h, so a height y becomes 2h - y: with h = 3, 5 goes to 1 and -1
  // goes to 7.
  Matrix r = matrix_reflect({0, 1, 0, -h});
  expect_vec(vec3_transform_coord({1, 5, 2}, r), {1, 1, 2}, "above the plane");
  expect_vec(vec3_transform_coord({-4, -1, 0}, r), {-4, 7, 0}, "below the plane");
  expect_vec(vec3_transform_coord({2, h, 9}, r), {2, h, 9}, "on the plane");
  expect_matrix(matrix_reflect({0, 2, 0, -2 * h}), r, "plane scale");
  expect_matrix(r * r, matrix_identity(), "twice is nothing");
  // The camera's mirror for the ground y = -h uses the plane (0, 1, 0, h).
  expect_vec(vec3_transform_coord({0, 1, 0}, matrix_reflect({0, 1, 0, h})), {0, -7, 0}, "y = -h");
  // All four components are divided by the length of the normal, 5; leaving w at 10 would move the
  // plane.
  Vector4 n = plane_normalize({0, 0, 5, 10});
  EXPECT_FLOAT_EQ(n.z, 1.0f);
  EXPECT_FLOAT_EQ(n.w, 2.0f);
}

void expect_same_rotation(const Quaternion& got, const Quaternion& want, const std::string& what) {
  // q and -q are one rotation.
  float sign = quaternion_dot(got, want) < 0 ? -1.0f : 1.0f;
  EXPECT_NEAR(got.x * sign, want.x, kTolerance) << what;
  EXPECT_NEAR(got.y * sign, want.y, kTolerance) << what;
  EXPECT_NEAR(got.z * sign, want.z, kTolerance) << what;
  EXPECT_NEAR(got.w * sign, want.w, kTolerance) << what;
}

TEST(QuaternionMath, MatrixAndQuaternionAgree) {
  const float s45 = std::sqrt(0.5f);
  // The axis has length 3 to show that it is normalised. A quaternion holds half the angle, so 90
  // degrees gives sin 45° and cos 45°, both √0.5.
  Quaternion qy = quaternion_rotation_axis({0, 3, 0}, kPi / 2);
  expect_same_rotation(qy, {0, s45, 0, s45}, "axis y by 90");
  expect_matrix(matrix_rotation_quaternion(qy), matrix_rotation_y(kPi / 2), "matrix of y by 90");
  expect_same_rotation(quaternion_rotation_matrix(matrix_rotation_x(kPi / 3)),
                       {0.5f, 0, 0, std::sqrt(0.75f)}, "x by 60");
  // Half turns: the trace is -1 and each axis takes its own branch.
  expect_same_rotation(quaternion_rotation_matrix(matrix_rotation_x(kPi)), {1, 0, 0, 0},
                       "x by 180");
  expect_same_rotation(quaternion_rotation_matrix(matrix_rotation_y(kPi)), {0, 1, 0, 0},
                       "y by 180");
  expect_same_rotation(quaternion_rotation_matrix(matrix_rotation_z(kPi)), {0, 0, 1, 0},
                       "z by 180");
  // Several of these turns are close to 180 degrees, where w is small and the other components
  // carry the rotation. Comparing matrices keeps the sign of the quaternion out of the check.
  const Matrix turns[] = {
      matrix_rotation_yaw_pitch_roll(0.3f, -1.2f, 2.9f), matrix_rotation_axis({1, -2, 0.5f}, 3.0f),
      matrix_rotation_axis({0, 1, 1}, -2.8f), matrix_rotation_axis({5, 1, -1}, 2.7f)};
  for (const Matrix& m : turns)
    expect_matrix(matrix_rotation_quaternion(quaternion_rotation_matrix(m)), m, "round trip");
  // The translation row is ignored.
  expect_same_rotation(
      quaternion_rotation_matrix(matrix_rotation_z(kPi / 2) * matrix_translation(1, 2, 3)),
      {0, 0, s45, s45}, "z by 90 with a translation");
  expect_same_rotation(quaternion_conjugate(qy), {0, -s45, 0, s45}, "conjugate");
}

TEST(QuaternionMath, SlerpFollowsTheShorterArc) {
  Quaternion a;  // identity
  Quaternion b = quaternion_rotation_axis({0, 1, 0}, kPi / 2);
  // Halfway through 90 degrees is a turn of 45, stored as its half angle π/8; a quarter of the way
  // gives π/16.
  expect_same_rotation(quaternion_slerp(a, b, 0.5f), {0, std::sin(kPi / 8), 0, std::cos(kPi / 8)},
                       "halfway");
  expect_same_rotation(quaternion_slerp(a, b, 0.0f), a, "start");
  expect_same_rotation(quaternion_slerp(a, b, 1.0f), b, "end");
  Quaternion quarter = quaternion_slerp(a, b, 0.25f);
  EXPECT_NEAR(quarter.y, std::sin(kPi / 16), kTolerance);
  // A plain linear blend would fall short of length 1; the result must stay a unit quaternion.
  EXPECT_NEAR(quaternion_dot(quarter, quarter), 1.0f, kTolerance);
  // -b is the same rotation: the result is the same, not the long way round.
  Quaternion nb = {-b.x, -b.y, -b.z, -b.w};
  expect_same_rotation(quaternion_slerp(a, nb, 0.5f), {0, std::sin(kPi / 8), 0, std::cos(kPi / 8)},
                       "negated end");
  // Nearly equal ends blend linearly without dividing by a vanishing sine.
  Quaternion c = quaternion_rotation_axis({0, 1, 0}, 1e-4f);
  Quaternion mid = quaternion_slerp(a, c, 0.5f);
  EXPECT_TRUE(std::isfinite(mid.w));
  // The expected value is only 2.5e-5, so the usual tolerance of 1e-5 would be too coarse.
  EXPECT_NEAR(mid.y, std::sin(0.25e-4f), 1e-6f);
}

}  // namespace
