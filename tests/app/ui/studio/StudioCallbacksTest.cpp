// The studio's small callbacks: the bone menu reports only real changes but always maps and
// rebuilds; report values turn joint indices into flags on request; the keypoint and group
// predicates.
#include "app/ui/studio/StudioCallbacks.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/ui/studio/StudioPanelTexts.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/Panel.h"
#include "tests/app/core/CoreTestSupport.h"

namespace appweave {
namespace {

using namespace StudioCallbacks;

// The row's two callbacks only record their calls. They never update currentBone, so the row keeps
// the bone a test gives it, whatever is chosen from the menu.
class BoneMenuTest : public testing::Test {
 protected:
  void SetUp() override {
    TelemetrySeam::Install(telemetry);
    row.rowKey = 7;
    row.tabName = "body";
    row.setCell = [this](std::int32_t key, std::int32_t bone) { cells.emplace_back(key, bone); };
    row.rebuildJointSetup = [this] { ++rebuilds; };
  }
  // The seam is shared beyond this fixture, so the recorder is taken out again before the next
  // test runs.
  void TearDown() override { TelemetrySeam::Install(nullptr); }

  std::shared_ptr<test_support::RecordingTelemetry> telemetry = std::make_shared<test_support::RecordingTelemetry>();
  BoneMenuRow row;
  std::vector<std::pair<std::int32_t, std::int32_t>> cells;
  int rebuilds = 0;
};

TEST_F(BoneMenuTest, OnlyRealChangesAreReportedButEveryChoiceMapsAndRebuilds) {
  row.currentBone = 4;
  OnAssignBoneItem(row, 4);  // the bone it has
  // A second row with the same callbacks but current bone -1: clearing a row that has no bone
  // changes nothing.
  OnClearBoneItem(BoneMenuRow{row.rowKey, -1, row.tabName, row.setCell, row.rebuildJointSetup});  // unmapped
  EXPECT_TRUE(telemetry->events.empty());
  // Clearing goes through the same setCell callback as assigning, with -1 as the bone.
  EXPECT_EQ(cells, (std::vector<std::pair<std::int32_t, std::int32_t>>{{7, 4}, {7, -1}}));
  EXPECT_EQ(rebuilds, 2);

  OnAssignBoneItem(row, 9);
  // currentBone is still 4 here, since the recording setCell did not store the 9, so this is a
  // real change from 4 to -1.
  OnClearBoneItem(row);
  const auto reports = telemetry->Of(16, 1);
  ASSERT_EQ(reports.size(), 2u);
  // Reports say whether a bone is mapped, not which one: 4 and 9 both become true, and the cleared
  // -1 becomes false.
  EXPECT_TRUE(std::get<bool>(*Telemetry::Find(reports[0]->properties, StudioPanelTexts::kKeyPrevious)));
  EXPECT_TRUE(std::get<bool>(*Telemetry::Find(reports[0]->properties, StudioPanelTexts::kKeyValue)));
  EXPECT_FALSE(std::get<bool>(*Telemetry::Find(reports[1]->properties, StudioPanelTexts::kKeyValue)));
  EXPECT_EQ(std::get<std::string>(*Telemetry::Find(reports[1]->properties, StudioPanelTexts::kKeyTrigger)),
            StudioPanelTexts::kBoneMenuTrigger);
}

TEST(StudioCallbacksTest, ReportValuesAndChangedSettings) {
  const SettingValues stored{{"hips", TelemetryValue(std::int32_t{-1})}, {"scale", TelemetryValue(0.5f)}};
  // The previous value is looked up in the stored settings by name. With the last argument true,
  // both indices become flags: the stored -1 gives false, the new 3 gives true.
  const TelemetryProperties entry = ChangeEntry(stored, "hips", TelemetryValue(std::int32_t{3}), true);
  ASSERT_EQ(entry.size(), 2u);
  EXPECT_EQ(entry[0].first, StudioPanelTexts::kKeyPrevious);
  EXPECT_FALSE(std::get<bool>(entry[0].second));
  EXPECT_TRUE(std::get<bool>(entry[1].second));
  EXPECT_EQ(std::get<std::int32_t>(ReportValue(TelemetryValue(std::int32_t{3}), false)), 3);
  // Asking for flags affects joint indices only; a float passes through unchanged.
  EXPECT_FLOAT_EQ(std::get<float>(ReportValue(TelemetryValue(0.5f), true)), 0.5f);
  EXPECT_FALSE(IsChangedSetting(stored, "scale", TelemetryValue(0.5f)));
  EXPECT_TRUE(IsChangedSetting(stored, "scale", TelemetryValue(0.75f)));
  EXPECT_TRUE(IsChangedSetting(stored, "hips", TelemetryValue(-1.0f)));  // another type
  // A name with no stored value counts as changed, even when the new value is -1.
  EXPECT_TRUE(IsChangedSetting(stored, "head", TelemetryValue(std::int32_t{-1})));
}

TEST(StudioCallbacksTest, KeypointAndGroupPredicates) {
  const std::map<std::int32_t, std::int32_t> merged{{24, 0}, {5, 9}};
  // Keypoint 24 is mapped to bone 0, which is a valid bone and must not be taken for "none".
  EXPECT_FALSE(IsUnassignedKeypoint(merged, 24));
  EXPECT_TRUE(IsUnassignedKeypoint(merged, 6));
  const std::vector<std::int32_t> arms{1, 5};
  const std::vector<std::int32_t> legs{7, 11};
  // One mapped keypoint is enough: 5 is in the map, 1 is not.
  EXPECT_TRUE(HasAssignedKeypoint(merged, arms));
  EXPECT_FALSE(HasAssignedKeypoint(merged, legs));
  // The flag takes group 6 out of the count, while group 3 is counted with it set as well.
  EXPECT_FALSE(IsCountedGroup(6, true));
  EXPECT_TRUE(IsCountedGroup(6, false));
  EXPECT_TRUE(IsCountedGroup(3, true));
}

TEST(StudioCallbacksTest, ScrollRestoreRunsNowAndAgainAfterTheRelayout) {
  constexpr float kTolPx = 1e-3f;
  engine::PlayerLoop::Reset();
  engine::Panel panel;
  auto list = std::make_shared<engine::ScrollView>();
  list->style().SetLength(engine::StyleProperty::Height, engine::Length::Pixels(100));
  auto content = std::make_shared<engine::VisualElement>();
  // Content of 1000 in a view of 100 leaves 900 to scroll, so an offset of 50 is within range and
  // is not clamped.
  content->style().SetLength(engine::StyleProperty::Height, engine::Length::Pixels(1000));
  list->Add(content);
  panel.visualTree().Add(list);
  panel.UpdateStylesAndLayout();
  ScheduleListScrollRestore(*list, engine::Vector2(0, 50));
  engine::PlayerLoop::RunFrame(0.016);
  panel.Update({});
  EXPECT_NEAR(list->scrollOffset().y, 50.0f, kTolPx);
  list->SetScrollOffset(engine::Vector2(0, 0));  // the re-layout moved it back
  // Together with the first frame, 56 ms have now passed, by which time the second restore has run
  // and undone the move to 0.
  engine::PlayerLoop::RunFrame(0.040);
  panel.Update({});
  EXPECT_NEAR(list->scrollOffset().y, 50.0f, kTolPx);
  // The list and panel are locals, so nothing scheduled for them may remain in the loop once the
  // test ends.
  engine::PlayerLoop::Reset();
}

}  // namespace
}  // namespace appweave
