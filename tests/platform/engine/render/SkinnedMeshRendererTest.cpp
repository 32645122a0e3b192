/*
 * Tests skinned renderers from three sides: how copying an object tree redirects bone references,
 * how lookups by the base type find them, and whether baking gives the positions that bone matrix
 * times bindpose predicts. The baking test works out each expected vertex itself in world space
 * and brings it back into the owner's space before comparing.
 */
#include "platform/engine/render/SkinnedMeshRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Scene.h"
#include "platform/engine/render/MeshRenderer.h"

namespace engine {
namespace {

class SkinnedMeshRendererTest : public ::testing::Test {
 protected:
  // Runs after each test, also when an ASSERT ended it early, so objects of one test do not stay
  // in the scene for the next.
  void TearDown() override { Scene::Clear(); }
};

// The three bone slots cover the three outcomes of a copy: a bone inside the copied tree is
// swapped for its counterpart, an empty slot stays empty, and a bone elsewhere is shared.
TEST_F(SkinnedMeshRendererTest, CopiesPointTheirBonesAtTheCopiedTree) {
  const Ref<GameObject> avatar = GameObject::Create("Avatar");
  const Ref<Transform> hips = GameObject::Create("Hips")->transform();
  hips->SetParent(avatar->transform(), false);
  const Ref<Transform> outside = GameObject::Create("Outside")->transform();
  auto renderer = avatar->AddComponent<SkinnedMeshRenderer>();
  renderer->SetBones({hips, Ref<Transform>(), outside});
  renderer->SetRootBone(hips);
  // Switched off so that a copy which merely came up with the enabled state of a fresh component
  // would be noticed.
  renderer->SetEnabled(false);

  const Ref<GameObject> copy = Object::Instantiate(avatar);
  const auto copied = copy->GetComponent<SkinnedMeshRenderer>();
  ASSERT_TRUE(copied);
  ASSERT_EQ(copied->bones().size(), 3u);
  // Hips is the avatar's only child, so child 0 of the copy is the copied Hips.
  EXPECT_EQ(copied->bones()[0], copy->transform()->GetChild(0));
  EXPECT_FALSE(copied->bones()[1]);
  EXPECT_EQ(copied->bones()[2], outside);  // outside the copied tree: kept
  EXPECT_EQ(copied->rootBone(), copy->transform()->GetChild(0));
  EXPECT_FALSE(copied->enabled());
  // The original is untouched.
  EXPECT_EQ(renderer->bones()[0], hips);
}

// Two different renderer types on one object must both answer to a lookup by their base type.
TEST_F(SkinnedMeshRendererTest, RenderersAreFoundAsRenderers) {
  const Ref<GameObject> object = GameObject::Create("Mesh");
  object->AddComponent<MeshRenderer>();
  object->AddComponent<SkinnedMeshRenderer>();
  EXPECT_EQ(object->GetComponents<Renderer>().size(), 2u);
  EXPECT_TRUE(object->GetComponent<Renderer>()->enabled());
}

TEST_F(SkinnedMeshRendererTest, BakeMeshOfABarBentNinetyDegreesMatchesBoneTimesBindpose) {
  // A bar 2 m tall along y over two bones (at y = 0 and y = 1), rows blended in the middle; a
  // third slot has no bone and counts as identity. The renderer sits off the origin, turned.
  const Ref<GameObject> owner = GameObject::Create("Bar");
  owner->transform()->SetPositionAndRotation(Vector3(1, 0, 0), Quaternion::Euler(0, 30, 0));
  const Ref<Transform> lower = GameObject::Create("Lower")->transform();
  const Ref<Transform> upper = GameObject::Create("Upper")->transform();
  upper->SetParent(lower, false);
  upper->SetLocalPosition(Vector3(0, 1, 0));
  Ref<Mesh> bar = Mesh::Create("bar");
  std::vector<Vector3> vertices;
  std::vector<BoneWeight> weights;
  for (int row = 0; row <= 10; ++row) {
    // Each row adds two vertices, so row r holds indices 2r and 2r + 1; index 20 below is the x =
    // -0.1 corner of the top row.
    for (float x : {-0.1f, 0.1f}) {
      const float y = 0.2f * static_cast<float>(row);
      vertices.emplace_back(x, y, 0.05f);
      BoneWeight w;
      // The weight moves from the lower to the upper bone between y = 0.8 and y = 1.2. At y = 1 it
      // is 0.2 / 0.4 = 0.5, an equal share.
      const float t = std::clamp((y - 0.8f) / 0.4f, 0.0f, 1.0f);
      w.boneIndex0 = 0, w.weight0 = 1.0f - t;
      w.boneIndex1 = 1, w.weight1 = t;
      weights.push_back(w);
    }
  }
  vertices.emplace_back(0.3f, 0.3f, 0.3f);
  BoneWeight toMissing;
  toMissing.boneIndex0 = 2, toMissing.weight0 = 1.0f;
  weights.push_back(toMissing);
  bar->SetVertices(vertices);
  bar->SetBoneWeights(weights);
  // A bindpose takes mesh space into the bone's space at rest. The upper bone rests at y = 1, so
  // its bindpose subtracts 1, and before the bend bone times bindpose is the identity for both
  // bones.
  bar->SetBindposes({Matrix4x4::identity, Matrix4x4::Translate(Vector3(0, -1, 0)), Matrix4x4::identity});
  bar->SetSubMeshCount(1);
  bar->SetTriangles(std::vector<int32_t>{0, 2, 1, 1, 2, 3}, 0);
  auto renderer = owner->AddComponent<SkinnedMeshRenderer>();
  renderer->SetSharedMesh(bar);
  renderer->SetBones({lower, upper, Ref<Transform>()});
  // The bend comes after the bindposes are set; they describe the straight bar, and this turn is
  // what the bake must show.
  upper->SetLocalRotation(Quaternion::Euler(0, 0, 90));

  Mesh baked;
  renderer->BakeMesh(baked);
  ASSERT_EQ(baked.vertexCount(), bar->vertexCount());
  // Built from the numbers given to the owner and not read from its transform, so the expectation
  // does not lean on the renderer's own matrices.
  const Matrix4x4 toLocal = Matrix4x4::TRS(Vector3(1, 0, 0), Quaternion::Euler(0, 30, 0), Vector3::one).inverse();
  const Matrix4x4 m0 = lower->localToWorldMatrix() * bar->bindposes()[0];
  const Matrix4x4 m1 = upper->localToWorldMatrix() * bar->bindposes()[1];
  // Stops before the last vertex: its weight belongs to the empty slot 2, and the formula below
  // would wrongly apply it to the lower bone.
  for (size_t i = 0; i + 1 < vertices.size(); ++i) {
    const Vector3 world = m0.MultiplyPoint3x4(vertices[i]) * weights[i].weight0 + m1.MultiplyPoint3x4(vertices[i]) * weights[i].weight1;
    const Vector3 expected = toLocal.MultiplyPoint3x4(world);
    EXPECT_NEAR((baked.vertices()[i] - expected).magnitude(), 0.0f, 1e-5f) << "vertex " << i;
  }
  // The top of the bar now points along -x from the upper bone (1 m up, 0.1 m aside).
  EXPECT_NEAR(renderer->skinnedVertices()[20].x, -1.0f, 1e-5f);
  // The vertex on the missing bone stays where the renderer puts it.
  EXPECT_NEAR((baked.vertices().back() - vertices.back()).magnitude(), 0.0f, 1e-5f);
  // Baking moves vertices but must carry the triangles over as they are.
  EXPECT_EQ(baked.GetIndices(0), bar->GetIndices(0));
  const Bounds b = renderer->bounds();
  // World space again: the top corner (-0.1, 2) is (-0.1, 1) from the upper bone, turns to (-1,
  // -0.1) and ends at (-1, 0.9). The owner's own position at x = 1 does not enter.
  EXPECT_NEAR(b.min().x, -1.0f, 1e-4f);
}

}  // namespace
}  // namespace engine
