// What AppRoot uses of the viewport rendering library (which builds later) and of the local
// service's live source: the viewport renderer and the three live queues with the service camera
// (the point-cloud renderer is the scene component of ViewSceneParts.h). The studio controllers
// install them on AppRoot; tests use recording fakes. Main thread only (the queues' take is their
// own thread-safe operation).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/tracking/proto/point_cloud.pb.h"
#include "platform/engine/math/Matrix4x4.h"

namespace appweave {

// Opaque items of the live source: a camera image and its information, the camera record, a
// material. The renderers know their types.
using LiveItem = std::shared_ptr<const void>;

class ILiveSource {
 public:
  virtual ~ILiveSource() = default;
  // Non-blocking takes; false when the queue was empty.
  virtual bool TryTakePointCloud(std::shared_ptr<const link::PointCloudFrame>& message) = 0;
  virtual bool TryTakeImage(LiveItem& item) = 0;
  virtual bool TryTakeImageInfo(LiveItem& item) = 0;
  virtual void ClearPointClouds() = 0;
  virtual void ClearImages() = 0;
  virtual void ClearImageInfos() = 0;
  // The latest service camera pose as a matrix (ServicePoseMath.MatrixFromPose).
  virtual engine::Matrix4x4 CameraPoseMatrix() = 0;
  virtual LiveItem CameraRecord() = 0;
};

// A command buffer the draw steps add to; opaque here.
class ICommandBuffer {
 public:
  virtual ~ICommandBuffer() = default;
};

using DrawStep = std::function<void(ICommandBuffer&)>;

class IViewportRenderer {
 public:
  virtual ~IViewportRenderer() = default;
  virtual void RenderViews(const LiveItem& image, const LiveItem& imageInfo, bool flag,
                           const std::vector<DrawStep>& drawSteps) = 0;
  virtual void SetProjectionMaterial(const LiveItem& camera, const std::vector<LiveItem>& materials,
                                     const engine::Matrix4x4& matrix) = 0;
};

}  // namespace appweave
