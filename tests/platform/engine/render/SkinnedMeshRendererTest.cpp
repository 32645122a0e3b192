#include "platform/engine/render/SkinnedMeshRenderer.h"

#include <gtest/gtest.h>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Scene.h"
#include "platform/engine/render/MeshRenderer.h"

namespace engine {
namespace {

class SkinnedMeshRendererTest : public ::testing::Test {
 protected:
  void TearDown() override { Scene::Clear(); }
};

TEST_F(SkinnedMeshRendererTest, CopiesPointTheirBonesAtTheCopiedTree) {
  const Ref<GameObject> avatar = GameObject::Create("Avatar");
  const Ref<Transform> hips = GameObject::Create("Hips")->transform();
  hips->SetParent(avatar->transform(), false);
  const Ref<Transform> outside = GameObject::Create("Outside")->transform();
  auto renderer = avatar->AddComponent<SkinnedMeshRenderer>();
  renderer->SetBones({hips, Ref<Transform>(), outside});
  renderer->SetRootBone(hips);
  renderer->SetEnabled(false);

  const Ref<GameObject> copy = Object::Instantiate(avatar);
  const auto copied = copy->GetComponent<SkinnedMeshRenderer>();
  ASSERT_TRUE(copied);
  ASSERT_EQ(copied->bones().size(), 3u);
  EXPECT_EQ(copied->bones()[0], copy->transform()->GetChild(0));
  EXPECT_FALSE(copied->bones()[1]);
  EXPECT_EQ(copied->bones()[2], outside);  // outside the copied tree: kept
  EXPECT_EQ(copied->rootBone(), copy->transform()->GetChild(0));
  EXPECT_FALSE(copied->enabled());
  // The original is untouched.
  EXPECT_EQ(renderer->bones()[0], hips);
}

TEST_F(SkinnedMeshRendererTest, RenderersAreFoundAsRenderers) {
  const Ref<GameObject> object = GameObject::Create("Mesh");
  object->AddComponent<MeshRenderer>();
  object->AddComponent<SkinnedMeshRenderer>();
  EXPECT_EQ(object->GetComponents<Renderer>().size(), 2u);
  EXPECT_TRUE(object->GetComponent<Renderer>()->enabled());
}

}  // namespace
}  // namespace engine
