// The studio page document as the main studio panel uses it: the two footer spinners turn with
// engine time, the orthographic toggle and the view follow each other without feedback, and the
// joint set-up diagrams' markers take the page's own colours.
#include <gtest/gtest.h>

#include <memory>

#include "app/ui/studio/MainStudioPanel.h"
#include "app/ui/studio/PropertyRowsPanel.h"
#include "app/ui/studio/StudioTexts.h"
#include "app/ui/studio/seams/FakeViewportCamera.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/engine/ui/UiEvents.h"
#include "platform/engine/ui/VisualTreeAsset.h"

namespace appweave {
namespace {

constexpr float kTolDeg = 0.01f;
constexpr float kTolPx = 1e-3f;
constexpr float kTolColour = 1.0f / 512.0f;

class MainStudioDocumentTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::PlayerLoop::Reset();
    tree = engine::VisualTreeAsset::Load(StudioTexts::kStudioDocument)->Instantiate();
    panel.visualTree().Add(tree);
  }
  engine::VisualElement& Find(const char* name) {
    engine::VisualElement* found = tree->Q(name);
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }
  float Rotation(engine::VisualElement& e) { return e.resolvedStyle().Number(engine::StyleProperty::Rotate); }

  engine::Panel panel;
  std::shared_ptr<engine::VisualElement> tree;
};

TEST_F(MainStudioDocumentTest, BothFooterSpinnersTurnOnceASecond) {
  engine::VisualElement& partA = Find(StudioTexts::kFooterPartA);
  engine::VisualElement& partB = Find(StudioTexts::kFooterPartB);
  engine::VisualElement& spinnerA = *Find(StudioTexts::kFooterBusyRow).Q(StudioTexts::kSpinner);
  engine::VisualElement& spinnerB = *partB.Q(StudioTexts::kSpinner);
  ASSERT_NE(&spinnerA, &spinnerB);
  MainStudioPanel::StartSpinners(partA, partB);
  // 1.25 s of engine time: a quarter turn past a whole one.
  for (int i = 0; i < 5; ++i) {
    engine::PlayerLoop::RunFrame(0.25);
    panel.Update({});
  }
  EXPECT_NEAR(MainStudioPanel::SpinnerDegrees(), 90.0f, kTolDeg);
  EXPECT_NEAR(Rotation(spinnerA), 90.0f, kTolDeg);
  EXPECT_NEAR(Rotation(spinnerB), 90.0f, kTolDeg);
}

TEST_F(MainStudioDocumentTest, OrthographicToggleAndViewFollowEachOther) {
  FakeViewportCamera view;
  view.orthographic = true;
  auto* toggle = tree->Q<engine::Toggle>(StudioTexts::kOrthographicToggle);
  ASSERT_NE(toggle, nullptr);
  int toggleEvents = 0;
  toggle->RegisterValueChangedCallback([&toggleEvents](engine::ChangeEvent<bool>&) { ++toggleEvents; });
  const auto unbind = MainStudioPanel::BindOrthographicToggle(view, *tree);
  EXPECT_TRUE(toggle->value());
  EXPECT_EQ(toggleEvents, 0);

  // The user switches: the view follows once.
  toggle->SetValue(false);
  EXPECT_FALSE(view.orthographic);
  EXPECT_EQ(view.Calls("SetOrthographic"), 1);
  // Other code switches: the toggle shows it without a change event or a second switch.
  view.SetOrthographic(true);
  EXPECT_TRUE(toggle->value());
  EXPECT_EQ(toggleEvents, 1);
  EXPECT_EQ(view.Calls("SetOrthographic"), 2);

  // A press on the toggle does not reach the view behind it.
  int reached = 0;
  Find("studio-view-host").RegisterCallback<engine::PointerDownEvent>([&reached](engine::PointerDownEvent&) { ++reached; });
  auto press = engine::PointerDownEvent::GetPooled();
  toggle->SendEvent(*press);
  EXPECT_EQ(reached, 0);

  unbind();
  toggle->SetValue(false);
  EXPECT_TRUE(view.orthographic);
  view.SetOrthographic(false);
  view.SetOrthographic(true);
  EXPECT_FALSE(toggle->value());
  auto second = engine::PointerDownEvent::GetPooled();
  toggle->SendEvent(*second);
  EXPECT_EQ(reached, 1);
}

TEST_F(MainStudioDocumentTest, DiagramMarkersTakeThePagesColoursAndTheirPlacedSize) {
  // A body picture of 200 x 400 texels on its 200 x 400 px host: one texel is one pixel.
  MainStudioPanel::Settings settings;
  settings.bodyPicture = engine::Texture2D::Create(200, 400);
  settings.bodyAnchors = {{"root", {100, 300}}};
  settings.upperBodyPoint = {100, 80};
  engine::VisualElement& host = Find("studio-diagram-body");
  PropertyRowsPanel diagram(host, 0, settings, {"hips", "spine"});
  JointMapEntry hips, spine;
  hips.nodeIndex = 0;
  spine.nodeIndex = 1;
  diagram.Show({{3, {hips, spine}}}, true, nullptr);
  ASSERT_EQ(diagram.JointMarkers().size(), 1u);
  engine::VisualElement& marker = *diagram.JointMarkers()[0].first;
  panel.UpdateStylesAndLayout();
  // The sheet's amber (#e0b040) with 3 px corners; the large trunk marker is 48 texels wide.
  const engine::Color amber = marker.resolvedStyle().backgroundColor();
  EXPECT_NEAR(amber.r, 224.0f / 255.0f, kTolColour);
  EXPECT_NEAR(amber.g, 176.0f / 255.0f, kTolColour);
  EXPECT_NEAR(amber.b, 64.0f / 255.0f, kTolColour);
  EXPECT_NEAR(amber.a, 1.0f, kTolColour);
  EXPECT_NEAR(marker.resolvedStyle().Get(engine::StyleProperty::BorderTopLeftRadius).length.value, 3.0f, kTolPx);
  EXPECT_NEAR(marker.layout().width, 48.0f, kTolPx);
  EXPECT_NEAR(marker.layout().height, 48.0f, kTolPx);
  // Centred on its point, the upper-body point (100, 80): the box runs from (76, 56) to (124, 104).
  const engine::Rect box = marker.worldBound();
  const engine::Rect picture = host.worldBound();
  EXPECT_NEAR(box.x - picture.x, 76.0f, kTolPx);
  EXPECT_NEAR(box.y - picture.y, 56.0f, kTolPx);
  // Hovered, it is outlined in 1 px.
  diagram.SetHovered(1);
  panel.UpdateStylesAndLayout();
  EXPECT_NEAR(marker.resolvedStyle().Number(engine::StyleProperty::BorderTopWidth), 1.0f, kTolPx);
}

}  // namespace
}  // namespace appweave
