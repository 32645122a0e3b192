/*
 * Builds a small two-node model scene into game objects and checks the result, then damages the
 * scene in one place at a time and expects a refusal. The scene refers to its parts by index:
 * nodes to parents and meshes, meshes to materials and bones, channels to nodes. The successful
 * build shows these indices turned into references between objects. The failing builds show that a
 * bad index or count throws and leaves no object in the scene.
 */
#include "platform/engine/render/ModelSceneBuilder.h"

#include <gtest/gtest.h>

#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/core/Scene.h"
#include "platform/engine/render/Animation.h"
#include "platform/engine/render/Collider.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"

namespace engine {
namespace {

// Root node, a bone below it, a skinned triangle on the root and a plain triangle on the bone.
ModelScene SmallScene() {
  ModelScene scene;
  scene.name = "Small";
  // The second value is the parent's index, with -1 for none, and the number after the scale is
  // the index of the node's mesh. The names in braces ask for components, and "Nonsense" is there
  // to be unknown.
  scene.nodes = {{"Root", -1, {0, 0, 0}, Quaternion::identity, Vector3::one, 0, {"Light"}, true},
                 {"Bone", 0, {0, 1, 0}, Quaternion::Euler(0, 90, 0), Vector3::one, 1, {"BoxCollider", "Nonsense"}, false}};
  ModelMesh skinned;
  skinned.name = "Skinned";
  skinned.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // All three vertices hang wholly on slot 0. A slot is a position in the mesh's own bones list,
  // not a node index: slot 0 leads to bones[0], which is node 1.
  skinned.boneWeights.assign(3, BoneWeight{1.0f, 0, 0, 0, 0, 0, 0, 0});
  skinned.subMeshes = {{0, 2, 1}};
  skinned.subMeshMaterials = {0};
  skinned.bones = {1};
  // Cancels the bone's offset of (0, 1, 0) from the root.
  skinned.bindposes = {Matrix4x4::Translate({0, -1, 0})};
  skinned.rootBone = 1;
  // Starts as a copy to keep the same triangle and material, then drops all that ties it to bones,
  // so that it gets a plain renderer.
  ModelMesh plain = skinned;
  plain.name = "Plain";
  plain.boneWeights.clear();
  plain.bones.clear();
  plain.bindposes.clear();
  plain.rootBone = -1;
  scene.meshes = {skinned, plain};
  scene.materials = {{"Red", {1, 0, 0, 1}}};
  ModelAnimation animation;
  animation.name = "Turn";
  animation.duration = 1.0f;
  ModelChannel channel;
  channel.node = 1;
  channel.rotations.times = {0.0f, 1.0f};
  channel.rotations.values = {Quaternion::identity, Quaternion::Euler(0, 90, 0)};
  animation.channels = {channel};
  scene.animations = {animation};
  return scene;
}

class ModelSceneBuilderTest : public ::testing::Test {
 protected:
  void TearDown() override { Scene::Clear(); }
};

TEST_F(ModelSceneBuilderTest, BuildsNodesRenderersComponentsAndAnimation) {
  LogCapture log;
  std::vector<Ref<Transform>> nodes;
  const Ref<GameObject> root = ModelSceneBuilder::Build(SmallScene(), {}, &nodes);
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(root->name(), "Small");
  // The object returned is an extra one named after the scene, and the model's own root node sits
  // below it.
  EXPECT_EQ(nodes[0]->parent(), root->transform());
  EXPECT_EQ(nodes[1]->parent(), nodes[0]);
  // The node's last value was false. Its components are still built and can be found on the
  // inactive object.
  EXPECT_FALSE(nodes[1]->gameObject()->activeSelf());
  const auto skinned = nodes[0]->GetComponent<SkinnedMeshRenderer>();
  ASSERT_TRUE(skinned);
  EXPECT_EQ(skinned->bones(), std::vector<Ref<Transform>>{nodes[1]});
  EXPECT_EQ(skinned->rootBone(), nodes[1]);
  EXPECT_EQ(skinned->sharedMaterials()[0]->GetColor("_Color"), Color(1, 0, 0, 1));
  // The scene supplies no normals, so the three found here were made during the build.
  EXPECT_EQ(skinned->sharedMesh()->normals().size(), 3u);  // recomputed
  EXPECT_TRUE(nodes[0]->GetComponent<Light>());
  EXPECT_TRUE(nodes[1]->GetComponent<MeshFilter>() && nodes[1]->GetComponent<MeshRenderer>());
  EXPECT_TRUE(nodes[1]->GetComponent<BoxCollider>());
  // An unknown component name costs only a warning, and the rest of the node is still built.
  EXPECT_TRUE(log.Contains(LogType::Warning, "Nonsense"));
  const auto animation = root->GetComponent<Animation>();
  ASSERT_TRUE(animation && animation->clip());
  animation->clip()->SampleAnimation(root, 0.5f);
  // Halfway between the keys at 0 and 90 degrees lies 45. The bone was built at 90 degrees, so the
  // sample must really have replaced its rotation.
  EXPECT_NEAR(Quaternion::Angle(nodes[1]->localRotation(), Quaternion::Euler(0, 45, 0)), 0.0f, 1e-3f);
}

TEST_F(ModelSceneBuilderTest, InvalidScenesAreRefusedAndFailedBuildsLeaveNothing) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, because the lambdas below capture nothing.
    void (*edit)(ModelScene&);
  };
  // Each edit breaks one rule of the small scene. Index 3 is just past three vertices, and slot 1
  // is just past a single bone, refused even though its weight is zero. One normal doesn't match
  // three vertices, material 4 doesn't exist beside the only one, 0, and key times must not run
  // backwards.
  const Case cases[] = {
      {"parent after child", [](ModelScene& s) { s.nodes[0].parent = 1; }},
      {"missing mesh", [](ModelScene& s) { s.nodes[1].mesh = 5; }},
      {"index outside", [](ModelScene& s) { s.meshes[0].subMeshes[0][1] = 3; }},
      {"partial triangle", [](ModelScene& s) { s.meshes[0].subMeshes[0].pop_back(); }},
      {"weight slot outside", [](ModelScene& s) { s.meshes[0].boneWeights[2].boneIndex2 = 1; }},
      {"bind poses", [](ModelScene& s) { s.meshes[0].bindposes.clear(); }},
      {"normals count", [](ModelScene& s) { s.meshes[0].normals = {Vector3::up}; }},
      {"material", [](ModelScene& s) { s.meshes[1].subMeshMaterials = {4}; }},
      {"animation keys", [](ModelScene& s) { s.animations[0].channels[0].rotations.times = {1.0f, 0.0f}; }},
      {"animation node", [](ModelScene& s) { s.animations[0].channels[0].node = 9; }},
  };
  for (const Case& c : cases) {
    // A fresh scene for each case keeps one case's damage from causing the next one's exception.
    ModelScene scene = SmallScene();
    c.edit(scene);
    EXPECT_THROW(ModelSceneBuilder::Build(scene), ArgumentException) << c.what;
    // Counted after every case, so the message names the build that left something behind.
    EXPECT_EQ(Scene::rootCount(), 0) << c.what;
  }
}

}  // namespace
}  // namespace engine
