// The point-cloud view's start-up against a scripted local service: one attempt when everything
// answers, one attempt per second of real time otherwise, the remaining seconds handed to the
// connection request, and the time-out report.
#include "app/core/PointCloudViewController.h"

#include <gtest/gtest.h>

#include "app/core/AppState.h"
#include "app/core/LiveMaterialProperties.h"
#include "app/core/ViewSceneParts.h"
#include "app/core/ViewTexts.h"
#include "app/foundation/TransformUtil.h"
#include "platform/engine/base/QualitySettings.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/core/CoreTestSupport.h"
#include "tests/app/core/ViewTestSupport.h"

namespace appweave {
namespace {

using test_support::CoreTest;
using test_support::ScopedFakeService;

class PointCloudViewTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    service = engine::GameObject::Create("Service")->AddComponent<ServiceHostComponent>();
    view = engine::GameObject::Create("PointCloudView")->AddComponent<PointCloudViewController>();
    view->Service = service;
    const engine::Ref<engine::MeshRenderer> image = engine::GameObject::Create("Image")->AddComponent<engine::MeshRenderer>();
    image->SetSharedMaterials({engine::Material::Create("image")});
    view->ImageObject = image;
    pageHandler_ = PageTracker::AddPageChanged([this](const std::string& page) { pages.push_back(page); });
  }
  void TearDown() override {
    PageTracker::RemovePageChanged(pageHandler_);
    CoreTest::TearDown();
  }

  ScopedFakeService fake;
  engine::Ref<ServiceHostComponent> service;
  engine::Ref<PointCloudViewController> view;
  std::vector<std::string> pages;

 private:
  int pageHandler_ = 0;
};

TEST_F(PointCloudViewTest, AServiceThatAnswersConnectsWithoutWaiting) {
  engine::QualitySettings::SetVSyncCount(1);
  engine::PlayerLoop::RunFrame(0.02, 0.02);
  EXPECT_TRUE(view->Running);
  // The view paces its frames itself: no wait for the vertical blank.
  EXPECT_EQ(engine::QualitySettings::vSyncCount(), 0);
  EXPECT_EQ(fake->Routes(), (std::vector<std::string>{"probe", "/status", "/transform", "/camera"}));
  EXPECT_EQ(service->Host().EndpointD().Text, ViewTexts::kPointCloudStatus);
  ASSERT_EQ(fake->ConnectionTimeouts.size(), 1u);
  EXPECT_LE(fake->ConnectionTimeouts[0], 20.0f);
  EXPECT_GT(fake->ConnectionTimeouts[0], 19.0f);
  EXPECT_FALSE(TransformUtil::IsActive(view->ImageObject));
  // The image spans the four corners at +-100 m with the plain look.
  const engine::Material& material = *view->ImageObject->sharedMaterial();
  EXPECT_EQ(material.GetFloat(LiveMaterialProperties::kClipMinX), -100.0f);
  EXPECT_EQ(material.GetFloat(LiveMaterialProperties::kClipMaxZ), 100.0f);
  EXPECT_EQ(material.GetFloat(LiveMaterialProperties::kClipWidth), 100.0f);
  EXPECT_EQ(material.GetVector(SceneVisualSetup::kColourB), engine::Vector4(1, 1, 1, 1));
  EXPECT_EQ(material.GetFloat(SceneVisualSetup::kAlphaB), 1.0f);
  EXPECT_TRUE(messages->posted.empty());
}

TEST_F(PointCloudViewTest, AnotherIdentityRetriesOncePerSecondUntilTheDeadline) {
  fake->Respond = [](const ServiceRequestSpec& spec) {
    if (auto* const* probe = std::get_if<PrimaryServiceEndpoint*>(&spec.Endpoint)) (*probe)->AddressB = "someone else";
    return 1;
  };
  engine::PlayerLoop::RunFrame(0.1, 0.1);
  test_support::RunVirtualSeconds(5.0);
  const std::size_t afterFive = fake->Count("probe");
  EXPECT_GE(afterFive, 5u);
  EXPECT_LE(afterFive, 7u);
  test_support::RunVirtualSeconds(17.0);
  EXPECT_FALSE(view->Running);
  EXPECT_EQ(messages->Count(MessageKind::Error), 1u);
  EXPECT_EQ(PageTracker::SubPage, 1);
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages.back(), ViewTexts::kFailurePage);
  EXPECT_LE(fake->Count("probe"), 21u);
  EXPECT_EQ(fake->Count("/transform"), 0u);
}

TEST_F(PointCloudViewTest, LaterAttemptsGetOnlyTheSecondsThatRemain) {
  int cameraCalls = 0;
  fake->Respond = [&](const ServiceRequestSpec& spec) {
    if (auto* const* probe = std::get_if<PrimaryServiceEndpoint*>(&spec.Endpoint)) {
      (*probe)->AddressB = AppState::ServiceEndpoint.AddressB;
    }
    // The camera answers from the fourth attempt on.
    if (test_support::FakeLocalService::RouteOf(spec.Endpoint) == "/camera") return ++cameraCalls >= 4 ? 1 : 2;
    return 1;
  };
  engine::PlayerLoop::RunFrame(0.1, 0.1);
  test_support::RunVirtualSeconds(5.0);
  EXPECT_TRUE(view->Running);
  ASSERT_EQ(fake->ConnectionTimeouts.size(), 4u);
  for (std::size_t i = 1; i < fake->ConnectionTimeouts.size(); ++i) {
    EXPECT_LT(fake->ConnectionTimeouts[i], fake->ConnectionTimeouts[i - 1] - 0.9f);
  }
  EXPECT_EQ(messages->Count(MessageKind::Error), 0u);
}

// While running, each frame takes the newest object frame whole and notes the point-cloud
// messages of the last second: at 8 a second the window holds the newest and the eight before
// it (1 s back, inclusive).
TEST_F(PointCloudViewTest, RunningViewCountsPointFramesOfTheLastSecondAndKeepsTheNewestObjects) {
  engine::PlayerLoop::RunFrame(0.125, 0.125);
  ASSERT_TRUE(view->Running);
  ServiceHost& host = service->Host();
  link::PointCloudFrame cloud;
  cloud.set_point_count(0);
  for (int i = 0; i < 24; ++i) {
    host.AuxStream()->Enqueue(cloud);
    engine::PlayerLoop::RunFrame(0.125, 0.125);
  }
  EXPECT_EQ(view->RecentPointFrameTimes.size(), 9u);
  EXPECT_FALSE(view->LastObjectFrame);
  // Of two frames queued in one frame, the newer (with two objects) is kept.
  for (int objects = 1; objects <= 2; ++objects) {
    link::ObjsFrame frame;
    for (int id = 1; id <= objects; ++id) frame.add_objs()->set_obj_id(static_cast<unsigned>(id));
    host.ObjectFrames()->Enqueue(frame);
  }
  engine::PlayerLoop::RunFrame(0.125, 0.125);
  ASSERT_TRUE(view->LastObjectFrame);
  EXPECT_EQ(view->LastObjectFrame->objs_size(), 2);
  // Frames without new messages keep the same object and the same times.
  const auto kept = view->LastObjectFrame;
  engine::PlayerLoop::RunFrame(0.125, 0.125);
  EXPECT_EQ(view->LastObjectFrame, kept);
  EXPECT_EQ(view->RecentPointFrameTimes.size(), 9u);
}

}  // namespace
}  // namespace appweave
