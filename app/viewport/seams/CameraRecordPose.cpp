#include "app/viewport/seams/CameraRecordPose.h"

#include <utility>

#include "app/core/seams/WebClientSeam.h"

namespace appweave::CameraRecordPose {

namespace {

Conversion& Installed() {
  static Conversion conversion;
  return conversion;
}

engine::Matrix4x4 BuiltIn(const CameraIntrinsicsEndpoint& record) {
  engine::Matrix4x4 rows;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      rows(row, column) = record.PoseColumns[static_cast<size_t>(row)][static_cast<size_t>(column)];
    }
  }
  return ServicePoseMath::ConvertFrame(rows);
}

}  // namespace

engine::Matrix4x4 MatrixFromPoseFlipped(const CameraIntrinsicsEndpoint& record) {
  return Installed() ? Installed()(record) : BuiltIn(record);
}

void Install(Conversion conversion) { Installed() = std::move(conversion); }

}  // namespace appweave::CameraRecordPose
