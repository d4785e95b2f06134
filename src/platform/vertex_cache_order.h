#pragma once
// Orders triangles so that each reuses the vertices of those just before it, as a small
// post-transform vertex cache wants (the linear-speed greedy scoring method: vertices score by
// their place in a simulated 32-entry cache and by how few triangles still need them).

#include <cstdint>
#include <vector>

// corners: three vertex ids per triangle, ids below vertex_count. order receives every triangle
// index once, in the new order.
void vertex_cache_order(const std::vector<uint32_t>& corners, uint32_t vertex_count,
                        std::vector<uint32_t>& order);
