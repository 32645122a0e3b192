/*
 * Checks that a tuple can be walked as a sequence of values: items come in tuple order, repeated
 * walks give the same result, and the sequence is independent of the variables it was made from.
 * Pair swapping and the five-item value with its element-wise mapping are covered as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/foundation/TupleSequence.h"

namespace appweave {
namespace {

// Copies a sequence into a vector for comparison. The decay strips reference and const from the
// item type, since a vector cannot hold either.
template <typename Sequence>
auto Collect(const Sequence& sequence) {
  std::vector<std::decay_t<decltype(*sequence.begin())>> out;
  for (const auto& item : sequence) out.push_back(item);
  return out;
}

TEST(TupleSequenceTest, YieldsEveryItemInOrderOnEveryEnumeration) {
  const auto triple = TupleSequence::FromTriple(std::tuple{2, 1, 5});
  EXPECT_TRUE(triple.Contains(5));
  EXPECT_FALSE(triple.Contains(3));
  EXPECT_EQ(Collect(triple), (std::vector<int>{2, 1, 5}));
  // The second pass shows that walking the sequence does not use it up.
  EXPECT_EQ(Collect(triple), (std::vector<int>{2, 1, 5}));

  EXPECT_EQ(Collect(TupleSequence::FromPair(std::tuple{7, 7})), (std::vector<int>{7, 7}));
  EXPECT_EQ(Collect(TupleSequence::FromDecuple(std::tuple{1, 2, 3, 4, 5, 6, 7, 8, 9, 10})),
            (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // The tuple type is spelled out because bare literals would make a tuple of character pointers.
  EXPECT_EQ(
      Collect(TupleSequence::FromQuadruple(
          std::tuple<std::string, std::string, std::string, std::string>{"a", "b", "c", "d"})),
      (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(TupleSequenceTest, KeepsItsOwnCopyAndEnumerationsAdvanceIndependently) {
  int a = 1, b = 2, c = 3;
  const auto sequence = TupleSequence::FromTriple(std::tuple{a, b, c});
  a = 100;  // later changes of the caller's variables do not reach the sequence
  auto first = sequence.begin();
  auto second = sequence.begin();
  ++first;
  ++first;
  EXPECT_EQ(*first, 3);
  EXPECT_EQ(*second, 1);
  ++second;
  EXPECT_EQ(*second, 2);
  ++first;
  EXPECT_TRUE(first == sequence.end());
  // The copied item is still 1, so searching for the caller's new value runs to the end.
  EXPECT_TRUE(std::ranges::find(sequence, 100) == sequence.end());
}

TEST(TupleSequenceTest, SwapAndQuintetSelect) {
  const std::pair<double, int> pair{1.5, -2};
  const auto swapped = TupleSequence::Swap(pair);
  EXPECT_EQ(swapped.first, -2);
  EXPECT_EQ(swapped.second, 1.5);
  EXPECT_EQ(TupleSequence::Swap(swapped), pair);

  const QuintetValue<int> quintet{10, 20, 30, 40, 50};
  // Records the arguments, to show that the selector runs once per item and in order.
  std::vector<int> calls;
  const QuintetValue<std::string> texts = quintet.Select([&](int v) {
    calls.push_back(v);
    return std::to_string(v);
  });
  EXPECT_EQ(calls, (std::vector<int>{10, 20, 30, 40, 50}));
  EXPECT_EQ(Collect(texts.Items()), (std::vector<std::string>{"10", "20", "30", "40", "50"}));
  EXPECT_EQ(quintet.First, 10);
}

}  // namespace
}  // namespace appweave
