/*
 * Tests the avatar builder from an avatar file on disk to objects in the scene. The fixture writes
 * a humanoid's file into a scratch workspace and empties the scene; most tests then build from a
 * descriptor that points at the file, and the last builds from file data made in memory. They
 * check what a build restores, that two builds share no mesh or solver host, and that a failed
 * build leaves no root object in the scene.
 */
#include <gtest/gtest.h>

#include "app/avatar/AvatarBuilder.h"
#include "app/avatar/AvatarFileWriter.h"
#include "app/avatar/BinaryFile.h"
#include "app/foundation/Errors.h"
#include "platform/engine/core/Scene.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"
#include "tests/app/avatar/AvatarTestFiles.h"
#include "tests/app/avatar/RigSolverFakes.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/FakeAppCore.h"
#include "tests/fixtures/FakePoseKinematics.h"
#include "tests/fixtures/ScopedSeam.h"

namespace appweave {
namespace {

using engine::GameObject;
using engine::Mesh;
using engine::Ref;
using S = SkeletonDefinition;

// A mesh of one triangle per sub-mesh over the first bone slots.
Ref<Mesh> TriangleMesh(int subMeshes) {
  Ref<Mesh> mesh = Mesh::Create();
  std::vector<engine::Vector3> v;
  std::vector<engine::BoneWeight> w;
  // Three vertices per sub-mesh, each bound with full weight to bone slot 0 or 1 in turn, which is
  // why two bind poses suffice. Three sub-meshes give nine vertices, and the last one's triangle
  // is 6, 7, 8.
  for (int i = 0; i < 3 * subMeshes; ++i) {
    v.push_back({0.1f * static_cast<float>(i), 1.0f, 0.0f});
    w.push_back({1.0f, 0.0f, 0.0f, 0.0f, i % 2, 0, 0, 0});
  }
  mesh->SetVertices(v);
  mesh->SetBoneWeights(w);
  mesh->SetBindposes({engine::Matrix4x4::identity, engine::Matrix4x4::identity});
  mesh->SetSubMeshCount(subMeshes);
  for (int s = 0; s < subMeshes; ++s) mesh->SetTriangles(std::vector<int32_t>{3 * s, 3 * s + 1, 3 * s + 2}, s);
  return mesh;
}

// Gives each test its own folder, fake core and avatar file, so a test may change the core or the
// definition without affecting the next.
class AvatarBuilderTest : public test_support::SceneTest {
 protected:
  void SetUp() override {
    // The descriptor's relative paths are resolved against this root, so it must be the folder the
    // file is written to.
    workspace_->root = folder_.Path();
    core_->workspace = workspace_;
    std::filesystem::create_directories(folder_.File("avatars"));
    // The avatar file of a humanoid whose body mesh has three sub-meshes.
    test_support::RiggedHumanoid source = test_support::BuildRiggedHumanoid();
    // The mesh is swapped before the extraction, so that the file carries the three sub-meshes.
    source.humanoid.renderers[0]->SetSharedMesh(TriangleMesh(3));
    const auto data = AvatarFileWriter::ExtractFromRenderer(source.rig);
    ASSERT_TRUE(data);
    AvatarFileWriter::Write(folder_.File("avatars/humanoid.tqav"), *data);
    definition_ = test_support::LayoutDefinition(source);
    definition_->options.switches[0] = true;  // first generation
    // The source humanoid was needed only for the file and the definition. With it gone, the
    // objects a test finds or counts come from the builder.
    engine::Scene::Clear();
  }

  // Makes a new descriptor at each call, but all of them share `definition_`. The two bone names
  // differ from the rig's, so a test can tell the descriptor's list from the names read out of the
  // file.
  std::shared_ptr<AvatarDescriptor> Descriptor(const std::string& relative = "avatars/humanoid.tqav") const {
    auto descriptor = std::make_shared<AvatarDescriptor>();
    descriptor->avatarFilePath = relative;
    descriptor->sourcePath = "models/humanoid.fbx";
    descriptor->fromModelFile = true;
    descriptor->unitIsCentimetres = true;
    descriptor->boneNames = {"a", "b"};
    descriptor->rootIsNull = true;
    descriptor->definition = definition_;
    return descriptor;
  }

