#include "clipwright/pipeline/foot_contact.h"

#include <gtest/gtest.h>

#include <vector>

namespace clipwright {
namespace {

using Intervals = std::vector<ContactInterval>;

std::vector<float> probabilities(size_t n, float base, const std::vector<std::pair<size_t, float>>& set) {
  std::vector<float> p(n, base);
  for (const auto& [i, v] : set) p[i] = v;
  return p;
}

TEST(FootContact, ViterbiNeedsEvidenceWorthTwoSwitches) {
  struct Case {
    const char* name;
    std::vector<float> p;
    std::vector<uint8_t> expected;
  };
  std::vector<uint8_t> none(30, 0), all(30, 1);
  std::vector<uint8_t> middle(30, 0);
  for (size_t i = 10; i < 20; ++i) middle[i] = 1;
  const std::vector<Case> cases = {
      {"all zero", std::vector<float>(30, 0.0f), none},
      {"below clamp", std::vector<float>(30, 1e-6f), none},
      {"all one", std::vector<float>(30, 1.0f), all},
      {"single 0.9 in 0.1", probabilities(30, 0.1f, {{15, 0.9f}}), none},
      {"ten rows of 0.9", [] {
         std::vector<float> p(30, 0.1f);
         for (size_t i = 10; i < 20; ++i) p[i] = 0.9f;
         return p;
       }(), middle},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_contact_states(c.p, 4.0f), c.expected) << c.name;
  }
  EXPECT_TRUE(decode_contact_states(std::vector<float>{}, 4.0f).empty());
  EXPECT_EQ(decode_contact_states(std::vector<float>{0.9f}, 4.0f), std::vector<uint8_t>{1});
}

TEST(FootContact, IntervalsBridgeSingleRowBreaksAndDropShortOnes) {
  struct Case {
    const char* name;
    std::vector<uint8_t> states;
    Intervals expected;
  };
  const std::vector<Case> cases = {
      {"one row gap merges", {1, 1, 1, 0, 1, 1, 1, 0, 0}, {{0, 7}}},
      {"two row gap stays", {1, 1, 1, 0, 0, 1, 1, 1, 0}, {{0, 3}, {5, 8}}},
      {"two rows dropped", {0, 1, 1, 0, 0, 0, 1, 1, 1}, {{6, 9}}},
      {"merge then long enough", {1, 0, 1, 1, 0, 0, 0}, {{0, 4}}},
      {"nothing", {0, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(contact_intervals_from_states(c.states, 3), c.expected) << c.name;
  }
}

// The toe stands still on raw rows 5..14; the ends move to the slowest nearby rows, at most two
// rows away, and an interval never becomes empty.
TEST(FootContact, EndsAreRefinedToTheSlowestNearbyRow) {
  constexpr int32_t kRows = 20;
  std::vector<Vec3> toe(3 * kRows);
  for (int32_t i = 0; i < 3 * kRows; ++i) {
    const int32_t raw = i / 3;
    float x = 0.0f;  // accelerating away from the still stretch on both sides
    if (raw < 5) x = -0.1f * static_cast<float>((5 - raw) * (5 - raw));
    if (raw >= 15) x = 0.1f * static_cast<float>((raw - 14) * (raw - 14));
    toe[static_cast<size_t>(i)] = {x, 0.0f, 0.0f};
  }
  std::vector<ContactInterval> intervals = {{3, 17}, {7, 8}, {0, 1}};
  refine_contact_ends(intervals, toe, kRows);
  EXPECT_EQ(intervals[0].start, 5);   // rows 3 and 4 still move
  EXPECT_EQ(intervals[0].end, 15);    // row 15's first post rows still plant; 16 moves
  EXPECT_EQ(intervals[1].start, 6);   // all candidates equal: the earliest wins
  EXPECT_EQ(intervals[1].end, 7);     // would be 6, so the end becomes start + 1
  EXPECT_EQ(intervals[2].start, 0);   // row 0 has no step before it
  for (const ContactInterval& c : intervals) EXPECT_GT(c.end, c.start);
}

}  // namespace
}  // namespace clipwright
