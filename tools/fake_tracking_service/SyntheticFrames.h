// Synthetic content of the local tracking service's three streams: object frames with moving
// objects (solved and raw motion, points, image-space detections), small camera pictures and
// point clouds. Deterministic for a given frame number.
#pragma once

#include <cstdint>
#include <string>

#include "app/tracking/proto/camera_image.pb.h"
#include "app/tracking/proto/objs_frame.pb.h"
#include "app/tracking/proto/point_cloud.pb.h"

namespace appweave::fake_service {

struct SynthesisOptions {
  int Objects = 2;         // tracked objects per frame
  int PointsPerObject = 32;
  int ImageWidth = 160;
  int ImageHeight = 120;
  int CloudPoints = 512;
  float FrameRate = 60.0f;  // frames per second, for the motion's time base
};

// Object frame `frameId`; send_time is `sendTimeMicros`.
link::ObjsFrame MakeObjsFrame(std::uint32_t frameId, std::uint64_t sendTimeMicros,
                              const SynthesisOptions& options);
// Camera frame with a PNG picture whose content moves with the frame number.
link::CameraImageFrame MakeCameraImage(std::uint32_t frameId, std::uint64_t sendTimeMicros,
                                       const SynthesisOptions& options);
// Point cloud of a slowly turning ring of points (scale 1000 units per metre).
link::PointCloudFrame MakePointCloud(std::uint32_t frameId, std::uint64_t sendTimeMicros,
                                     const SynthesisOptions& options);

}  // namespace appweave::fake_service
