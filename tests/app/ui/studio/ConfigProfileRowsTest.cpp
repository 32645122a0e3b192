// The configuration editor's profile rows: the mapping of values onto slider positions, the
// inverted reset-group row, setters that keep a value from going where asked, and the ranges
// shared with the range graph.
#include "app/ui/studio/ConfigProfileRows.h"

#include <gtest/gtest.h>

#include <set>

#include "app/ui/framework/RangeGraphControl.h"

namespace appweave {
namespace {

constexpr float kTol = 1e-5f;

TEST(ConfigProfileRowsTest, RowsAreUniqueAndTakeTheGraphsRanges) {
  const auto& rows = ConfigProfileRows::All();
  // Three value rows for each of four levels, three heights, ten scalars, reset group and tail.
  ASSERT_EQ(rows.size(), 27u);
  std::set<std::string> names;
  for (const auto& row : rows) names.insert(row.name);
  EXPECT_EQ(names.size(), rows.size());
  EXPECT_EQ(ConfigProfileRows::Find("cfg-key-height-Level0"), nullptr);  // level 0 stays at 0

  struct Case {
    const char* name;
    float low;
    float high;
  };
  const Case cases[] = {{"cfg-key-height-Level2", 0.0f, 2.0f}, {"cfg-key-width-Level0", 0.05f, 2.0f},
                        {"cfg-key-back-Level3", 0.05f, 1.5f},  {"cfg-end-depth", 0.03f, 0.8f},
                        {"cfg-cap-radius", 0.05f, 2.4f},       {"cfg-cap-offset", -0.5f, 1.0f},
                        {"cfg-cap-height", -0.5f, 1.5f},       {"cfg-base-depth", 0.02f, 2.0f},
                        {"cfg-tail", 0.0f, 0.3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ConfigProfileRow* row = ConfigProfileRows::Find(c.name);
    ASSERT_NE(row, nullptr);
    EXPECT_FLOAT_EQ(row->low, c.low);
    EXPECT_FLOAT_EQ(row->high, c.high);
  }
}

TEST(ConfigProfileRowsTest, ValueRowsStoreWhereTheSliderPoints) {
  ProfileCurveSet profile;
  const ConfigProfileRow& back = *ConfigProfileRows::Find("cfg-key-back-Level1");
  // (0.05, 1.5): position 0.5 is 0.775.
  EXPECT_FALSE(ConfigProfileRows::Apply(back, profile, 0.5f).has_value());
  EXPECT_NEAR(profile.Row1.BackDepth, 0.775f, kTol);
  EXPECT_NEAR(profile.Row1.FrontDepth, ProfileCurveSet().Row1.FrontDepth, kTol);
  EXPECT_NEAR(back.ToPosition(0.775f), 0.5f, kTol);
}

TEST(ConfigProfileRowsTest, AHeightDraggedPastTheNextLevelMovesBackToWhatWasStored) {
  ProfileCurveSet profile;  // level 3 at 1.4952
  const ConfigProfileRow& height = *ConfigProfileRows::Find("cfg-key-height-Level2");
  const std::optional<float> shown = ConfigProfileRows::Apply(height, profile, 0.9f);  // asks 1.8
  EXPECT_NEAR(profile.Row2.Key, 1.4852f, kTol);
  ASSERT_TRUE(shown.has_value());
  EXPECT_NEAR(*shown, 1.4852f / 2.0f, kTol);
}

TEST(ConfigProfileRowsTest, TheResetGroupRowRunsFromSixDownToTwo) {
  ProfileCurveSet profile;
  const ConfigProfileRow& row = *ConfigProfileRows::Find("cfg-exponent");
  EXPECT_FALSE(ConfigProfileRows::Apply(row, profile, 0.25f).has_value());
  EXPECT_NEAR(profile.CrossSectionExponent, 5.0f, kTol);
  EXPECT_NEAR(row.ToPosition(1.0f), 1.0f, kTol);  // outside 2..6: clamped
  EXPECT_NEAR(row.ToPosition(6.0f), 0.0f, kTol);
  EXPECT_NEAR(row.FromPosition(1.5f), 2.0f, kTol);
}

}  // namespace
}  // namespace appweave
