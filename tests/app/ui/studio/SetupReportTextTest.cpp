// The studio's set-up texts: the side warning, the record hints, a record's value menu and the
// summary of what the set-up still misses.
#include "app/ui/studio/SetupReportText.h"

#include <gtest/gtest.h>

#include <set>

namespace appweave {
namespace {

using SetupReportText::RequiredJoint;

TEST(SetupReportTextTest, TheSideWarningNamesTheMissingSideTwice) {
  EXPECT_EQ(SetupReportText::SideWarning(false, false), std::nullopt);
  EXPECT_EQ(SetupReportText::SideWarning(true, false), "The left arm has no joints yet: set up the left arm first.");
  EXPECT_EQ(SetupReportText::SideWarning(false, true), "The right arm has no joints yet: set up the right arm first.");
  EXPECT_EQ(SetupReportText::SideWarning(true, true), "Neither arm has joints yet: set up the arms first.");
}

TEST(SetupReportTextTest, ARecordHintAsksForItsSideOnlyWhileThatSideHasNoJoints) {
  const auto onlyRight = [](bool side) { return !side; };
  EXPECT_EQ(SetupReportText::RecordHint("left wrist", onlyRight), "Set up the left arm first");
  EXPECT_EQ(SetupReportText::RecordHint("right wrist", onlyRight), std::nullopt);
}

TEST(SetupReportTextTest, TheValueMenuTicksTheCurrentValueAndEndsWithClearing) {
  const std::vector<std::string> names{"off", "low", "high"};
  const std::vector<std::int32_t> candidates{2, 0, 7};
  const auto items = SetupReportText::ValueMenuItems(names, candidates, 0);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].text, "high");
  EXPECT_FALSE(items[0].ticked);
  EXPECT_TRUE(items[1].ticked);
  EXPECT_EQ(items[2].text, "Value 7");
  EXPECT_EQ(items[3].value, -1);
  EXPECT_FALSE(items[3].ticked);
  EXPECT_TRUE(SetupReportText::ValueMenuItems(names, candidates, -1).back().ticked);
}

TEST(SetupReportTextTest, TheSummaryNamesUnassignedKeypointsUnresolvedTypesAndWhatIsLacking) {
  const auto name = [](std::int32_t k) { return "K" + std::to_string(k); };
  const std::vector<RequiredJoint> table{{3, {1, 2}}, {6, {3}}, {4, {5, 6}}, {1, {7, 8, 7}}};
  const struct {
    std::set<std::int32_t> present;
    std::map<std::int32_t, std::int32_t> picked;
    std::optional<std::string> expected;
  } cases[] = {
      {{3, 6, 4, 1}, {}, std::nullopt},
      // The trunk is missing: the head (all picked) is left to the trunk's sentence.
      {{4, 1}, {{1, 10}, {3, 11}}, "The set-up is not complete. K2 is not assigned yet. Ada cannot be solved without its trunk."},
      // An arm whose keypoints are all picked is unresolved; a leg with none picked is unassigned
      // (its repeated keypoint once).
      {{3, 6},
       {{5, 1}, {6, 2}},
       "The set-up is not complete. K7 and K8 are not assigned yet; arm a could not be set up from the assigned "
       "nodes. Ada still lacks its arm a and leg a."},
  };
  for (const auto& c : cases) {
    const auto hasEntries = [&c](std::int32_t type) { return c.present.contains(type); };
    EXPECT_EQ(SetupReportText::SetupSummary(table, hasEntries, c.picked, name, "Ada"), c.expected);
  }
}

}  // namespace
}  // namespace appweave
