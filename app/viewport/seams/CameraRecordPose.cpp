/*
 * Converts a camera record to a matrix through one replaceable function shared by the whole
 * process, falling back to the built-in conversion while that function is empty.
 */
#include "app/viewport/seams/CameraRecordPose.h"

#include <utility>

#include "app/core/seams/WebClientSeam.h"

namespace appweave::CameraRecordPose {

namespace {

Conversion& Installed() {
  // Constructed empty at the first call, so Install also works during static initialisation.
  static Conversion conversion;
  return conversion;
}

engine::Matrix4x4 BuiltIn(const CameraIntrinsicsEndpoint& record) {
  return ServicePoseMath::MatrixFromPoseFlipped(record);
}

}  // namespace

engine::Matrix4x4 MatrixFromPoseFlipped(const CameraIntrinsicsEndpoint& record) {
  return Installed() ? Installed()(record) : BuiltIn(record);
}

void Install(Conversion conversion) { Installed() = std::move(conversion); }

}  // namespace appweave::CameraRecordPose
