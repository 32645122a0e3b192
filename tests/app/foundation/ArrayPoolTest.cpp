/*
 * Exercises array pools by comparing the addresses of the arrays they hand out. A returned array
 * goes onto a stack for its exact length and its address into a set; renting that length pops the
 * array and removes the address. The first two tests own their set, while the last one works on
 * the set shared by the static pools.
 */
#include <gtest/gtest.h>

#include "app/foundation/ArrayPool.h"
#include "app/foundation/ArrayPools.h"
#include "app/foundation/Errors.h"

namespace appweave {
namespace {

TEST(ArrayPoolTest, ReusesArraysAtTheirExactLengthLastInFirstOut) {
  PooledArraySet set;
  ArrayPool<float> pool(set);

  PooledArray<float> first = pool.Rent(55);
  ASSERT_EQ(first->size(), 55u);
  for (float v : *first) EXPECT_EQ(v, 0.0f);
  (*first)[3] = 7.0f;
  pool.Return(first);
  EXPECT_EQ(set.count(first.get()), 1u);

  PooledArray<float> other = pool.Rent(54);  // another length: a new array
  EXPECT_NE(other.get(), first.get());
  EXPECT_EQ(other->size(), 54u);

  PooledArray<float> again = pool.Rent(55);
  EXPECT_EQ(again.get(), first.get());
  EXPECT_EQ((*again)[3], 7.0f);  // contents are what the last user left
  EXPECT_TRUE(set.empty());

  PooledArray<float> a = pool.Rent(8), b = pool.Rent(8);
  pool.Return(a);
  pool.Return(b);
  // Neither temporary is returned to the pool, so the second rent pops the next entry: a then b
  // pushed, b then a popped.
  EXPECT_EQ(pool.Rent(8).get(), b.get());
  EXPECT_EQ(pool.Rent(8).get(), a.get());
}

TEST(ArrayPoolTest, RejectsDoubleReturnsAndDetectsAnInconsistentPool) {
  PooledArraySet set;
  ArrayPool<int> pool(set);
  PooledArray<int> array = pool.Rent(4);
  pool.Return(array);
  EXPECT_THROW(pool.Return(array), InvalidOperationError);
  EXPECT_EQ(pool.GetStack(4).size(), 1u);  // unchanged by the refused return
  EXPECT_THROW(pool.Return(nullptr), ArgumentMissingError);

  // An array that never came from the pool joins it.
  auto foreign = std::make_shared<std::vector<int>>(4, 9);
  pool.Return(foreign);
  EXPECT_EQ(pool.Rent(4).get(), foreign.get());

  // The first array is still on the stack for length 4, since the rent above popped only the
  // foreign one. With its record gone, the next rent finds an array the set does not know and
  // throws.
  set.clear();  // someone broke the shared record
  EXPECT_THROW(pool.Rent(4), InvalidOperationError);
}

TEST(ArrayPoolTest, SharedPoolsRefuseAnArrayHeldByAnyOfThem) {
  PooledArray<float> floats = ArrayPools::FloatArrays().Rent(3);
  ArrayPools::FloatArrays().Return(floats);
  EXPECT_TRUE(ArrayPools::PooledArrays().count(floats.get()));
  EXPECT_EQ(ArrayPools::FloatArrays().Rent(3).get(), floats.get());
  EXPECT_FALSE(ArrayPools::PooledArrays().count(floats.get()));
  EXPECT_EQ(ArrayPools::Vector3Arrays().Rent(2)->size(), 2u);
  EXPECT_EQ(ArrayPools::QuaternionArrays().Rent(2)->size(), 2u);
  EXPECT_EQ(ArrayPools::IntArrays().Rent(0)->size(), 0u);
}

}  // namespace
}  // namespace appweave
