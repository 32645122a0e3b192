// The capture-area set-up view against a scripted local service: the connection chain and its
// deadline, the optional check, the capture-area layout (outline, ground marker, camera and
// plane framing), the per-frame work, the view-mode reaction and the alignment upload.
#include "app/core/AreaSetupViewController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/core/AppState.h"
#include "app/core/LiveMaterialProperties.h"
#include "app/foundation/TransformUtil.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/core/CoreTestSupport.h"
#include "tests/app/core/RecordingPointCloudRenderer.h"
#include "tests/app/core/RecordingViewSceneObjects.h"
#include "tests/app/core/ViewTestSupport.h"

namespace appweave {
namespace {

using test_support::CoreTest;
using test_support::RecordingAreaBoxView;
using test_support::RecordingGroundRing;
using test_support::RecordingMarkerSpawner;
using test_support::RecordingPointCloudRenderer;
using test_support::ScopedFakeService;

constexpr float kTolerance = 1e-5f;  // metres

// Each part gets its own game object, so its transform and active flag can be checked without
// affecting another part.
template <class T>
engine::Ref<T> NewPart(const char* name) {
  return engine::GameObject::Create(name)->AddComponent<T>();
}

// Builds a fully wired view around recording parts and a scripted service. This SetUp runs no
// frame, so a test can still change AppState or replace the responder before its first RunFrame
// lets the view connect.
class AreaSetupViewTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    service = NewPart<ServiceHostComponent>("Service");
    view = NewPart<AreaSetupViewController>("AreaView");
    view->Service = service;
    pointCloud = NewPart<RecordingPointCloudRenderer>("PointCloud");
    pointCloud->Material = engine::Material::Create("points");
    view->PointCloud = pointCloud;
    markers = NewPart<RecordingMarkerSpawner>("Markers");
    ground = NewPart<RecordingGroundRing>("Ground");
    outline = NewPart<RecordingAreaBoxView>("Outline");
    view->Markers = markers;
    view->Ground = ground;
    view->Outline = outline;
    view->FrontCamera = NewPart<ViewCamera>("FrontCamera");
    view->SideCamera = NewPart<ViewCamera>("SideCamera");
    view->FloorPlane = engine::GameObject::Create("Floor");
    view->Renderer = NewPart<ViewportRendererStandIn>("Renderer");
    // A 4 m x 2 m area centred on service x = 1, z = 0.5.
    AreaEndpoint area;
    // The corners are in the service frame. Size comes back later as the outline height and the
    // clip width, and Values holds the centre, which the ground marker shows with x negated.
    area.Corners = {{-1.0f, -0.5f}, {3.0f, -0.5f}, {3.0f, 1.5f}, {-1.0f, 1.5f}};
    area.Size = 0.05f;
    area.Values = {1.0f, 0.5f};
    // The endpoint is reached through a pointer in the request, so the responder answers by
    // writing into it. The area is captured by value because the lambda is called after SetUp has
    // returned.
    fake->Respond = [area](const ServiceRequestSpec& spec) {
      // The probe has to echo the expected addresses. A status of 1 with a different address does
      // not count as a connection, as the deadline test shows.
      if (auto* const* probe = std::get_if<PrimaryServiceEndpoint*>(&spec.Endpoint)) {
        (*probe)->AddressA = AppState::ServiceEndpoint.AddressA;
        (*probe)->AddressB = AppState::ServiceEndpoint.AddressB;
      }
      // Filled on a Get only: on an upload the same endpoint carries the data being sent, which
      // must not be overwritten.
      if (auto* const* target = std::get_if<AreaEndpoint*>(&spec.Endpoint);
          target != nullptr && spec.Method == ServiceRequestMethod::Get) {
        **target = area;
      }
      // The view takes 1 as success. The alignment test returns 3 to make a request fail.
      return 1;
    };
  }