  test_support::ScratchFolder folder_;
  std::shared_ptr<test_support::FakeAppCore> core_ = std::make_shared<test_support::FakeAppCore>();
  std::shared_ptr<test_support::FakeWorkspace> workspace_ = std::make_shared<test_support::FakeWorkspace>();
  // The seams are declared after `core_`, which the first one takes in its initialiser; being
  // later members, they are also destroyed before it.
  test_support::ScopedSeam<IAppCore> coreSeam_{core_};
  test_support::ScopedSeam<IPoseKinematicsFactory> kinematics_{std::make_shared<test_support::FakePoseKinematicsFactory>()};
  test_support::ScopedSeam<IBodySolverGen1Factory> gen1_{std::make_shared<test_support::FakeBodySolverGen1Factory>()};
  std::shared_ptr<test_support::FakeSkeletonDefinitionA> definition_;
};

TEST_F(AvatarBuilderTest, BuildRestoresHierarchyRendererBonesAndSubMeshes) {
  const Ref<AvatarComponent> avatar = AvatarBuilder::BuildAvatar(Descriptor(), true);
  ASSERT_TRUE(avatar);
  const Ref<GameObject> root = avatar->gameObject();
  EXPECT_EQ(root->name(), "humanoid");
  ASSERT_TRUE(avatar->rig && avatar->solverHost && avatar->sourceInfo && avatar->descriptor());
  EXPECT_EQ(avatar->rig->BoneCount(), S::Count);
  EXPECT_EQ(avatar->rig->BoneNames()[S::LeftHand], "LeftHand");
  // The first node hangs from the root; the hierarchy below is the rig's.
  EXPECT_EQ(avatar->rig->Bones()[0]->parent(), root->transform());
  EXPECT_EQ(avatar->rig->Bones()[S::LeftHand]->parent(), avatar->rig->Bones()[S::LeftForeArm]);
  // A world position depends on every ancestor's local transform, so this one check covers the
  // whole chain down to the hand.
  EXPECT_TRUE(test_support::Near(avatar->rig->Bones()[S::LeftHand]->position(), test_support::TPosePosition(S::LeftHand)));

  const auto renderers = root->GetComponentsInChildren<engine::SkinnedMeshRenderer>();
  ASSERT_EQ(renderers.size(), 1u);
  EXPECT_EQ(renderers[0]->gameObject()->name(), "Mesh0");
  // The slots come from the renderer's bone list in the file, not from the mesh, whose weights use
  // only slots 0 and 1.
  ASSERT_EQ(renderers[0]->bones().size(), 54u);
  EXPECT_EQ(renderers[0]->bones()[0], avatar->rig->Bones()[S::Hips]);
  EXPECT_EQ(renderers[0]->rootBone(), avatar->rig->Bones()[S::Hips]);
  ASSERT_EQ(renderers[0]->sharedMesh()->subMeshCount(), 3);
  // One material per sub-mesh, each the shared default.
  ASSERT_EQ(renderers[0]->sharedMaterials().size(), 3u);
  for (const auto& m : renderers[0]->sharedMaterials()) EXPECT_EQ(m, AvatarBuilder::DefaultMaterial());
  EXPECT_TRUE(renderers[0]->updateWhenOffscreen());
  EXPECT_TRUE(renderers[0]->enabled());

  EXPECT_EQ(avatar->sourceInfo->sourceKind(), AvatarSourceInfo::kModelFile);
  EXPECT_TRUE(avatar->sourceInfo->unitIsCentimetres());
  EXPECT_TRUE(avatar->sourceInfo->rootIsNull());
  EXPECT_EQ(avatar->sourceInfo->sourceName(), "humanoid");
  EXPECT_EQ(*avatar->sourceInfo->boneNameList(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(avatar->solverHost->Definition(), definition_);
}

TEST_F(AvatarBuilderTest, BuildsAreIndependentAndReleaseTheirMeshes) {
  const Ref<AvatarComponent> first = AvatarBuilder::BuildAvatar(Descriptor(), false);
  const Ref<AvatarComponent> second = AvatarBuilder::BuildAvatar(Descriptor(), true);
  const auto firstRenderer = first->gameObject()->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
  const auto secondRenderer = second->gameObject()->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
  // The builder's second argument sets whether the renderers start enabled: the first build passed
  // false.
  EXPECT_FALSE(firstRenderer->enabled());
  EXPECT_NE(firstRenderer->sharedMesh(), secondRenderer->sharedMesh());
  EXPECT_NE(first->solverHost, second->solverHost);
  // Holding this reference does not keep the mesh alive: it tests false once the mesh has been
  // destroyed, which is what the check below relies on.
  const Ref<Mesh> mesh = firstRenderer->sharedMesh();
  firstRenderer->gameObject()->SetActive(false);  // inactive renderers' meshes go too
  engine::Object::DestroyImmediate(first->gameObject());
  EXPECT_FALSE(mesh);
  EXPECT_TRUE(secondRenderer->sharedMesh());
}

TEST_F(AvatarBuilderTest, FailedBuildsLeaveNothingBehind) {
  // A file outside the workspace is refused before it is read.
  EXPECT_THROW(AvatarBuilder::BuildAvatar(Descriptor("../outside.tqav"), true), InvalidDataError);
  // This path starts inside the avatars folder, but its two steps up end in the workspace's
  // parent, so comparing the beginning of the text would not be enough to refuse it.
  EXPECT_THROW(AvatarBuilder::BuildAvatar(Descriptor(folder_.File("avatars/../../x.tqav")), true), InvalidDataError);
  // The location is allowed here and only the file is absent, hence the different error type.
  EXPECT_THROW(AvatarBuilder::BuildAvatar(Descriptor("avatars/missing.tqav"), true), IoError);
  // A definition without solver data fails the host's set-up after every object was made.
  auto descriptor = Descriptor();
  // A copy is stripped of its solver data, so that `definition_` stays whole for the later
  // descriptors.
  auto bare = std::make_shared<test_support::FakeSkeletonDefinitionA>(*definition_);
  bare->solverData = nullptr;
  descriptor->definition = bare;
  EXPECT_THROW(AvatarBuilder::BuildAvatar(descriptor, true), ArgumentMissingError);
  // Counts what all the failed builds above left, including the one that had already made its
  // objects.
  EXPECT_EQ(engine::Scene::rootCount(), 0);
  EXPECT_THROW(AvatarBuilder::BuildAvatar(nullptr, true), ArgumentMissingError);
  // Comes last, as the core has no workspace from here to the end of the test.
  core_->workspace = nullptr;
  EXPECT_THROW(AvatarBuilder::BuildAvatar(Descriptor(), true), ArgumentMissingError);
}

TEST_F(AvatarBuilderTest, SkinnedMeshObjectChecksParentsAndBoneSlots) {
  AvatarFileData data;
  data.nodeNames = std::vector<std::string>{"Root", "Child"};
  // The parent index -1 marks the root; the child hangs from node 0.
  data.parentIndices = std::vector<int32_t>{-1, 0};
  data.localPositions = std::vector<engine::Vector3>(2);
  data.localRotations = std::vector<engine::Quaternion>(2, engine::Quaternion::identity);
  data.localScales = std::vector<engine::Vector3>(2, engine::Vector3::one);
  data.meshes = std::vector<Ref<Mesh>>{TriangleMesh(1)};
  data.meshBoneLists = std::vector<std::vector<int32_t>>{{0, 1}};
  data.meshRootBones = std::vector<int32_t>{7};  // beyond the nodes: no root bone, no failure
  const Ref<GameObject> root = AvatarBuilder::BuildSkinnedMeshObject(data, true);
  const auto renderer = root->GetComponentInChildren<engine::SkinnedMeshRenderer>();
  EXPECT_FALSE(renderer->rootBone());
  EXPECT_EQ(renderer->bones()[1]->parent(), renderer->bones()[0]);
  // Removes the one successful build, so that the count at the end covers only the failing ones.
  engine::Object::DestroyImmediate(root);

  auto badParent = data;
  // Node 1 names itself as its parent. The index lies within the two nodes, so a plain range check
  // would let it pass.
  badParent.parentIndices = std::vector<int32_t>{-1, 1};
  EXPECT_THROW(AvatarBuilder::BuildSkinnedMeshObject(badParent, true), IndexError);
  auto badBone = data;
  // Slot 2 is one past the last node, as two nodes allow only 0 and 1. Unlike the root bone above,
  // a bone slot out of range is an error.
  badBone.meshBoneLists = std::vector<std::vector<int32_t>>{{0, 2}};
  EXPECT_THROW(AvatarBuilder::BuildSkinnedMeshObject(badBone, true), IndexError);
  auto noMeshes = data;
  // The list is absent here, not empty, which counts as a missing argument and not as a bad index.
  noMeshes.meshes.reset();
  EXPECT_THROW(AvatarBuilder::BuildSkinnedMeshObject(noMeshes, true), ArgumentMissingError);
  EXPECT_EQ(engine::Scene::rootCount(), 0);
}

}  // namespace
}  // namespace appweave
