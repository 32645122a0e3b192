// Apply and verify on the capture area page: the area goes to the controller's alignment (the
// scripted service keeps what the area PUT sent), then the next 20 object frames, handed to the
// controller one a frame as its intake does, decide whether the area is empty.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/CoreTexts.h"
#include "app/core/PageTracker.h"
#include "tests/app/ui/browser/SetupPagesTestSupport.h"

namespace appweave::browser {
namespace {

constexpr float kTol = 1e-5f;

class CaptureAreaApplyTest : public CaptureAreaPageTest {
 protected:
  void SetUp() override {
    CaptureAreaPageTest::SetUp();
    page->Area = AreaRect{-1.0f, -0.5f, 2.0f, 1.5f, 0.5f};
    page->AreaHeight = 2.5f;
    fake->Respond = [this](const ServiceRequestSpec& spec) {
      if (auto* const* area = std::get_if<AreaEndpoint*>(&spec.Endpoint); area != nullptr && spec.Method == ServiceRequestMethod::Put) {
        sentArea = **area;
        return acceptArea ? 1 : 0;
      }
      return 1;
    };
    pageHandler_ = PageTracker::AddPageChanged([this](const std::string& name) { pagesShown.push_back(name); });
  }
  void TearDown() override {
    PageTracker::RemovePageChanged(pageHandler_);
    CaptureAreaPageTest::TearDown();
  }

  // One new frame a game frame, each with the given number of objects.
  void Publish(const std::vector<int>& counts) {
    for (int n : counts) {
      auto frame = std::make_shared<link::ObjsFrame>();
      for (int i = 0; i < n; ++i) frame->add_objs()->set_obj_id(static_cast<unsigned>(i + 1));
      controller->LatestFrame = frame;
      Frames(1);
    }
  }
  // Starts the routine and runs the frames the alignment's requests take.
  engine::Coroutine StartApply() {
    const engine::Coroutine run = page->StartCoroutine(page->CreateApplyRoutine());
    Frames(3);
    return run;
  }
  std::optional<MessageKind> LastKind() const {
    if (messages->posted.empty()) return std::nullopt;
    return messages->posted.back().second;
  }
  const TelemetryProperties& Outcome() {
    const auto outcomes = telemetry->Of(12, 7);
    EXPECT_EQ(outcomes.size(), 1u);
    static const TelemetryProperties none;
    return outcomes.empty() ? none : outcomes.back()->properties;
  }

  bool acceptArea = true;
  std::optional<AreaEndpoint> sentArea;
  std::vector<std::string> pagesShown;

