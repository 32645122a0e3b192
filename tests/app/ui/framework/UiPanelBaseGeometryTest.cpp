#include <gtest/gtest.h>

#include "app/foundation/Errors.h"
#include "app/ui/framework/UiPanelBase.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Panel.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave::ui {
namespace {

using engine::StyleKeyword;
using engine::StyleProperty;
using engine::VisualElement;
using test_support::FrameworkTest;

constexpr float kTolPx = 1e-3f;

class GeometryPanel : public UiPanelBase {};

// A page behind, the popup above it, and a second popup opened from the first (later in the tree).
constexpr std::string_view kPopups = R"(<Document>
  <VisualElement name="layer" style="position: absolute; left: 0; top: 0; right: 0; bottom: 0">
    <VisualElement name="page" style="position: absolute; left: 0; top: 0; right: 0; bottom: 0"/>
    <VisualElement name="popup" style="position: absolute; width: 200px; height: 100px; display: none"/>
    <VisualElement name="nested" style="position: absolute; left: 1500px; top: 500px; width: 100px; height: 100px"/>
  </VisualElement>
</Document>)";

class GeometryTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    panel = MakePanel<GeometryPanel>(kPopups);
    Frames(2);
  }
  VisualElement& Popup() { return Find("popup"); }
  // Opens the popup at a screen point and lays it out.
  void OpenAt(engine::Vector2 screen) {
    MoveMouse(screen);
    Frame();
    UiPanelBase::PlacePopupAtMouse(*panel, Popup());
    Frame();
  }
  engine::Ref<GeometryPanel> panel;
};

TEST_F(GeometryTest, TheMouseQuadrantDecidesWhichCornerIsPinned) {
  const auto length = [this](StyleProperty p) { return Popup().style().Get(p); };
  OpenAt({100.0f, 1000.0f});  // upper left
  EXPECT_EQ(length(StyleProperty::Left).length, engine::Length::Pixels(100.0f));
  EXPECT_EQ(length(StyleProperty::Top).length, engine::Length::Pixels(80.0f));
  EXPECT_EQ(length(StyleProperty::Right).keyword, StyleKeyword::Auto);
  EXPECT_EQ(length(StyleProperty::Bottom).keyword, StyleKeyword::Auto);
  const engine::Rect r = Popup().worldBound();
  EXPECT_NEAR(r.x, 100.0f, kTolPx);
  EXPECT_NEAR(r.y, 80.0f, kTolPx);

  OpenAt({1800.0f, 100.0f});  // lower right: right and bottom pinned
  EXPECT_EQ(length(StyleProperty::Left).keyword, StyleKeyword::Auto);
  EXPECT_EQ(length(StyleProperty::Right).length, engine::Length::Pixels(120.0f));
  EXPECT_EQ(length(StyleProperty::Bottom).length, engine::Length::Pixels(100.0f));

  // Exactly at the middle counts as the right and the lower half.
  const UiPanelBase::ScreenHalf middle = UiPanelBase::GetScreenHalf({960.0f, 540.0f, 0.0f});
  EXPECT_FALSE(middle.IsLeft);
  EXPECT_FALSE(middle.IsTop);
  EXPECT_TRUE(UiPanelBase::GetScreenHalf({959.0f, 541.0f, 0.0f}).IsLeft);
}

TEST_F(GeometryTest, PressesInsideOrOnLaterElementsKeepThePopupPressesBehindAndWheelsHideIt) {
  OpenAt({100.0f, 1000.0f});
  ClickAt({150.0f, 1000.0f});  // inside the popup
  EXPECT_TRUE(UiPanelBase::IsShown(Popup()));
  Click(Find("nested"));  // drawn above the popup
  EXPECT_TRUE(UiPanelBase::IsShown(Popup()));
  ClickAt({900.0f, 300.0f});  // the page behind
  EXPECT_FALSE(UiPanelBase::IsShown(Popup()));

  OpenAt({100.0f, 1000.0f});
  MoveMouse({900.0f, 300.0f});
  engine::Input::Source().AddScroll({0.0f, 1.0f});
  Frame();
  EXPECT_FALSE(UiPanelBase::IsShown(Popup()));
}

TEST_F(GeometryTest, APopupOpenedByAClickOutsideItStaysOpenUntilTheNextPress) {
  // The page's click opens the popup in the frame of that press, away from where it will lie.
  UiPanelBase::OnClick(Find("page"), [this] { UiPanelBase::PlacePopupAtMouse(*panel, Popup()); });
  ClickAt({900.0f, 300.0f});
  Frames(2);
  EXPECT_TRUE(UiPanelBase::IsShown(Popup()));
  // It still watches: a wheel over the page behind hides it.
  engine::Input::Source().AddScroll({0.0f, 1.0f});
  Frame();
  EXPECT_FALSE(UiPanelBase::IsShown(Popup()));
}

TEST_F(GeometryTest, MouseAndEdgeGeometryInElementSpace) {
  OpenAt({100.0f, 1000.0f});
  MoveMouse({130.0f, 990.0f});
  Frame();
  const engine::Vector2 local = UiPanelBase::MouseToPanel(Popup());
  EXPECT_NEAR(local.x, 30.0f, kTolPx);
  EXPECT_NEAR(local.y, 10.0f, kTolPx);
  const UiPanelBase::EdgeMidpoints m = UiPanelBase::GetEdgeMidpoints(Popup());
  EXPECT_NEAR(m.Left.x, 100.0f, kTolPx);
  EXPECT_NEAR(m.Left.y, 130.0f, kTolPx);
  EXPECT_NEAR(m.Top.x, 200.0f, kTolPx);
  EXPECT_NEAR(m.Bottom.y, 180.0f, kTolPx);
  EXPECT_NEAR(m.Right.x, 300.0f, kTolPx);
  EXPECT_EQ(m.Extra, engine::Vector2(0.0f, 0.0f));
}

TEST_F(GeometryTest, ACameraFitsTheElementsScreenAreaAndFollowsIt) {
  VisualElement& page = Find("page");
  page.style().SetLength(StyleProperty::Left, engine::Length::Pixels(960.0f));
  Frame();
  auto camera = engine::GameObject::Create("camera")->AddComponent<engine::Camera>();
  UiPanelBase::FitCameraToElement(page, *camera);
  const engine::Rect right = camera->rect();
  EXPECT_NEAR(right.x, 0.5f, 1e-6f);
  EXPECT_NEAR(right.y, 0.0f, 1e-6f);
  EXPECT_NEAR(right.width, 0.5f, 1e-6f);
  EXPECT_NEAR(right.height, 1.0f, 1e-6f);
  // Lower half of the right half: the viewport's rows count from the bottom.
  page.style().SetLength(StyleProperty::Top, engine::Length::Pixels(540.0f));
  Frame();
  EXPECT_NEAR(camera->rect().y, 0.0f, 1e-6f);
  EXPECT_NEAR(camera->rect().height, 0.5f, 1e-6f);
  // A hidden element (no size) leaves the viewport as it was.
  UiPanelBase::Hide(page);
  Frame();
  EXPECT_NEAR(camera->rect().height, 0.5f, 1e-6f);
}

TEST_F(GeometryTest, APopupWithoutParentIsAnError) {
  auto orphan = std::make_shared<VisualElement>();
  EXPECT_THROW(UiPanelBase::PlacePopupAtMouse(*panel, *orphan), ArgumentMissingError);
}

}  // namespace
}  // namespace appweave::ui
