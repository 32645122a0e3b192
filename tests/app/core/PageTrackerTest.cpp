/*
 * Drives page reports, the condition watch and the AppRoot frame loop, and checks what they leave
 * in shared state. The fixture subscribes to PageTracker and collects the reported pages, which
 * the tests compare with the AppState and SubPage statics. Time is advanced by
 * PlayerLoop::RunFrame in chosen steps, so waits and the one-second window can be worked out by
 * hand. For AppRoot, a counting source supplies items and a recording viewport runs the draw steps
 * it receives, so a point cloud can be followed from queue to draw command.
 */
#include "app/core/PageTracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/ActivityTimer.h"
#include "app/core/AppRoot.h"
#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "app/core/SceneObjects.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/core/CoreTestSupport.h"
#include "tests/app/core/RecordingPointCloudRenderer.h"

namespace appweave {
namespace {

using test_support::CoreTest;

class PageTrackerTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // Subscribing after the base set-up keeps any report made during that set-up out of pages.
    handler_ = PageTracker::AddPageChanged([this](const std::string& page) { pages.push_back(page); });
  }
  void TearDown() override {
    // The handler captures this fixture, so it must go before the fixture does; a later report
    // would otherwise write into a destroyed vector. The base is torn down last, the reverse of
    // SetUp.
    PageTracker::RemovePageChanged(handler_);
    CoreTest::TearDown();
  }
  std::vector<std::string> pages;

 private:
  int handler_ = 0;
};

TEST_F(PageTrackerTest, AReportEndsTheActivityOnlyForAnotherPage) {
  ActivityTimer::Begin(std::string("a"), std::string());
  // Reporting the active scene's own name, here Main, still notifies the handler but leaves the
  // activity running. The sub-page report below carries another name and ends it.
  PageTracker::SetPage(engine::SceneManager::GetActiveScene().name());
  EXPECT_TRUE(AppState::ActivityRunning);
  PageTracker::ShowSubPage(3);
  EXPECT_FALSE(AppState::ActivityRunning);
  EXPECT_EQ(PageTracker::SubPage, 3);
  EXPECT_EQ(pages, (std::vector<std::string>{"Main", std::string(CoreTexts::kPageSetup)}));
  // All three flags start set, so the reset shows its reach: A survives while B is cleared, and
  // SubPage goes from 3 back to 0.
  AppState::NavigationFlags = {true, true, true};
  PageTracker::ResetBCAndShowMainPage();
  EXPECT_TRUE(AppState::NavigationFlags.A);
  EXPECT_FALSE(AppState::NavigationFlags.B);
  EXPECT_EQ(PageTracker::SubPage, 0);
  EXPECT_FALSE(AppState::NavigationState.Second);
}

TEST(PageTrackerNamesTest, PageNamesFollowTheModeAndFlags) {
  // Mode 2 gives the stream check even with every flag set. In mode 0 the first flag decides
  // before the second: without the first the page is setup, without the second it is the stream
  // check, and with all three it is the studio.
  EXPECT_EQ(PageTracker::GetPageName(2, true, true, true), std::string(CoreTexts::kPageStreamCheck));
  EXPECT_EQ(PageTracker::GetPageName(0, true, true, true), std::string(CoreTexts::kPageStudio));
  EXPECT_EQ(PageTracker::GetPageName(1, true, true, false), std::string(CoreTexts::kPageCaptureArea));
  EXPECT_EQ(PageTracker::GetPageName(0, false, true, true), std::string(CoreTexts::kPageSetup));
  EXPECT_EQ(PageTracker::GetPageName(0, true, false, true), std::string(CoreTexts::kPageStreamCheck));
}

TEST_F(PageTrackerTest, TheConditionWatchWaitsThenReturnsToTheMainPage) {
  const auto owner = engine::GameObject::Create("owner")->AddComponent<AppRoot>();
  bool condition = true;
  // The lambda reads the local by reference, so flipping condition between frames is what the
  // watch sees next.
  SceneObjects::StartConditionWatch(owner, [&] { return condition; });
  const auto frames = [](double seconds) {
    // Adding 0.5 rounds the count instead of truncating a product that falls just below a whole
    // number: 1.5 s gives 15 frames of 0.1 s.
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) engine::PlayerLoop::RunFrame(0.1);
  };
  // False for 1.5 s, then true: no long wait.
  condition = false;
  frames(1.5);
  condition = true;
  frames(1.0);
  EXPECT_EQ(owner->PendingWaits, 0);
  EXPECT_TRUE(pages.empty());
  // Staying false: the long wait is marked, then the main page is shown.
  condition = false;
  frames(3.0);
  EXPECT_EQ(owner->PendingWaits, 1);
  frames(5.0);
  EXPECT_EQ(owner->PendingWaits, 0);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], std::string(CoreTexts::kPageSetup));
}

// ---- AppRoot ----

