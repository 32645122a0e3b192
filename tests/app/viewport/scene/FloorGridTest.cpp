/*
 * Checks the line mesh that a floor grid component builds in its first frame: corners, winding,
 * renderer set-up, placement, size limit and clean-up. A test gets a grid from the fixture,
 * changes its fields if it needs to, and then runs a frame. That order matters, because the fields
 * are read when the mesh is built and a later change to the cell count has no effect. The corner
 * checks rely on a fixed vertex layout of four corners per line, with the two directions
 * alternating.
 */
#include "app/viewport/scene/FloorGrid.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/base/LogCapture.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace appweave {
namespace {

using engine::Ref;
using engine::Vector3;

constexpr float kTolM = 1e-6f;

// The index is added to the failure message because callers run this in loops, where the line
// number alone would not tell which corner was wrong.
void ExpectNear(Vector3 got, Vector3 want, const char* what, size_t index) {
  EXPECT_NEAR(got.x, want.x, kTolM) << what << " " << index;
  EXPECT_NEAR(got.y, want.y, kTolM) << what << " " << index;
  EXPECT_NEAR(got.z, want.z, kTolM) << what << " " << index;
}

class FloorGridTest : public ::testing::Test {
 protected:
  // A grid component on a new object at position; Start (and so Build) runs in the next frame.
  Ref<FloorGrid> MakeGrid(Vector3 position = Vector3::zero) {
    const Ref<engine::GameObject> owner = engine::GameObject::Create("Floor");
    owner->transform()->SetPosition(position);
    Ref<FloorGrid> grid = owner->AddComponent<FloorGrid>();
    // The component has not started yet, so the material, and whatever the test sets after this
    // call, is in place when the mesh is built.
    grid->lineMaterial = engine::Material::Create("Headless/UnlitColor");
    return grid;
  }
  static void Frame() { engine::PlayerLoop::RunFrame(1.0 / 60.0); }

