// Apply against the fake tracking service (its HTTP side on a loopback address of this test's
// own, free ports) through the real local-service client: the area PUT reaches the service,
// which keeps it, and 20 empty object frames verify it: first handed to the controller, then the
// fake's own synthetic frames with no objects, published on its object stream and taken by the
// view controller's per-frame intake from the service host's subscriber.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <zmq.hpp>

#include "app/tracking/LocalServiceConfig.h"
#include "app/ui/browser/SetupTexts.h"
#include "app/web/LocalServiceClient.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/ui/UiScriptDriver.h"
#include "tests/app/ui/browser/SetupPagesTestSupport.h"
#include "tests/app/web/LocalServiceTestFixture.h"
#include "tools/fake_tracking_service/SyntheticFrames.h"

namespace appweave::browser {
namespace {

constexpr const char* kServiceAddress = "127.0.0.61";

// The corners (x, z) the fake keeps from its last area PUT, in the order sent.
std::vector<std::vector<float>> KeptCorners(const nlohmann::ordered_json& body) {
  std::vector<std::vector<float>> corners;
  const std::string key(local_service_protocol::member::kCorners);
  if (!body.contains(key)) return corners;
  for (const auto& corner : body[key]) {
    if (corner.is_array() && corner.size() == 2) corners.push_back({corner[0].get<float>(), corner[1].get<float>()});
  }
  return corners;
}

class CaptureAreaServiceTest : public CaptureAreaPageTest {
 protected:
  void SetUp() override {
    CaptureAreaPageTest::SetUp();
    service_ = test_support::StartLoopbackFake(kServiceAddress, {}, [](LocalServiceClientOptions client) {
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
  EXPECT_EQ(KeptCorners(body),
            (std::vector<std::vector<float>>{{-1.0f, 1.5f}, {-1.0f, -0.5f}, {2.0f, -0.5f}, {2.0f, 1.5f}}))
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

// The area set-up view with its start-up left out (the test connects the service host itself)
// and its per-frame work as it is: each frame it takes the newest object frame from the host's
// object subscriber.
class IntakeOnlyAreaView final : public AreaSetupViewController {
 protected:
  void Awake() override {}
  void Start() override {}
};

// The fake service's object stream: its synthetic frames, with no object in them (the service
// run with --objects 0), one a call, on a free port of the service's address.
class EmptyFrameStream {
 public:
  EmptyFrameStream() : socket_(context_, zmq::socket_type::pub) {
    socket_.set(zmq::sockopt::linger, 0);
    socket_.bind(std::string("tcp://") + kServiceAddress + ":*");
    const std::string endpoint = socket_.get(zmq::sockopt::last_endpoint);
    port_ = std::stoi(endpoint.substr(endpoint.rfind(':') + 1));
    options_.Objects = 0;
  }
  int Port() const { return port_; }
  void Publish() {
    ++sent_;
    const std::string bytes = fake_service::MakeObjsFrame(sent_, sent_, options_).SerializeAsString();
    socket_.send(zmq::buffer(bytes), zmq::send_flags::dontwait);
  }

 private:
  zmq::context_t context_;
  zmq::socket_t socket_;
  int port_ = 0;
  std::uint32_t sent_ = 0;
  fake_service::SynthesisOptions options_;
};

class CaptureAreaStreamTest : public CaptureAreaServiceTest {
 protected:
  engine::Ref<AreaSetupViewController> NewController() override {
    return NewSceneObject<IntakeOnlyAreaView>("AreaView");
  }
  void SetUp() override {
    CaptureAreaServiceTest::SetUp();
    // As the view's start-up does once the service answers: the host's subscribers made on the
    // service's address (its object stream on the fake's port) and started.
    LocalServiceConfig::SetStreamPort(LinkStream::ObjsFrame, stream_.Port());
    ServiceHost& host = controller->Service->Host();
    host.OnStart();
    host.StartSubscribers();
  }
  void TearDown() override {
    controller->Service->Host().Shutdown();
    LocalServiceConfig::SetStreamPort(LinkStream::ObjsFrame, 0);
    CaptureAreaServiceTest::TearDown();
  }
  // Frames of 1/60 s, each after one frame published, until done() or about 10 s of wall time.
  bool RunPublishingUntil(const std::function<bool()>& done) {
    return RunUntil([&] {
      stream_.Publish();
      return done();
    });
  }

  EmptyFrameStream stream_;
};

TEST_F(CaptureAreaStreamTest, TheFakesEmptyFramesThroughTheViewsIntakeVerifyAnAppliedArea) {
  page->Area = AreaRect{-1.0f, -0.5f, 2.0f, 1.5f, 0.5f};
  page->AreaHeight = 2.5f;
  // Editing (the introduction hidden, the apply button in reach); the stream flows before the
  // apply: the intake already holds one of its frames.
  AppState::NavigationState.First = true;
  ASSERT_TRUE(RunPublishingUntil([&] { return controller->LatestFrame != nullptr; }));
  EXPECT_EQ(controller->LatestFrame->objs_size(), 0);
  const engine::LogCapture log(true);
  ASSERT_TRUE(engine::UiScriptDriver::Click(SetupTexts::kApplyButton));
  ASSERT_TRUE(RunPublishingUntil([&] { return service_->RequestCount("PUT /area") == 1; }));
  EXPECT_EQ(KeptCorners(service_->Body("/area")),
            (std::vector<std::vector<float>>{{-1.0f, 1.5f}, {-1.0f, -0.5f}, {2.0f, -0.5f}, {2.0f, 1.5f}}));
  ASSERT_TRUE(RunPublishingUntil([&] { return AppState::NavigationFlags.C; }));
  EXPECT_TRUE(AppState::NavigationState.Second);
  EXPECT_FALSE(AppState::NavigationState.First);
  EXPECT_EQ(messages->posted.back(), std::make_pair(std::string(SetupTexts::kVerified), MessageKind::Success));
  // Twenty frames counted, none with an object in it.
  std::string counts(SetupTexts::kVerifyCountsLog);
  for (int i = 0; i < 20; ++i) counts += " 0";
  EXPECT_TRUE(log.Contains(engine::LogType::Log, counts));
  EXPECT_EQ(controller->PendingWaits, 0);
  EXPECT_TRUE(page->ApplyButton().enabledSelf());
}

}  // namespace
}  // namespace appweave::browser