  // Declared first, so it is constructed before the references below and destroyed after them.
  ScopedFakeService fake;
  engine::Ref<ServiceHostComponent> service;
  engine::Ref<AreaSetupViewController> view;
  engine::Ref<RecordingPointCloudRenderer> pointCloud;
  engine::Ref<RecordingMarkerSpawner> markers;
  engine::Ref<RecordingGroundRing> ground;
  engine::Ref<RecordingAreaBoxView> outline;
};

struct FramingCase {
  const char* name;
  std::vector<engine::Vector3> points;
  float frontAspect, frontFar, sideAspect, sideFar;
  engine::Vector3 frontPosition, sidePosition, planePosition, planeScale;
};

TEST_F(AreaSetupViewTest, FramesCamerasAndPlaneToTheOutline) {
  const std::vector<FramingCase> cases = {
      {"centred", {{-1, 0, -2}, {1, 0, -2}, {1, 0, 2}, {-1, 0, 2}}, 5.0f, 4.2f, 10.0f, 2.2f,
       {0, 0, 2.1f}, {1.1f, 0, 0}, {0, 0.25f, 0}, {2, 1, 4}},
      {"shifted, unordered", {{6, 0, 1}, {2, 0, -1}, {6, 0, -1}, {2, 0, 1}, {4, 0, 0}}, 10.0f, 2.2f, 5.0f, 4.2f,
       {4, 0, 1.1f}, {6.1f, 0, 0}, {4, 0.25f, 0}, {4, 1, 2}},
  };
  for (const FramingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Moved away before each case, so x and z have to be rewritten to pass, while the height of
    // 0.25 has to survive the framing.
    view->FloorPlane->transform()->SetPosition({9, 0.25f, 9});
    view->FrameToOutline(c.points);
    const ViewCamera& front = *view->FrontCamera;
    const ViewCamera& side = *view->SideCamera;
    EXPECT_TRUE(front.Orthographic);
    EXPECT_NEAR(front.Aspect, c.frontAspect, kTolerance);
    EXPECT_NEAR(front.OrthographicSize, 0.2f, kTolerance);
    EXPECT_NEAR(front.NearClip, 0.01f, kTolerance);
    EXPECT_NEAR(front.FarClip, c.frontFar, kTolerance);
    EXPECT_TRUE(front.transform()->position() == c.frontPosition);
    // Looking back across the area: along -z for the front camera, -x for the side camera.
    EXPECT_TRUE(front.transform()->forward() == engine::Vector3(0, 0, -1));
    EXPECT_NEAR(side.Aspect, c.sideAspect, kTolerance);
    EXPECT_NEAR(side.FarClip, c.sideFar, kTolerance);
    EXPECT_TRUE(side.transform()->position() == c.sidePosition);
    EXPECT_TRUE(side.transform()->forward() == engine::Vector3(-1, 0, 0));
    EXPECT_TRUE(view->FloorPlane->transform()->position() == c.planePosition);
    EXPECT_TRUE(view->FloorPlane->transform()->localScale() == c.planeScale);
  }

  // Three points frame nothing.
  view->FrameToOutline(std::vector<engine::Vector3>{{-9, 0, -9}, {9, 0, -9}, {9, 0, 9}});
  // These are still the values of the second case. Framing the three points, which span 18 in x,
  // would have given an aspect of 18 / 0.4 = 45.
  EXPECT_NEAR(view->FrontCamera->Aspect, 10.0f, kTolerance);
  EXPECT_TRUE(view->FloorPlane->transform()->localScale() == engine::Vector3(4, 1, 2));
}

