// The marker pictures: markers placed in percent of the picture, the picture fitted to its host
// by aspect, assignments as classes and tooltips, hover reports that pair enter with the
// highlighted marker's leave, nothing left registered after Detach, and markers moved onto whole
// device pixels.
#include "app/ui/studio/MarkerMapPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/studio/StudioPanelTexts.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/UiEvents.h"

namespace appweave {
namespace {

using engine::StyleProperty;
// Builds a MarkerMapPanel over a small hand-made element tree, drives it with events and reads
// back the inline styles, classes and tooltips it sets. Most tests have no layout engine behind
// them, so Resize sets the host's size and announces it by hand. The last test puts the same tree
// on a real engine panel, because pixel snapping depends on laid-out positions and the screen's
// scale.
constexpr float kTolPx = 1e-3f;

class MarkerMapPanelTest : public testing::Test {
 protected:
  void SetUp() override {
    host->SetName("host");
    picture->SetName("picture");
    host->Add(picture);
    // Every name gets an element, including right-hand, for which Make supplies no point, so the
    // tests can see what becomes of a marker without a place.
    for (const char* name : {"pelvis", "head", "left-hand", "right-hand"}) {
      auto marker = std::make_shared<engine::VisualElement>();
      marker->SetName(name);
      picture->Add(marker);
    }
  }
  // The points are in texels of the picture and in a different order from the names. The last
  // argument, 10, is the marker's size, also in texels.
  std::unique_ptr<MarkerMapPanel> Make(int width, int height) {
    return std::make_unique<MarkerMapPanel>(
        *host, "picture", engine::Texture2D::Create(width, height), names,
        std::vector<MarkerMapPanel::MapPoint>{{"head", {50, 10}}, {"pelvis", {50, 40}}, {"left-hand", {20, 45}}},
        std::vector<std::string>{"Hips", "Spine", "Neck"}, 10.0f);
  }
  engine::Length Inline(engine::VisualElement& e, StyleProperty p) { return e.style().Get(p).length; }
  // Setting the rectangle alone would not tell the panel anything; the geometry event is what
  // makes it fit the picture again.
  void Resize(float w, float h) {
    host->SetLayoutRect(engine::Rect(0, 0, w, h));
    engine::GeometryChangedEvent changed;
    host->SendEvent(changed);
  }

