// Apply against the fake tracking service (its HTTP side on a loopback address of this test's
// own, free ports) through the real local-service client: the area PUT reaches the service,
// which keeps it, and 20 empty object frames verify it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/web/LocalServiceClient.h"
#include "tests/app/ui/browser/SetupPagesTestSupport.h"
#include "tests/app/web/LocalServiceTestFixture.h"

namespace appweave::browser {
namespace {

class CaptureAreaServiceTest : public CaptureAreaPageTest {
 protected:
  void SetUp() override {
    CaptureAreaPageTest::SetUp();
    service_ = test_support::StartLoopbackFake("127.0.0.61", {}, [](LocalServiceClientOptions client) {
      LocalServiceClientSeam::Install(std::make_shared<LocalServiceClient>(std::move(client)));
    });
  }
  void TearDown() override {
    LocalServiceConfig::SetHost("");
    CaptureAreaPageTest::TearDown();
    service_.reset();
  }
  static bool RunUntil(const std::function<bool()>& done) { return test_support::RunFramesUntil(done); }

  std::unique_ptr<fake_service::FakeHttpService> service_;
};

TEST_F(CaptureAreaServiceTest, TheServiceKeepsTheAppliedCornersAndEmptyFramesVerify) {
  page->Area = AreaRect{-1.0f, -0.5f, 2.0f, 1.5f, 0.5f};
  page->AreaHeight = 2.5f;
  // Editing: the accepted area clears the flag when the frames start to count.
  AppState::NavigationState.First = true;
  const engine::Coroutine run = page->StartCoroutine(page->CreateApplyRoutine());
  ASSERT_TRUE(RunUntil([&] { return service_->RequestCount("PUT /area") == 1; }));
  // The service now holds the corners in order and the origin on the centre line.
  const nlohmann::ordered_json body = service_->Body("/area");
  ASSERT_TRUE(RunUntil([&] { return controller->PendingWaits == 1 && !AppState::NavigationState.First; }));
  std::vector<std::vector<float>> corners;
  const std::string cornersKey(local_service_protocol::member::kCorners);
  ASSERT_TRUE(body.contains(cornersKey)) << body.dump();
  for (const auto& corner : body[cornersKey]) {
    if (corner.is_array() && corner.size() == 2) corners.push_back({corner[0].get<float>(), corner[1].get<float>()});
  }
  EXPECT_EQ(corners, (std::vector<std::vector<float>>{{-1.0f, 1.5f}, {-1.0f, -0.5f}, {2.0f, -0.5f}, {2.0f, 1.5f}}))
      << body.dump();
  for (int i = 0; i < 20; ++i) {
    controller->LatestFrame = std::make_shared<link::ObjsFrame>();
    engine::PlayerLoop::RunFrame(1.0 / 60.0);
  }
  ASSERT_TRUE(RunUntil([&] { return run.IsFinished(); }));
  EXPECT_TRUE(AppState::NavigationState.Second);
  EXPECT_TRUE(AppState::NavigationFlags.C);
  EXPECT_EQ(messages->posted.back().second, MessageKind::Success);
  EXPECT_EQ(controller->PendingWaits, 0);
}

}  // namespace
}  // namespace appweave::browser
