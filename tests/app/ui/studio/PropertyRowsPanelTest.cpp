// The joint set-up diagrams as elements: markers placed in percent of the picture with their
// objects' names, the hover class following the studio's hovered object, clicks and hovers raised
// with ids, the hands' missing-arm marker and finger slots, and Unbind taking everything away.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/ui/studio/DiagramTexts.h"
#include "app/ui/studio/PropertyRowsPanel.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/ui/UiEvents.h"

namespace appweave {
namespace {

namespace T = DiagramTexts;

constexpr float kTolPercent = 1e-3f;

JointMapEntry Entry(std::int32_t id, std::int32_t kind = 0) {
  JointMapEntry e;
  e.nodeIndex = id;
  e.kind = kind;
  return e;
}

float Percent(engine::VisualElement& e, engine::StyleProperty p) { return e.style().Get(p).length.value; }

class PropertyRowsPanelTest : public ::testing::Test {
 protected:
  PropertyRowsPanelTest() {
    settings.bodyPicture = engine::Texture2D::Create(200, 400);
    settings.handPicture = engine::Texture2D::Create(100, 100);
    settings.bodyAnchors = {{"root", {100, 300}}, {"head", {100, 20}}, {"root", {100, 200}}};
    settings.upperBodyPoint = {100, 80};
    settings.handPoint = {50, 90};
    settings.handAnchors = {{"finger1", {20, 60}}};
    settings.fingertipAnchors = {{"finger1", {20, 0}}};
    root->Add(std::make_shared<engine::VisualElement>());  // the picture's own content
  }
  MainStudioPanel::Settings settings;
  std::shared_ptr<engine::VisualElement> root = std::make_shared<engine::VisualElement>();
  std::vector<std::string> names{"hips", "spine", "chest", "neck"};
};

TEST_F(PropertyRowsPanelTest, TheTrunksMarkersSitBetweenRootAndUpperPointWithTheirNames) {
  PropertyRowsPanel panel(*root, 0, settings, names);
  EXPECT_EQ(root->ElementAt(0), &panel.Lines());  // the lines go first, under the markers
  // The later "root" record replaced the earlier one: the trunk runs from (100, 200) up to (100, 80).
  const DiagramChains chains{{3, {Entry(0), Entry(1), Entry(2), Entry(7)}}};
  panel.Show(chains, true, nullptr);
  const auto& markers = panel.JointMarkers();
  ASSERT_EQ(markers.size(), 3u);
  // The last trunk entry sits large at the upper point; two spread at a third and two thirds.
  EXPECT_EQ(markers[0].second, 7);
  EXPECT_NEAR(Percent(*markers[0].first, engine::StyleProperty::Top), 20.0f, kTolPercent);
  EXPECT_NEAR(Percent(*markers[0].first, engine::StyleProperty::Width), 24.0f, kTolPercent);   // 48 of 200
  EXPECT_NEAR(Percent(*markers[0].first, engine::StyleProperty::Height), 12.0f, kTolPercent);  // 48 of 400
  EXPECT_EQ(markers[1].second, 1);
  EXPECT_NEAR(Percent(*markers[1].first, engine::StyleProperty::Top), 100.0f * 160.0f / 400.0f, kTolPercent);
  EXPECT_NEAR(Percent(*markers[1].first, engine::StyleProperty::Left), 50.0f, kTolPercent);
  EXPECT_EQ(markers[2].second, 2);
  EXPECT_NEAR(Percent(*markers[2].first, engine::StyleProperty::Top), 100.0f * 120.0f / 400.0f, kTolPercent);
  EXPECT_EQ(markers[1].first->tooltip, "spine");
  EXPECT_EQ(markers[0].first->tooltip, T::kFallbackTooltip);  // id 7 names no object
  EXPECT_EQ(markers[2].first->name(), std::string(T::kJointPrefix) + "2");
  ASSERT_EQ(panel.Lines().segments.size(), 1u);
  EXPECT_NEAR(panel.Lines().segments[0].from.y, 0.5f, 1e-6f);
  EXPECT_NEAR(panel.Lines().segments[0].to.y, 0.2f, 1e-6f);

  // Showing again rebuilds from scratch.
  panel.Show(chains, false, nullptr);
  EXPECT_TRUE(panel.JointMarkers().empty());
  EXPECT_EQ(panel.Lines().childCount(), 0);
}

TEST_F(PropertyRowsPanelTest, HoverClassFollowsTheHoveredObjectAndEventsCarryIds) {
  PropertyRowsPanel panel(*root, 0, settings, names);
  panel.Show({{3, {Entry(0), Entry(1), Entry(2), Entry(3)}}}, true, nullptr);
  engine::VisualElement& spine = *panel.JointMarkers()[1].first;
  panel.SetHovered(1);
  EXPECT_TRUE(spine.ClassListContains(T::kHoverClass));
  EXPECT_FALSE(panel.JointMarkers()[2].first->ClassListContains(T::kHoverClass));
  panel.SetHovered(-1);
  for (const auto& [element, id] : panel.JointMarkers()) EXPECT_FALSE(element->ClassListContains(T::kHoverClass)) << id;

  std::vector<std::int32_t> clicked, hovered;
  panel.MarkerClicked.Add([&clicked](std::int32_t id) { clicked.push_back(id); });
  panel.MarkerHovered.Add([&hovered](std::int32_t id) { hovered.push_back(id); });
  auto click = engine::ClickEvent::GetPooled();
  spine.SendEvent(*click);
  auto enter = engine::PointerEnterEvent::GetPooled();
  spine.SendEvent(*enter);
  auto leaveOther = engine::PointerLeaveEvent::GetPooled();
  spine.SendEvent(*leaveOther);  // not the hovered id: nothing
  panel.SetHovered(1);
  auto leave = engine::PointerLeaveEvent::GetPooled();
  spine.SendEvent(*leave);
  EXPECT_EQ(clicked, std::vector<std::int32_t>{1});
  EXPECT_EQ(hovered, (std::vector<std::int32_t>{1, -1}));
  EXPECT_TRUE(panel.ContainsMarker(&spine));
  EXPECT_FALSE(panel.ContainsMarker(root.get()));
}

TEST_F(PropertyRowsPanelTest, AHandWithoutItsArmShowsTheMissingMarkerAndItsFingerSlots) {
  PropertyRowsPanel panel(*root, 1, settings, names);
  const DiagramChains chains{{7, {Entry(0), Entry(1)}}};
  const DiagramSlots slots{{7, {{5, 2, 3}, {6, -1, 4}, {8, -1, 0}}}};
  panel.Show(chains, false, &slots);
  engine::VisualElement* missing = panel.Lines().Q(T::kMissingName);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->tooltip, std::string(T::kMissingFirst) + T::kMissingLeft + T::kMissingLast);
  // A two-bone finger ends its line at two thirds of the way to the tip: 60 - 40 = y 20.
  ASSERT_EQ(panel.Lines().segments.size(), 2u);
  EXPECT_NEAR(panel.Lines().segments[1].to.y, 0.2f, 1e-6f);
  // Slot 3 on the tip (assigned to "chest"), slot 4 not drawn, slot 0 at the base.
  const auto& slotMarkers = panel.SlotMarkers();
  ASSERT_EQ(slotMarkers.size(), 2u);
  EXPECT_EQ(slotMarkers[0].first->name(), std::string(T::kSlotPrefix) + "5");
  EXPECT_NEAR(Percent(*slotMarkers[0].first, engine::StyleProperty::Top), 0.0f, kTolPercent);
  EXPECT_TRUE(slotMarkers[0].first->ClassListContains(T::kAssignedClass));
  EXPECT_EQ(slotMarkers[0].first->tooltip, "chest");
  EXPECT_EQ(slotMarkers[1].second, -1);
  EXPECT_EQ(slotMarkers[1].first->tooltip, T::kUnassignedTooltip);

