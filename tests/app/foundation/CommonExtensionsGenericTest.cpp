/*
 * Checks three kinds of generic helper: comparing two lists through a callback, listing an enum's
 * members, and joining values behind a title. The enum helpers read the member table that a
 * specialization of EnumMembers supplies for the type.
 */
#include "app/foundation/CommonExtensionsGeneric.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace appweave {

enum class Speed { Fast = 5, Slow = -1, Medium = 2 };

// Must be declared before the first use of the enum helpers with Speed. The order here, 5, -1, 2,
// differs from the numeric order, so the test can tell sorted output from table order.
template <>
struct EnumMembers<Speed> {
  static constexpr std::array<std::pair<Speed, std::string_view>, 3> kMembers{
      {{Speed::Fast, "Fast"}, {Speed::Slow, "Slow"}, {Speed::Medium, "Medium"}}};
};

namespace {

namespace CE = CommonExtensions;

TEST(CommonExtensionsGenericTest, ListsDiffer) {
  const std::function<bool(const int&, const int&)> eq = [](const int& a, const int& b) {
    return a == b;
  };
  const std::function<bool(const int&, const int&)> none;
  const std::vector<int> a{1, 2}, b{1, 2}, c{1, 3}, d{1}, e1, e2;
  // The types are spelled out because a bare nullptr gives the compiler nothing to deduce them
  // from.
  EXPECT_FALSE((CE::ListsDiffer<int, int>(nullptr, nullptr, eq)));
  EXPECT_TRUE((CE::ListsDiffer<int, int>(&a, nullptr, eq)));
  EXPECT_FALSE(CE::ListsDiffer(&a, &b, eq));
  EXPECT_TRUE(CE::ListsDiffer(&a, &c, eq));
  EXPECT_TRUE(CE::ListsDiffer(&a, &d, eq));
  EXPECT_FALSE(CE::ListsDiffer(&e1, &e2, none));  // empty lists never call the callback
  EXPECT_THROW(CE::ListsDiffer(&a, &b, none), engine::NullReferenceException);
}

TEST(CommonExtensionsGenericTest, EnumValuesInNumericOrder) {
  EXPECT_EQ(CE::GetEnumValues<Speed>(), (std::vector<Speed>{Speed::Slow, Speed::Medium, Speed::Fast}));
  EXPECT_EQ(CE::GetEnumNames<Speed>(), (std::vector<std::string>{"Slow", "Medium", "Fast"}));
}

TEST(CommonExtensionsGenericTest, JoinFiltered) {
  EXPECT_EQ(CE::JoinFiltered(std::vector<int>{1, 2}, "T"), "T, 1, 2");
  EXPECT_EQ(CE::JoinFiltered(std::vector<int>{}, "T"), "T");
  EXPECT_EQ(CE::JoinFiltered(std::vector<std::string>{"hips", "head"}, "bones:"),
            "bones:, hips, head");
  // An empty title still counts as the first part, so the separator stays in front.
  EXPECT_EQ(CE::JoinFiltered(std::vector<float>{0.5f}, ""), ", 0.5");
}

}  // namespace
}  // namespace appweave
