// The joint lists: assignment and its events, the allowed-bone rule against both lists and the
// bone hierarchy, mirroring one side onto the other, and the rows of the real list document
// (states, buttons, reports, hover) with their callbacks gone after Dispose.
#include "app/ui/studio/JointRecordCatalog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/seams/TelemetrySeam.h"
#include "app/ui/studio/data/JointRowTexts.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/UiEvents.h"
#include "platform/engine/ui/VisualTreeAsset.h"
#include "tests/app/core/CoreTestSupport.h"

namespace appweave {
namespace {

constexpr const char* kJointListsDocument = "UI/Studio/JointLists.xml";

// Bones 0..19 in one chain (each the child of the one before), 20 a side branch below 12, 21 a
// second child of 0.
std::vector<std::int32_t> ChainHierarchy() {
  std::vector<std::int32_t> parents{-1};
  for (std::int32_t i = 1; i < 20; ++i) parents.push_back(i - 1);
  parents.push_back(12);
  parents.push_back(0);
  return parents;
}

std::vector<std::int32_t> AllowedOf(const std::vector<bool>& allowed) {
  std::vector<std::int32_t> bones;
  for (std::size_t b = 0; b < allowed.size(); ++b) {
    if (allowed[b]) bones.push_back(static_cast<std::int32_t>(b));
  }
  return bones;
}

struct EventCounts {
  explicit EventCounts(JointRecordCatalog& list) {
    list.changed.Add([this] { ++changed; });
    list.boneAssigned.Add([this](std::int32_t b) { assigned.push_back(b); });
  }
  int changed = 0;
  std::vector<std::int32_t> assigned;
};

TEST(JointRecordCatalogRulesTest, AssignMovesABoneBetweenRowsWithOneEventEach) {
  JointRecordCatalog body(false, {});
  EventCounts events(body);
  body.Assign(5, 7);
  body.Assign(3, 7);
  EXPECT_EQ(body.ObjectOfRecord(5), -1);
  EXPECT_EQ(body.ObjectOfRecord(3), 7);
  EXPECT_EQ(body.RecordOfObject(7), 3);
  EXPECT_EQ(events.changed, 2);
  EXPECT_EQ(events.assigned, (std::vector<std::int32_t>{7, 7}));
  EXPECT_EQ(body.GetCurrentIds(), (std::map<std::int32_t, std::int32_t>{{1, 7}}));  // row 3: keypoint 1

  body.Unassign(99);  // held by no row
  EXPECT_EQ(events.changed, 2);
  body.Unassign(7);
  EXPECT_EQ(events.changed, 3);
  EXPECT_TRUE(body.GetKeypointToBoneMap().empty());
  EXPECT_THROW(body.Assign(14, 1), IndexError);
}

TEST(JointRecordCatalogRulesTest, AllowedBonesFollowTheAssignedJointsOfBothLists) {
  const std::vector<std::int32_t> parents = ChainHierarchy();
  JointRecordCatalog fingers(true, {});
  {
    JointRecordCatalog body(false, {});
    EXPECT_EQ(AllowedOf(body.ComputeAllowedBones(3, fingers, parents)).size(), parents.size());
  }
  {
    // Row 3 between its parent row 2 on bone 10 and its child row 4 on bone 14.
    JointRecordCatalog body(false, {}, {-1, -1, 10, -1, 14});
    EXPECT_EQ(AllowedOf(body.ComputeAllowedBones(3, fingers, parents)), (std::vector<std::int32_t>{11, 12, 13}));
    // The head row is unrelated to both: nothing above 10 or below it (14 included).
    EXPECT_EQ(AllowedOf(body.ComputeAllowedBones(1, fingers, parents)), (std::vector<std::int32_t>{21}));
  }
  {
    // The row's own bone counts as unrelated: neither it nor anything above or below it.
    JointRecordCatalog body(false, {}, {-1, -1, -1, 7});
    EXPECT_EQ(AllowedOf(body.ComputeAllowedBones(3, fingers, parents)), (std::vector<std::int32_t>{21}));
  }
  {
    // A finger row (below every body row of its arm) on bone 5: the root row must lie above it.
    JointRecordCatalog body(false, {});
    JointRecordCatalog heldFingers(true, {}, {5});
    EXPECT_EQ(AllowedOf(body.ComputeAllowedBones(0, heldFingers, parents)), (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
  }
}

TEST(JointRecordCatalogRulesTest, AllowedBonesEndOnACyclicHierarchy) {
  // 1 -> 2 -> 3 -> 1 never reaches the root: the walks stop, so nothing is below bone 0.
  const std::vector<std::int32_t> cycle{-1, 3, 1, 2};
  JointRecordCatalog fingers(true, {});
  JointRecordCatalog body(false, {}, {0});
  EXPECT_EQ(AllowedOf(body.ComputeAllowedBones(1, fingers, cycle)), (std::vector<std::int32_t>{}));
}

TEST(JointRecordCatalogRulesTest, MirrorRefusesABoneHeldByACentreRowAndTakesOneFromTheOtherSide) {
  std::vector<std::int32_t> mirror(20, -1);
  mirror[3] = 9;
  mirror[4] = 11;
  {
    // Left upper arm on 3, whose mirror 9 the head row holds.
    JointRecordCatalog body(false, {}, {-1, 9, -1, 3});
    EventCounts events(body);
    const auto [applied, refused] = body.MirrorFirstSide(mirror);
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(refused, (std::vector<std::string>{"left upper arm"}));
    EXPECT_EQ(events.changed, 0);
    EXPECT_EQ(body.ObjectOfRecord(9), -1);
  }
  {
    // 9 held by the right toes row: it lets go, the right upper arm takes it; left hand on 4 goes
    // to 11 on the right hand; the left foot on 6 has no mirror and is refused.
    JointRecordCatalog body(false, {}, {-1, -1, -1, 3, 4, -1, 6, -1, -1, -1, -1, -1, -1, 9});
    EventCounts events(body);
    const auto [applied, refused] = body.MirrorFirstSide(mirror);
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(refused, (std::vector<std::string>{"left foot"}));
    EXPECT_EQ(body.ObjectOfRecord(13), -1);
    EXPECT_EQ(body.ObjectOfRecord(9), 9);
    EXPECT_EQ(body.ObjectOfRecord(10), 11);
    EXPECT_EQ(events.assigned, (std::vector<std::int32_t>{9, 11}));
    EXPECT_EQ(events.changed, 1);
    EXPECT_TRUE(body.HasAssignedFirstSideRows());
  }
}

class JointRecordCatalogRowsTest : public testing::Test {
 protected:
  void SetUp() override {
    TelemetrySeam::Install(telemetry);
    tree = engine::VisualTreeAsset::Load(kJointListsDocument)->Instantiate();
    panel.visualTree().Add(tree);
    list = std::make_unique<JointRecordCatalog>(*tree, false, std::vector<std::string>{"hips", "spine", "arm_l"},
                                                nullptr);
  }
  void TearDown() override { TelemetrySeam::Install(nullptr); }

  engine::VisualElement& Part(const char* row, const char* part) { return *tree->Q(row)->Q(part); }
  engine::Button& ButtonOf(const char* row, const char* part) { return *tree->Q(row)->Q<engine::Button>(part); }
  bool StateHas(const char* row, const char* cls) { return Part(row, JointRowTexts::kStateElement).ClassListContains(cls); }
  void Click(engine::Button& button) {
    engine::ClickEvent click;
    button.clickable().Invoke(click);
  }

  std::shared_ptr<test_support::RecordingTelemetry> telemetry = std::make_shared<test_support::RecordingTelemetry>();
  engine::Panel panel;
  std::shared_ptr<engine::VisualElement> tree;
  std::unique_ptr<JointRecordCatalog> list;
};

TEST_F(JointRecordCatalogRowsTest, RowsShowTitlesAssignmentsAndCount) {
  // The sided rows say their side: no two body rows read the same.
  const std::pair<const char*, const char*> titles[] = {
      {"pelvis", "Hips"}, {"left-upper-arm", "Left upper arm"}, {"right-upper-arm", "Right upper arm"},
      {"left-toes", "Left toes"}, {"right-shoulder", "Right shoulder"}};
  for (const auto& [row, title] : titles) {
    EXPECT_EQ(static_cast<engine::Label&>(Part(row, JointRowTexts::kTitleElement)).text(), title) << row;
  }
  EXPECT_TRUE(StateHas("pelvis", JointRowTexts::kRootClass));
  EXPECT_FALSE(StateHas("head", JointRowTexts::kRootClass));
  list->Assign(3, 2);
  list->Assign(0, 0);
  list->Assign(1, 1);
  EXPECT_EQ(static_cast<engine::Label&>(Part("left-upper-arm", JointRowTexts::kValueElement)).text(), "arm_l");
  EXPECT_TRUE(StateHas("left-upper-arm", JointRowTexts::kAssignedClass));
  EXPECT_EQ(list->GetCountText(), "3 of 14 assigned");
  EXPECT_TRUE(list->ContainsElement(ButtonOf("head", JointRowTexts::kSelectElement)));
  EXPECT_FALSE(list->ContainsElement(ButtonOf("head", JointRowTexts::kClearElement)));
}

TEST_F(JointRecordCatalogRowsTest, ClearAndSelectButtonsReportAndRaise) {
  int changed = 0;
  std::vector<std::int32_t> activated;
  list->changed.Add([&] { ++changed; });
  list->rowActivated.Add([&](std::int32_t row) { activated.push_back(row); });
  list->Assign(3, 2);
  changed = 0;

  Click(ButtonOf("left-upper-arm", JointRowTexts::kClearElement));
  EXPECT_EQ(list->ObjectOfRecord(3), -1);
  EXPECT_FALSE(StateHas("left-upper-arm", JointRowTexts::kAssignedClass));
  // The value keeps its last text; only the class marks the row empty.
  EXPECT_EQ(static_cast<engine::Label&>(Part("left-upper-arm", JointRowTexts::kValueElement)).text(), "arm_l");
  Click(ButtonOf("head", JointRowTexts::kClearElement));  // empty: still reported and raised
  EXPECT_EQ(changed, 2);
  const auto clears = telemetry->Of(16, 1);
  ASSERT_EQ(clears.size(), 2u);
  EXPECT_TRUE(std::get<bool>(*Telemetry::Find(clears[0]->properties, JointRowTexts::kKeyAssignedBefore)));
  EXPECT_FALSE(std::get<bool>(*Telemetry::Find(clears[1]->properties, JointRowTexts::kKeyAssignedBefore)));
  EXPECT_EQ(std::get<std::string>(*Telemetry::Find(clears[1]->properties, JointRowTexts::kKeyRow)), "head");

  list->SetSelectedRow(4);
  Click(ButtonOf("left-hand", JointRowTexts::kSelectElement));
  EXPECT_EQ(activated, (std::vector<std::int32_t>{4}));
  const auto selects = telemetry->Of(16, 8);
  ASSERT_EQ(selects.size(), 1u);
  EXPECT_TRUE(std::get<bool>(*Telemetry::Find(selects[0]->properties, JointRowTexts::kKeySelectedBefore)));
  EXPECT_EQ(ButtonOf("left-hand", JointRowTexts::kSelectElement).text(), JointRowTexts::kSelectActiveText);
  list->SetSelectedRow(-1);
  EXPECT_EQ(ButtonOf("left-hand", JointRowTexts::kSelectElement).text(), JointRowTexts::kSelectText);
  EXPECT_FALSE(StateHas("left-hand", JointRowTexts::kSelectedClass));
}

TEST_F(JointRecordCatalogRowsTest, HoverLeaveOnlyFromTheHoveredRowAndBlockedRows) {
  std::vector<std::int32_t> hovered;
  list->rowHovered.Add([&](std::int32_t row) { hovered.push_back(row); });
  engine::PointerEnterEvent enter;
  tree->Q("head")->SendEvent(enter);
  list->SetHoveredRow(1);
  engine::PointerLeaveEvent leaveOther;
  tree->Q("pelvis")->SendEvent(leaveOther);  // not the hovered row
  engine::PointerLeaveEvent leave;
  tree->Q("head")->SendEvent(leave);
  EXPECT_EQ(hovered, (std::vector<std::int32_t>{1, -1}));
  EXPECT_TRUE(StateHas("head", JointRowTexts::kHoveredClass));
  list->SetHoveredRow(2);
  EXPECT_FALSE(StateHas("head", JointRowTexts::kHoveredClass));

  std::vector<std::string> reasons(14);
  reasons[2] = "Assign the hips first";
  list->SetRowStates(reasons);
  EXPECT_FALSE(ButtonOf("left-shoulder", JointRowTexts::kSelectElement).enabledSelf());
  EXPECT_EQ(tree->Q("left-shoulder")->tooltip, "Assign the hips first");
  EXPECT_TRUE(ButtonOf("head", JointRowTexts::kSelectElement).enabledSelf());
}

TEST_F(JointRecordCatalogRowsTest, DisposeClearsStatesAndUnregistersEveryCallback) {
  int events = 0;
  list->changed.Add([&] { ++events; });
  list->rowActivated.Add([&](std::int32_t) { ++events; });
  list->SetHoveredRow(1);
  list->SetSelectedRow(1);
  list->Dispose();
  EXPECT_FALSE(StateHas("head", JointRowTexts::kHoveredClass));
  EXPECT_FALSE(StateHas("head", JointRowTexts::kSelectedClass));
  Click(ButtonOf("head", JointRowTexts::kClearElement));
  Click(ButtonOf("head", JointRowTexts::kSelectElement));
  EXPECT_EQ(events, 0);
  EXPECT_TRUE(telemetry->events.empty());
  list.reset();  // the destructor's second Dispose finds nothing left to do
}

}  // namespace
}  // namespace appweave