TEST_F(AreaSetupViewTest, FreshDataNeedsBothStreamsWithinTheLastSecond) {
  // Moves the clock ahead first, leaving room for stamps that lie up to 3 s in the past.
  engine::PlayerLoop::RunFrame(5.0, 5.0);
  const float now = engine::Time::time();
  struct Case {
    float frameAge, cloudAge;
    bool fresh;
  };
  // The limit is strict: an age of 0.99 s is fresh and exactly 1.0 s is not. The third and fourth
  // rows age one stream each, so a check that accepted either stream would fail them.
  for (const Case& c : {Case{0.0f, 0.0f, true}, Case{0.5f, 0.99f, true}, Case{1.0f, 0.0f, false},
                        Case{0.0f, 1.0f, false}, Case{3.0f, 3.0f, false}}) {
    view->FrameStamp = now - c.frameAge;
    view->PointCloudStamp = now - c.cloudAge;
    EXPECT_EQ(view->HasFreshData(), c.fresh) << c.frameAge << " / " << c.cloudAge;
  }
}

TEST_F(AreaSetupViewTest, ConnectsInOneAttemptAndLaysOutTheArea) {
  // One short frame carries the whole chain, since the scripted service accepts the first probe.
  engine::PlayerLoop::RunFrame(0.02, 0.02);
  ASSERT_TRUE(view->Running);
  // The chain, the check's closing transform read, then the mode watcher's first request.
  EXPECT_EQ(fake->Routes(),
            (std::vector<std::string>{"probe", "/transform", "/area", "/camera", "/transform", "/view_mode"}));
  // The connection timeout is set once, after the probe has matched; the deadline test expects no
  // entry at all.
  EXPECT_EQ(fake->ConnectionTimeouts.size(), 1u);
  EXPECT_EQ(fake->CheckCalls, 1);
  EXPECT_EQ(view->ViewMode, 1);

  // Outline in the engine frame (service x negated); ground marker at the centre, x mirrored.
  const std::vector<engine::Vector3> corners = view->Outline->GetPoints();
  ASSERT_EQ(corners.size(), 4u);
  // Service corner (3, -0.5) becomes (-3, 0, -0.5): x changes sign, z is kept and the outline lies
  // at height 0.
  EXPECT_TRUE(corners[1] == engine::Vector3(-3.0f, 0.0f, -0.5f));
  EXPECT_NEAR(view->Outline->GetHeight(), 0.05f, kTolerance);
  // The ground position is a 2D value whose y holds the z of the centre, so the centre (1, 0.5)
  // arrives as (-1, 0.5).
  EXPECT_NEAR(ground->Ground.x, -1.0f, kTolerance);
  EXPECT_NEAR(ground->Ground.y, 0.5f, kTolerance);
  // The front camera stands beyond the area's far edge (z = 1.5) in the middle of its x range.
  EXPECT_TRUE(view->FrontCamera->transform()->position() == engine::Vector3(-1.0f, 0.0f, 1.6f));
  EXPECT_TRUE(TransformUtil::IsActive(view->Outline));
  EXPECT_TRUE(TransformUtil::IsActive(view->Ground));
  EXPECT_TRUE(TransformUtil::IsActive(view->Renderer));
  EXPECT_EQ(messages->Count(MessageKind::Success), 1u);
  EXPECT_EQ(messages->Count(MessageKind::Error), 0u);
}

TEST_F(AreaSetupViewTest, AnotherServiceVersionFailsOnlyAtTheDeadline) {
  // The request itself succeeds with status 1 and just the address differs, so the view has to
  // judge the content of the answer and not its status.
  fake->Respond = [](const ServiceRequestSpec& spec) {
    if (auto* const* probe = std::get_if<PrimaryServiceEndpoint*>(&spec.Endpoint)) (*probe)->AddressA = "9.9.9";
    return 1;
  };
  engine::PlayerLoop::RunFrame(0.1, 0.1);
  // The clock stands at about 19.1 s here and at 21.1 s after the next run, which places the
  // deadline between the two checks.
  test_support::RunVirtualSeconds(19.0);
  EXPECT_EQ(messages->Count(MessageKind::Error), 0u) << "no early stop";
  test_support::RunVirtualSeconds(2.0);
  EXPECT_FALSE(view->Running);
  EXPECT_EQ(PageTracker::SubPage, 1);
  EXPECT_EQ(messages->Count(MessageKind::Error), 1u);
  // One probe per second of real time, nothing after a failed probe.
  EXPECT_GE(fake->Count("probe"), 19u);
  // The range leaves room for a probe more or less at either end of the wait.
  EXPECT_LE(fake->Count("probe"), 21u);
  EXPECT_EQ(fake->Count("/transform"), 0u);
  EXPECT_TRUE(fake->ConnectionTimeouts.empty());
}

