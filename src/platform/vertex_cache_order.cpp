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

// Scanning only the first few pending triangles of each cached vertex keeps a vertex shared by
// thousands of triangles from making the ordering quadratic; any order is still valid.
constexpr uint32_t kScanPerVertex = 16;

// The state of one ordering: each vertex's pending triangles, its place in the cache and score.
class CacheOrder {
 public:
  explicit CacheOrder(const std::vector<uint32_t>& corners, uint32_t vertex_count)
      : corners_(corners),
        triangles_(static_cast<uint32_t>(corners.size() / 3)),
        start_(vertex_count + 1, 0),
        tris_of_(corners.size()),
        slot_(corners.size()),
        live_(vertex_count, 0),
        cache_position_(vertex_count, kNoIndex),
        score_(vertex_count) {
    // The pending triangles of each vertex v: tris_of_[start_[v] .. start_[v] + live_[v]).
    // slot_ holds, for each corner, where its triangle sits in its vertex's list, so that a
    // finished triangle leaves every list in constant time.
    for (uint32_t v : corners) ++start_[v + 1];
    for (uint32_t v = 0; v < vertex_count; ++v) start_[v + 1] += start_[v];
    for (uint32_t i = 0; i < corners.size(); ++i) {
      uint32_t v = corners[i];
      slot_[i] = start_[v] + live_[v]++;
      tris_of_[slot_[i]] = i / 3;
    }
    for (uint32_t v = 0; v < vertex_count; ++v) score_[v] = vertex_score(kNoIndex, live_[v]);
    cache_.reserve(kCacheSize + 3);
    next_cache_.reserve(kCacheSize + 3);
  }

  float triangle_score(uint32_t t) const {
    return score_[corners_[t * 3]] + score_[corners_[t * 3 + 1]] + score_[corners_[t * 3 + 2]];
  }

  // The best of all triangles, for the start.
  uint32_t best_overall() const {
    uint32_t best = 0;
    float best_score = -1e9f;
    for (uint32_t t = 0; t < triangles_; ++t) {
      float s = triangle_score(t);
      if (s > best_score) {
        best_score = s;
        best = t;
      }
    }
    return best;
  }

  // Takes triangle t out of the pending lists of its three vertices.
  void retire(uint32_t t) {
    const uint32_t* c = &corners_[t * 3];
    for (uint32_t k = 0; k < 3; ++k) {
      uint32_t v = c[k];
      uint32_t here = slot_[t * 3 + k];
      uint32_t last = start_[v] + --live_[v];
      uint32_t moved = tris_of_[last];
      tris_of_[here] = moved;
      for (uint32_t m = 0; m < 3; ++m) {
        if (slot_[moved * 3 + m] == last && corners_[moved * 3 + m] == v) {
          slot_[moved * 3 + m] = here;
          break;
        }
      }
    }
  }

  // Triangle t's corners go to the front of the cache; returns the best pending triangle that
  // touches the cache, or the triangle count when none does.
  uint32_t use(uint32_t t) {
    const uint32_t* c = &corners_[t * 3];
    next_cache_.assign(c, c + 3);
    for (uint32_t v : cache_) {
      if (v != c[0] && v != c[1] && v != c[2]) next_cache_.push_back(v);
    }
    // Vertices pushed out of the cache lose their place; all others in it get a new one.
    for (size_t i = 0; i < next_cache_.size(); ++i) {
      uint32_t v = next_cache_[i];
      cache_position_[v] = i < kCacheSize ? static_cast<int>(i) : kNoIndex;
      score_[v] = vertex_score(cache_position_[v], live_[v]);
    }
    uint32_t best = triangles_;
    float best_score = -1e9f;
    for (uint32_t v : next_cache_) {
      uint32_t end = start_[v] + std::min(live_[v], kScanPerVertex);
      for (uint32_t j = start_[v]; j < end; ++j) {
        uint32_t pending = tris_of_[j];
        float s = triangle_score(pending);
        if (s > best_score) {
          best_score = s;
          best = pending;
        }
      }
    }
    if (next_cache_.size() > kCacheSize) next_cache_.resize(kCacheSize);
    cache_.swap(next_cache_);
    return best;
  }

 private:
  const std::vector<uint32_t>& corners_;
  uint32_t triangles_;
  std::vector<uint32_t> start_;
  std::vector<uint32_t> tris_of_;
  std::vector<uint32_t> slot_;
  std::vector<uint32_t> live_;
  std::vector<int> cache_position_;
  std::vector<float> score_;
  std::vector<uint32_t> cache_, next_cache_;
};

}  // namespace

void vertex_cache_order(const std::vector<uint32_t>& corners, uint32_t vertex_count,
                        std::vector<uint32_t>& order) {
  const uint32_t triangles = static_cast<uint32_t>(corners.size() / 3);
  order.clear();
  order.reserve(triangles);
  if (triangles == 0) return;
  CacheOrder state(corners, vertex_count);
  std::vector<bool> done(triangles, false);
  uint32_t best = state.best_overall();
  uint32_t cursor = 0;  // where to look for a pending triangle when the cache offers none
  for (uint32_t emitted = 0; emitted < triangles; ++emitted) {
    if (best == triangles) {
      while (done[cursor]) ++cursor;
      best = cursor;
    }
    done[best] = true;
    order.push_back(best);
    state.retire(best);
    best = state.use(best);
  }
}
