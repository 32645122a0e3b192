/*
 * Checks the two modes of RendererCommandBuffer. Built over an engine buffer, it passes draws on
 * and keeps its own lists empty; built without one, it stores them in those lists for the caller
 * to read.
 */
#include "app/core/RendererCommandBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/CommandBuffer.h"
#include "platform/engine/render/MeshRenderer.h"

namespace appweave {
namespace {

TEST(RendererCommandBufferTest, DrawsGoToTheEngineBufferOrAreRecorded) {
  const auto renderer = engine::GameObject::Create("Drawn")->AddComponent<engine::MeshRenderer>();
  const auto material = engine::Material::Create("M");
  IndirectDraw indirect;
  indirect.Material = material;
  indirect.Pass = 0;
  indirect.Arguments = std::make_shared<engine::ComputeBuffer>(1, 16);

  engine::CommandBuffer engineBuffer("view");
  RendererCommandBuffer over(engineBuffer);
  over.DrawRenderer(renderer, material, 0, 0);
  over.DrawProceduralIndirect(indirect);
  // One renderer draw and one indirect draw make two engine commands.
  EXPECT_EQ(engineBuffer.sizeInCommands(), 2);
  EXPECT_TRUE(over.RendererDraws.empty());
  EXPECT_TRUE(over.IndirectDraws.empty());

  RendererCommandBuffer recording;
  // Sub-mesh 1 and pass 2 differ, so swapped arguments would show in the checks below.
  recording.DrawRenderer(renderer, material, 1, 2);
  recording.DrawProceduralIndirect(indirect);
  ASSERT_EQ(recording.RendererDraws.size(), 1u);
  EXPECT_EQ(recording.RendererDraws[0].SubMesh, 1);
  EXPECT_EQ(recording.RendererDraws[0].Pass, 2);
  ASSERT_EQ(recording.IndirectDraws.size(), 1u);
  // Compares pointers: the recorded draw shares the caller's argument buffer.
  EXPECT_EQ(recording.IndirectDraws[0].Arguments, indirect.Arguments);
}

}  // namespace
}  // namespace appweave
