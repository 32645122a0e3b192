// The point cloud mesh: point batches of any stride become point meshes with x mirrored, empty
// batches clear it, the buffers only grow, malformed batches leave the mesh as it was, and the
// cloud moves and turns in its parent's space.
#include "app/viewport/scene/PointCloudMesh.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "app/foundation/Errors.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace appweave {
namespace {

using engine::Ref;
using engine::Vector3;

constexpr float kTolDeg = 1e-3f;

void PutFloat(std::string& data, float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  for (int b = 0; b < 4; ++b) data.push_back(static_cast<char>((bits >> (8 * b)) & 0xFF));
}

// count records of stride bytes: point i is (i, 2i, -i), the rest of each record 0xEE.
link::PointBatch Batch(std::uint32_t stride, int count, std::size_t extraBytes = 0) {
  link::PointBatch batch;
  batch.mutable_info()->set_stride(stride);
  std::string data;
  for (int i = 0; i < count; ++i) {
    const auto f = static_cast<float>(i);
    PutFloat(data, f);
    PutFloat(data, 2.0f * f);
    PutFloat(data, -f);
    data.append(stride - 12, '\xEE');
  }
  data.append(extraBytes, '\x01');
  batch.set_data(data);
  return batch;
}

link::PointBatch RawBatch(std::uint32_t stride, std::size_t bytes) {
  link::PointBatch batch;
  batch.mutable_info()->set_stride(stride);
  batch.set_data(std::string(bytes, '\0'));
  return batch;
}

class PointCloudMeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::RenderPipeline::SetCameraRenderingEnabled(false);
    const auto object = engine::GameObject::Create("Cloud");
    renderer = object->AddComponent<engine::MeshRenderer>();
    cloud = object->AddComponent<PointCloudMesh>();
    engine::PlayerLoop::RunFrame(0.02);
  }
  const engine::Mesh& Mesh() const { return *cloud->cloudMesh; }

  engine::test_support::RenderScope scope_;
  Ref<engine::MeshRenderer> renderer;
  Ref<PointCloudMesh> cloud;
};

TEST_F(PointCloudMeshTest, StartGivesTheFilterA32BitMeshAndTakesTheRenderer) {
  EXPECT_EQ(cloud->GetComponent<engine::MeshFilter>()->sharedMesh(), cloud->cloudMesh);
  EXPECT_EQ(Mesh().indexFormat(), engine::IndexFormat::UInt32);
  EXPECT_EQ(cloud->pointRenderer, renderer);
}

TEST_F(PointCloudMeshTest, RecordsOfSixteenBytesBecomePointsWithXMirrored) {
  cloud->SetPoints(Batch(16, 10));
  ASSERT_EQ(Mesh().vertexCount(), 10);
  for (int i = 0; i < 10; ++i) {
    const auto f = static_cast<float>(i);
    EXPECT_EQ(Mesh().vertices()[static_cast<std::size_t>(i)], Vector3(-f, 2.0f * f, -f)) << i;
  }
  EXPECT_EQ(Mesh().GetTopology(0), engine::MeshTopology::Points);
  const std::vector<std::int32_t>& indices = Mesh().GetIndices(0);
  ASSERT_EQ(indices.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(indices[i], static_cast<std::int32_t>(i));
  EXPECT_EQ(Mesh().bounds().min(), Vector3(-9, 0, -9));
}

TEST_F(PointCloudMeshTest, BuffersKeepTheLargestBatchWhileTheMeshTakesTheLatest) {
  cloud->SetPoints(Batch(12, 1000));
  cloud->SetPoints(Batch(20, 10, 7));  // 7 bytes short of another record: ignored
  EXPECT_EQ(Mesh().vertexCount(), 10);
  EXPECT_EQ(Mesh().GetIndices(0).size(), 10u);
  EXPECT_EQ(cloud->Vertices().size(), 1000u);
  EXPECT_EQ(cloud->Indices().size(), 1000u);
  EXPECT_EQ(Mesh().vertices()[9], Vector3(-9, 18, -9));
}

TEST_F(PointCloudMeshTest, AnEmptyBatchClearsTheMeshWhateverItCarries) {
  cloud->SetPoints(Batch(12, 4));
  link::PointBatch empty = Batch(12, 3);
  empty.mutable_info()->set_empty(true);
  cloud->SetPoints(empty);
  EXPECT_EQ(Mesh().vertexCount(), 0);
  EXPECT_EQ(Mesh().subMeshCount(), 0);
}

TEST_F(PointCloudMeshTest, ShortStridesAreTakenOnlyWhenEveryRecordsCoordinatesFit) {
  struct Case {
    std::uint32_t stride;
    std::size_t bytes;
    int points;  // -1: refused
  };
  const Case cases[] = {
      {8, 20, 2},   // the second record's x, y, z end exactly at the last byte
      {8, 19, -1},  // the second record's z would reach past the data
      {1, 12, -1},  // twelve records of one byte
      {12, 30, 2},  // six trailing bytes ignored
      {0, 24, -1},  // no record size
      {12, 0, 0},   // nothing at all
  };
  for (const Case& c : cases) {
    cloud->SetPoints(Batch(12, 3));
    if (c.points < 0) {
      EXPECT_THROW(cloud->SetPoints(RawBatch(c.stride, c.bytes)), InvalidDataError) << c.stride << " " << c.bytes;
      EXPECT_EQ(Mesh().vertexCount(), 3) << "the previous points stay";
    } else {
      cloud->SetPoints(RawBatch(c.stride, c.bytes));
      EXPECT_EQ(Mesh().vertexCount(), c.points) << c.stride << " " << c.bytes;
    }
  }
}

TEST_F(PointCloudMeshTest, MovesAndTurnsInItsParentsSpace) {
  const auto parent = engine::GameObject::Create("Parent");
  parent->transform()->SetPosition(Vector3(10, 0, 0));
  cloud->transform()->SetParent(parent->transform(), false);
  cloud->Translate(Vector3(1, 2, 3));
  cloud->Translate(Vector3(1, 0, 0));
  EXPECT_EQ(cloud->GetLocalPosition(), Vector3(2, 2, 3));
  cloud->Rotate(Vector3(0, -90, 0));
  const Vector3 angles = cloud->GetLocalEulerAngles();
  EXPECT_NEAR(angles.y, 270.0f, kTolDeg);
  // A turn about the object's own x after its turn about y: pitch about the turned axis.
  cloud->Rotate(Vector3(30, 0, 0));
  EXPECT_NEAR(cloud->GetLocalEulerAngles().x, 30.0f, kTolDeg);
  EXPECT_NEAR(cloud->GetLocalEulerAngles().y, 270.0f, kTolDeg);
  cloud->ResetPose(Vector3(0, 1, 0));
  EXPECT_EQ(cloud->GetLocalPosition(), Vector3(0, 1, 0));
  EXPECT_TRUE(cloud->transform()->localRotation() == engine::Quaternion::identity);
}

}  // namespace
}  // namespace appweave
