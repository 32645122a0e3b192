/*
 * Changes controller mode, shared settings, the workspace selection or the head's position, runs
 * page frames, and checks what the viewport overlay then shows: the name label, root classes,
 * gizmo, switch buttons and floating panel. The fixture wires a camera, gizmo object and head
 * lookup into the page; tests then move or remove the head through that lookup. State set by one
 * step stays for the next, so the order within a test matters. The scaling, label, gizmo setup and
 * edge limit functions are also called directly, without running frames.
 */
#include <memory>
#include <string>
#include <vector>

#include "app/core/TakeRecord.h"
#include "app/foundation/Errors.h"
#include "platform/engine/render/Camera.h"
#include "platform/scenegizmo/SceneGizmo.h"
#include "tests/app/core/RecordingViewSceneObjects.h"
#include "tests/app/ui/browser/BrowserTestSupport.h"

namespace appweave::browser {
namespace {

namespace Texts = BrowserTexts;
constexpr float kTol = 1e-5f;

// The page's orbit camera at the origin looking along +z; a head 3 m ahead of it.
class ViewportOverlayTest : public BrowserPageTest {
 protected:
  // page_ must exist by now, since its camera, gizmo source and head probe are assigned straight
  // into it.
  void BeforeBuild() override {
    cameraObject_ = engine::GameObject::Create("orbit camera");
    cameraObject_->AddComponent<engine::Camera>();
    page_->OrbitCamera = cameraObject_->AddComponent<test_support::RecordingOrbitCamera>();
    gizmoObject_ = engine::GameObject::Create("gizmo");
    gizmoObject_->AddComponent<scenegizmo::SceneGizmo>();
    page_->GizmoSource = gizmoObject_;
    head_ = engine::GameObject::Create("head");
    head_->transform()->SetPosition(engine::Vector3(0, 0, 3));
    // The probe reads withHead_ at each call, so a test can take the head away between frames
    // without destroying the object. An empty reference means no head.
    page_->HeadAnchorProbe = [this] { return withHead_ ? head_->transform() : engine::Ref<engine::Transform>(); };
  }
  // The camera and head are gone before the base teardown runs, while the gizmo object outlives
  // it.
  void TearDown() override {
    engine::Object::DestroyImmediate(cameraObject_);
    engine::Object::DestroyImmediate(head_);
    BrowserPageTest::TearDown();
    engine::Object::DestroyImmediate(gizmoObject_);
  }
  // The name must exist in the document, because the query result is dereferenced at once.
  engine::VisualElement& Named(std::string_view name) { return *Root().Q(name); }
  bool Shown(std::string_view name) { return ui::UiPanelBase::IsShown(Named(name)); }
  std::string LabelTitle() { return Root().Q<engine::TextElement>(Texts::kLabelTitle)->text(); }

