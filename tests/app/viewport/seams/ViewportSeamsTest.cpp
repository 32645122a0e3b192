// What later libraries give the viewport library, through its seams and their stand-ins.
#include <gtest/gtest.h>

#include "app/viewport/seams/CameraRecordPose.h"
#include "app/viewport/seams/PointerOverPanel.h"
#include "app/viewport/seams/ViewportCamera.h"
#include "platform/engine/math/Quaternion.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Vector3;
constexpr float kTol = 1e-5f;

TEST(PointerOverPanelTest, FalseUntilATrackerAnswers) {
  EXPECT_FALSE(PointerOverPanel::Get());
  bool over = true;
  PointerOverPanel::Install([&over] { return over; });
  EXPECT_TRUE(PointerOverPanel::Get());
  over = false;
  EXPECT_FALSE(PointerOverPanel::Get()) << "asked every time";
  PointerOverPanel::Install({});
  EXPECT_FALSE(PointerOverPanel::Get());
}

TEST(ViewportCameraTest, TheLineWidthFollowsTheFramedHeight) {
  // Bounds 4 m high: 0.00135 x 4 = 0.0054 m.
  const FixedViewportCamera camera(8, engine::Bounds(Vector3::zero, Vector3(10.0f, 4.0f, 3.0f)));
  EXPECT_EQ(camera.OverlayLayer(), 8);
  EXPECT_NEAR(camera.GetOverlayLineWidth(), 0.0054f, kTol);
}

TEST(CameraRecordPoseTest, RecordRowsAreMirroredIntoTheEnginesFrameUnlessAConversionIsInstalled) {
  CameraIntrinsicsEndpoint record;
  // Rows of a pose 30 degrees about z, at (1, 2, 3) in the service's frame.
  const Matrix4x4 service = Matrix4x4::TRS(Vector3(1, 2, 3), engine::Quaternion::Euler(0, 0, 30), Vector3::one);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) record.PoseRows[static_cast<size_t>(r)][static_cast<size_t>(c)] = service(r, c);
  }
  const Matrix4x4 engineFrame = CameraRecordPose::MatrixFromPoseFlipped(record);
  // Mirrored across x = 0: x of the translation negated, the turn about z reversed.
  const Matrix4x4 want = Matrix4x4::TRS(Vector3(-1, 2, 3), engine::Quaternion::Euler(0, 0, -30), Vector3::one);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(engineFrame(i / 4, i % 4), want(i / 4, i % 4), kTol) << i;

  CameraRecordPose::Install([](const CameraIntrinsicsEndpoint&) { return Matrix4x4::Translate(Vector3(0, 0, 9)); });
  EXPECT_EQ(CameraRecordPose::MatrixFromPoseFlipped(record)(2, 3), 9.0f);
  CameraRecordPose::Install({});
  EXPECT_NEAR(CameraRecordPose::MatrixFromPoseFlipped(record)(0, 3), -1.0f, kTol);
}

}  // namespace
}  // namespace appweave