  std::vector<std::int32_t> slotNumbers;
  panel.SlotClicked.Add([&slotNumbers](JointSetupSlot slot, engine::VisualElement*) { slotNumbers.push_back(slot.number); });
  auto click = engine::ClickEvent::GetPooled();
  slotMarkers[1].first->SendEvent(*click);
  EXPECT_EQ(slotNumbers, std::vector<std::int32_t>{8});
}

TEST_F(PropertyRowsPanelTest, UnbindTakesTheLinesAwayAndADeadPanelsMarkersRaiseNothing) {
  std::shared_ptr<engine::VisualElement> kept;
  {
    PropertyRowsPanel panel(*root, 0, settings, names);
    panel.Show({{3, {Entry(0), Entry(1), Entry(2)}}}, true, nullptr);
    kept = panel.JointMarkers()[1].first->shared_from_this();
    // A second panel on the same root replaces the first one's lines.
    PropertyRowsPanel second(*root, 0, settings, names);
    EXPECT_EQ(root->Query(T::kLinesName).size(), 1u);
    second.Unbind();
    EXPECT_EQ(root->Q(T::kLinesName), nullptr);
  }
  auto click = engine::ClickEvent::GetPooled();
  kept->SendEvent(*click);  // no panel to reach: nothing happens
  EXPECT_EQ(root->childCount(), 1);
}

}  // namespace
}  // namespace appweave