 private:
  int pageHandler_ = 0;
};

TEST_F(CaptureAreaApplyTest, TwentyEmptyFramesVerifyTheAreaAndCompleteTheStep) {
  const engine::Coroutine run = StartApply();
  EXPECT_EQ(controller->PendingWaits, 1);
  EXPECT_FALSE(page->ApplyButton().enabledSelf());
  ASSERT_TRUE(sentArea.has_value());
  // The corners in order (XMin, YMax), (XMin, YMin), (XMax, YMin), (XMax, YMax); the height; the
  // origin on the centre line.
  const std::vector<std::array<float, 2>> corners = {{-1.0f, 1.5f}, {-1.0f, -0.5f}, {2.0f, -0.5f}, {2.0f, 1.5f}};
  EXPECT_EQ(sentArea->Corners, corners);
  EXPECT_EQ(sentArea->Number, 0);
  EXPECT_NEAR(sentArea->Size, 2.5f, kTol);
  EXPECT_EQ(sentArea->Values, (std::vector<float>{0.0f, 0.5f}));

  Publish(std::vector<int>(20, 0));
  Frames(1);
  EXPECT_TRUE(run.IsFinished());
  EXPECT_TRUE(AppState::NavigationState.Second);
  EXPECT_FALSE(AppState::NavigationState.First);
  EXPECT_TRUE(AppState::NavigationFlags.C);
  EXPECT_EQ(LastKind(), MessageKind::Success);
  EXPECT_EQ(PageTracker::SubPage, 0);
  ASSERT_FALSE(pagesShown.empty());
  EXPECT_EQ(pagesShown.back(), std::string(CoreTexts::kPageSetup));
  EXPECT_TRUE(page->GuideDone.Get());
  EXPECT_EQ(controller->PendingWaits, 0);
  EXPECT_TRUE(page->ApplyButton().enabledSelf());
  EXPECT_EQ(Outcome(), (TelemetryProperties{{"verified", true}, {"result", std::monostate{}}, {"width", 3.0f},
                                            {"depth", 2.0f}, {"height", 2.5f}}));
}

TEST_F(CaptureAreaApplyTest, TwoOneObjectFramesInTwentyAverageNotBelowATenth) {
  StartApply();
  std::vector<int> counts(20, 0);
  counts[3] = 1;
  counts[11] = 1;
  Publish(counts);
  Frames(1);
  EXPECT_FALSE(AppState::NavigationState.Second);
  EXPECT_FALSE(AppState::NavigationFlags.C);
  EXPECT_EQ(LastKind(), MessageKind::Warning);
  EXPECT_FALSE(page->GuideDone.Get());
  EXPECT_EQ(std::get<std::string>(Outcome()[1].second), "objects_present");
}

// Someone still standing in the area: the page asks to clear it and apply again, so it stays in
// editing with its Apply button, and the second Apply (the area now empty) completes the step.
TEST_F(CaptureAreaApplyTest, ARefusedApplyKeepsTheApplyButtonInViewAndTheNextApplyCompletes) {
  page->OnStartClicked();
  Frames(2);
  const auto shown = [](engine::VisualElement& e) { return CaptureAreaPanel::IsShown(e); };
  ASSERT_TRUE(shown(page->ApplyButton()));
  StartApply();
  Publish(std::vector<int>(20, 1));
  Frames(2);
  ASSERT_FALSE(messages->posted.empty());
  EXPECT_EQ(messages->posted.back().first, SetupTexts::kObjectsPresent);
  EXPECT_TRUE(AppState::NavigationState.First);
  EXPECT_TRUE(shown(page->ApplyButton()));
  EXPECT_TRUE(page->ApplyButton().enabledSelf());
  EXPECT_FALSE(shown(page->StartButton()));
  EXPECT_FALSE(shown(page->IntroPanel()));
  EXPECT_EQ(std::get<std::string>(Outcome()[1].second), "objects_present");

  const engine::Coroutine again = StartApply();
  Publish(std::vector<int>(20, 0));
  Frames(1);
  EXPECT_TRUE(again.IsFinished());
  EXPECT_TRUE(AppState::NavigationFlags.C);
  EXPECT_EQ(LastKind(), MessageKind::Success);
}

TEST_F(CaptureAreaApplyTest, NineteenFramesTimeOutAndARepeatedFrameCountsOnce) {
  StartApply();
  Publish(std::vector<int>(18, 0));
  // The same frame object seen for several frames is one sample.
  auto same = std::make_shared<link::ObjsFrame>();
  controller->LatestFrame = same;
  Frames(5);
  controller->LatestFrame = same;
  Frames(200);  // 10 s of real time
  EXPECT_FALSE(AppState::NavigationState.Second);
  EXPECT_TRUE(AppState::NavigationState.First);
  EXPECT_EQ(LastKind(), MessageKind::Error);
  EXPECT_EQ(std::get<std::string>(Outcome()[1].second), "timeout");
  EXPECT_EQ(controller->PendingWaits, 0);
  EXPECT_TRUE(page->ApplyButton().enabledSelf());
}

TEST_F(CaptureAreaApplyTest, ARejectedAreaIsReportedWithoutSampling) {
  acceptArea = false;
  StartApply();
  Frames(2);
  EXPECT_EQ(Outcome(), (TelemetryProperties{{"verified", false}, {"result", std::string("rejected")}, {"width", 3.0f},
                                            {"depth", 2.0f}, {"height", 2.5f}}));
  EXPECT_EQ(controller->PendingWaits, 0);
  EXPECT_TRUE(page->ApplyButton().enabledSelf());
}

TEST_F(CaptureAreaApplyTest, StoppingTheRoutineMidwayGivesBackTheBusyCountAndTheButton) {
  const engine::Coroutine run = StartApply();
  Publish({0, 0, 0});
  ASSERT_EQ(controller->PendingWaits, 1);
  page->StopCoroutine(run);
  Frames(1);
  EXPECT_EQ(controller->PendingWaits, 0);
  EXPECT_TRUE(page->ApplyButton().enabledSelf());
  EXPECT_TRUE(telemetry->Of(12, 7).empty());
}

}  // namespace
}  // namespace appweave::browser
