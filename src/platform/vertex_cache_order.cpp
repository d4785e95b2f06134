#include "platform/vertex_cache_order.h"

#include "platform/no_index.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCacheSize = 32;

float vertex_score(int cache_position, uint32_t remaining) {
  if (remaining == 0) return -1.0f;
  float score = 0.0f;
  if (cache_position >= 0) {
    // The last triangle's own three corners score alike, so no corner is favoured.
    if (cache_position < 3) {
      score = 0.75f;
    } else {
      float scale = 1.0f / (kCacheSize - 3);
      score = std::pow(1.0f - (cache_position - 3) * scale, 1.5f);
    }
  }
  // Vertices with few triangles left are finished first, so they leave the cache for good.
  return score + 2.0f / std::sqrt(static_cast<float>(remaining));
}

}  // namespace

void vertex_cache_order(const std::vector<uint32_t>& corners, uint32_t vertex_count,
                        std::vector<uint32_t>& order) {
  const uint32_t triangles = static_cast<uint32_t>(corners.size() / 3);
  order.clear();
  order.reserve(triangles);
  if (triangles == 0) return;

  // The pending triangles of each vertex v: tris_of[start[v] .. start[v] + live[v]). slot holds,
  // for each corner, where its triangle sits in its vertex's list, so that a finished triangle
  // leaves every list in constant time.
  std::vector<uint32_t> start(vertex_count + 1, 0);
  for (uint32_t v : corners) ++start[v + 1];
  for (uint32_t v = 0; v < vertex_count; ++v) start[v + 1] += start[v];
  std::vector<uint32_t> tris_of(corners.size());
  std::vector<uint32_t> slot(corners.size());
  std::vector<uint32_t> live(vertex_count, 0);
  for (uint32_t i = 0; i < corners.size(); ++i) {
    uint32_t v = corners[i];
    slot[i] = start[v] + live[v]++;
    tris_of[slot[i]] = i / 3;
  }

  std::vector<int> cache_position(vertex_count, kNoIndex);
  std::vector<float> score(vertex_count);
  for (uint32_t v = 0; v < vertex_count; ++v) score[v] = vertex_score(kNoIndex, live[v]);
  auto triangle_score = [&](uint32_t t) {
    return score[corners[t * 3]] + score[corners[t * 3 + 1]] + score[corners[t * 3 + 2]];
  };
  std::vector<bool> done(triangles, false);
  uint32_t best = 0;
  float best_score = -1e9f;
  for (uint32_t t = 0; t < triangles; ++t) {
    float s = triangle_score(t);
    if (s > best_score) {
      best_score = s;
      best = t;
    }
  }

  // Scanning only the first few pending triangles of each cached vertex keeps a vertex shared by
  // thousands of triangles from making the ordering quadratic; any order is still valid.
  constexpr uint32_t kScanPerVertex = 16;
  std::vector<uint32_t> cache, next_cache;
  cache.reserve(kCacheSize + 3);
  next_cache.reserve(kCacheSize + 3);
  uint32_t cursor = 0;  // where to look for a pending triangle when the cache offers none
  for (uint32_t emitted = 0; emitted < triangles; ++emitted) {
    if (best == triangles) {
      while (done[cursor]) ++cursor;
      best = cursor;
    }
    done[best] = true;
    order.push_back(best);
    const uint32_t* c = &corners[best * 3];
    for (uint32_t k = 0; k < 3; ++k) {
      uint32_t v = c[k];
      uint32_t here = slot[best * 3 + k];
      uint32_t last = start[v] + --live[v];
      uint32_t moved = tris_of[last];
      tris_of[here] = moved;
      for (uint32_t m = 0; m < 3; ++m) {
        if (slot[moved * 3 + m] == last && corners[moved * 3 + m] == v) {
          slot[moved * 3 + m] = here;
          break;
        }
      }
    }
    next_cache.assign(c, c + 3);
    for (uint32_t v : cache) {
      if (v != c[0] && v != c[1] && v != c[2]) next_cache.push_back(v);
    }
    // Vertices pushed out of the cache lose their place; all others in it get a new one.
    for (size_t i = 0; i < next_cache.size(); ++i) {
      uint32_t v = next_cache[i];
      cache_position[v] = i < kCacheSize ? static_cast<int>(i) : kNoIndex;
      score[v] = vertex_score(cache_position[v], live[v]);
    }
    // The next triangle is the best pending one that touches the cache.
    best = triangles;
    best_score = -1e9f;
    for (uint32_t v : next_cache) {
      uint32_t end = start[v] + std::min(live[v], kScanPerVertex);
      for (uint32_t j = start[v]; j < end; ++j) {
        uint32_t t = tris_of[j];
        float s = triangle_score(t);
        if (s > best_score) {
          best_score = s;
          best = t;
        }
      }
    }
    if (next_cache.size() > kCacheSize) next_cache.resize(kCacheSize);
    cache.swap(next_cache);
  }
}
