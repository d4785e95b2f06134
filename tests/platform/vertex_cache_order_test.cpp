/*
 * Checks that reordering triangles keeps each of them exactly once and lowers the number of
 * vertices a cache must load again. A simulated cache scores a shuffled grid before and after the
 * reordering, and a sorted copy of the result shows whether triangles were lost or repeated. A
 * second test feeds in a huge fan, degenerate triangles and an empty list.
 */
#include "platform/vertex_cache_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Cache misses per triangle with a 32-entry LRU cache, for triangles taken in the given order.
double misses_per_triangle(const std::vector<uint32_t>& corners,
                           const std::vector<uint32_t>& order) {
  // The most recently used vertex is at the front. A hit is erased and put back there, so the
  // vertex dropped at 33 entries is the one unused for longest.
  std::vector<uint32_t> cache;
  size_t misses = 0;
  for (uint32_t t : order) {
    for (int k = 0; k < 3; ++k) {
      uint32_t v = corners[t * 3 + k];
      auto it = std::find(cache.begin(), cache.end(), v);
      if (it == cache.end()) {
        ++misses;
      } else {
        cache.erase(it);
      }
      cache.insert(cache.begin(), v);
      if (cache.size() > 32) cache.pop_back();
    }
  }
  return double(misses) / double(order.size());
}

bool is_permutation_of_all(const std::vector<uint32_t>& order, size_t n) {
  std::vector<uint32_t> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 0; i < n; ++i) {
    // The size check covers an order that is too short. A repeated index shifts the rest: {0, 0,
    // 2} fails at i = 1.
    if (i >= sorted.size() || sorted[i] != i) return false;
  }
  return sorted.size() == n;
}

TEST(VertexCacheOrder, ShuffledGridComesOutWithFewerCacheMisses) {
  const uint32_t side = 40;  // 40 x 40 quads over 41 x 41 vertices
  std::vector<uint32_t> corners;
  for (uint32_t y = 0; y < side; ++y) {
    for (uint32_t x = 0; x < side; ++x) {
      uint32_t a = y * (side + 1) + x, b = a + 1, c = a + side + 1, d = c + 1;
      corners.insert(corners.end(), {a, c, d, a, d, b});
    }
  }
  // Shuffle the triangles.
  const size_t n = corners.size() / 3;
  std::vector<uint32_t> shuffle(n);
  for (uint32_t i = 0; i < n; ++i) shuffle[i] = i;
  // The fixed seed gives the same shuffle on each run of a given build.
  std::mt19937 random(7);
  std::shuffle(shuffle.begin(), shuffle.end(), random);
  std::vector<uint32_t> shuffled;
  for (uint32_t t : shuffle)
    shuffled.insert(shuffled.end(), corners.begin() + t * 3, corners.begin() + t * 3 + 3);

  std::vector<uint32_t> identity(shuffle.size());
  for (uint32_t i = 0; i < n; ++i) identity[i] = i;
  std::vector<uint32_t> order;
  vertex_cache_order(shuffled, (side + 1) * (side + 1), order);
  ASSERT_TRUE(is_permutation_of_all(order, n));
  double before = misses_per_triangle(shuffled, identity);
  double after = misses_per_triangle(shuffled, order);
  EXPECT_LT(after, before / 2) << before << " -> " << after;
  // Each of the 1681 vertices must miss at least once, so 3200 triangles cannot go below about
  // 0.53.
  EXPECT_LT(after, 0.9);
}

TEST(VertexCacheOrder, KeepsEveryTriangleOfAwkwardInput) {
  // A fan around one vertex shared by every triangle, plus degenerate triangles that name one
  // vertex twice or three times.
  std::vector<uint32_t> corners;
  const uint32_t fan = 20000;
  // The last triangle names vertex 20001, hence the fan + 2 vertices passed below.
  for (uint32_t i = 1; i <= fan; ++i) corners.insert(corners.end(), {0, i, i + 1});
  corners.insert(corners.end(), {5, 5, 6, 7, 7, 7, 0, 0, 1});
  std::vector<uint32_t> order;
  vertex_cache_order(corners, fan + 2, order);
  EXPECT_TRUE(is_permutation_of_all(order, corners.size() / 3));
  // The order still holds the previous result, which an empty input must clear.
  vertex_cache_order({}, 0, order);
  EXPECT_TRUE(order.empty());
}

}  // namespace
