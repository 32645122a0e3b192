// The point cloud mesh allocates only for a batch larger than every earlier one: after a batch of
// 1,000 points, batches of 10 and of 1,000 allocate nothing, one of 1,001 does. A binary of its
// own: it replaces the global operator new.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "app/viewport/scene/PointCloudMesh.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/support/AllocationCounter.h"

namespace appweave {
namespace {

// count records of 12 bytes: point i is (i, 0, 0).
link::PointBatch Batch(int count) {
  link::PointBatch batch;
  batch.mutable_info()->set_stride(12);
  std::string data;
  for (int i = 0; i < count; ++i) {
    for (const float value : {static_cast<float>(i), 0.0f, 0.0f}) {
      const auto bits = std::bit_cast<std::uint32_t>(value);
      for (int b = 0; b < 4; ++b) data.push_back(static_cast<char>((bits >> (8 * b)) & 0xFF));
    }
  }
  batch.set_data(data);
  return batch;
}

TEST(PointCloudMeshAllocationCheck, OnlyABatchLargerThanEverBeforeAllocates) {
  engine::PlayerLoop::Reset();
  engine::RenderPipeline::SetCameraRenderingEnabled(false);
  const auto object = engine::GameObject::Create("Cloud");
  object->AddComponent<engine::MeshRenderer>();
  const auto cloud = object->AddComponent<PointCloudMesh>();
  engine::PlayerLoop::RunFrame(0.02);
  const link::PointBatch thousand = Batch(1000), ten = Batch(10), more = Batch(1001);
  cloud->SetPoints(thousand);
  {
    const ::test_support::AllocationScope scope;
    cloud->SetPoints(ten);
    cloud->SetPoints(thousand);
    EXPECT_EQ(scope.Count(), 0);
  }
  EXPECT_EQ(cloud->cloudMesh->vertexCount(), 1000);
  EXPECT_EQ(cloud->cloudMesh->GetIndices(0).size(), 1000u);
  {
    const ::test_support::AllocationScope scope;
    cloud->SetPoints(more);
    EXPECT_GT(scope.Count(), 0);
  }
  EXPECT_EQ(cloud->cloudMesh->vertexCount(), 1001);
  engine::PlayerLoop::Reset();
  engine::RenderPipeline::SetCameraRenderingEnabled(true);
}

}  // namespace
}  // namespace appweave
