/*
 * Checks that AppVersion orders by number, that a missing build differs from build 0, and how the
 * two parsers treat text that does not match. A failed TryParse resets its output, and Parse
 * returns the default value for plain text but throws on overflow.
 */
#include "app/core/AppVersion.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace appweave {
namespace {

TEST(AppVersionTest, VersionsOrderNumericallyAndABuildSortsAfterNone) {
  // Neighbours are compared pair by pair, so 1.9.9 before 1.10.0 would fail if the parts were
  // compared as text, where "10" sorts before "9".
  const std::vector<AppVersion> ascending = {
      AppVersion::Parse("1.2.3"), AppVersion::Parse("1.2.3.0"), AppVersion::Parse("1.2.3.1"),
      AppVersion::Parse("1.2.4"), AppVersion::Parse("1.9.9"),   AppVersion::Parse("1.10.0"),
      AppVersion::Parse("2.0.0")};
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    SCOPED_TRACE(ascending[i].ToString());
    EXPECT_LT(ascending[i], ascending[i + 1]);
    EXPECT_GT(ascending[i + 1], ascending[i]);
    EXPECT_NE(ascending[i], ascending[i + 1]);
    EXPECT_EQ(ascending[i].CompareTo(ascending[i + 1]), -1);
  }
  EXPECT_EQ(AppVersion::Parse("1.2.3"), AppVersion::Parse("v1.2.3"));
  EXPECT_EQ(AppVersion::Parse("1.2.3").GetHashCode(), AppVersion::Parse("1.2.3").GetHashCode());
  EXPECT_NE(AppVersion::Parse("1.2.3").GetHashCode(), AppVersion::Parse("1.2.3.0").GetHashCode());
}

TEST(AppVersionTest, ParsingTextsThatDoNotMatch) {
  // Starts with non-zero parts so that the reset by the failed parse below can be seen.
  AppVersion v{1, 2, 3, 4};
  EXPECT_FALSE(AppVersion::TryParse("", v));
  EXPECT_EQ(v, AppVersion{});
  EXPECT_FALSE(AppVersion::TryParse("1.0", v));
  EXPECT_FALSE(AppVersion::TryParse("1.2.99999999999", v));
  EXPECT_EQ(AppVersion::Parse("release"), AppVersion{});
  EXPECT_THROW(AppVersion::Parse("1.2.99999999999"), std::out_of_range);
  ASSERT_TRUE(AppVersion::TryParse("10.20.30.40", v));
  EXPECT_EQ(v.Build, 40);
  EXPECT_EQ(v.ToString(), "10.20.30.40");
  EXPECT_EQ(AppVersion::Parse("1.2.3").ToString(), "1.2.3");
  EXPECT_EQ(AppVersion::Parse("1.2.3").ToFullString(), "1.2.3 (no build)");
  EXPECT_EQ(v.ToFullString(), "10.20.30 (build 40)");
}

}  // namespace
}  // namespace appweave
