// The video guide (steps, events, looping videos) and the object guide (glide in front of the
// camera, pages, put back on close), clicked through as a person clicks.
#include <gtest/gtest.h>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/Camera.h"
#include "tests/app/ui/pages/GuidedFlowTestSupport.h"

namespace appweave::ui {
namespace {

namespace T = GuidedFlowTexts;
using Call = engine::VideoPlayer::Call;

// Runs two guide routines from start to finish by clicking the footer's buttons and links. Each
// test starts its routine, lets frames pass until the footer is ready, then taps through the steps
// and closes, checking that the routine has finished. Along the way it reads the step index, which
// buttons show, and what `scope` recorded: telemetry events and opened addresses. The routines
// react to clicks over frames, so each tap is followed by frames before anything is checked.
constexpr float kTolPercent = 1e-4f;
constexpr float kTolMetres = 1e-4f;
constexpr float kTolDegrees = 0.01f;

class GuidedGuidesTest : public test_support::GuidedFlowTest {
 protected:
  // Clicks through the panel's input and then runs two frames, so the waiting routine can act on
  // the click before the caller checks the outcome.
  void Tap(std::string_view name) {
    Click(Find(name));
    Frames(2);
  }
  bool Shown(std::string_view name) { return UiPanelBase::IsShown(Find(name)); }
  float SectionLeft(std::string_view name) {
    return Find(name).style().Get(engine::StyleProperty::Left).length.value;
  }
  // Dereferences the lookup directly, so the key must be present in the event; a key that is
  // present without a value is still fine.
  const TelemetryValue& Value(const test_support::RecordingTelemetry::Event& e, std::string_view key) {
    return *Telemetry::Find(e.Properties, key);
  }
  test_support::AppStateScope scope;
};

TEST_F(GuidedGuidesTest, VideoGuidePagesReportsAndStopsTheVideos) {
  MakeFlowPage();
  auto first = engine::GameObject::Create("video-a")->AddComponent<engine::VideoPlayer>();
  auto second = engine::GameObject::Create("video-b")->AddComponent<engine::VideoPlayer>();
  // The players have to be assigned before the routine starts, since it starts them playing when
  // it opens.
  flow->VideoPlayers = {first, second};
  const engine::Coroutine routine = flow->StartCoroutine(flow->VideoRoutine());
  Frames(3);
  EXPECT_EQ(first->calls(), (std::vector<Call>{Call::Play, Call::LoopOn}));
  EXPECT_TRUE(second->isPlaying() && second->isLooping());
  // On the first step there is nothing to go back to, so button 1 is hidden while button 2, which
  // moves forward, shows.
  EXPECT_FALSE(Shown(T::kBarButton1));
  EXPECT_TRUE(Shown(T::kBarButton2));
  EXPECT_EQ(Find<engine::Button>(T::kBarButton3).text(), T::kVideoTitle);

  Tap(T::kBarButton2);
  EXPECT_EQ(flow->StepIndex, 1);
  EXPECT_NEAR(SectionLeft(T::kSection2), -100.0f, kTolPercent);
  EXPECT_TRUE(Shown(T::kBarButton1));
  EXPECT_TRUE(Shown(T::kBarButton2));
  ASSERT_EQ(scope.Telemetry->Events.size(), 1u);
  const auto& step = scope.Telemetry->Events[0];
  EXPECT_EQ(std::make_pair(step.Category, step.Kind), std::make_pair(3, 15));
  // Reports count steps from 1 while the index counts from 0: moving from index 0 to 1 is sent as
  // previous 1, new 2.
  EXPECT_EQ(std::get<std::int32_t>(Value(step, T::kKeyPrevious)), 1);
  EXPECT_EQ(std::get<std::int32_t>(Value(step, T::kKeyNew)), 2);

  Tap(T::kBarButton2);
  EXPECT_EQ(flow->StepIndex, 2);
  // Index 2 is the last of three steps, so the forward button goes away.
  EXPECT_FALSE(Shown(T::kBarButton2));

  // The link opens its address and sends its own event but does not move the guide; index 2 is
  // reported as step 3.
  Tap(T::kVideoLink);
  EXPECT_EQ(flow->StepIndex, 2);
  EXPECT_EQ(scope.Opened, std::vector<std::string>{std::string(T::kVideoAddress)});
  const auto& link = scope.Telemetry->Events.back();
  EXPECT_EQ(std::make_pair(link.Category, link.Kind), std::make_pair(3, 2));
  EXPECT_EQ(std::get<std::int32_t>(Value(link, T::kKeyStep)), 3);

  Tap(T::kBarButton1);
  EXPECT_EQ(flow->StepIndex, 1);
  Tap(T::kBarButton4);
  EXPECT_TRUE(routine.IsFinished());
  EXPECT_FALSE(Shown(T::kFooterRoot));
  const auto& closed = scope.Telemetry->Events.back();
  EXPECT_EQ(std::make_pair(closed.Category, closed.Kind), std::make_pair(3, 0));
  // Comparing the whole call list also proves that paging sent the player nothing: it was started
  // once, set looping once and stopped once on closing.
  EXPECT_EQ(first->calls(), (std::vector<Call>{Call::Play, Call::LoopOn, Call::Stop}));
  EXPECT_FALSE(second->isPlaying());
}

TEST_F(GuidedGuidesTest, ObjectGuideGlidesInFrontOfTheCameraAndIsPutBack) {
  MakeFlowPage();
  auto cameraObject = engine::GameObject::Create("camera");
  auto camera = cameraObject->AddComponent<engine::Camera>();
  camera->SetNearClipPlane(0.3f);
  auto target = engine::GameObject::Create("object")->transform();
  // Position and rotation both differ from the default and from the goal, so a pose that was never
  // moved or never restored would be noticed.
  const engine::Vector3 start(1.0f, 0.5f, 2.0f);
  const engine::Quaternion startRotation = engine::Quaternion::Euler(0.0f, 30.0f, 0.0f);
  target->SetPosition(start);
  target->SetRotation(startRotation);
  const engine::Coroutine routine = flow->StartCoroutine(flow->PresentObjectFlow(camera, target));
  Frames(30);  // half of the glide: not there yet, the footer still closed
  EXPECT_GT((target->position() - engine::Vector3(0, 0, 0.8f)).magnitude(), 0.1f);
  EXPECT_FALSE(Shown(T::kFooterRoot));
  // Together with the 30 frames above this makes 70, past the end of the glide, so the object
  // rests at its goal and the footer has had time to open.
  Frames(40);
  const engine::Vector3 end = target->position();
  EXPECT_NEAR(end.x, 0.0f, kTolMetres);
  EXPECT_NEAR(end.y, 0.0f, kTolMetres);
  EXPECT_NEAR(end.z, 0.8f, kTolMetres);
  EXPECT_NEAR(engine::Quaternion::Angle(target->rotation(), engine::Quaternion::AngleAxis(-90.0f, {1, 0, 0})), 0.0f,
              kTolDegrees);
  EXPECT_TRUE(Shown(T::kFooterRoot));
  EXPECT_FALSE(Shown(T::kBarButton1));
  EXPECT_TRUE(Shown(T::kBarButton2));
  // Unlike the video guide, which can be closed from an earlier step, this one offers button 4
  // only on its last page.
  EXPECT_FALSE(Shown(T::kBarButton4));

  Tap(T::kObjectLink);  // not a choice: the step stays
  EXPECT_EQ(flow->StepIndex, 0);
  ASSERT_EQ(scope.Telemetry->Events.size(), 1u);
  // The element key is sent but holds no value, which is different from the key being left out.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(Value(scope.Telemetry->Events[0], T::kKeyElement)));
  EXPECT_EQ(scope.Opened, std::vector<std::string>{std::string(T::kObjectAddress)});

  // Three taps lead from index 0 to index 3, the last page, where the forward button gives way to
  // the close button.
  for (int i = 0; i < 3; ++i) Tap(T::kBarButton2);
  EXPECT_EQ(flow->StepIndex, 3);
  EXPECT_TRUE(Shown(T::kBarButton1));
  EXPECT_FALSE(Shown(T::kBarButton2));
  EXPECT_TRUE(Shown(T::kBarButton4));
  Tap(T::kBarButton4);
  EXPECT_TRUE(routine.IsFinished());
  // Closing must restore the pose saved before the glide, not merely hide the footer.
  EXPECT_NEAR((target->position() - start).magnitude(), 0.0f, kTolMetres);
  EXPECT_NEAR(engine::Quaternion::Angle(target->rotation(), startRotation), 0.0f, kTolDegrees);
  EXPECT_EQ(scope.Telemetry->Events.size(), 1u);  // back, next and close send nothing
}

}  // namespace
}  // namespace appweave::ui
