// One studio opening on the views' element tree in a real panel, clicked through the engine's UI
// driver: the opening builds both views and sets the alignment options; apply writes back before
// marking the request applied; cancel and a failed opening put the options back; a failing
// tear-down step does not stop the others; the studio opens again afterwards.
#include "app/ui/studio/MainInitRoutine.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/seams/TelemetrySeam.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "app/ui/studio/StudioViewTexts.h"
#include "app/ui/studio/StudioViewsLayout.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/UiScriptDriver.h"
#include "tests/app/core/CoreTestSupport.h"
#include "tests/app/ui/studio/StudioViewTestSupport.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace appweave {
namespace {

namespace T = StudioViewTexts;

// Runs a whole studio opening from start to close, with real frames and simulated clicks standing
// in for the user. The fixture builds the element tree inside a panel, an avatar descriptor with
// known alignment flags, and a fake clip set; Open then starts the opening's coroutine on a host
// component and steps frames until it settles. Tests click the footer buttons by name and compare
// the descriptor's flags, the shared request, the write-back log and the clip set's destroy count.
// Those four outlive an opening, so one test can run two openings in a row and check what the
// first left behind.
class Host : public engine::MonoBehaviour {};

class MainInitRoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::RenderPipeline::SetCameraRenderingEnabled(false);
    panel = std::make_unique<engine::Panel>();
    panel->SetScreenSize(1200, 600);
    root = StudioViewsLayout::Build();
    panel->visualTree().Add(root);
    descriptor = std::make_shared<AvatarDescriptor>();
    descriptor->Name = "Robot";
    definition = std::make_shared<SkeletonDefinitionA>();
    descriptor->definition = definition;
    // The mix false, true, false is deliberate: an opening turns all three on, so a restore that
    // merely cleared or set every flag would not reproduce it.
    definition->OptionsA().alignLegs = false;
    definition->OptionsA().alignArms = true;
    definition->OptionsA().alignHands = false;
    host = engine::GameObject::Create("Studio")->AddComponent<Host>();
    clips = std::make_shared<test_support::FakeClipSet>();
  }
  void TearDown() override {
    // The opening is released first, while the player loop and the panel it was opened on still
    // exist.
    opening.reset();
    engine::PlayerLoop::Reset();
    panel.reset();
  }

  // The callback captures the fixture and looks at request->applied only when it runs, so the
  // logged text records whether the write-back came before or after the request was marked.
  StudioOpeningOptions Options() {
    StudioOpeningOptions options = test_support::FigureOpeningOptions(descriptor, request);
    options.clipSet = clips;
    options.writeBack = [this] { log.push_back(request->applied ? "write back after applied" : "write back"); };
    return options;
  }

  // Starts an opening and runs frames until it is open (or closed).
  void Open(StudioOpeningOptions options) {
    opening = std::make_shared<StudioOpening>(host, root, std::move(options));
    host->StartCoroutine(StudioOpening::MainInitRoutine(opening));
    // The cap of 20 frames turns an opening that never settles into a failed assertion in the test
    // instead of an endless loop. A closed opening also ends the wait, which the failure test
    // relies on.
    for (int i = 0; i < 20 && !opening->IsOpen() && !opening->IsClosed(); ++i) engine::PlayerLoop::RunFrame(0.016);
  }
  // A failed ASSERT here returns from this helper only and the calling test goes on. The two
  // frames give the click's effects time to finish before anything is checked.
  void Click(const char* name) {
    ASSERT_TRUE(engine::UiScriptDriver::Click(name)) << name;
    engine::PlayerLoop::RunFrame(0.016);
    engine::PlayerLoop::RunFrame(0.016);
  }
  // Reads the descriptor rather than the opening, so it gives the current flags before, during and
  // after an opening.
  AlignmentFlags Flags() const { return StudioOpening::ReadFlags(*descriptor); }

  // Declared first and so destroyed last, after the panel, the element tree and the opening.
  engine::test_support::RenderScope scope_;
  std::unique_ptr<engine::Panel> panel;
  std::shared_ptr<engine::VisualElement> root;
  std::shared_ptr<AvatarDescriptor> descriptor;
  std::shared_ptr<SkeletonDefinitionA> definition;
  // One request serves every opening of a test, so once an apply sets applied it stays set for
  // later openings.
  std::shared_ptr<StudioOpenRequest> request = std::make_shared<StudioOpenRequest>();
  engine::Ref<Host> host;
  std::shared_ptr<test_support::FakeClipSet> clips;
  std::shared_ptr<StudioOpening> opening;
  std::vector<std::string> log;
};

