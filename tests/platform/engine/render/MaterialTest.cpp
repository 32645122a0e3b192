/*
 * Checks how materials hold their settings and how renderers share, copy and clamp theirs.
 * Material copies must carry the values set on the source yet be objects of their own. Renderers
 * start out sharing a material and get a private copy when materials() or material() is read,
 * while sharedMaterials() reads without copying. The order of these reads therefore matters in the
 * tests. Instantiating an object is the other way to copy, and it must carry over the renderer's
 * settings.
 */
#include "platform/engine/render/Material.h"

#include <gtest/gtest.h>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Scene.h"
#include "platform/engine/render/LineRenderer.h"
#include "platform/engine/render/MaterialResource.h"
#include "platform/engine/render/MeshRenderer.h"

namespace engine {
namespace {

class MaterialTest : public ::testing::Test {
 protected:
  // Empties the scene so that objects made by one test aren't there for the next.
  void TearDown() override { Scene::Clear(); }
};

TEST_F(MaterialTest, CopiesCarryEveryValue) {
  Ref<Material> source = Material::Create("Standard");
  source->SetColor("_Color", {1, 0, 0, 1});
  source->SetFloat("_Glossiness", 0.5f);
  source->SetInt("_SrcBlend", 5);
  source->EnableKeyword("_ALPHABLEND_ON");
  source->SetShaderPassEnabled("ShadowCaster", false);
  source->SetOverrideTag("RenderType", "Transparent");
  source->SetRenderQueue(3000);
  Ref<Material> copy = Material::CreateCopy(*source);
  EXPECT_EQ(copy->shaderName(), "Standard");
  EXPECT_EQ(copy->GetColor("_Color"), Color(1, 0, 0, 1));
  EXPECT_TRUE(copy->HasProperty("_Glossiness"));
  EXPECT_FALSE(copy->HasProperty("_Missing"));
  EXPECT_EQ(copy->GetInt("_SrcBlend"), 5);
  EXPECT_TRUE(copy->IsKeywordEnabled("_ALPHABLEND_ON"));
  EXPECT_FALSE(copy->GetShaderPassEnabled("ShadowCaster"));
  // A pass that was never switched off counts as enabled.
  EXPECT_TRUE(copy->GetShaderPassEnabled("Forward"));
  EXPECT_EQ(copy->GetTag("RenderType"), "Transparent");
  EXPECT_EQ(copy->GetTag("Other"), "");
  EXPECT_EQ(copy->renderQueue(), 3000);
  // Equal values don't make the copy the same object: it has an instance id of its own.
  EXPECT_NE(copy->GetInstanceID(), source->GetInstanceID());
}

TEST_F(MaterialTest, RendererMaterialsAreMadeItsOwnOnFirstRead) {
  Ref<Material> shared = Material::Create("Standard");
  shared->SetName("Skin");
  const Ref<GameObject> a = GameObject::Create("A");
  const auto rendererA = a->AddComponent<MeshRenderer>();
  const auto rendererB = GameObject::Create("B")->AddComponent<MeshRenderer>();
  rendererA->SetSharedMaterials({shared, Ref<Material>()});
  rendererB->SetSharedMaterials({shared});
  // This read is what swaps the shared material for a private copy. The empty second slot is there
  // to show that the copying skips it and keeps the slot count.
  const auto& own = rendererA->materials();
  ASSERT_EQ(own.size(), 2u);
  EXPECT_NE(own[0], shared);
  EXPECT_EQ(own[0]->name(), "Skin (Instance)");
  EXPECT_FALSE(own[1]);                     // a missing slot stays missing
  EXPECT_EQ(rendererA->materials()[0], own[0]);  // made once
  // The other renderer still has the shared original, so the swap touched only the renderer that
  // was read.
  EXPECT_EQ(rendererB->sharedMaterial(), shared);
  // Copies of the object share the original's materials and own none.
  const Ref<GameObject> copy = Object::Instantiate(a);
  const auto copied = copy->GetComponent<MeshRenderer>();
  // Reading through sharedMaterials() first shows what the clone was given: the first renderer's
  // private copy, not the original. Calling material() afterwards makes the clone a copy of its
  // own, so swapping these two checks would break the first.
  EXPECT_EQ(copied->sharedMaterials()[0], own[0]);
  EXPECT_NE(copied->material(), own[0]);
}

TEST_F(MaterialTest, RendererShadowSettingsAreStoredAndCopied) {
  const Ref<GameObject> a = GameObject::Create("A");
  const auto renderer = a->AddComponent<MeshRenderer>();
  // The defaults are checked first, so the values set below are known to differ from them and a
  // clone that merely kept defaults would fail.
  EXPECT_EQ(renderer->shadowCastingMode(), ShadowCastingMode::On);
  EXPECT_TRUE(renderer->receiveShadows());
  renderer->SetShadowCastingMode(ShadowCastingMode::Off);
  renderer->SetReceiveShadows(false);
  renderer->SetSortingOrder(3);
  const auto copied = Object::Instantiate(a)->GetComponent<MeshRenderer>();
  EXPECT_EQ(copied->shadowCastingMode(), ShadowCastingMode::Off);
  EXPECT_FALSE(copied->receiveShadows());
  EXPECT_EQ(copied->sortingOrder(), 3);
}

TEST_F(MaterialTest, LineRendererPointsAndClamps) {
  const auto line = GameObject::Create("Line")->AddComponent<LineRenderer>();
  line->SetPositionCount(2);
  line->SetPosition(1, {1, 2, 3});
  EXPECT_EQ(line->GetPosition(1), Vector3(1, 2, 3));
  // With two points the valid indices are 0 and 1, so 2 is the first one refused. Point indices
  // throw, whereas the counts below are clamped: -4 points become 0, 400 cap vertices become 90
  // and -1 corner vertices become 0.
  EXPECT_THROW(line->SetPosition(2, {}), std::out_of_range);
  line->SetPositionCount(-4);
  EXPECT_EQ(line->positionCount(), 0);
  line->SetNumCapVertices(400);
  EXPECT_EQ(line->numCapVertices(), 90);
  line->SetNumCornerVertices(-1);
  EXPECT_EQ(line->numCornerVertices(), 0);
  line->SetStartWidth(0.25f);
  line->SetEndWidth(0.5f);
  // Instantiating a component returns the matching component of the copy. Both widths are exact in
  // binary, so comparing with EXPECT_EQ is sound.
  const auto copy = Object::Instantiate(line);
  EXPECT_EQ(copy->startWidth(), 0.25f);
  EXPECT_EQ(copy->endWidth(), 0.5f);
}

// A path with no material gives an empty reference instead of an exception, so callers have to
// test the result.
TEST_F(MaterialTest, MissingMaterialResourceIsMissing) { EXPECT_FALSE(MaterialResource::Load("Materials/NoSuchMaterial")); }

}  // namespace
}  // namespace engine