TEST_F(AreaSetupViewTest, CheckIsSkippedInAlternateInputModeAndOnlyReportsWhenItFails) {
  // Set before the first frame, because the view reads the mode while it connects.
  AppState::AlternateInputMode = true;
  engine::PlayerLoop::RunFrame(0.02, 0.02);
  EXPECT_TRUE(view->Running);
  EXPECT_EQ(view->ViewMode, 0);
  EXPECT_EQ(fake->CheckCalls, 0);

  // A second view whose check is never confirmed still starts; the failure is only reported.
  AppState::AlternateInputMode = false;
  fake->CheckPasses = false;
  fake->CheckStatus.clear();
  // The first view has already been through its connection chain, so a new one is needed to run
  // the check. It shares the other view's parts.
  const engine::Ref<AreaSetupViewController> second = NewPart<AreaSetupViewController>("SecondView");
  second->Service = view->Service;
  second->PointCloud = view->PointCloud;
  second->Markers = view->Markers;
  second->Ground = view->Ground;
  second->Outline = view->Outline;
  second->FrontCamera = view->FrontCamera;
  second->SideCamera = view->SideCamera;
  second->FloorPlane = view->FloorPlane;
  second->Renderer = view->Renderer;
  // Drops the messages of the first view so that the counts below belong to the second.
  messages->posted.clear();
  engine::PlayerLoop::RunFrame(0.02, 0.02);
  EXPECT_TRUE(second->Running);
  // The counter was not reset. It was 0 after the first view, so this one call comes from the
  // second.
  EXPECT_EQ(fake->CheckCalls, 1);
  EXPECT_EQ(messages->Count(MessageKind::Error), 1u);
  EXPECT_EQ(messages->Count(MessageKind::Success), 0u);
}