TEST_F(MainInitRoutineTest, OpensBothViewsWithTheOptionsSetAndAppliesWritingBackFirst) {
  Open(Options());
  ASSERT_TRUE(opening->IsOpen());
  EXPECT_EQ(Flags(), (AlignmentFlags{true, true, true}));
  EXPECT_EQ(dynamic_cast<engine::Label*>(root->Q(T::kTitle))->text(), "Robot");
  EXPECT_EQ(dynamic_cast<engine::Button*>(root->Q(T::kApplyButton))->text(), "Apply");
  EXPECT_FALSE(root->ClassListContains(T::kBusyClass));
  // Each view renders into its own texture, shown as its element's background.
  const auto& joint = opening->JointView();
  const auto& preview = opening->PreviewView();
  ASSERT_NE(joint->Texture(), nullptr);
  EXPECT_TRUE(root->Q(T::kJointView)->style().backgroundImage() == engine::Ref<engine::Texture>(joint->Texture()));
  EXPECT_NE(joint->Texture(), preview->Texture());
  EXPECT_TRUE(joint->MarkerOverlay() != nullptr);
  EXPECT_FALSE(preview->IsActive());

  Click(T::kApplyButton);
  ASSERT_TRUE(opening->IsClosed());
  // A single plain entry shows that the write-back ran once and that applied was still false at
  // that moment; the other order would have logged "write back after applied".
  EXPECT_EQ(log, std::vector<std::string>{"write back"});
  EXPECT_TRUE(request->applied);
  EXPECT_EQ(Flags(), (AlignmentFlags{true, true, true}));  // applied options stay
  EXPECT_TRUE(joint->IsDisposed());
  EXPECT_TRUE(preview->IsDisposed());
  EXPECT_EQ(clips->destroys, 1);
  EXPECT_TRUE(root->Q(T::kJointView)->style().backgroundImage() == nullptr);
  // The playback loop ends: frames go on without the opening.
  const std::weak_ptr<StudioOpening> gone = opening;
  // Once the test's own pointer is gone, only a coroutine still running could keep the opening
  // alive. One frame lets it end, and the weak pointer then proves that nothing else holds on.
  opening.reset();
  engine::PlayerLoop::RunFrame(0.016);
  EXPECT_TRUE(gone.expired());
}

// Each opening is reported once with its mode, each close once with its outcome: a guided cancel
// (kind 3) names the guided outcome and counts the issues, an edit-mode apply (kind 7) has neither.
TEST_F(MainInitRoutineTest, EachOpeningAndEachCloseIsReportedOnceWithItsMode) {
  auto telemetry = std::make_shared<test_support::RecordingTelemetry>();
  TelemetrySeam::Install(telemetry);
  StudioOpeningOptions guided = Options();
  guided.editMode = false;
  Open(guided);
  Click(T::kCancelButton);
  Open(Options());
  Click(T::kApplyButton);
  // The recorder is removed before the first ASSERT on its events, since a failing ASSERT leaves
  // the test at once and would keep it installed for later tests.
  TelemetrySeam::Install(nullptr);
  ASSERT_EQ(telemetry->events.size(), 4u);
  // The order is open, guided cancel, open, edit apply, so events 0 and 2 are openings and events
  // 1 and 3 are their closes.
  const std::int32_t kinds[4] = {2, 3, 2, 7};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(telemetry->events[i].category, 16) << i;
    EXPECT_EQ(telemetry->events[i].kind, kinds[i]) << i;
  }
  ASSERT_EQ(telemetry->events[0].properties.size(), 1u);
  EXPECT_EQ(telemetry->events[0].properties[0].first, "mode");
  EXPECT_EQ(std::get<std::string>(telemetry->events[0].properties[0].second), "guided");
  EXPECT_EQ(std::get<std::string>(telemetry->events[2].properties[0].second), "edit");
  using P = TelemetryProperties;
  EXPECT_EQ(telemetry->events[1].properties, (P{{"mode", std::string("guided")},
                                                 {"changed", false},
                                                 {"outcome", std::string("guided_cancelled")},
                                                 {"issueCount", std::int32_t{0}}}));
  // Both keys are still present for an edit-mode close, but with an empty default value; dropping
  // them would fail this comparison.
  EXPECT_EQ(telemetry->events[3].properties,
            (P{{"mode", std::string("edit")}, {"changed", false}, {"outcome", {}}, {"issueCount", {}}}));
}

