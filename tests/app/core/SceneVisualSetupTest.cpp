// The floor and point materials' shader set-up: the clip volume of a set of points, two vectors
// and two values on every material.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "app/core/LiveMaterialProperties.h"
#include "app/core/ViewSceneParts.h"
#include "platform/engine/render/Material.h"

namespace appweave {
namespace {

namespace props = LiveMaterialProperties;

TEST(SceneVisualSetupTest, EveryMaterialGetsTheVolumeOfThePointsTheVectorsAndTheTwoValues) {
  // The extremes are spread over the points: x runs from -3 (second) to 2 (first), z from -1
  // (first) to 6 (third). Taking one point as a corner would give wrong bounds. The heights of 9
  // and -9 must have no effect.
  const std::vector<engine::Vector3> points = {{2.0f, 9.0f, -1.0f}, {-3.0f, -9.0f, 4.0f}, {0.5f, 0.0f, 6.0f}};
  const std::array<engine::Ref<engine::Material>, 3> materials = {engine::Material::Create("floor"), nullptr,
                                                                  engine::Material::Create("points")};
  const engine::Vector4 first(0.1f, 0.2f, 0.3f, 0.4f);
  const engine::Vector4 second(1.0f, 0.0f, 0.5f, 1.0f);
  // The result is 3, the length of the list, so the null entry in the middle is counted although
  // it is skipped.
  EXPECT_EQ(SceneVisualSetup::ApplyShaderProperties(points, materials, 0.05f, first, second, 0.25f, 0.75f), 3);
  for (const std::size_t i : {0u, 2u}) {
    SCOPED_TRACE(i);
    const engine::Material& m = *materials[i];
    EXPECT_EQ(m.GetFloat(props::kClipMinX), -3.0f);
    EXPECT_EQ(m.GetFloat(props::kClipMaxX), 2.0f);
    // The floor is the negated width, -0.05, and not the lowest point's -9.
    EXPECT_EQ(m.GetFloat(props::kClipFloor), -0.05f);
    EXPECT_EQ(m.GetFloat(props::kClipWidth), 0.05f);
    EXPECT_EQ(m.GetFloat(props::kClipMinZ), -1.0f);
    EXPECT_EQ(m.GetFloat(props::kClipMaxZ), 6.0f);
    EXPECT_EQ(m.GetVector(SceneVisualSetup::kColourA), first);
    EXPECT_EQ(m.GetVector(SceneVisualSetup::kColourB), second);
    EXPECT_EQ(m.GetFloat(SceneVisualSetup::kAlphaA), 0.25f);
    EXPECT_EQ(m.GetFloat(SceneVisualSetup::kAlphaB), 0.75f);
  }
}

TEST(SceneVisualSetupTest, WithoutPointsTheVolumeIsKeptAndTheRestIsSet) {
  const engine::Ref<engine::Material> material = engine::Material::Create("floor");
  // The first call gives the material a known volume: x from -1 to 1, z from -2 to 2, width 100.
  // The second call has no points and must leave it alone.
  const std::vector<engine::Vector3> outline = {{-1.0f, 0.0f, -2.0f}, {1.0f, 0.0f, 2.0f}};
  const std::array<engine::Ref<engine::Material>, 1> materials = {material};
  const engine::Vector4 plain(1.0f, 1.0f, 1.0f, 1.0f);
  SceneVisualSetup::ApplyShaderProperties(outline, materials, 100.0f, plain, plain, 1.0f, 1.0f);
  EXPECT_EQ(SceneVisualSetup::ApplyShaderProperties({}, materials, 3.0f, plain, plain, 0.5f, 0.0f), 1);
  EXPECT_EQ(material->GetFloat(props::kClipMinX), -1.0f);
  EXPECT_EQ(material->GetFloat(props::kClipMaxZ), 2.0f);
  // The width belongs to the volume, so it stays at 100 although the second call passes 3.
  EXPECT_EQ(material->GetFloat(props::kClipWidth), 100.0f);
  EXPECT_EQ(material->GetFloat(SceneVisualSetup::kAlphaA), 0.5f);
  // The second call's 0 replaces the earlier 1, so zero is written like any other value and not
  // taken as "not given".
  EXPECT_EQ(material->GetFloat(SceneVisualSetup::kAlphaB), 0.0f);
}

}  // namespace
}  // namespace appweave
