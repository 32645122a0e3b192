/*
 * Runs the avatar importers on generated humanoid files and inspects the scene objects they leave.
 * Finish drives an asynchronous load to its end and returns an AvatarLoadResult with either a root
 * object or an error text. On success the tests read the rig, source info and humanoid map from
 * components on that root; on failure they check the message and often that the scene holds no
 * extra root objects. ExpectHumanoidRig is the shared check that the rest pose and the facing
 * direction survived the import.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/avatar/AvatarLiterals.h"
#include "app/avatar/AvatarModelUtil.h"
#include "app/avatar/AvatarSourceInfo.h"
#include "app/avatar/BinaryFile.h"
#include "app/avatar/BoneNameMatcher.h"
#include "app/avatar/HumanoidBoneMap.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/SkeletonDefinition.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/core/Scene.h"
#include "platform/engine/render/Animation.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"
#include "tests/app/avatar/AvatarTestFiles.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/HumanoidFixture.h"
#include "tools/humanoid_generator/GltfWriter.h"

namespace appweave {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Transform;
using S = SkeletonDefinition;
using test_support::Finish;
using test_support::GeneratedHumanoidFiles;

constexpr float kRestTolerance = 1e-4f;  // metres

class AvatarModelImportTest : public test_support::SceneTest {};

// The captured rig of a loaded humanoid matches the generator's T-pose and faces +z with its
// left hand at -x.
void ExpectHumanoidRig(const Ref<GameObject>& root) {
  // A failed ASSERT returns only from this helper, so the calling test goes on with its own
  // checks.
  const auto rig = root->GetComponent<RestPoseSolver>();
  ASSERT_TRUE(rig);
  // The loop below indexes both position lists up to S::Count, so the bone count has to be right
  // first.
  ASSERT_EQ(rig->BoneCount(), S::Count);
  const auto expected = test_support::TPoseLocalPositions();
  for (int32_t bone = 0; bone < S::Count; ++bone) {
    EXPECT_TRUE(test_support::Near(rig->LocalPositions()[static_cast<size_t>(bone)], expected[static_cast<size_t>(bone)],
                                   kRestTolerance))
        << "bone " << bone << " " << rig->BoneNames()[static_cast<size_t>(bone)];
  }
  const auto& bones = rig->Bones();
  // Local positions are relative to the parent and would still match if the whole avatar were
  // turned round. These world positions catch that: the hands must lie more than half a metre to
  // either side, and the toes at least 0.1 in front of the foot.
  EXPECT_LT(bones[S::LeftHand]->position().x, -0.5f);
  EXPECT_GT(bones[S::RightHand]->position().x, 0.5f);
  EXPECT_GT(bones[S::LeftToeBase]->position().z, bones[S::LeftFoot]->position().z + 0.1f);
}

TEST_F(AvatarModelImportTest, GeneratedModelFilesImportWithTheirRestPoseFacingForward) {
  const auto& files = GeneratedHumanoidFiles();
  for (const std::string& path : {files.gltf, files.glb, files.fbx}) {
    SCOPED_TRACE(path);
    const AvatarLoadResult result = Finish(AvatarModelUtil::LoadModelAsync(path, true));
    ASSERT_TRUE(result.ok) << result.error;
    ExpectHumanoidRig(result.root);
    // The pose component sits on the hips' parent, the armature.
    EXPECT_TRUE(result.root->GetComponentInChildren<SkeletonPose>());
    EXPECT_FALSE(result.root->GetComponent<engine::Animation>());
    const auto source = result.root->GetComponent<AvatarSourceInfo>();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->sourceKind(), AvatarSourceInfo::kModelFile);
    EXPECT_EQ(source->sourcePath(), path);
    EXPECT_EQ(source->sourceName(), "humanoid");
    for (const auto& renderer : result.root->GetComponentsInChildren<engine::SkinnedMeshRenderer>()) {
      // Without this check a renderer that lost its materials would pass, because the loop below
      // would have nothing to look at.
      ASSERT_FALSE(renderer->sharedMaterials().empty());
      for (const auto& material : renderer->sharedMaterials()) {
        ASSERT_TRUE(material);
        EXPECT_EQ(material->name(), "AvatarDefault");
      }
    }
    // The avatar is removed after each pass, so the next file is imported without it in the scene.
    engine::Object::DestroyImmediate(result.root);
  }
}

TEST_F(AvatarModelImportTest, FbxSourceInfoCarriesTheFilesUnitNamesAndNullNode) {
  const AvatarLoadResult result = Finish(AvatarModelUtil::LoadModelAsync(GeneratedHumanoidFiles().fbx, false));
  ASSERT_TRUE(result.ok) << result.error;
  const auto source = result.root->GetComponent<AvatarSourceInfo>();
  EXPECT_TRUE(source->unitIsCentimetres());
  EXPECT_TRUE(source->fbxSkeletonRead());
  std::vector<std::string> names;
  source->CollectNames(names);
  ASSERT_EQ(names.size(), 55u);
  EXPECT_EQ(names[0], "Armature");
  // Starts at 1 because entry 0 is the armature, checked above. From there on the position in the
  // list equals the bone number.
  for (int32_t bone = 1; bone < S::Count; ++bone) EXPECT_EQ(names[static_cast<size_t>(bone)], S::BoneNames[static_cast<size_t>(bone)]);
  const auto rig = result.root->GetComponent<RestPoseSolver>();
  EXPECT_TRUE(source->IsNullNode(rig->Bones()[0]));
  EXPECT_FALSE(source->IsNullNode(rig->Bones()[S::Hips]));
  // The reader keeps the file's own values: centimetres.
  const FbxNodeRecord* hips = source->FbxNodeOf(rig->Bones()[S::Hips]);
  ASSERT_NE(hips, nullptr);
  // The record holds 100 where the imported scene works in metres, so the unit conversion must not
  // touch these stored values.
  EXPECT_NEAR(hips->translation.y, 100.0f, 1e-3f);
}

TEST_F(AvatarModelImportTest, NonFbxModelFilesLeaveTheFbxSkeletonUnread) {
  const AvatarLoadResult result = Finish(AvatarModelUtil::LoadModelAsync(GeneratedHumanoidFiles().glb, false));
  ASSERT_TRUE(result.ok) << result.error;
  const auto source = result.root->GetComponent<AvatarSourceInfo>();
  EXPECT_FALSE(source->unitIsCentimetres());
  // The flag tells a file whose FBX skeleton was not read from one that was read; the list of
  // records is then empty too.
  EXPECT_FALSE(source->fbxSkeletonRead());
  EXPECT_TRUE(source->fbxNodes().empty());
}

TEST_F(AvatarModelImportTest, VrmModelsOfBothVersionsImportWithTheirHumanoidMap) {
  const auto& files = GeneratedHumanoidFiles();
  for (const std::string& path : {files.vrm0, files.vrm1}) {
    SCOPED_TRACE(path);
    const AvatarLoadResult result = Finish(AvatarModelUtil::LoadVrmAsync(path, false));
    ASSERT_TRUE(result.ok) << result.error;
    ExpectHumanoidRig(result.root);
    const auto map = result.root->GetComponent<HumanoidBoneMap>();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->Count(), 49);  // every humanoid bone of the skeleton but the eyes and jaw
    Ref<Transform> t;
    // The two VRM versions name the thumb joints differently, yet both files must end in the same
    // mapping: proximal to the first thumb bone, intermediate to the second.
    ASSERT_TRUE(map->TryGetBone(engine::HumanBodyBones::LeftThumbProximal, t));
    EXPECT_EQ(t->name(), "LeftHandThumb1");
    ASSERT_TRUE(map->TryGetBone(engine::HumanBodyBones::RightThumbIntermediate, t));
    EXPECT_EQ(t->name(), "RightHandThumb2");
    // The root's own components are the loader's only.
    for (const auto& c : result.root->GetAllComponents()) {
      // A component on the root that is none of these four types fails the test and is reported by
      // name.
      const bool expected = engine::DynamicRefCast<Transform>(c) || engine::DynamicRefCast<HumanoidBoneMap>(c) ||
                            engine::DynamicRefCast<RestPoseSolver>(c) || engine::DynamicRefCast<AvatarSourceInfo>(c);
      EXPECT_TRUE(expected) << c->name();
    }
    EXPECT_EQ(result.root->GetComponent<AvatarSourceInfo>()->sourceKind(), AvatarSourceInfo::kPackage);
    engine::Object::DestroyImmediate(result.root);
  }
}

TEST_F(AvatarModelImportTest, VrmWithMeaninglessNamesBindsThroughItsHumanoidMap) {
  const AvatarLoadResult result = Finish(AvatarModelUtil::LoadVrmAsync(GeneratedHumanoidFiles().vrmAnonymous, false));
  ASSERT_TRUE(result.ok) << result.error;
  const auto rig = result.root->GetComponent<RestPoseSolver>();
  ASSERT_EQ(rig->BoneCount(), S::Count);
  // Prepare comes before matching. The result object is shared with the routine, which fills it
  // while it is being stepped.
  BoneNameMatcher matcher;
  matcher.Prepare();
  auto match = std::make_shared<BoneMatchResult>();
  engine::IEnumerator routine =
      matcher.MatchRoutine(std::vector<std::string>(S::BoneNames.begin(), S::BoneNames.end()), rig, match);
  // The loop body is empty because MoveNext does the work. The matches are read only after the
  // routine has ended.
  while (routine.MoveNext()) {
  }
  // The names say nothing; the humanoid description gives the bones.
  for (int32_t bone : {S::Hips, S::Head, S::LeftArm, S::RightForeArm, S::LeftHandIndex2, S::RightToeBase}) {
    const BoneMatch* found = match->Find(S::BoneNames[static_cast<size_t>(bone)]);
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(found->transform) << S::BoneNames[static_cast<size_t>(bone)];
    // Nodes in this file are called "n" plus the bone number, so the hips must be found under "n"
    // + S::Hips. No such name resembles a bone name, which leaves the map as the source of the
    // match.
    EXPECT_EQ(found->transform->name(), "n" + std::to_string(bone));
  }
}

TEST_F(AvatarModelImportTest, DispatchFollowsTheLowerCasedExtension) {
  test_support::ScratchFolder folder;
  const std::string upper = folder.File("HUMANOID.FBX");
  std::filesystem::copy_file(GeneratedHumanoidFiles().fbx, upper);
  const AvatarLoadResult model = Finish(AvatarModelUtil::LoadAvatarAsync(upper, false));
  EXPECT_TRUE(model.ok) << model.error;

  // Capturing has to start before the load, or the warning checked below would be missed.
  engine::LogCapture log;
  // LoadModelAsync accepts this same file in the tests above, so the refusal comes from the choice
  // by extension and not from the content.
  const AvatarLoadResult other = Finish(AvatarModelUtil::LoadAvatarAsync(GeneratedHumanoidFiles().glb, false));
  EXPECT_FALSE(other.ok);
  EXPECT_FALSE(other.root);
  EXPECT_NE(other.error.find(".glb"), std::string::npos);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, ".glb"));
}

TEST_F(AvatarModelImportTest, FailedLoadsLeaveNothingInTheScene) {
  test_support::ScratchFolder folder;
  // A model with nodes but nothing to draw.
  engine::ModelScene empty;
  empty.name = "Empty";
  // The sixth value, -1, is the same for both nodes and the scene gets no meshes, so the file is
  // well formed but has nothing to render.
  empty.nodes.push_back({"Armature", -1, {}, engine::Quaternion::identity, engine::Vector3::one, -1, {}, true});
  empty.nodes.push_back({"Hips", 0, {0.0f, 1.0f, 0.0f}, engine::Quaternion::identity, engine::Vector3::one, -1, {}, true});
  const std::string noMesh = folder.File("nomesh.glb");
  BinaryFile::Write(noMesh, synth::WriteGltf(empty, {}));
  const std::string corrupt = folder.File("corrupt.glb");
  auto bytes = BinaryFile::Read(GeneratedHumanoidFiles().glb, 1 << 30, "test");
  // Cutting the file in half keeps its beginning intact, so the load gets past the start and fails
  // on the missing rest.
  bytes.resize(bytes.size() / 2);
  BinaryFile::Write(corrupt, bytes);

  for (const std::string& path : {noMesh, corrupt, folder.File("missing.fbx")}) {
    SCOPED_TRACE(path);
    // Counted anew for each path, so a leftover is blamed on the load that caused it.
    const int before = engine::Scene::rootCount();
    const AvatarLoadResult result = Finish(AvatarModelUtil::LoadModelAsync(path, false));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(engine::Scene::rootCount(), before);
  }
  const AvatarLoadResult vrm = Finish(AvatarModelUtil::LoadVrmAsync(GeneratedHumanoidFiles().glb, false));
  EXPECT_FALSE(vrm.ok);  // a GLB without a VRM description
  EXPECT_NE(vrm.error.find("VRM"), std::string::npos);
}

TEST_F(AvatarModelImportTest, AnImportThatOutlivesItsTimeOutFails) {
  ModelImportOptions options;
  // With a limit of zero the time is up before a result can arrive, although the file itself is
  // valid. The late import must not put its object into the scene either.
  options.timeout = std::chrono::milliseconds(0);
  const AvatarLoadResult result = Finish(AvatarModelUtil::LoadModelAsync(GeneratedHumanoidFiles().fbx, false, options));
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("no result within"), std::string::npos);
  EXPECT_EQ(engine::Scene::rootCount(), 0);
}

TEST_F(AvatarModelImportTest, HeaderFlagSearchesTheFirst1024Characters) {
  test_support::ScratchFolder folder;
  const auto write = [&](const std::string& name, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // ReadHeaderFlag opens the file.
    std::ofstream(folder.File(name), std::ios::binary) << text;
    return folder.File(name);
  };
  EXPECT_TRUE(AvatarModelUtil::ReadHeaderFlag(write("short.fbx", "; made with Blender 3.4")));
  EXPECT_FALSE(AvatarModelUtil::ReadHeaderFlag(write("none.fbx", "; FBX 7.4.0 project file")));
  // The 1,024 spaces fill positions 0 to 1023, so the word starts at 1024, just past the searched
  // part.
  EXPECT_FALSE(AvatarModelUtil::ReadHeaderFlag(write("late.fbx", std::string(1024, ' ') + "Blender")));
  engine::LogCapture log;
  // A file that cannot be opened counts as not flagged. The failure is logged as plain
  // information, not as a warning.
  EXPECT_FALSE(AvatarModelUtil::ReadHeaderFlag(folder.File("missing.fbx")));
  EXPECT_TRUE(log.Contains(engine::LogType::Log, "missing.fbx"));
}

TEST_F(AvatarModelImportTest, ObjectUtilitiesLookDeepAndSkipInactiveObjects) {
  test_support::HumanoidFixture f = test_support::BuildHumanoid({test_support::BoneNameStyle::Namespaced});
  EXPECT_TRUE(AvatarModelUtil::HasMeshRenderer(f.avatar));
  const Ref<GameObject> bare = GameObject::Create("Bare");
  const Ref<GameObject> deep = GameObject::Create("Deep");
  // Builds the chain Bare, Middle, Deep, so the renderer added later sits two levels below the
  // searched object.
  deep->transform()->SetParent(GameObject::Create("Middle")->transform(), false);
  deep->transform()->parent()->SetParent(bare->transform(), false);
  EXPECT_FALSE(AvatarModelUtil::HasMeshRenderer(bare));
  deep->AddComponent<engine::MeshRenderer>();
  EXPECT_TRUE(AvatarModelUtil::HasMeshRenderer(bare));

  // "figure:Hips" holds the alias "hips".
  const std::vector<std::string> aliases{"HIPS", "pelvis"};
  // Neither "HIPS" nor the object's name is in lower case, so the match must ignore case as well
  // as the prefix before the colon.
  EXPECT_EQ(AvatarModelUtil::FindByAliases(f.avatar, aliases), f.Bone(S::Hips)->gameObject());
  f.Bone(S::Hips)->gameObject()->SetActive(false);
  EXPECT_FALSE(AvatarModelUtil::FindByAliases(f.avatar, aliases));
  engine::LogCapture log;
  // With the hips inactive no object matches the aliases, so there is nothing to attach the pose
  // to and the call reports failure.
  EXPECT_FALSE(AvatarModelUtil::AttachSkeletonPose(f.avatar, aliases));
}

}  // namespace
}  // namespace appweave