  // The fixture owns the tree, so host and picture outlive the panel that each test creates on
  // them.
  std::shared_ptr<engine::VisualElement> host = std::make_shared<engine::VisualElement>();
  std::shared_ptr<engine::VisualElement> picture = std::make_shared<engine::VisualElement>();
  std::vector<std::string> names{"pelvis", "head", "left-hand", "right-hand"};
};

TEST_F(MarkerMapPanelTest, MarkersArePlacedInPercentAndPointlessNamesHidden) {
  auto panel = Make(100, 50);
  engine::VisualElement& head = *picture->Q("head");
  // On a picture of 100 x 50 texels, the head's point (50, 10) is 50% across and 20% down. Its
  // size of 10 texels is 10% of the width but 20% of the height, which keeps the marker square.
  EXPECT_EQ(Inline(head, StyleProperty::Left), engine::Length::Percent(50.0f));
  EXPECT_EQ(Inline(head, StyleProperty::Top), engine::Length::Percent(20.0f));
  EXPECT_EQ(Inline(head, StyleProperty::Width), engine::Length::Percent(10.0f));
  EXPECT_EQ(Inline(head, StyleProperty::Height), engine::Length::Percent(20.0f));
  EXPECT_TRUE(picture->Q("pelvis")->ClassListContains(StudioPanelTexts::kMarkerSpecialClass));
  EXPECT_FALSE(head.ClassListContains(StudioPanelTexts::kMarkerSpecialClass));
  EXPECT_EQ(picture->Q("right-hand")->style().Get(StyleProperty::Display).enumValue,
            static_cast<int>(engine::DisplayStyle::None));
  // The fourth name has no point, so its index answers null while its element stays in the tree,
  // hidden.
  EXPECT_EQ(panel->Marker(3), nullptr);
  EXPECT_TRUE(panel->ContainsMarker(&head));
  EXPECT_FALSE(panel->ContainsMarker(picture.get()));
  // Null is a valid question here and is answered with false.
  EXPECT_FALSE(panel->ContainsMarker(nullptr));
}

TEST_F(MarkerMapPanelTest, PictureKeepsItsAspectInsideTheHost) {
  auto panel = Make(100, 100);
  // The width is remembered as the constructor left it, so the zero-width resize can be shown to
  // write nothing.
  const engine::Length untouched = Inline(*picture, StyleProperty::Width);
  Resize(0, 200);  // no size yet: nothing changes
  EXPECT_EQ(Inline(*picture, StyleProperty::Width), untouched);
  struct Case {
    float hostW, hostH, pictureW, pictureH;
  };
  // A square picture is limited by the shorter side of its host: by height in the first case and
  // by width in the second.
  for (const Case c : {Case{400, 200, 200, 200}, Case{200, 400, 200, 200}}) {
    Resize(c.hostW, c.hostH);
    EXPECT_NEAR(Inline(*picture, StyleProperty::Width).value, c.pictureW, kTolPx);
    EXPECT_NEAR(Inline(*picture, StyleProperty::Height).value, c.pictureH, kTolPx);
  }
  // The first panel is still attached to the same host, yet the size expected after the resize is
  // that of the wider picture.
  auto wide = Make(200, 100);  // aspect 2 in a 300 x 300 host: 300 x 150
  Resize(300, 300);
  EXPECT_NEAR(Inline(*picture, StyleProperty::Width).value, 300.0f, kTolPx);
  EXPECT_NEAR(Inline(*picture, StyleProperty::Height).value, 150.0f, kTolPx);
}

TEST_F(MarkerMapPanelTest, AssignmentsSetClassesAndTooltips) {
  auto panel = Make(100, 50);
  // Each entry is the label index for the marker at that position, with -1 for none. The index
  // past the labels still counts as assigned but has no text to show, and the last entry belongs
  // to the name without a marker.
  panel->SetAssignments({2, -1, 3, 0});  // 3 is one past the labels
  EXPECT_EQ(panel->Marker(0)->tooltip, "Neck");
  EXPECT_TRUE(panel->Marker(0)->ClassListContains(StudioPanelTexts::kMarkerAssignedClass));
  EXPECT_FALSE(panel->Marker(1)->ClassListContains(StudioPanelTexts::kMarkerAssignedClass));
  EXPECT_EQ(panel->Marker(2)->tooltip, "");
  EXPECT_TRUE(panel->Marker(2)->ClassListContains(StudioPanelTexts::kMarkerAssignedClass));
  panel->SelectItem(1);
  EXPECT_TRUE(panel->Marker(1)->ClassListContains(StudioPanelTexts::kMarkerSelectedClass));
  // Selecting -1 clears the selection and leaves no marker selected.
  panel->SelectItem(-1);
  EXPECT_FALSE(panel->Marker(1)->ClassListContains(StudioPanelTexts::kMarkerSelectedClass));
}

// Entering a marker only reports it; the highlight is set by HoverItem. A leave is reported, as
// -1, only for the highlighted marker, so a late leave from another marker cannot cancel a newer
// hover.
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
  // HoverItem changes the highlight without raising markerHovered, as the final list of just 2 and
  // -1 shows; an owner can therefore call it from its own hover handler without a loop.
  panel->HoverItem(2);
  EXPECT_TRUE(panel->Marker(2)->ClassListContains(StudioPanelTexts::kMarkerHighlightClass));
  engine::PointerLeaveEvent leave2Again;
  panel->Marker(2)->SendEvent(leave2Again);
  engine::ClickEvent click;
  panel->Marker(1)->SendEvent(click);
  EXPECT_EQ(hovered, (std::vector<std::int32_t>{2, -1}));
  EXPECT_EQ(clicked, (std::vector<std::int32_t>{1}));