TEST_F(AreaSetupViewTest, PerFrameWorkTakesTheNewestMessagesAndFollowsTheViewMode) {
  engine::PlayerLoop::RunFrame(0.02, 0.02);
  ASSERT_TRUE(view->Running);
  ServiceHost& host = service->Host();
  // Point clouds at 30 per second for 3 s: the one-second window settles at about 30 entries.
  link::PointCloudFrame cloud;
  cloud.set_point_count(1);
  cloud.set_scale(100.0f);
  // The length is passed explicitly because the data contains zero bytes; without it the string
  // would end before the first of them.
  cloud.set_packed_data(std::string("\x64\x00\xc8\x00\x2c\x01\x00\x00", 8));
  // Each message is queued and consumed within its own frame, so the renderer receives all 90.
  for (int i = 0; i < 90; ++i) {
    host.AuxStream()->Enqueue(cloud);
    engine::PlayerLoop::RunFrame(1.0 / 30.0, 1.0 / 30.0);
  }
  // Without pruning the list would hold 90 times. The bounds allow for rounding at the edge of the
  // window.
  EXPECT_GE(view->PointCloudTimes.size(), 29u);
  EXPECT_LE(view->PointCloudTimes.size(), 32u);
  ASSERT_EQ(pointCloud->Messages.size(), 90u);
  EXPECT_EQ(pointCloud->Messages.back().packed_data(), cloud.packed_data());

  // The newest of several queued frames is synced.
  link::ObjsFrame older;
  older.add_objs()->set_obj_id(1);
  link::ObjsFrame newer;
  // The two frames differ in their number of objects, so a size of 2 below shows that the later
  // one was taken.
  newer.add_objs()->set_obj_id(1);
  newer.add_objs()->set_obj_id(2);
  host.ObjectFrames()->Enqueue(older);
  host.ObjectFrames()->Enqueue(newer);
  engine::PlayerLoop::RunFrame(0.02, 0.02);
  ASSERT_TRUE(view->LatestFrame);
  EXPECT_EQ(view->LatestFrame->objs_size(), 2);

  // Mode 1 shows the renderer with the lifted highlight; mode 0 hides it every frame; any other
  // value leaves its visibility alone with plain colours.
  const engine::Material& material = *view->PointCloud->Material;
  EXPECT_TRUE(TransformUtil::IsActive(view->Renderer));
  EXPECT_NEAR(material.GetFloat(SceneVisualSetup::kAlphaA), 0.25f, kTolerance);
  // The mode is written directly, so the reaction is tested apart from the check that normally
  // leads to it.
  view->ViewMode = 0;
  engine::PlayerLoop::RunFrame(0.02, 0.02);
  EXPECT_FALSE(TransformUtil::IsActive(view->Renderer));
  EXPECT_NEAR(material.GetFloat(SceneVisualSetup::kAlphaB), 0.0f, kTolerance);
  view->ViewMode = 7;
  // Mode 0 has left the renderer hidden. It is shown by hand so that the next frame would reveal a
  // mode 7 that still hides it.
  view->Renderer->gameObject()->SetActive(true);
  engine::PlayerLoop::RunFrame(0.02, 0.02);
  EXPECT_TRUE(TransformUtil::IsActive(view->Renderer));
  EXPECT_NEAR(material.GetFloat(SceneVisualSetup::kAlphaA), 1.0f, kTolerance);
  // The outline (service x -1..3, z -0.5..1.5) in the engine frame, with its width.
  EXPECT_NEAR(material.GetFloat(LiveMaterialProperties::kClipMinX), -3.0f, kTolerance);
  // Negating x swaps the two ends: service x = 3 becomes the minimum -3, and service x = -1
  // becomes the maximum 1.
  EXPECT_NEAR(material.GetFloat(LiveMaterialProperties::kClipMaxX), 1.0f, kTolerance);
  EXPECT_NEAR(material.GetFloat(LiveMaterialProperties::kClipMinZ), -0.5f, kTolerance);
  EXPECT_NEAR(material.GetFloat(LiveMaterialProperties::kClipWidth), 0.05f, kTolerance);
}

TEST_F(AreaSetupViewTest, ViewFlagsDriveTheModeRequestMarkersAndOutlineColour) {
  engine::PlayerLoop::RunFrame(0.02, 0.02);
  ASSERT_TRUE(view->Running);
  EXPECT_EQ(fake->Count("/view_mode"), 1u);  // the watcher's first value
  EXPECT_FALSE(TransformUtil::IsActive(view->Markers));

  AppState::NavigationState.First = false;
  // Two frames give the watcher time to notice the changed flag and send its request.
  engine::PlayerLoop::RunFrames(2, 0.02);
  EXPECT_EQ(fake->Count("/view_mode"), 2u);
  EXPECT_FALSE(service->Host().EndpointF().First);
  EXPECT_TRUE(TransformUtil::IsActive(view->Markers));
  EXPECT_EQ(markers->Look, IMarkerSpawner::kSecondLook);
  // The outline is red while the second flag is off and turns green below once it is on.
  EXPECT_TRUE(outline->StartColour() == engine::Color(1, 0, 0, 1));

  // The first flag stays off, so the third request is caused by the second flag alone.
  AppState::NavigationState.Second = true;
  engine::PlayerLoop::RunFrames(2, 0.02);
  EXPECT_EQ(fake->Count("/view_mode"), 3u);
  EXPECT_TRUE(outline->StartColour() == engine::Color(0, 1, 0, 1));
}

