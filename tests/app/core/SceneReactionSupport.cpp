/*
 * Builds the scene in which the main controller's reactions are tested one at a time. SetUp
 * creates a disabled controller with recording fakes as its view objects, tests make frames with
 * MakeFrame and put them into the controller's slots with File, and Step lets started routines
 * advance. Whatever the reactions send or set stays in the fakes for the test to read. TearDown
 * undoes the global state that SetUp touches, so the tests do not affect each other.
 */
#include "tests/app/core/SceneReactionSupport.h"

#include <cstring>

#include "app/core/CaptureAreaOutline.h"
#include "app/core/ViewSceneParts.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/core/RecordingPointCloudRenderer.h"
#include "tests/app/core/RecordingViewSceneObjects.h"
#include "tests/app/core/StudioTestSupport.h"

namespace appweave::test_support {

void RecordingStreamer::SendPointCloud(std::span<const engine::Vector3> points, std::int32_t identifier) {
  // A failing send throws before anything is recorded, so clouds holds just the sends that went
  // through.
  if (failSends) throw std::runtime_error("no open client");
  clouds.push_back({std::vector<engine::Vector3>(points.begin(), points.end()), identifier});
}

std::string RecordingStreamer::AppendStatusText(std::string& builder) {
  // The long text goes into the caller's builder and the short one is returned, so a test can tell
  // which of them a reaction used.
  builder += statusLines;
  return shortStatus;
}

std::string PackFloats(const std::vector<float>& values) {
  std::string bytes(values.size() * sizeof(float), '\0');
  // Copies the floats in the machine's byte order; a box of four values gives 16 bytes. An empty
  // vector may have a null data pointer, which memcpy must not get even for zero bytes.
  if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

link::ObjsFrame MakeFrame(const std::vector<ObjectSpec>& objects) {
  // The counter lives as long as the process, so frames differ in id across tests too. Tests
  // should not expect a particular id.
  static std::uint32_t frameId = 0;
  link::ObjsFrame frame;
  frame.set_frame_id(++frameId);
  for (const ObjectSpec& spec : objects) {
    link::ObjEntry* entry =
        AddEntry(frame, spec.State, spec.Flagged, spec.Flagged ? SolvedMotion(spec.Root, {0, 0}) : std::string());
    entry->set_obj_kind(spec.Quality);
    // An empty box or point list leaves its field unset, so a reaction sees it as absent and not
    // as zero-length data.
    if (!spec.Box.empty()) entry->mutable_contour()->set_bbox(PackFloats(spec.Box));
    if (!spec.Points.empty()) entry->set_points(PackFloats(spec.Points));
  }
  return frame;
}

void SceneReactionTest::SetUp() {
  CoreTest::SetUp();
  CaptureAreaOutline::ShowAreaOutline = false;
  ViewportRenderFeature::Instance().reset();
  // The seam is installed before the controller is created, so that the controller's streamer
  // comes from the recording fake that Streamer() casts to.
  OscStreamSeam::Install(osc);
  // The controller first: objects are destroyed in creation order, and the controller's clean-up
  // still reaches the service host's subscribers.
  controller = engine::GameObject::Create("Studio")->AddComponent<MainController>();
  service = engine::GameObject::Create("Service")->AddComponent<ServiceHostComponent>(
      ServiceHostOptions{Folder() + "/cache", {}, -1});
  // A disabled behaviour gets no Start or Update but still hosts routines: the reactions under
  // test are started by hand and nothing else changes the controller's state.
  controller->SetEnabled(false);
  controller->Renderer = engine::GameObject::Create("Renderer")->AddComponent<ViewportRendererStandIn>();
  controller->Renderer->FrameLines = engine::GameObject::Create("FrameLines")->AddComponent<LineGroupStandIn>();
  controller->Markers = engine::GameObject::Create("Markers")->AddComponent<RecordingMarkerSpawner>();
  const auto lines = engine::GameObject::Create("Outline");
  controller->SkeletonLines = lines->AddComponent<RecordingAreaBoxView>();
  // The line renderer must sit on the same object as the box view, whose LineTemplate looks it up
  // with GetComponent.
  lineTemplate = lines->AddComponent<engine::LineRenderer>();
  lines->SetActive(false);
  controller->MarkerToggle = engine::GameObject::Create("Toggle")->AddComponent<RecordingGroundRing>();
  controller->CameraController = engine::GameObject::Create("Camera")->AddComponent<RecordingOrbitCamera>();
  controller->AuxObject = engine::GameObject::Create("PointCloud")->AddComponent<RecordingPointCloudRenderer>();
  controller->OverlayRoot = engine::GameObject::Create("Overlay");
  controller->Service = service;
  // The service host's start message makes its subscribers.
  engine::PlayerLoop::RunFrame(0.0, 0.0);
}

void SceneReactionTest::TearDown() {
  // The slots are released while the controller still exists. The scene goes next, and the OSC
  // seam is taken away after it, so objects being destroyed can still reach it.
  ClearSlots();
  engine::PlayerLoop::Reset();
  engine::SceneManager::Reset();
  OscStreamSeam::Install(nullptr);
  CaptureAreaOutline::ShowAreaOutline = false;
  ViewportRenderFeature::Instance().reset();
  CoreTest::TearDown();
}

void SceneReactionTest::File(const link::ObjsFrame& frame) {
  FrameSlot slot = MainController::BuildSlot(std::make_shared<const link::ObjsFrame>(frame));
  // Each filed slot is one unit later than the last (1, 2, 3), so the latest one is the newest
  // whatever its state.
  slot.ArrivalTime = ++clock;
  FrameSlot& target = controller->Slots[slot.GetFirstObjectState()];
  // The old slot's poses must be released before the assignment, which would otherwise drop them
  // unreleased.
  if (target.Poses) target.Release();
  target = slot;
}

void SceneReactionTest::ClearSlots() {
  // Without a controller there are no slots to clear, as when SetUp ended before creating it.
  if (!controller) return;
  for (auto& [state, slot] : controller->Slots) {
    if (slot.Poses) slot.Release();
    // The states stay as keys in the map, each with an empty slot; a second call finds no poses
    // and releases nothing twice.
    slot = FrameSlot{};
  }
}

void SceneReactionTest::Step(int frames) { engine::PlayerLoop::RunFrames(frames, 1.0 / 60.0); }

}  // namespace appweave::test_support
