// `AppRoot`: the scene component that carries the application's start-up and shows the live
// data of the tracking service: every frame it takes at most one point cloud and one camera image
// from the live source, hands them to the point-cloud and viewport renderers, keeps the service
// camera's projection current and tells whether both streams are alive (IsLive). Its start-up
// routine sets the frame rate, starts the condition watch on IsLive and switches the per-frame
// work on. The live source and renderers are set by the scene (see seams/ViewportSeam.h).
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "app/core/PageTracker.h"
#include "app/core/ViewSceneParts.h"
#include "app/core/seams/ViewportSeam.h"
#include "platform/engine/base/IEnumerator.h"

namespace appweave {

class AppRoot : public PageTracker {
 public:
  std::shared_ptr<ILiveSource> Source;
  engine::Ref<IPointCloudRenderer> PointCloud;
  std::shared_ptr<IViewportRenderer> Viewport;
  std::int32_t TargetFrameRate = 60;
  float LastPointsTime = 0.0f;
  float LastImageTime = 0.0f;
  std::deque<float> PointTimes;
  LiveItem LastImageInfo;

  // AppState::LoadOrCreateWorkspace.
  static void LoadOrCreateWorkspace();
  // The start-up routine bound to this component.
  engine::IEnumerator CreateStartupRoutine();
  void ClearLiveQueues();
  // Both streams delivered within the last second (image first).
  bool IsLive() const;
  // The draw step of the point cloud handed to the viewport renderer: the renderer's placement
  // into its material, then its indirect draw.
  void DrawPointCloud(ICommandBuffer& commands);

  // The per-frame work (runs while Running).
  void Update() override;
};

}  // namespace appweave
