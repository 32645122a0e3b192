/*
 * Checks the conversions between engine matrices and the service's pose records, whose frame is
 * mirrored across x = 0. MatrixFromValues writes a matrix into an endpoint as 16 row-major floats
 * and MatrixFromPose reads it back, so the first test checks the stored numbers as well as the
 * round trip. Camera poses and floor corners are converted in one direction only. Each test fills
 * its own endpoint, and nothing is shared.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/core/seams/WebClientSeam.h"
#include "platform/engine/math/Quaternion.h"

namespace appweave {
namespace {

constexpr float kTolerance = 1e-5f;  // unitless matrix elements and metres

engine::Matrix4x4 Trs(engine::Vector3 t, engine::Quaternion r, engine::Vector3 s) {
  return engine::Matrix4x4::TRS(t, r, s);
}

void ExpectNear(const engine::Matrix4x4& a, const engine::Matrix4x4& b) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a(r, c), b(r, c), kTolerance) << "m" << r << c;
  }
}

TEST(ServicePoseMathTest, StoredMatricesAreRowMajorInTheMirroredFrameAndLoadBack) {
  TransformEndpoint endpoint;
  ServicePoseMath::MatrixFromValues(endpoint, engine::Matrix4x4::identity);
  // The identity looks the same in both frames, because the mirror is applied on both sides and
  // cancels out.
  const std::array<float, 16> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(endpoint.Matrix[i], identity[i], kTolerance) << i;

  const auto translation = Trs({1, 2, 3}, engine::Quaternion::identity, {1, 1, 1});
  ServicePoseMath::MatrixFromValues(endpoint, translation);
  // The translation is the last column, and in row-major order that is row * 4 + 3: indices 3, 7
  // and 11. Only the x part changes its sign.
  EXPECT_NEAR(endpoint.Matrix[3], -1.0f, kTolerance);
  EXPECT_NEAR(endpoint.Matrix[7], 2.0f, kTolerance);
  EXPECT_NEAR(endpoint.Matrix[11], 3.0f, kTolerance);
  ExpectNear(ServicePoseMath::MatrixFromPose(endpoint), translation);

  // A turn about y becomes the opposite turn in the service's frame.
  const auto turn = Trs({0, 0, 0}, engine::Quaternion::AngleAxis(90.0f, {0, 1, 0}), {1, 1, 1});
  ServicePoseMath::MatrixFromValues(endpoint, turn);
  engine::Matrix4x4 stored;
  // Index 7, for example, goes to row 1, column 3.
  for (int i = 0; i < 16; ++i) stored(i / 4, i % 4) = endpoint.Matrix[i];
  // The mirror negates the elements that have x as either their row or their column but not both.
  // Here m02 goes from 1 to -1, which is the same turn the other way round.
  ExpectNear(stored, Trs({0, 0, 0}, engine::Quaternion::AngleAxis(-90.0f, {0, 1, 0}), {1, 1, 1}));
  ExpectNear(ServicePoseMath::MatrixFromPose(endpoint), turn);

  // A turn about x and a uniform scale are untouched by the mirror, so in the stored form only the
  // x translation of 0.5 changes sign. The round trip also shows that the scale survives.
  const auto scaled = Trs({0.5f, 0, -1}, engine::Quaternion::AngleAxis(30.0f, {1, 0, 0}), {2, 2, 2});
  ServicePoseMath::MatrixFromValues(endpoint, scaled);
  ExpectNear(ServicePoseMath::MatrixFromPose(endpoint), scaled);
}

TEST(ServicePoseMathTest, CameraPoseRowsAreRowsAndTheFlippedPoseIsMirrored) {
  CameraIntrinsicsEndpoint camera;
  // A turn of 90 degrees about y (m02 = 1, m20 = -1) standing at (4, 5, 6), row by row.
  camera.PoseRows = {{{0, 0, 1, 4}, {0, 1, 0, 5}, {-1, 0, 0, 6}, {0, 0, 0, 1}}};
  // This step only copies the rows and does not mirror, so x is still 4 and exact comparison is
  // possible.
  const engine::Matrix4x4 rows = ServicePoseMath::RowsToMatrix(camera);
  EXPECT_EQ(rows(0, 3), 4.0f);
  EXPECT_EQ(rows(1, 3), 5.0f);
  EXPECT_EQ(rows(2, 3), 6.0f);
  EXPECT_EQ(rows(0, 2), 1.0f);
  EXPECT_EQ(rows(2, 0), -1.0f);
  // Mirrored across x = 0: the position's x and the turn change sign.
  ExpectNear(ServicePoseMath::MatrixFromPoseFlipped(camera),
             Trs({-4, 5, 6}, engine::Quaternion::AngleAxis(-90.0f, {0, 1, 0}), {1, 1, 1}));
}

TEST(ServicePoseMathTest, FloorPointsMirrorXAndLieOnTheFloor) {
  AreaEndpoint area;
  // The first value of a corner becomes the negated x and the second becomes z, with y at 0: (1,
  // 2) gives (-1, 0, 2).
  area.Corners = {{1.0f, 2.0f}, {-3.0f, 0.5f}};
  const auto points = ServicePoseMath::ToVector3List(area);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], engine::Vector3(-1, 0, 2));
  EXPECT_EQ(points[1], engine::Vector3(3, 0, 0.5f));
}

}  // namespace
}  // namespace appweave
