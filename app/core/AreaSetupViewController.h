// `AreaSetupViewController`: the scene controller of the capture-area set-up view. It shows what
// the local tracking service sees (markers of the newest object frame, the newest point cloud and
// camera image, the capture-area outline and a ground marker) and frames two floor-level
// orthographic cameras and the floor plane to the area. Its start-up routine connects to the
// service; its mode routine follows AppState::NavigationState (the view flags); its alignment
// routine commits a manual alignment of the point cloud as the service's transform.
//
// Frames: the outline points are in the engine frame (the service's x negated, as
// ServicePoseMath::ToVector3List gives them); the centre x is negated wherever it meets
// engine-frame geometry (the ground marker); the values sent to the service stay in its frame.
//
// Main thread only; the subscriber workers fill their queues on their own threads.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <tuple>

#include "app/core/PageTracker.h"
#include "app/core/StudioViewObjects.h"
#include "app/core/ViewSceneParts.h"
#include "app/tracking/ServiceHostComponent.h"
#include "app/tracking/proto/objs_frame.pb.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class AreaSetupViewController : public PageTracker {
 public:
  // The watched view flags: (text, first flag, second flag).
  using ViewFlags = std::tuple<std::string, bool, bool>;

  // What the alignment sends: the area's four corners (x, z, service frame), the two area values
  // (the one before the outline width, then the width) and the new centre (x, z, service frame).
  struct Alignment {
    std::array<engine::Vector2, 4> Corners;
    engine::Vector2 AreaValues;
    engine::Vector2 Centre;
  };

  // 1: highlighted rendering with the view renderer shown; 0: plain, renderer hidden.
  std::int32_t ViewMode = 0;
  engine::Ref<ServiceHostComponent> Service;
  engine::Ref<IPointCloudRenderer> PointCloud;
  engine::Ref<IMarkerSpawner> Markers;
  engine::Ref<IGroundRing> Ground;
  engine::Ref<IAreaBoxView> Outline;
  engine::Ref<ViewCamera> FrontCamera;  // looks along -z
  engine::Ref<ViewCamera> SideCamera;   // looks along -x
  // The perspective overview of the set-up page's third view (its object is switched off while
  // the page's tour explains the two floor views).
  engine::Ref<ViewCamera> OverviewCamera;
  // What the page's raise, lower and tilt buttons move: its local position and rotation.
  engine::Ref<engine::Transform> AdjustTarget;
  // The set-up page's hidden two-way option (0 or 1).
  std::int32_t OptionValue = 0;
  engine::Ref<engine::GameObject> FloorPlane;
  std::shared_ptr<const link::ObjsFrame> LatestFrame;
  std::int32_t TargetFrameRate = 60;
  float PointCloudStamp = 0.0f;
  // Time::time() of every point-cloud message of the last second (plus the newest), oldest first.
  std::deque<float> PointCloudTimes;
  float FrameStamp = 0.0f;
  engine::Ref<IViewRenderer> Renderer;

  // Frames both cameras and the floor plane to the outline (engine frame); fewer than 4 points
  // change nothing.
  void FrameToOutline(std::span<const engine::Vector3> points);
  void FrameCameras(std::span<const engine::Vector3> points);
  void FramePlane(std::span<const engine::Vector3> points);
  // Both streams delivered within the last second (strict comparisons).
  bool HasFreshData() const;
  // The draw callback of the view renderer: one indirect draw of the point cloud.
  void DrawPointCloud(ICommandBuffer& commands);

  // The start-up routine (not started) bound to view.
  static engine::IEnumerator StartupRoutine(engine::Ref<AreaSetupViewController> view);
  // The reaction to new view flags: the view-mode request, then the markers and outline colour.
  engine::IEnumerator CreateModeRoutine(const ViewFlags& flags);
  // The alignment routine (not started); onDone receives whether every request succeeded.
  static engine::IEnumerator CreateAlignRoutine(engine::Ref<AreaSetupViewController> view, Alignment alignment,
                                                std::function<void(bool)> onDone);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void TakeNewestFrame();
  void TakeNewestPointCloud();
  void TakeNewestImage();
  void ApplyOutlineShading();
  void ApplyServiceCamera();
};

}  // namespace appweave