class FakeLive final : public ILiveSource {
 public:
  // The counters stand for queue lengths. A take on an empty queue returns false and leaves the
  // output untouched.
  bool TryTakePointCloud(std::shared_ptr<const link::PointCloudFrame>& message) override {
    if (points == 0) return false;
    --points;
    message = std::make_shared<const link::PointCloudFrame>();
    return true;
  }
  bool TryTakeImage(LiveItem& item) override { return Take(images, item); }
  bool TryTakeImageInfo(LiveItem& item) override { return Take(infos, item); }
  void ClearPointClouds() override { points = 0; }
  void ClearImages() override { images = 0; }
  void ClearImageInfos() override { infos = 0; }
  engine::Matrix4x4 CameraPoseMatrix() override { return engine::Matrix4x4::identity; }
  LiveItem CameraRecord() override { return nullptr; }
  int points = 0, images = 0, infos = 0;

 private:
  // Images and infos share this path. The stored value is irrelevant; the item only has to be
  // non-null to count as present.
  static bool Take(int& queue, LiveItem& item) {
    if (queue == 0) return false;
    --queue;
    item = std::make_shared<int>(1);
    return true;
  }
};

class FakeViewport final : public IViewportRenderer {
 public:
  void RenderViews(const LiveItem& image, const LiveItem&, bool, const std::vector<DrawStep>& steps) override {
    // One number encodes the call: the count of draw steps, plus 10 when an image came along. So
    // 10 is an image without steps, and 1 is a single step without an image.
    renders.push_back(steps.size() + (image ? 10 : 0));
    for (const DrawStep& step : steps) step(commands);
  }
  void SetProjectionMaterial(const LiveItem&, const std::vector<LiveItem>& materials, const engine::Matrix4x4&) override {
    ++projections;
    projected = materials;
  }
  int projections = 0;
  std::vector<std::size_t> renders;
  std::vector<LiveItem> projected;
  RecordedCommandBuffer commands;
};

TEST_F(PageTrackerTest, AppRootTakesOneItemAFrameAndTellsWhetherTheStreamsLive) {
  const auto root = engine::GameObject::Create("root")->AddComponent<AppRoot>();
  auto live = std::make_shared<FakeLive>();
  auto renderers = std::make_shared<FakeViewport>();
  const auto cloud = engine::GameObject::Create("cloud")->AddComponent<test_support::RecordingPointCloudRenderer>();
  cloud->Material = engine::Material::Create("points");
  cloud->transform()->SetPosition(engine::Vector3(0.0f, 0.0f, 2.0f));
  root->Source = live;
  root->PointCloud = cloud;
  root->Viewport = renderers;
  root->TargetFrameRate = 50;
  // No frame runs before the two checks below, so the routine has to set Running and the frame
  // rate as soon as it is started.
  root->StartCoroutine(root->CreateStartupRoutine());
  EXPECT_TRUE(root->Running);
  EXPECT_EQ(engine::Application::targetFrameRate(), 50);

  live->points = 3;
  live->images = 2;
  live->infos = 1;
  engine::PlayerLoop::RunFrame(0.5);
  engine::PlayerLoop::RunFrame(0.5);
  engine::PlayerLoop::RunFrame(0.7);
  EXPECT_EQ(cloud->Messages.size(), 3u);
  // Arrivals at 0.5, 1.0 and 1.7 s: those of the last second remain.
  EXPECT_EQ(root->PointTimes, (std::deque<float>{1.0f, 1.7f}));
  EXPECT_EQ(renderers->renders, (std::vector<std::size_t>{10}));  // the second image had no information
  EXPECT_TRUE(root->IsLive());
  engine::PlayerLoop::RunFrame(1.0);  // one second after the last image and points: not live
  EXPECT_FALSE(root->IsLive());
  AppState::PointCloudMode = true;
  live->images = 1;
  engine::PlayerLoop::RunFrame(0.1);
  EXPECT_EQ(renderers->renders.back(), 1u);  // the point-cloud draw step, no image
  // Five frames have run by now, three before the liveness checks and two after, and the
  // projection material was set in each, even where nothing was rendered.
  EXPECT_EQ(renderers->projections, 5);
  ASSERT_EQ(renderers->projected.size(), 1u);
  EXPECT_EQ(renderers->projected[0].get(), cloud->Material.get());
  // The step places the cloud through its material and adds one indirect draw of its arguments.
  ASSERT_EQ(renderers->commands.IndirectDraws.size(), 1u);
  const IndirectDraw& draw = renderers->commands.IndirectDraws[0];
  EXPECT_EQ(draw.Matrix, engine::Matrix4x4::identity);
  EXPECT_EQ(draw.Material, cloud->Material);
  EXPECT_EQ(draw.Arguments, cloud->ArgumentBuffer());
  EXPECT_EQ(draw.Topology, 0);
  // The draw matrix stays identity because the position travels in the material instead; column 3
  // holds the translation, here the cloud's z of 2.
  EXPECT_EQ(cloud->Material->GetMatrix(IPointCloudRenderer::kObjectToWorldProperty).GetColumn(3),
            engine::Vector4(0.0f, 0.0f, 2.0f, 1.0f));
}

}  // namespace
}  // namespace appweave
