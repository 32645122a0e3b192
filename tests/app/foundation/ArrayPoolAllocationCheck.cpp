// Per-frame code rents and returns pooled arrays every frame: once the pools have held as many
// arrays as a frame uses, a frame's rents and returns allocate nothing.
// A binary of its own: it links the counting global operator new.
#include <gtest/gtest.h>

#include <vector>

#include "app/foundation/ArrayPool.h"
#include "tests/support/AllocationCounter.h"

namespace appweave {
namespace {

TEST(ArrayPoolAllocation, WarmRentAndReturnCyclesAllocateNothing) {
  PooledArraySet set;
  ArrayPool<float> floats(set);
  ArrayPool<int> ints(set);
  std::vector<PooledArray<float>> rentedFloats;
  std::vector<PooledArray<int>> rentedInts;
  rentedFloats.reserve(64);
  rentedInts.reserve(64);
  // A frame takes arrays of several lengths from two pools sharing the set, then gives them back
  // in another order than it took them.
  const auto frame = [&](int count) {
    for (int i = 0; i < count; ++i) {
      rentedFloats.push_back(floats.Rent(3 + i % 5));
      rentedInts.push_back(ints.Rent(55));
    }
    for (auto it = rentedFloats.rbegin(); it != rentedFloats.rend(); ++it) floats.Return(*it);
    for (const auto& array : rentedInts) ints.Return(array);
    rentedFloats.clear();
    rentedInts.clear();
  };
  frame(40);
  frame(40);

  const test_support::AllocationScope scope;
  for (int i = 0; i < 100; ++i) frame(i % 2 == 0 ? 40 : 17);  // fewer arrays some frames
  EXPECT_EQ(scope.Count(), 0);
  EXPECT_EQ(set.size(), 80u);
}

}  // namespace
}  // namespace appweave