  // This gives marker 0 the tooltip "Hips", so that the check after Detach has something to see
  // cleared.
  panel->SetAssignments({0, 1, 2, -1});
  panel->Detach();
  // Detaching twice must be harmless. The markers can still be looked up afterwards, but a click
  // on one is no longer reported.
  panel->Detach();
  EXPECT_FALSE(panel->Marker(2)->ClassListContains(StudioPanelTexts::kMarkerHighlightClass));
  EXPECT_EQ(panel->Marker(0)->tooltip, "");
  engine::ClickEvent after;
  panel->Marker(1)->SendEvent(after);
  EXPECT_EQ(clicked.size(), 1u);
}

// The shift is in points, not device pixels: scale the position, round it, divide by the scale and
// subtract the position. The tie cases use values that floats hold exactly, such as 10.25 x 2 =
// 20.5, so they really are ties.
TEST(MarkerMapPanelSnapTest, TheShiftReachesTheNearestDevicePixelWithTiesToTheEvenOne) {
  struct Case {
    float world, scale, shift;
  } cases[] = {
      {10.3f, 1.0f, -0.3f},     // 10.3 -> 10
      {10.3f, 2.0f, 0.2f},      // 20.6 -> 21 -> 10.5
      {10.25f, 2.0f, -0.25f},   // 20.5 -> 20 (even) -> 10
      {10.75f, 2.0f, 0.25f},    // 21.5 -> 22 (even) -> 11
      {-3.25f, 2.0f, 0.25f},    // -6.5 -> -6 (even) -> -3
      {-3.75f, 2.0f, -0.25f},   // -7.5 -> -8 (even) -> -4
      {7.0f, 1.5f, -1.0f / 3},  // 10.5 -> 10 (even) -> 6.667
      {4.0f, 2.0f, 0.0f},       // already on a pixel
  };
  constexpr float kTol = 1e-5f;
  for (const Case& c : cases) {
    EXPECT_NEAR(MarkerMapPanel::PixelSnapOffset(c.world, c.scale), c.shift, kTol) << c.world << " at " << c.scale;
  }
}

TEST_F(MarkerMapPanelTest, EveryLayoutMovesTheMarkersOntoWholeDevicePixels) {
  // A host at (10.3, 5.25) on a panel of 2 device pixels a point, its picture 100 x 100: the head
  // marker is laid out at (60.3, 15.25), the pelvis at (60.8, 45.75).
  engine::Panel screen;
  screen.SetScreenSize(800, 600);
  screen.SetScale(2.0f);
  screen.visualTree().Add(host);
  // Absolute positioning makes the left and top offsets count from the parent's corner instead of
  // from the element's place in the flow.
  const auto absolute = [](engine::VisualElement& e) {
    e.style().Set(StyleProperty::Position, engine::StyleData::FromEnum(engine::Position::Absolute));
  };
  absolute(*host);
  host->style().SetLength(StyleProperty::Left, engine::Length::Pixels(10.3f));
  host->style().SetLength(StyleProperty::Top, engine::Length::Pixels(5.25f));
  host->style().SetLength(StyleProperty::Width, engine::Length::Pixels(100.0f));
  host->style().SetLength(StyleProperty::Height, engine::Length::Pixels(100.0f));
  for (const char* name : {"head", "pelvis"}) absolute(*picture->Q(name));
  // A 100 x 100 texture on a 100-point host makes one texel one point, so the head lands at 10.3 +
  // 50 = 60.3 across and 5.25 + 10 = 15.25 down.
  MarkerMapPanel panel(*host, "picture", engine::Texture2D::Create(100, 100), names,
                       {{"head", {50.0f, 10.0f}}, {"pelvis", {50.5f, 40.5f}}}, {"Hips"}, 10.0f);
  // The shift is worked out from a finished layout, so it takes a further pass to show in the
  // bounds; three passes leave room for that.
  const auto settle = [&] {
    for (int pass = 0; pass < 3; ++pass) screen.UpdateStylesAndLayout();
  };
  settle();
  const auto shift = [](engine::VisualElement& e) {
    const engine::StyleData& t = e.style().Get(StyleProperty::Translate);
    // A translate keeps its x in the first length and its y in the second.
    return engine::Vector2(t.length.value, t.second.value);
  };
  struct Case {
    const char* marker;
    float x, y;
  };
  const auto expect = [&](std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.marker);
      engine::VisualElement& marker = *picture->Q(c.marker);
      EXPECT_NEAR(shift(marker).x, c.x, kTolPx);
      EXPECT_NEAR(shift(marker).y, c.y, kTolPx);
      // The drawn box is checked apart from the shift itself: 60.3 + 0.2 = 60.5 points, which is
      // 121 device pixels.
      const engine::Rect drawn = marker.worldBound();
      EXPECT_NEAR(drawn.x * 2.0f, std::round(drawn.x * 2.0f), kTolPx);
      EXPECT_NEAR(drawn.y * 2.0f, std::round(drawn.y * 2.0f), kTolPx);
    }
  };
  // head: 120.6 -> 121 and 30.5 -> 30 (even); pelvis: 121.6 -> 122 and 91.5 -> 92 (even).
  expect({{"head", 0.2f, -0.25f}, {"pelvis", 0.2f, 0.25f}});
  // The host moves to x = 11: the head (61) and the pelvis (61.5, 123 device pixels) sit on
  // pixels across; only the rows still shift.
  host->style().SetLength(StyleProperty::Left, engine::Length::Pixels(11.0f));
  settle();
  // The earlier 0.2 has to go back to 0, which shows that the shift is taken from the unshifted
  // position and does not build up from layout to layout.
  expect({{"head", 0.0f, -0.25f}, {"pelvis", 0.0f, 0.25f}});
  panel.Detach();
  // The host belongs to the fixture and outlives the local screen, so it is taken out of the tree
  // before the screen goes away.
  host->RemoveFromHierarchy();
}

}  // namespace
}  // namespace appweave
