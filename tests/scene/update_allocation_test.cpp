// The per-step update of a loaded world must not allocate. This file replaces the global
// operator new of the test program to count allocations.

#include "scene/object_factories.h"
#include "scene/scene_object.h"
#include "scene_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Atomic because the replaced operators serve the whole test program, whichever thread allocates.
std::atomic<long> g_allocations{0};

void* counted_allocation(std::size_t size) {
  ++g_allocations;
  // malloc(0) may return null, which the throwing operators would take for exhaustion, so an empty
  // request asks for one byte. Using new here would recurse.
  return std::malloc(size ? size : 1);
}
}  // namespace

void* operator new(std::size_t size) {
  if (void* p = counted_allocation(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = counted_allocation(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return counted_allocation(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return counted_allocation(size);
}
// Memory now comes from malloc, so each delete form has to end in free; the sized forms can ignore
// the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using UpdateAllocation = SceneFixture;

TEST_F(UpdateAllocation, AStepOverAThousandObjectsAllocatesNothing) {
  SceneObject root;
  int made = 0;
  for (int g = 0; g < 10; ++g) {
    SceneObject* group = nullptr;
    ASSERT_TRUE(create_group_object(&root, &group, "group"));
    ++made;
    group->set_position(static_cast<float>(g) * 10, 0, 0);
    group->set_velocity(0, 0, 1);
    for (int i = 0; i < 99; ++i) {
      SceneObject* leaf = nullptr;
      ASSERT_EQ(create_node(group, &leaf), RESULT_OK);
      ++made;
      leaf->set_position(0, static_cast<float>(i), 0);
      // i runs from 0 to 98, so 33 leaves in each group move and the rest stand still, covering
      // both update paths.
      if (i % 3 == 0) leaf->set_velocity(1, 0.5f, 0);
    }
  }
  ASSERT_EQ(made, 1000);
  proxie->origin_unmoved = 1;
  proxie->step_dt = 0.02f;

  // Without this check a counter that never ran would also give the zero expected below.
  long before = g_allocations;
  SceneObject* probe = nullptr;
  ASSERT_EQ(create_node(nullptr, &probe), RESULT_OK);
  EXPECT_GT(g_allocations, before);  // the counter sees the scene's allocations
  delete probe;

  // Left out of the count, yet it still moves the groups: 101 updates × 0.02 give the 2.02 checked
  // at the end.
  root.update();  // first step: displacement tracking starts
  before = g_allocations;
  for (int step = 0; step < 100; ++step) root.update();
  EXPECT_EQ(g_allocations - before, 0);

  // The steps did run: the moving groups went 100 × 0.02 along z.
  EXPECT_NEAR(root.children[0]->world.m[3][2], 2.02f, 1e-3f);
  // The displacement covers the last step only, 1 × 0.02, not the whole path.
  EXPECT_NEAR(root.children[0]->displacement.z, 0.02f, 1e-5f);
  root.release();
}

}  // namespace
