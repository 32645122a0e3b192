#include "tests/app/core/StudioTestSupport.h"

#include <cstring>

#include "app/bridges/DeviceBridgesInstall.h"
#include "app/core/AppState.h"
#include "app/core/PlatformVariantSet.h"
#include "app/core/ServiceConnectScope.h"
#include "app/core/TakeDetails.h"
#include "app/core/Workspace.h"
#include "app/core/seams/StudioSeams.h"
#include "app/tracking/CameraImageSubscriber.h"
#include "app/tracking/HandInputComponent.h"
#include "app/tracking/ObjsFrameSubscriber.h"
#include "app/tracking/ServiceHost.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/render/LineRenderer.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/core/RecordingPointCloudRenderer.h"
#include "tests/app/core/RecordingViewSceneObjects.h"

namespace appweave::test_support {

// The layout is 55 joint positions of three floats from 0, 55 orientations of six from 165, two
// blocks of three floats a joint from 495 and 660, the pair at 825, and 54 offsets of three from
// 827. The last offset ends at 827 + 162 = 989.
std::string SolvedMotion(engine::Vector3 root, engine::Vector2 pair, engine::Vector3 a, engine::Vector3 b,
                         std::size_t floats) {
  std::vector<float> v(MainController::MotionWidth, 0.0f);
  for (std::size_t j = 0; j < 55; ++j) {
    v[3 * j] = root.x;
    v[3 * j + 1] = root.y + static_cast<float>(j) / 100.0f;
    v[3 * j + 2] = root.z;
    // The two axes are interleaved by component, so the default axes give 1, 0, 0, 1, 0, 0. Joint
    // 10 starts at 165 + 60 = 225.
    const std::size_t k = 165 + 6 * j;
    v[k] = a.x;
    v[k + 1] = b.x;
    v[k + 2] = a.y;
    v[k + 3] = b.y;
    v[k + 4] = a.z;
    v[k + 5] = b.z;
    v[495 + 3 * j] = 1.0f;
    v[660 + 3 * j + 2] = 2.0f;
  }
  v[825] = pair.x;
  v[826] = pair.y;
  // There is one offset fewer than there are joints. Offset 10 is (0.1, 0.005, -0.1).
  for (std::size_t j = 0; j < 54; ++j) {
    v[827 + 3 * j] = static_cast<float>(j) / 100.0f;
    v[828 + 3 * j] = 0.005f;
    v[829 + 3 * j] = -static_cast<float>(j) / 100.0f;
  }
  // Resizing comes after the writes above, which need the full width. A smaller count cuts the
  // tail off, a larger one pads it with 0.25.
  v.resize(floats, 0.25f);
  std::string bytes(v.size() * sizeof(float), '\0');
  std::memcpy(bytes.data(), v.data(), bytes.size());
  return bytes;
}

link::ObjEntry* AddEntry(link::ObjsFrame& frame, std::int32_t state, bool flagged, std::string motion) {
  link::ObjEntry* entry = frame.add_objs();
  // The entry is already counted here, so ids start at 1. The returned pointer belongs to the
  // frame.
  entry->set_obj_id(static_cast<std::uint32_t>(frame.objs_size()));
  entry->set_state(static_cast<link::ObjState>(state));
  entry->set_has_motion(flagged);
  if (flagged) entry->set_motion(motion.empty() ? SolvedMotion({0, 0, 0}, {0, 0}) : std::move(motion));
  return entry;
}

link::ObjsFrame Frame(std::uint32_t id, std::int32_t state, bool flagged, engine::Vector2 pair) {
  link::ObjsFrame frame;
  frame.set_frame_id(id);
  AddEntry(frame, state, flagged, flagged ? SolvedMotion({0, 0, 0}, pair) : std::string());
  return frame;
}

// The member initializers have already captured the previous seams when this body runs, so
// installing here cannot lose them.
ScopedDeviceBridges::ScopedDeviceBridges() { InstallDeviceBridges(); }

ScopedDeviceBridges::~ScopedDeviceBridges() {
  DeviceBridgeFactorySeam::Install(factory_);
  StoreRangeSeam::Install(range_);
}

void StudioTest::SetUp() {
  CoreTest::SetUp();
  TelemetryClosing::Reset();
  // Not part of the state's reset; other tests change it.
  AppState::TrackingGraceSeconds = 1.0f;
  OscStreamSeam::Install(osc);
  service = engine::GameObject::Create("Service")->AddComponent<ServiceHostComponent>(
      ServiceHostOptions{Folder() + "/cache", {}, -1});
  auto studio = engine::GameObject::Create("Studio");
  controller = studio->AddComponent<MainController>();
  controller->Service = service;
  controller->Renderer = engine::GameObject::Create("Renderer")->AddComponent<ViewportRendererStandIn>();
  controller->ContactMarkers = engine::GameObject::Create("Contacts")->AddComponent<PairMarkerStandIn>();
  controller->Markers = engine::GameObject::Create("Markers")->AddComponent<RecordingMarkerSpawner>();
  controller->SkeletonLines = engine::GameObject::Create("Outline")->AddComponent<RecordingAreaBoxView>();
  controller->SkeletonLines->gameObject()->AddComponent<engine::LineRenderer>();
  controller->OverlayHolder = engine::GameObject::Create("Overlay");
  controller->OverlayHolder->AddComponent<BoneOverlayStandIn>();
  controller->OverlayHolder->AddComponent<PoseOverlayDrawerStandIn>();
  controller->OverlayRoot = engine::GameObject::Create("Views");
  controller->ProjectionMaterial = engine::Material::Create("Projection");
  controller->AuxObject = engine::GameObject::Create("PointCloud")->AddComponent<RecordingPointCloudRenderer>();
  controller->AuxObject->Material = engine::Material::Create("Projection");
  controller->MarkerToggle = engine::GameObject::Create("Toggle")->AddComponent<RecordingGroundRing>();
  controller->CameraController = engine::GameObject::Create("Camera")->AddComponent<RecordingOrbitCamera>();
  controller->DeviceBridges = engine::GameObject::Create("Bridges")->AddComponent<PlatformVariantSet>();
  // The hand input the bridges are wired to at start listens on an ephemeral port and announces
  // nothing, so that tests running side by side never meet on the protocol's ports.
  HandInputController& hands =
      controller->DeviceBridges->gameObject()->AddComponent<HandInputComponent>()->Controller();
  hands.HandPort = 0;
  hands.AdvertiseEnabled = false;
  hands.FeedbackEnabled = false;
  BeforeStart();
  // The service host's subscribers are made by its start message.
  engine::PlayerLoop::RunFrame(0.0, 0.0);
}

// The loop and the scene are reset first, while the OSC seam and the core state are still in place
// for anything that ends with them.
void StudioTest::TearDown() {
  engine::PlayerLoop::Reset();
  engine::SceneManager::Reset();
  OscStreamSeam::Install(nullptr);
  TelemetryClosing::Reset();
  CoreTest::TearDown();
}

void StudioTest::Feed(const link::ObjsFrame& frame) {
  ObjsFrameSubscriber* frames = Host().ObjectFrames();
  const std::string bytes = frame.SerializeAsString();
  // The recorder and the queue get the same frame, recorded first, so the store already holds it
  // when the controller takes it from the queue.
  frames->Recorder().WriteRecord(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  frames->Enqueue(frame);
}

bool StudioTest::RunUntil(const std::function<bool()>& done, double maxSeconds, double dt) {
  // The condition is tested before each frame, so one that already holds runs no frame, and once
  // more after the last. With 0.5 seconds and a dt of 0.1 up to six frames run. A dt of zero would
  // never end the loop.
  for (double t = 0.0; t <= maxSeconds; t += dt) {
    if (done()) return true;
    engine::PlayerLoop::RunFrame(dt, dt);
  }
  return done();
}

void StudioTest::ReachReady() {
  auto profile = std::make_shared<TakeDetails>();
  profile->Name = "Ann";
  profile->Selected = true;
  AppState::CurrentWorkspace->TakeDetailsList.push_back(profile);
  // A failed ASSERT leaves this helper but not the test that called it; the test goes on unless it
  // checks for a fatal failure itself.
  ASSERT_TRUE(RunUntil([&] { return controller->Connection() != nullptr && controller->Connection()->Result->IsDone(); }, 2.0));
  ASSERT_TRUE(controller->Connection()->Result->Value());
  Feed(Frame(nextFrameId++, 3));
  ASSERT_TRUE(RunUntil([&] { return controller->Mode == 1; }, 1.0));
}

void StudioTest::RecordOneFrameTake() {
  controller->RequestRecord = true;
  ASSERT_TRUE(RunUntil([&] { return controller->Mode == 4; }, 0.5));
  Feed(Frame(nextFrameId++, 3));
  // Gives the controller one frame to take in the fed data before the stop is requested.
  engine::PlayerLoop::RunFrame(0.1, 0.1);
  controller->RequestStopRecording = true;
  ASSERT_TRUE(RunUntil([&] { return controller->Mode == 1; }, 0.5));
}

}  // namespace appweave::test_support
