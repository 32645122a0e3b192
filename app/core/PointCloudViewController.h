// `PointCloudViewController`: the scene controller of the camera-image and point-cloud view. Its
// start-up routine applies the frame settings and the image's shader set-up, then polls the local
// tracking service (probe, view connection, status, transform, camera) once per second of real
// time until everything answers or 20 s of real time have passed. On success it starts the
// service's three subscribers and marks the view running; on time-out it posts an error and
// reports the failure page. While running, every frame takes the newest object frame and notes
// the point-cloud messages of the last second (LiveFrameIntake), which the stream check page
// reads. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>

#include "app/core/PageTracker.h"
#include "app/tracking/ServiceHostComponent.h"
#include "app/tracking/proto/objs_frame.pb.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Renderer.h"

namespace appweave {

class PointCloudViewController : public PageTracker {
 public:
  // The image quad's corners (x, y) handed to its shader.
  static const std::array<engine::Vector3, 4> CornerPoints;

  engine::Ref<ServiceHostComponent> Service;
  // The image display; hidden at start, its material gets the shader set-up.
  engine::Ref<engine::Renderer> ImageObject;
  std::int32_t TargetFrameRate = 60;
  float StampA = 0.0f;
  float StampB = 0.0f;
  // Time::time() of every point-cloud message of the last second (plus the newest), oldest first:
  // its count is the stream's frame rate.
  std::deque<float> RecentPointFrameTimes;
  // The newest object frame received, or null before the first.
  std::shared_ptr<const link::ObjsFrame> LastObjectFrame;

  // The start-up routine (not started) bound to view.
  static engine::IEnumerator StartRoutine(engine::Ref<PointCloudViewController> view);

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace appweave