  engine::Ref<engine::GameObject> cameraObject_;
  engine::Ref<engine::GameObject> head_;
  engine::Ref<engine::GameObject> gizmoObject_;
  bool withHead_ = true;
};

TEST_F(ViewportOverlayTest, ElementsShrinkWithTheCameraDistanceOverThePanelScale) {
  struct Case {
    float distance;
    float scale;
  } cases[] = {{2.0f, 1.0f}, {3.0f, 1.0f}, {4.5f, 0.75f}, {6.0f, 0.5f}, {10.0f, 0.5f}};
  engine::VisualElement& label = Named(Texts::kNameLabel);
  for (const Case& c : cases) {
    EXPECT_NEAR(page_->DistanceScale(c.distance), c.scale, kTol) << c.distance;
    head_->transform()->SetPosition(engine::Vector3(0, 0, c.distance));
    const auto [s, point] = page_->PlaceAtWorldPointScaled(label, *head_->transform(), engine::Vector3(0, 0, 0));
    EXPECT_NEAR(s, c.scale, kTol) << c.distance;
  }
  // The distance is the anchor's own: a point 3 m above a head 3 m away (4.24 m off) keeps 1.
  head_->transform()->SetPosition(engine::Vector3(0, 0, 3.0f));
  // If the offset counted towards the distance, 4.24 m would give about 0.79 on the same line
  // instead of 1.
  EXPECT_NEAR(page_->PlaceAtWorldPointScaled(label, *head_->transform(), engine::Vector3(0, 3, 0)).first, 1.0f, kTol);
  document_->panelSettings->SetScale(2.0f);
  head_->transform()->SetPosition(engine::Vector3(0, 0, 4.5f));
  // At 4.5 m the distance alone gives 0.75; the panel scale of 2 divides it to 0.375.
  EXPECT_NEAR(page_->PlaceAtWorldPointScaled(label, *head_->transform(), engine::Vector3(0, 0, 0)).first, 0.375f, kTol);
}

TEST_F(ViewportOverlayTest, AWorldLabelsSubtitleShowsWhenGivenAndIsMarkedOnlyForTheMarkerText) {
  engine::VisualElement& label = Named(Texts::kNameLabel);
  auto& subtitle = *Root().Q<engine::TextElement>(Texts::kLabelSubtitle);
  struct Case {
    std::string text;
    bool shown, marked;
  } cases[] = {{std::string(Texts::kLabelMarkerText), true, true}, {"calibrating", true, false}, {"", false, false}};
  // All rows reuse one label, so the second row also proves that the marker class is taken off
  // again, and the third that a subtitle already shown is hidden by an empty text.
  for (const Case& c : cases) {
    page_->ShowWorldLabel(label, *head_->transform(), "Anna", c.text, page_->LabelHeight);
    EXPECT_EQ(ui::UiPanelBase::IsShown(subtitle), c.shown) << c.text;
    EXPECT_EQ(subtitle.ClassListContains(Texts::kLabelMarkedClass), c.marked) << c.text;
  }
  EXPECT_EQ(LabelTitle(), "Anna");
}

TEST_F(ViewportOverlayTest, TheNameLabelNamesTheSelectionOrThePlayedTakeAndOtherwiseHides) {
  workspace_->TakeDetailsList[1]->Selected = true;
  workspace_->Avatars[0]->Selected = true;
  Frames(2);
  EXPECT_TRUE(Shown(Texts::kNameLabel));
  EXPECT_EQ(LabelTitle(), "robot - Ben");
  EXPECT_FALSE(Shown(Texts::kLabelSubtitle));

  workspace_->TakeDetailsList[1]->Selected = false;
  // Playback stays on for the rest of the test. The later titles therefore come from what is
  // selected or played, not from a change of this switch.
  AppState::Settings->PlaybackActive = true;
  Frames(2);
  EXPECT_EQ(LabelTitle(), "robot (playback)");
  // No avatar and no named take: no title, the label hides (and the routine goes on).
  workspace_->Avatars[0]->Selected = false;
  Frames(2);
  EXPECT_FALSE(Shown(Texts::kNameLabel));
  auto take = std::make_shared<TakeRecord>();
  take->Name = "walk";
  controller_->CurrentTake = take;
  Frames(2);
  EXPECT_TRUE(Shown(Texts::kNameLabel));
  EXPECT_EQ(LabelTitle(), "Take walk");

  // While recording can be stopped with switch A on, and without a head, the label hides.
  controller_->Mode = 4;
  // Switch A is not set in this test, so this step relies on the value it already has.
  Frames(2);
  EXPECT_FALSE(Shown(Texts::kNameLabel));
  // Leaving mode 4 first makes the missing head the only new reason for the label to stay hidden.
  controller_->Mode = 1;
  withHead_ = false;
  Frames(2);
  EXPECT_FALSE(Shown(Texts::kNameLabel));
}

// A frame of the name label that fails (here the head's lookup) is logged and skipped; the label
// is placed again once its head is back.
TEST_F(ViewportOverlayTest, TheNameLabelGoesOnAfterFramesThatFail) {
  workspace_->TakeDetailsList[1]->Selected = true;
  page_->HeadAnchorProbe = []() -> engine::Ref<engine::Transform> { throw InvalidOperationError("the head is gone"); };
  Frames(3);
  EXPECT_FALSE(Shown(Texts::kNameLabel));
  page_->HeadAnchorProbe = [this] { return head_->transform(); };
  // The head returns at 6 m, so the 0.5 scale checked below shows that the label was really placed
  // anew after the failures.
  head_->transform()->SetPosition(engine::Vector3(0, 0, 6.0f));
  Frames(2);
  EXPECT_TRUE(Shown(Texts::kNameLabel));
  EXPECT_EQ(LabelTitle(), "Ben");
  EXPECT_NEAR(Named(Texts::kNameLabel).style().Get(engine::StyleProperty::Scale).number, 0.5f, kTol);
}

TEST_F(ViewportOverlayTest, TheRootClassesFollowTheModeAndTheActivityAndTheGizmoTheModeAndOverlays) {
  // Each row sets all three inputs, and the rows share one page, so a class or element left over
  // from the row before would fail the next. The two mode 1 rows differ only in the hidden
  // overlays, which alone takes the gizmo away.
  struct Case {
    std::int32_t mode;
    bool activity;
    bool hidden;
    bool recordingClass, activityClass, gizmo, modeFive;
  } cases[] = {{4, false, false, true, false, true, false},  {2, true, false, false, true, false, false},
               {1, false, false, false, false, true, false}, {1, false, true, false, false, false, false},
               {5, false, false, false, false, false, true}, {3, false, false, false, false, false, false}};
  for (const Case& c : cases) {
    controller_->Mode = c.mode;
    AppState::ActivityRunning = c.activity;
    AppState::OverlaysHidden = c.hidden;
    Frames(2);
    engine::VisualElement& root = Named(Texts::kOverlayRoot);
    EXPECT_EQ(root.ClassListContains(Texts::kOverlayRecordingClass), c.recordingClass) << c.mode;
    EXPECT_EQ(root.ClassListContains(Texts::kOverlayActivityClass), c.activityClass) << c.mode;
    EXPECT_EQ(Shown(Texts::kGizmoHost), c.gizmo) << c.mode << " " << c.hidden;
    EXPECT_EQ(Shown(Texts::kModeFiveIndicator), c.modeFive) << c.mode;
  }
  // These flags are static and would carry over into later tests. The loop uses only EXPECT
  // checks, so a failed row still reaches this reset.
  AppState::ActivityRunning = false;
  AppState::OverlaysHidden = false;
}

TEST_F(ViewportOverlayTest, TheGizmoHostShowsTheSceneGizmoOfThePagesOrbitCamera) {
  ASSERT_NE(page_->Gizmo, nullptr);
  // Comparing pointers requires the host to show the gizmo's own render texture, not an equal
  // copy.
  EXPECT_EQ(Named(Texts::kGizmoHost).style().backgroundImage().get(),
            gizmoObject_->GetComponent<scenegizmo::SceneGizmo>()->renderTexture().get());
  EXPECT_EQ(page_->Gizmo->ViewName(), "PlusZ");  // the orbit camera looks along +z
  // Without a gizmo object or a camera there is nothing to bind; the page goes on.
  const auto bare = engine::GameObject::Create("bare");
  // The bare object has no SceneGizmo component, which must give null just as the empty camera
  // reference does below.
  EXPECT_EQ(ui::UiPagePanel::SetupOrientationGizmo(bare, Named(Texts::kGizmoHost), page_->OrbitCamera, *page_), nullptr);
  EXPECT_EQ(ui::UiPagePanel::SetupOrientationGizmo(gizmoObject_, Named(Texts::kGizmoHost), {}, *page_), nullptr);
  engine::Object::DestroyImmediate(bare);
}

TEST_F(ViewportOverlayTest, TheSwitchButtonsShowTheOtherWayAndEachClickReportsItsConstants) {
  // With A on, neither button of the second pair shows, whatever B is. With A off, each pair
  // offers the opposite of its current state: A off and B on gives the first "on" and the second
  // "off" button.
  struct Case {
    bool a, b;
    std::vector<std::string_view> shown;
  } cases[] = {{true, true, {Texts::kFirstOffButton}},
               {true, false, {Texts::kFirstOffButton}},
               {false, false, {Texts::kFirstOnButton, Texts::kSecondOnButton}},
               {false, true, {Texts::kFirstOnButton, Texts::kSecondOffButton}}};
  // The shown list is collected in this order, so the expected lists above must follow it too.
  const std::string_view buttons[] = {Texts::kFirstOffButton, Texts::kFirstOnButton, Texts::kSecondOffButton,
                                      Texts::kSecondOnButton};
  for (const Case& c : cases) {
    AppState::Settings->ShowTrackingHint = c.a;
    AppState::Settings->ShowFrameLines = c.b;
    Frames(2);
    std::vector<std::string_view> shown;
    for (std::string_view button : buttons) {
      if (Shown(button)) shown.push_back(button);
    }
    EXPECT_EQ(shown, c.shown) << c.a << c.b;
  }
  // Recording can be stopped: the group and the panel show; a click on "show frame" (A off, B off).
  controller_->Mode = 4;
  AppState::Settings->ShowTrackingHint = false;
  AppState::Settings->ShowFrameLines = false;
  Frames(2);
  EXPECT_TRUE(Shown(Texts::kFloatingPanel));
  EXPECT_TRUE(Shown(Texts::kControlGroup));
  ASSERT_TRUE(engine::UiScriptDriver::Click(Texts::kSecondOnButton));
  Frames(1);
  EXPECT_TRUE(AppState::Settings->ShowFrameLines);
  const auto events = telemetry->Of(UsageEvents::kOverlay, UsageEvents::kChanged);
  // Exactly one event means that the direct writes to the settings above were not reported, only
  // the click.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->properties, (TelemetryProperties{{"setting", std::string("overlay_switch_b")},
                                                        {"previous", false},
                                                        {"value", true}}));
}

