// The take editor's header, edges and start-up: the stream's output settings and control block
// built into the page, the header's overlay switch kept hidden while the overlay flag still acts,
// the frame's edges following the flag once the controller is idle, the frame's own tab, the
// page's message area, the view camera fitted to the 3D view, and the export option rows of the
// list's popup and the details' foldout, driven by clicks on the page.
#include <string>
#include <variant>

#include "app/core/AppSettings.h"
#include "app/ui/framework/CustomFieldElement.h"
#include "app/ui/framework/MessageQueueStore.h"
#include "app/ui/framework/OverlaySwitch.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/pages/PageTexts.h"
#include "app/ui/pages/StreamControlSection.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Foldout.h"
#include "platform/engine/ui/NumberFields.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/menukit/MenuView.h"
#include "tests/app/ui/browser/TakeEditorTestSupport.h"
#include "tests/fixtures/ScopedSeam.h"

namespace appweave::browser {
namespace {

namespace T = TakeEditorTexts;
namespace P = ui::PageTexts;
using ui::UiPanelBase;

class TakeEditorHeaderTest : public TakeEditorTest {
 protected:
  // Long enough for the edges' animation (0.2 s a step, four steps).
  static void Settle() { Frames(30); }
  CustomFieldElement& Frame() { return *Root().Q<CustomFieldElement>(); }
  // (left, right, bottom) edges open.
  std::tuple<float, float, float> Edges() { return {Frame().leftOpen(), Frame().rightOpen(), Frame().bottomOpen()}; }
  // A click on the selection toggle of list row i.
  void ClickRow(int i) {
    engine::VisualElement& row = *page_->GetTakeListView().GetRootElementForIndex(i);
    ClickOn(*row.Q<engine::Toggle>(ui::UiTexts::kListRowToggleName));
  }
  engine::VisualElement& In(std::string_view scope, std::string_view name) { return *Named(scope).Q(name); }
  // A press and release over the element's centre.
  void ClickOn(engine::VisualElement& element) {
    const engine::Vector2 at = engine::UiScriptDriver::ScreenCentre(*element.panel(), element);
    engine::Input::Source().SetMousePosition(engine::Vector3(at.x, at.y, 0));
    engine::Input::Source().SetMouseButton(0, true);
    engine::Input::Source().SetMouseButton(0, false);
    Frames(10);
  }
  const TelemetryValue* Property(const test_support::RecordingTelemetry::Event& event, std::string_view key) {
    return Telemetry::Find(event.properties, key);
  }
};

TEST_F(TakeEditorHeaderTest, TheHeaderShowsTheStreamOutputSettingsAndStoresTheFirstOption) {
  AppState::Settings->OscOutputFormat = 1;
  Frames(2);
  auto& format = static_cast<engine::Button&>(In(T::kHeaderFeatures, P::kStreamFormatButton));
  EXPECT_EQ(format.text(), "Skeleton packet");
  // Format 1 carries its three scales; the second option is never offered on this page.
  EXPECT_TRUE(UiPanelBase::IsShown(In(T::kHeaderFeatures, P::kStreamParams)));
  EXPECT_FALSE(UiPanelBase::IsShown(In(T::kHeaderFeatures, P::kStreamOptionB)));

  ASSERT_FALSE(AppState::Settings->SecondPortEnabled);
  static_cast<engine::Toggle&>(In(T::kHeaderFeatures, P::kStreamOptionA)).SetValue(true);
  Frames(1);
  EXPECT_TRUE(AppState::Settings->SecondPortEnabled);
  const auto changes = telemetry->Of(20, 1);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(std::get<std::string>(*Property(*changes[0], P::kEventKeyItem)), "second-port");
  EXPECT_EQ(std::get<bool>(*Property(*changes[0], P::kEventKeyOld)), false);
  EXPECT_EQ(std::get<bool>(*Property(*changes[0], P::kEventKeyNew)), true);
}

TEST_F(TakeEditorHeaderTest, TheLowerSectionShowsTheStreamControlFollowingTheStream) {
  ASSERT_NE(page_->StreamControl(), nullptr);
  auto& state = static_cast<engine::TextElement&>(In(T::kStreamCheck, P::kStreamStateLabel));
  auto& main = In(T::kStreamCheck, P::kStreamMainButton);
  EXPECT_EQ(state.text(), "Start streaming");
  EXPECT_FALSE(main.enabledSelf());  // no stream source yet
  // The info popup waits for its button.
  EXPECT_FALSE(UiPanelBase::IsShown(In(T::kStreamCheck, P::kStreamInfoPopup)));
  AppState::StreamActive = true;
  AppState::ActivityRunning = true;
  Frames(2);
  EXPECT_EQ(state.text(), "Streaming");
  EXPECT_TRUE(main.enabledSelf());
  EXPECT_FALSE(main.ClassListContains(P::kStreamIdleClass));
  AppState::ActivityRunning = false;
  Frames(2);
  EXPECT_EQ(state.text(), "Start streaming");
  EXPECT_TRUE(main.ClassListContains(P::kStreamIdleClass));
}

TEST_F(TakeEditorHeaderTest, TheOverlaySwitchStaysHiddenWhileTheOverlayFlagStillActs) {
  auto& on = In(T::kOverlaySwitch, ui::UiTexts::kOverlaysOnButton);
  auto& off = In(T::kOverlaySwitch, ui::UiTexts::kOverlaysOffButton);
  auto& gizmo = Named(T::kGizmoArea);
  for (const bool hidden : {false, true, false}) {
    AppState::OverlaysHidden = hidden;
    Frames(2);
    EXPECT_FALSE(UiPanelBase::IsShown(on)) << hidden;
    EXPECT_FALSE(UiPanelBase::IsShown(off)) << hidden;
    EXPECT_EQ(UiPanelBase::IsShown(gizmo), !hidden);
  }
}

// The same pair bound anew, as a page that shows it: one face at a time, each press switches the
// flag, and a face kept hidden stays hidden.
TEST_F(TakeEditorHeaderTest, TheSwitchShowsOneFaceAndEachPressFlipsTheOverlayFlag) {
  const auto control = ui::OverlaySwitch::Bind(Named(T::kOverlaySwitch), *page_);
  Frames(2);
  auto& on = control->OnButton();
  auto& off = control->OffButton();
  EXPECT_TRUE(UiPanelBase::IsShown(on));
  EXPECT_FALSE(UiPanelBase::IsShown(off));
  ClickOn(on);
  EXPECT_TRUE(AppState::OverlaysHidden);
  EXPECT_FALSE(UiPanelBase::IsShown(on));
  EXPECT_TRUE(UiPanelBase::IsShown(off));
  ClickOn(off);
  EXPECT_FALSE(AppState::OverlaysHidden);
  EXPECT_TRUE(UiPanelBase::IsShown(on));
  control->HideOnButton();
  EXPECT_FALSE(UiPanelBase::IsShown(on));
  AppState::OverlaysHidden = true;
  Frames(2);
  EXPECT_TRUE(UiPanelBase::IsShown(off));
  AppState::OverlaysHidden = false;
  Frames(2);
  EXPECT_FALSE(UiPanelBase::IsShown(on));
  EXPECT_FALSE(UiPanelBase::IsShown(off));
}

TEST_F(TakeEditorHeaderTest, TheEdgesFollowTheOverlayFlagOnceTheControllerIsIdle) {
  Settle();
  const PaneFlags open{true, true, true, true, false};
  EXPECT_EQ(page_->IndicatorState(), open);
  EXPECT_EQ(Edges(), std::make_tuple(1.0f, 1.0f, 1.0f));

  controller_->PendingWaits = 1;
  AppState::OverlaysHidden = true;
  Settle();
  EXPECT_EQ(page_->IndicatorState(), open);  // untouched while the controller is busy
  EXPECT_EQ(Edges(), std::make_tuple(1.0f, 1.0f, 1.0f));
  controller_->PendingWaits = 0;
  Settle();
  EXPECT_EQ(page_->IndicatorState(), PaneFlags{});
  EXPECT_EQ(Edges(), std::make_tuple(0.0f, 0.0f, 0.0f));

  AppState::OverlaysHidden = false;
  Settle();
  EXPECT_EQ(page_->IndicatorState(), open);
  EXPECT_EQ(Edges(), std::make_tuple(1.0f, 1.0f, 1.0f));
}

// The page frame shows tab 3 (the take list's) as the selected one; with the third navigation
// flag off, tab 0's marker has the second marker class and tab 1 is marked unavailable.
TEST_F(TakeEditorHeaderTest, ThePageFrameSelectsTabThree) {
  const auto& tabs = Frame().Tabs();
  const auto tab = [&](FrameTab t) -> const FrameTabParts& { return tabs[static_cast<std::size_t>(t)]; };
  EXPECT_TRUE(UiPanelBase::IsShown(*tab(FrameTab::Library).selectedPart));
  EXPECT_FALSE(UiPanelBase::IsShown(*tab(FrameTab::Library).unselectedPart));
  for (const FrameTab t : {FrameTab::Connect, FrameTab::Studio}) {
    EXPECT_FALSE(UiPanelBase::IsShown(*tab(t).selectedPart)) << FrameTabName(t);
    EXPECT_TRUE(UiPanelBase::IsShown(*tab(t).unselectedPart)) << FrameTabName(t);
  }
  EXPECT_TRUE(tab(FrameTab::Connect).marker->ClassListContains(ui::UiTexts::kTabMarkerSecondClass));
  EXPECT_TRUE(tab(FrameTab::Studio).marker->ClassListContains(ui::UiTexts::kTabUnavailableClass));
}

// A take recorded to a live output target the set-up lacks is refused, and the refusal shows in
// the page's own message area as an error.
TEST_F(TakeEditorHeaderTest, ATakeRefusalShowsInThePagesMessageArea) {
  const test_support::ScopedSeam<IMessageQueue> store(ui::MessageQueueStore::Shared());
  Takes()[2]->SettingsSnapshot->PoseModeEnabled = true;
  Takes()[2]->SettingsSnapshot->PoseMode = static_cast<std::int32_t>(ReportedModeKind::LiveStudio);
  ClickRow(2);
  ASSERT_FALSE(Takes()[2]->Selected);
  ASSERT_NE(page_->Messages(), nullptr);
  engine::VisualElement& area = Named(T::kMessageArea);
  engine::VisualElement& popup = *area.Q(ui::UiTexts::kMessagePopup);
  EXPECT_TRUE(UiPanelBase::IsShown(popup));
  EXPECT_EQ(popup.Q<engine::Label>(ui::UiTexts::kMessageLabel)->text(),
            "<size=120%>Take Run was recorded with live output to LiveStudio, which this set-up does not offer</size>");
  EXPECT_TRUE(popup.ClassListContains(ui::UiTexts::kMessageKindClasses[3]));
}

// The page lies over the review camera's picture: neither the 3D view nor anything it lies in
// paints the view's rectangle, so the take's avatar shows through it.
TEST_F(TakeEditorHeaderTest, NothingOfThePagePaintsOverTheViewCamerasPicture) {
  constexpr float kTol = 1e-6f;
  for (engine::VisualElement* e = &Named(T::kViewportArea); e != nullptr; e = e->parent()) {
    EXPECT_NEAR(e->resolvedStyle().backgroundColor().a, 0.0f, kTol) << e->name() << " (" << e->typeName() << ")";
    EXPECT_FALSE(e->resolvedStyle().backgroundImage) << e->name();
  }
}

// The view camera covers the 3D view's screen area (rows from the bottom of the 1920 x 1080
// screen) and follows the element when it is resized.
TEST_F(TakeEditorHeaderTest, TheViewCameraFollowsTheViewportArea) {
  constexpr float kTol = 1e-5f;
  constexpr float kW = 1920.0f;
  constexpr float kH = 1080.0f;
  engine::VisualElement& viewport = Named(T::kViewportArea);
  const auto camera = cameraObject_->GetComponent<engine::Camera>();
  const auto expectFits = [&](float width, float height) {
    const engine::Rect b = viewport.worldBound();
    ASSERT_NEAR(b.width, width, kTol);
    ASSERT_NEAR(b.height, height, kTol);
    const engine::Rect r = camera->rect();
    EXPECT_NEAR(r.x, b.x / kW, kTol);
    EXPECT_NEAR(r.y, (kH - b.y - height) / kH, kTol);
    EXPECT_NEAR(r.width, width / kW, kTol);
    EXPECT_NEAR(r.height, height / kH, kTol);
  };
  // The view fills the frame's centre: 1080 - 28 (menu bar) - 48 (top bar) - 200 (bottom pane)
  // = 804 px high, 0.744444 of the screen.
  expectFits(viewport.worldBound().width, 804.0f);
  EXPECT_NEAR(camera->rect().height, 0.744444f, kTol);
  viewport.style().SetNumber(engine::StyleProperty::FlexGrow, 0.0f);
  viewport.style().SetLength(engine::StyleProperty::Width, engine::Length::Pixels(480.0f));
  viewport.style().SetLength(engine::StyleProperty::Height, engine::Length::Pixels(270.0f));
  Frames(2);
  expectFits(480.0f, 270.0f);
  EXPECT_NEAR(camera->rect().width, 0.25f, kTol);
  EXPECT_NEAR(camera->rect().height, 0.25f, kTol);
}

TEST_F(TakeEditorHeaderTest, AnOptionRowChoiceChangesTheExportOptionsAndEveryRowsText) {
  SettingsDataSubsection& options = AppState::Settings->ChainSettings;
  ASSERT_EQ(options.Format, 0);
  auto& foldout = static_cast<engine::Foldout&>(Named(T::kExportFoldout));
  auto& popup = Named(T::kExportPopup);
  auto& button = *foldout.Q<engine::Button>(P::kExportRowFormatButton);
  auto& popupButton = *popup.Q<engine::Button>(P::kExportRowFormatButton);
  ClickRow(0);
  foldout.SetValue(true);
  Frames(2);
  EXPECT_EQ(button.text(), "Format: BVH");
  EXPECT_FALSE(UiPanelBase::IsShown(*foldout.Q(P::kExportRowOptions)));  // BVH takes no options

  ClickOn(button);
  ASSERT_NE(menukit::MenuView::Current(), nullptr);
  ASSERT_EQ(menukit::MenuView::Current()->entries().size(), 5u);
  ASSERT_TRUE(menukit::MenuView::Current()->Choose(2));
  Frames(2);
  EXPECT_EQ(options.Format, 2);
  EXPECT_EQ(button.text(), "Format: FBX (variant 2)");
  EXPECT_EQ(popupButton.text(), "Format: FBX (variant 2)");  // one set of options behind both rows
  EXPECT_TRUE(UiPanelBase::IsShown(*foldout.Q(P::kExportRowOptions)));

  foldout.Q<engine::Toggle>(P::kExportRowFlag)->SetValue(false);
  const float values[3] = {2.5f, 0.01f, 100.0f};
  for (std::size_t i = 0; i < 3; ++i) foldout.Q<engine::FloatField>(P::kExportRowValues[i])->SetValue(values[i]);
  Frames(1);
  EXPECT_FALSE(options.KeyRootScale);
  EXPECT_EQ(options.RootScale, 2.5f);
  EXPECT_EQ(options.UnitScale, 0.01f);
  EXPECT_EQ(options.TranslationScale, 100.0f);

  ClickOn(Named(T::kExportButton));
  ASSERT_EQ(exports_->calls.size(), 1u);
  const SettingsDataSubsection& sent = exports_->calls[0].Options;
  EXPECT_EQ(sent.Format, 2);
  EXPECT_FALSE(sent.KeyRootScale);
  EXPECT_EQ(sent.RootScale, 2.5f);
  EXPECT_EQ(sent.UnitScale, 0.01f);
  EXPECT_EQ(sent.TranslationScale, 100.0f);
}

// A stored format the menu does not offer shows an empty label and keeps the options shown.
TEST_F(TakeEditorHeaderTest, AFormatTheMenuDoesNotOfferShowsNoLabel) {
  auto& popup = Named(T::kExportPopup);
  AppState::Settings->ChainSettings.Format = 1;
  Frames(2);
  EXPECT_EQ(popup.Q<engine::Button>(P::kExportRowFormatButton)->text(), "Format: FBX");
  AppState::Settings->ChainSettings.Format = 6;
  Frames(2);
  EXPECT_EQ(popup.Q<engine::Button>(P::kExportRowFormatButton)->text(), "Format: ");
  EXPECT_TRUE(UiPanelBase::IsShown(*popup.Q(P::kExportRowOptions)));
}

}  // namespace
}  // namespace appweave::browser