TEST_F(AreaSetupViewTest, AlignmentSendsThePoseAndReportsEachFailure) {
  engine::PlayerLoop::RunFrame(0.02, 0.02);
  ASSERT_TRUE(view->Running);
  const engine::Ref<engine::Transform> cloud = view->PointCloud->transform();
  AreaSetupViewController::Alignment alignment;
  alignment.Corners = {engine::Vector2(-2, -2), engine::Vector2(2, -2), engine::Vector2(2, 2), engine::Vector2(-2, 2)};
  // Two separate settings share this vector: x becomes the area's Number (3) and y its Size
  // (0.07), as the checks after the loop show.
  alignment.AreaValues = engine::Vector2(3.0f, 0.07f);
  alignment.Centre = engine::Vector2(0.25f, 0.75f);

  struct Case {
    const char* name;
    std::string failingRoute;  // empty: nothing fails
    bool expected;
    int page;
  };
  // The two failures differ in the page: a failed area upload leaves the user where they are,
  // while a failed transform upload moves to sub-page 1.
  const std::vector<Case> cases = {{"all succeed", "", true, 0},
                                   {"area upload fails", "/area", false, 0},
                                   {"transform upload fails", "/transform", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Page, messages and cloud pose are set again for each case, because the previous run changes
    // them.
    PageTracker::SubPage = 0;
    messages->posted.clear();
    cloud->SetLocalPosition({0.5f, 0.0f, 0.0f});
    cloud->SetLocalRotation(engine::Quaternion::Euler(0.0f, 90.0f, 0.0f));
    std::array<float, 16> sent{};
    // The lambda refers to locals of this iteration, so the frames that use it have to run before
    // the iteration ends.
    fake->Respond = [&](const ServiceRequestSpec& spec) {
      const std::string route = test_support::FakeLocalService::RouteOf(spec.Endpoint);
      if (route == "/transform" && spec.Method == ServiceRequestMethod::Put) {
        // Copied before the status is returned, so the matrix can be checked even when this upload
        // is the one that fails.
        sent = (*std::get_if<TransformEndpoint*>(&spec.Endpoint))->Matrix;
      }
      return route == c.failingRoute && spec.Method == ServiceRequestMethod::Put ? 3 : 1;
    };
    // Empty until the callback runs, which keeps "never reported" apart from "reported false".
    std::optional<bool> done;
    view->StartCoroutine(AreaSetupViewController::CreateAlignRoutine(view, alignment, [&](bool ok) { done = ok; }));
    engine::PlayerLoop::RunFrames(3, 0.02);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(*done, c.expected);
    EXPECT_EQ(messages->Count(MessageKind::Error), c.expected ? 0u : 1u);
    EXPECT_EQ(PageTracker::SubPage, c.page);
    // The service frame mirrors x: translation -0.5, a quarter turn about y the other way round.
    EXPECT_NEAR(sent[3], -0.5f, kTolerance);
    // The matrix is stored row by row, so index 3 is the x translation and index 2 is row 0,
    // column 2. A 90 degree turn about y puts sin 90 = 1 there, and mirroring x negates it to -1.
    EXPECT_NEAR(sent[2], -1.0f, kTolerance);
    // The local pose is cleared once the transform upload has succeeded, even if the area upload
    // fails. A failed transform upload keeps the pose, so the adjustment is not lost.
    if (c.failingRoute != "/transform") {
      EXPECT_TRUE(cloud->localPosition() == engine::Vector3(0, 0, 0));
      EXPECT_TRUE(cloud->localRotation() == engine::Quaternion::identity);
    }
  }
  const AreaEndpoint& area = service->Host().Area();
  ASSERT_EQ(area.Corners.size(), 4u);
  // The alignment corners are uploaded as given: (2, -2) keeps its x of 2, unlike the downloaded
  // outline, whose x is negated.
  EXPECT_FLOAT_EQ(area.Corners[1][0], 2.0f);
  EXPECT_EQ(area.Number, 3);
  EXPECT_FLOAT_EQ(area.Size, 0.07f);
  EXPECT_EQ(area.Values, (std::vector<float>{0.25f, 0.75f}));
  EXPECT_TRUE(view->Markers->transform()->position() == engine::Vector3(0, 0, 0.75f));
}

}  // namespace
}  // namespace appweave