// While a take records, the floating panel follows the overlay root; a root far below or above
// the view leaves the panel's centre half its height inside its parent's lower or upper edge.
TEST_F(ViewportOverlayTest, TheFloatingPanelStaysHalfItsHeightInsideItsParentsEdges) {
  const auto root = engine::GameObject::Create("overlay root");
  controller_->OverlayRoot = root;
  controller_->Mode = 4;
  engine::VisualElement& panel = Named(Texts::kFloatingPanel);
  // With a parent 600 px high and a panel of 100 px, the root at -10 gives a top of 550 and the
  // root at 10 gives 50.
  for (const float y : {-10.0f, 10.0f}) {
    root->transform()->SetPosition(engine::Vector3(0, y, 3));
    Frames(3);
    ASSERT_TRUE(Shown(Texts::kFloatingPanel));
    const float h = panel.layout().height;
    const float parentH = panel.parent()->layout().height;
    // A panel without height would put both limits on the parent's very edges, and the half-height
    // rule would go untested.
    ASSERT_GT(h, 0.0f);
    const float top = panel.style().Get(engine::StyleProperty::Top).length.value;
    EXPECT_NEAR(top, y < 0.0f ? parentH - h / 2.0f : h / 2.0f, kTol) << y;
  }
  // The controller lets go of the root before it is destroyed, so it holds no dead object during
  // teardown.
  controller_->OverlayRoot = {};
  engine::Object::DestroyImmediate(root);
}

TEST_F(ViewportOverlayTest, TheFloatingPanelsEdgesAreKeptInsideItsParentTheLowLimitWinning) {
  constexpr float m = 10.0f;
  struct Case {
    // In the fourth row the high limit is 100 - 300 + 10 = -190, below the low limit of 10, and
    // the result is 10. The last row crosses the limits as well, 30 over 20, and gives 30.
    // std::clamp is no substitute here, as its behaviour is undefined when the low limit exceeds
    // the high one.
    float value, low, high, limited;
  } cases[] = {{50, m, 200, 50}, {5, m, 200, m}, {250, m, 200, 200}, {50, m, 100 - 300 + m, m}, {-5, 30, 20, 30}};
  for (const Case& c : cases) EXPECT_EQ(BrowserPages::LimitPanelEdge(c.value, c.low, c.high), c.limited) << c.value;
}

}  // namespace
}  // namespace appweave::browser