  engine::test_support::RenderScope scope_;
};

TEST_F(FloorGridTest, DefaultGridIsTwelveThinQuadsAcrossFiveMetres) {
  const Ref<FloorGrid> grid = MakeGrid();
  Frame();
  ASSERT_TRUE(grid->gridMesh);
  const std::vector<Vector3>& v = grid->gridMesh->vertices();
  // Five cells need six lines each way, so 12 quads: 12 × 4 = 48 vertices and 12 × 6 = 72 indices.
  ASSERT_EQ(v.size(), 48u);
  ASSERT_EQ(grid->gridMesh->GetIndices(0).size(), 72u);
  constexpr float w = 0.005f;  // half the line width
  for (size_t i = 0; i < 6; ++i) {
    // t runs from -2.5 to 2.5 in steps of one metre, which centres the grid on its origin.
    const float t = -2.5f + static_cast<float>(i);
    // The line along z at x = t, then the line along x at z = t.
    const Vector3 alongZ[4] = {{t - w, 0.01f, -2.5f}, {t + w, 0.01f, -2.5f}, {t + w, 0.01f, 2.5f}, {t - w, 0.01f, 2.5f}};
    // This quad starts at t + w so that its corners run the same way round as those of the other
    // line, and one index pattern makes both face up.
    const Vector3 alongX[4] = {{-2.5f, 0.01f, t + w}, {-2.5f, 0.01f, t - w}, {2.5f, 0.01f, t - w}, {2.5f, 0.01f, t + w}};
    for (size_t k = 0; k < 4; ++k) {
      // Each step adds eight vertices, the line along z first: for i = 2 it has 16 to 19 and the
      // line along x has 20 to 23.
      ExpectNear(v[8 * i + k], alongZ[k], "along z", i);
      ExpectNear(v[8 * i + 4 + k], alongX[k], "along x", i);
    }
  }
  const std::vector<int32_t>& indices = grid->gridMesh->GetIndices(0);
  // The first twelve indices cover two quads; the second repeats the first one's pattern, shifted
  // by 4.
  EXPECT_EQ(std::vector<int32_t>(indices.begin(), indices.begin() + 12),
            (std::vector<int32_t>{0, 3, 2, 0, 2, 1, 4, 7, 6, 4, 6, 5}));
  // Both triangles of every quad face up.
  for (const Vector3 n : grid->gridMesh->normals()) ExpectNear(n, Vector3::up, "normal", 0);
}

TEST_F(FloorGridTest, TheGridDrawsFromANamedChildWithTheLineMaterialAndNoShadows) {
  const Ref<FloorGrid> grid = MakeGrid(Vector3(0, 2, 0));
  Frame();
  const Ref<engine::Transform> child = grid->transform()->GetChild(0);
  ASSERT_TRUE(child);
  EXPECT_EQ(child->name(), "FloorGrid");
  EXPECT_EQ(grid->gridMesh->name(), "FloorGrid");
  // The child sits right on its parent; the centimetre of height is in the vertices, not in the
  // transform.
  EXPECT_EQ(child->localPosition(), Vector3::zero);
  EXPECT_EQ(child->GetComponent<engine::MeshFilter>()->sharedMesh(), grid->gridMesh);
  const Ref<engine::MeshRenderer> renderer = child->GetComponent<engine::MeshRenderer>();
  EXPECT_EQ(renderer->sharedMaterial(), grid->lineMaterial);
  EXPECT_EQ(renderer->shadowCastingMode(), engine::ShadowCastingMode::Off);
  EXPECT_FALSE(renderer->receiveShadows());
}

TEST_F(FloorGridTest, ZeroCellsGiveTwoPointLikeQuadsAtTheOrigin) {
  const Ref<FloorGrid> grid = MakeGrid();
  grid->cellCount = 0;
  Frame();
  const std::vector<Vector3>& v = grid->gridMesh->vertices();
  // There is still one line each way, so 2 × 4 corners. They all meet in one point, which means
  // the width shrinks to nothing along with the length.
  ASSERT_EQ(v.size(), 8u);
  for (size_t i = 0; i < v.size(); ++i) ExpectNear(v[i], Vector3(0, 0.01f, 0), "corner", i);
}

TEST_F(FloorGridTest, TheGridIsPlacedInTheWorldAtBuildTimeAndThenMovesWithItsObject) {
  const Ref<FloorGrid> grid = MakeGrid(Vector3(1, 0, 0));
  grid->offset = Vector3(0, 0, 0.5f);
  Frame();
  const Ref<engine::Transform> child = grid->transform()->GetChild(0);
  // First corner of the first line: (-2.5 - w, 0.01, -2.5) plus the offset, in the world.
  const Vector3 first = grid->gridMesh->vertices()[0];
  // The object stands at x = 1, yet the corner is at -2.505 and not -1.505: building ignores the
  // object's own position. In z, -2.5 + 0.5 gives -2.0.
  ExpectNear(child->TransformPoint(first), Vector3(-2.505f, 0.01f, -2.0f), "world", 0);

  grid->transform()->SetPosition(Vector3(3, 0, 0));
  // Two cells would give 3 × 2 quads with 24 vertices, so a count still at 48 proves that the old
  // mesh was kept.
  grid->cellCount = 2;
  Frame();
  EXPECT_EQ(grid->gridMesh->vertexCount(), 48) << "not rebuilt";
  // The object moved from x = 1 to x = 3 and the child went along: -2.505 + 2 = -0.505.
  ExpectNear(child->TransformPoint(first), Vector3(-0.505f, 0.01f, -2.0f), "moved", 0);
}

TEST_F(FloorGridTest, AGridPastSixteenBitIndicesBuildsNothingAndLogs) {
  // The second value is the largest int32_t, where cells + 1 no longer fits in 32 bits, so a limit
  // checked after that sum could be missed.
  for (const int32_t cells : {FloorGrid::kMaxCellCount + 1, 2147483647}) {
    const Ref<FloorGrid> grid = MakeGrid();
    grid->cellCount = cells;
    engine::LogCapture log;
    Frame();
    EXPECT_FALSE(grid->gridMesh) << cells;
    EXPECT_EQ(grid->transform()->childCount(), 0) << cells;
    // Grids of earlier rounds still exist in this frame; one error means that they do not report
    // again.
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u) << cells;
  }
}

TEST_F(FloorGridTest, TheLargestGridStillFitsSixteenBitIndices) {
  const Ref<FloorGrid> grid = MakeGrid();
  grid->cellCount = FloorGrid::kMaxCellCount;
  Frame();
  ASSERT_TRUE(grid->gridMesh);
  // 65528 is 8 × 8191 vertices, so 8191 lines each way and 8190 cells. One more cell would make
  // 65536.
  EXPECT_EQ(grid->gridMesh->vertexCount(), 65528);
  EXPECT_EQ(grid->gridMesh->indexFormat(), engine::IndexFormat::UInt16);
}

TEST_F(FloorGridTest, TheMeshGoesWithTheComponent) {
  const Ref<FloorGrid> grid = MakeGrid();
  Frame();
  // This handle does not keep the mesh alive; it turns false once the mesh is destroyed.
  const Ref<engine::Mesh> mesh = grid->gridMesh;
  engine::Object::Destroy(grid->gameObject());
  Frame();  // the object goes at the end of this frame, the mesh it destroys at the end of the next
  Frame();
  EXPECT_FALSE(mesh);
}

}  // namespace
}  // namespace appweave
