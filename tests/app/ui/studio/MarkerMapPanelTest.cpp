// The marker pictures: markers placed in percent of the picture, the picture fitted to its host
// by aspect, assignments as classes and tooltips, hover reports that pair enter with the
// highlighted marker's leave, and nothing left registered after Detach.
#include "app/ui/studio/MarkerMapPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/studio/StudioPanelTexts.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/ui/UiEvents.h"

namespace appweave {
namespace {

using engine::StyleProperty;
constexpr float kTolPx = 1e-3f;

class MarkerMapPanelTest : public testing::Test {
 protected:
  void SetUp() override {
    host->SetName("host");
    picture->SetName("picture");
    host->Add(picture);
    for (const char* name : {"pelvis", "head", "left-hand", "right-hand"}) {
      auto marker = std::make_shared<engine::VisualElement>();
      marker->SetName(name);
      picture->Add(marker);
    }
  }
  std::unique_ptr<MarkerMapPanel> Make(int width, int height) {
    return std::make_unique<MarkerMapPanel>(
        *host, "picture", engine::Texture2D::Create(width, height), names,
        std::vector<MarkerMapPanel::MapPoint>{{"head", {50, 10}}, {"pelvis", {50, 40}}, {"left-hand", {20, 45}}},
        std::vector<std::string>{"Hips", "Spine", "Neck"}, 10.0f);
  }
  engine::Length Inline(engine::VisualElement& e, StyleProperty p) { return e.style().Get(p).length; }
  void Resize(float w, float h) {
    host->SetLayoutRect(engine::Rect(0, 0, w, h));
    engine::GeometryChangedEvent changed;
    host->SendEvent(changed);
  }

  std::shared_ptr<engine::VisualElement> host = std::make_shared<engine::VisualElement>();
  std::shared_ptr<engine::VisualElement> picture = std::make_shared<engine::VisualElement>();
  std::vector<std::string> names{"pelvis", "head", "left-hand", "right-hand"};
};

TEST_F(MarkerMapPanelTest, MarkersArePlacedInPercentAndPointlessNamesHidden) {
  auto panel = Make(100, 50);
  engine::VisualElement& head = *picture->Q("head");
  EXPECT_EQ(Inline(head, StyleProperty::Left), engine::Length::Percent(50.0f));
  EXPECT_EQ(Inline(head, StyleProperty::Top), engine::Length::Percent(20.0f));
  EXPECT_EQ(Inline(head, StyleProperty::Width), engine::Length::Percent(10.0f));
  EXPECT_EQ(Inline(head, StyleProperty::Height), engine::Length::Percent(20.0f));
  EXPECT_TRUE(picture->Q("pelvis")->ClassListContains(StudioPanelTexts::kMarkerSpecialClass));
  EXPECT_FALSE(head.ClassListContains(StudioPanelTexts::kMarkerSpecialClass));
  EXPECT_EQ(picture->Q("right-hand")->style().Get(StyleProperty::Display).enumValue,
            static_cast<int>(engine::DisplayStyle::None));
  EXPECT_EQ(panel->Marker(3), nullptr);
  EXPECT_TRUE(panel->ContainsMarker(&head));
  EXPECT_FALSE(panel->ContainsMarker(picture.get()));
  EXPECT_FALSE(panel->ContainsMarker(nullptr));
}

TEST_F(MarkerMapPanelTest, PictureKeepsItsAspectInsideTheHost) {
  auto panel = Make(100, 100);
  const engine::Length untouched = Inline(*picture, StyleProperty::Width);
  Resize(0, 200);  // no size yet: nothing changes
  EXPECT_EQ(Inline(*picture, StyleProperty::Width), untouched);
  struct Case {
    float hostW, hostH, pictureW, pictureH;
  };
  for (const Case c : {Case{400, 200, 200, 200}, Case{200, 400, 200, 200}}) {
    Resize(c.hostW, c.hostH);
    EXPECT_NEAR(Inline(*picture, StyleProperty::Width).value, c.pictureW, kTolPx);
    EXPECT_NEAR(Inline(*picture, StyleProperty::Height).value, c.pictureH, kTolPx);
  }
  auto wide = Make(200, 100);  // aspect 2 in a 300 x 300 host: 300 x 150
  Resize(300, 300);
  EXPECT_NEAR(Inline(*picture, StyleProperty::Width).value, 300.0f, kTolPx);
  EXPECT_NEAR(Inline(*picture, StyleProperty::Height).value, 150.0f, kTolPx);
}

TEST_F(MarkerMapPanelTest, AssignmentsSetClassesAndTooltips) {
  auto panel = Make(100, 50);
  panel->SetAssignments({2, -1, 3, 0});  // 3 is one past the labels
  EXPECT_EQ(panel->Marker(0)->tooltip, "Neck");
  EXPECT_TRUE(panel->Marker(0)->ClassListContains(StudioPanelTexts::kMarkerAssignedClass));
  EXPECT_FALSE(panel->Marker(1)->ClassListContains(StudioPanelTexts::kMarkerAssignedClass));
  EXPECT_EQ(panel->Marker(2)->tooltip, "");
  EXPECT_TRUE(panel->Marker(2)->ClassListContains(StudioPanelTexts::kMarkerAssignedClass));
  panel->SelectItem(1);
  EXPECT_TRUE(panel->Marker(1)->ClassListContains(StudioPanelTexts::kMarkerSelectedClass));
  panel->SelectItem(-1);
  EXPECT_FALSE(panel->Marker(1)->ClassListContains(StudioPanelTexts::kMarkerSelectedClass));
}

TEST_F(MarkerMapPanelTest, HoverPairsEnterWithTheHighlightedMarkersLeave) {
  auto panel = Make(100, 50);
  std::vector<std::int32_t> hovered;
  std::vector<std::int32_t> clicked;
  panel->markerHovered.Add([&](std::int32_t i) { hovered.push_back(i); });
  panel->markerClicked.Add([&](std::int32_t i) { clicked.push_back(i); });
  engine::PointerEnterEvent enter;
  panel->Marker(2)->SendEvent(enter);
  engine::PointerLeaveEvent leave0;
  panel->Marker(0)->SendEvent(leave0);  // not highlighted: nothing
  engine::PointerLeaveEvent leave2;
  panel->Marker(2)->SendEvent(leave2);  // not yet highlighted either
  panel->HoverItem(2);
  EXPECT_TRUE(panel->Marker(2)->ClassListContains(StudioPanelTexts::kMarkerHighlightClass));
  engine::PointerLeaveEvent leave2Again;
  panel->Marker(2)->SendEvent(leave2Again);
  engine::ClickEvent click;
  panel->Marker(1)->SendEvent(click);
  EXPECT_EQ(hovered, (std::vector<std::int32_t>{2, -1}));
  EXPECT_EQ(clicked, (std::vector<std::int32_t>{1}));

  panel->SetAssignments({0, 1, 2, -1});
  panel->Detach();
  panel->Detach();
  EXPECT_FALSE(panel->Marker(2)->ClassListContains(StudioPanelTexts::kMarkerHighlightClass));
  EXPECT_EQ(panel->Marker(0)->tooltip, "");
  engine::ClickEvent after;
  panel->Marker(1)->SendEvent(after);
  EXPECT_EQ(clicked.size(), 1u);
}

}  // namespace
}  // namespace appweave