TEST_F(MainInitRoutineTest, CancelRestoresTheOptionsAndTheStudioOpensAgain) {
  StudioOpeningOptions guided = Options();
  guided.editMode = false;
  Open(guided);
  ASSERT_TRUE(opening->IsOpen());
  EXPECT_EQ(dynamic_cast<engine::Button*>(root->Q(T::kApplyButton))->text(), "Finish set-up");
  Click(T::kCancelButton);
  ASSERT_TRUE(opening->IsClosed());
  // Exactly the mix from SetUp, not a default.
  EXPECT_EQ(Flags(), (AlignmentFlags{false, true, false}));
  EXPECT_FALSE(request->applied);
  EXPECT_TRUE(log.empty());
  // A click after the close changes nothing.
  Click(T::kApplyButton);
  EXPECT_FALSE(request->applied);

  // The second opening reuses the tree and request the cancelled one left behind, and its
  // secondary name is added to the title in parentheses.
  StudioOpeningOptions titled = Options();
  titled.secondaryName = "walk";
  Open(titled);
  ASSERT_TRUE(opening->IsOpen());
  EXPECT_EQ(dynamic_cast<engine::Label*>(root->Q(T::kTitle))->text(), "Robot (walk)");
  Click(T::kApplyButton);
  EXPECT_TRUE(request->applied);
}

TEST_F(MainInitRoutineTest, AFailedOpeningRestoresTheOptionsAndAFailingTearDownStepStopsNoOther) {
  StudioOpeningOptions failing = Options();
  failing.buildAvatar = [](std::int32_t slot) -> engine::Ref<AvatarComponent> {
    // Only slot 1 throws, so the opening fails on one avatar while the other slots would still get
    // a figure.
    if (slot == 1) throw std::runtime_error("the avatar file is damaged");
    return test_support::MakeFigure("Figure");
  };
  Open(failing);
  ASSERT_TRUE(opening->IsClosed());
  EXPECT_FALSE(opening->IsOpen());
  EXPECT_EQ(Flags(), (AlignmentFlags{false, true, false}));
  EXPECT_TRUE(opening->JointView()->IsDisposed());
  EXPECT_FALSE(root->ClassListContains(T::kBusyClass));

  // Raised only after the failed opening has closed, so just the second opening's tear-down meets
  // the failing step.
  clips->fail = true;
  Open(Options());
  ASSERT_TRUE(opening->IsOpen());
  Click(T::kApplyButton);
  ASSERT_TRUE(opening->IsClosed());
  // One destroy for each of the two openings: the failed one cleans up its clips as well.
  EXPECT_EQ(clips->destroys, 2);
  EXPECT_TRUE(opening->PreviewView()->IsDisposed());
  EXPECT_TRUE(request->applied);
  // One entry for two openings, so the failed one wrote nothing back.
  EXPECT_EQ(log, std::vector<std::string>{"write back"});
}

}  // namespace
}  // namespace appweave
