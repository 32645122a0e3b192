/*
 * Checks what a source info reports about where an avatar came from and what its bones are called.
 * The rig is loaded once per test from the generated FBX, while the info reads an edited copy of
 * that file, so rig and file can be made to disagree on one node. The last test needs no file and
 * takes one info through its rig, package and restored states.
 */
#include "app/avatar/AvatarSourceInfo.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/avatar/AvatarModelUtil.h"
#include "app/avatar/BinaryFile.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/SkeletonDefinition.h"
#include "app/foundation/Errors.h"
#include "tests/app/avatar/AvatarTestFiles.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/HumanoidFixture.h"

namespace appweave {
namespace {

using engine::Ref;
using S = SkeletonDefinition;

class AvatarSourceInfoTest : public test_support::SceneTest {
 protected:
  // The generated FBX with one text replaced, written beside the scratch folder's other files.
  std::string EditedFbx(const std::string& name, const std::string& from, const std::string& to) const {
    const auto bytes = BinaryFile::Read(test_support::GeneratedHumanoidFiles().fbx, 1u << 30, "fbx");
    std::string text(bytes.begin(), bytes.end());
    // Only the first match is replaced. The callers include the quotes, so a longer name that
    // merely starts the same is not hit, and their replacements keep the length, so the rest of
    // the file does not shift.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(folder_.File(name), std::ios::binary) << text;
    return folder_.File(name);
  }
  // A source info over the loaded humanoid's rig reading path.
  Ref<AvatarSourceInfo> Read(const std::string& path) {
    const auto info = rig_->gameObject()->AddComponent<AvatarSourceInfo>();
    // The path and the rig must both be set before the skeleton is read, since reading matches the
    // file's nodes to the rig's bones.
    info->SetFileSource(path, false);
    info->SetRig(rig_);
    info->ReadFbxSkeleton();
    return info;
  }
  void SetUp() override {
    const AvatarLoadResult result = test_support::Finish(AvatarModelUtil::LoadModelAsync(test_support::GeneratedHumanoidFiles().fbx, false));
    // A fatal failure here makes the test framework skip the test body, so rig_ is not used when
    // the load failed.
    ASSERT_TRUE(result.ok) << result.error;
    rig_ = result.root->GetComponent<RestPoseSolver>();
  }

  test_support::ScratchFolder folder_;
  Ref<RestPoseSolver> rig_;
};

TEST_F(AvatarSourceInfoTest, ALaterNodeOfTheSameNameGivesItsBoneACounter) {
  // The body's node is renamed "Hips"; it comes before the bone in the file's member order.
  const auto info = Read(EditedFbx("twins.fbx", "\"Model::Body\"", "\"Model::Hips\""));
  ASSERT_TRUE(info->fbxSkeletonRead());
  std::vector<std::string> names;
  info->CollectNames(names);
  // The renamed body node has already taken "Hips", so the bone gets the counter.
  EXPECT_EQ(names[S::Hips], "Hips1");
  EXPECT_EQ(names[S::Spine], "Spine");
}

TEST_F(AvatarSourceInfoTest, ABoneWithoutItsNodeLeavesTheSkeletonUnread) {
  const auto info = Read(EditedFbx("renamed.fbx", "\"Model::Neck1\"", "\"Model::NeckX\""));
  EXPECT_TRUE(info->unitIsCentimetres());
  EXPECT_FALSE(info->fbxSkeletonRead());
  // The nodes were parsed, but one missing bone leaves the names and the bone lookup empty as a
  // whole, not partly filled.
  EXPECT_FALSE(info->fbxNodes().empty());
  EXPECT_TRUE(info->fbxNodeNames().empty());
  EXPECT_EQ(info->FbxNodeByBoneCount(), 0u);
  EXPECT_FALSE(info->IsNullNode(rig_->Bones()[0]));
  // Names then come from the rig, made unique away from the source name.
  std::vector<std::string> names{"stale"};
  info->CollectNames(names);
  ASSERT_EQ(names.size(), 55u);
  // The file now says "NeckX", so this name can only come from the rig. The stale entry is gone as
  // well.
  EXPECT_EQ(names[S::Neck1], "Neck1");
}

TEST_F(AvatarSourceInfoTest, KindsFlagsAndNamesOfEachRoad) {
  test_support::HumanoidFixture f = test_support::BuildHumanoid();
  f.Bone(S::Spine)->gameObject()->SetName("rig");  // the source name below
  const auto rig = f.avatar->AddComponent<RestPoseSolver>();
  ASSERT_TRUE(rig->ComputeRestPose());
  const auto info = f.avatar->AddComponent<AvatarSourceInfo>();
  EXPECT_EQ(info->sourcePath(), "Unnamed");
  EXPECT_THROW(info->Init(Ref<RestPoseSolver>()), ArgumentMissingError);
  info->Init(rig);
  EXPECT_EQ(info->sourceKind(), AvatarSourceInfo::kFromRig);
  EXPECT_TRUE(info->rootIsNull());
  ASSERT_TRUE(info->boneNameList());
  EXPECT_EQ((*info->boneNameList())[S::Spine], "rig");
  info->SetPackageSource("/data/avatars/rig.tqpk");
  EXPECT_EQ(info->sourceKind(), AvatarSourceInfo::kPackage);
  EXPECT_EQ(info->sourceName(), "rig");
  EXPECT_FALSE(info->rootIsNull());
  std::vector<std::string> names;
  info->CollectNames(names);
  EXPECT_EQ(names[S::Spine], "rig1");  // never the source name
  const std::vector<std::string> stored{"a", "b"};
  // The path uses backslashes, so the name "Hero" requires them to be treated as separators on any
  // platform. The two stored names come back as given, though the rig has more bones.
  info->Restore(false, true, true, rig, stored, true, "C:\\models\\Hero.fbx");
  EXPECT_EQ(info->sourceKind(), AvatarSourceInfo::kPackage);
  EXPECT_EQ(info->sourceName(), "Hero");
  EXPECT_TRUE(info->headerFlag() && info->unitIsCentimetres() && info->rootIsNull());
  EXPECT_EQ(*info->boneNameList(), stored);
}

}  // namespace
}  // namespace appweave
