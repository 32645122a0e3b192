#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/avatar/BoneHierarchyList.h"
#include "app/avatar/BoneNameMatcher.h"
#include "app/avatar/HumanoidBoneMap.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/SkeletonDefinition.h"
#include "app/foundation/Errors.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/core/GameObject.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/HumanoidFixture.h"

namespace appweave {
namespace {

using engine::Ref;
using engine::Transform;
using S = SkeletonDefinition;
using test_support::BoneNameStyle;
using test_support::HumanoidVariant;
using ::testing::ElementsAre;

// The 55 reference names in skeleton order.
std::vector<std::string> ReferenceNames() {
  return std::vector<std::string>(S::BoneNames.begin(), S::BoneNames.end());
}

struct MatchRun {
  BoneMatchResult result;
  int frames = 0;  // elements the routine yielded, the last being the result
};

// Drives the match one step per frame, as the caller's coroutine does.
MatchRun RunMatch(const BoneNameMatcher& matcher, std::vector<std::string> targets,
                  const Ref<RestPoseSolver>& rig) {
  MatchRun run;
  auto result = std::make_shared<BoneMatchResult>();
  engine::IEnumerator routine = matcher.MatchRoutine(std::move(targets), rig, result);
  while (routine.MoveNext()) ++run.frames;
  run.result = *result;
  return run;
}

Ref<RestPoseSolver> CaptureRig(const test_support::HumanoidFixture& f) {
  const Ref<RestPoseSolver> rig = f.avatar->AddComponent<RestPoseSolver>();
  EXPECT_TRUE(rig->ComputeRestPose());
  return rig;
}

BoneNameMatcher PreparedMatcher() {
  BoneNameMatcher matcher;
  matcher.Prepare();
  return matcher;
}

TEST(BoneNameNormalizeTest, ReducesNamesToTheirCanonicalForm) {
  struct Case {
    const char* name;
    const char* normalised;
  };
  const Case cases[] = {
      {"LeftHandIndex1", "lefthandindex1"},      // nothing to reduce: only lower-cased
      {"figure:LeftArm", "leftarm"},             // namespace
      {"a:b:Hips", "bhips"},                     // every piece after the first, joined
      {"12_RightFoot", "rightfoot"},             // numbered
      {"\t+7\t_Spine_x", "spine"},               // ... signed, padded; a second '_' ends it
      {"2147483648_Spine", "2147483648_spine"},  // not a 32-bit integer: kept
      {"Spine_12", "spine_12"},                  // first piece not an integer: kept
      {"Left Up-Leg.L", "left_up_leg_l"},        // separators become the joiner
      {"jnt_left_hand", "left_hand"},            // prefix
      {"Armature|Rig_Hips", "hips"},             // path separator, then two prefixes
      {"Rig01 L Thigh", "leftthigh"},            // side prefix keeps the side
      {"Rig01 R Thigh", "r_thigh"},
      {"_Neck", "neck"},               // the joiner is the first prefix
      {R"(x"Head"y"z)", "head"},       // quoted
      {R"(x"Head"y)", R"(x"head"y)"},  // fewer than three quotation marks
      {"Hips_jnt_j", "hips"},          // short suffix, then long suffix
      {"HIPS", "hips"},
      {"ÄRM", "ärm"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BoneNameMatcher::NormalizeName(c.name), c.normalised) << c.name;
  }
  // Any bytes: malformed UTF-8 is kept as it is.
  EXPECT_EQ(BoneNameMatcher::NormalizeName(std::string("A\xFF\0B", 4)), std::string("a\xFF\0b", 4));
}

TEST(BoneNameMatcherTest, VariantTableExpandsSidedGroupsPerSide) {
  BoneAliasTable::AliasMap lists;
  lists.Add("bone.hips", {"Hips", "pelvis", "Hips"});
  lists.Add("bone.left.hand", {"{side}Hand", "hand_{side}", "palm", "L{side}", "{side}HAND"});
  const BoneNameMatcher::VariantMap table = BoneNameMatcher::BuildVariantTable(lists);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_THAT(table.At("bone.hips").Names, ElementsAre("hips", "pelvis", "hips"));
  // The alias without the placeholder contributes nothing, the repeated one nothing new.
  EXPECT_THAT(table.At("bone.left.hand").Names,
              ElementsAre("lhand", "lefthand", "hand_l", "hand_left", "ll", "lleft"));
  EXPECT_THAT(table.At("bone.right.hand").Names,
              ElementsAre("rhand", "righthand", "hand_r", "hand_right", "lr", "lright"));

  const BoneNameMatcher matcher = PreparedMatcher();
  ASSERT_NE(matcher.VariantTable(), nullptr);
  const BoneNameMatcher::VariantMap& builtIn = *matcher.VariantTable();
  ASSERT_EQ(builtIn.size(), 50u);
  EXPECT_EQ(builtIn.Entries()[0].key, "bone.hips");
  EXPECT_EQ(builtIn.Entries()[4].key, "bone.left.shoulder");
  EXPECT_EQ(builtIn.Entries()[5].key, "bone.right.shoulder");
  EXPECT_EQ(builtIn.Entries()[49].key, "bone.right.little.distal");
  for (const auto& entry : builtIn) EXPECT_FALSE(entry.value.NameSet.empty()) << entry.key;
}

class BoneNameMatcherFixtureTest : public test_support::SceneTest {};

// Every naming style of the test humanoid, with and without twist, tip and end bones: each
// reference bone but the root gets its own bone, in the routine's frame count.
TEST_F(BoneNameMatcherFixtureTest, EveryStyleMatchesEveryBoneButTheRoot) {
  const BoneNameMatcher matcher = PreparedMatcher();
  for (HumanoidVariant variant : {HumanoidVariant::Standard, HumanoidVariant::Extended70}) {
    for (BoneNameStyle style : test_support::kAllBoneNameStyles) {
      SCOPED_TRACE(test_support::StyleName(style));
      const test_support::HumanoidFixture f =
          test_support::BuildHumanoid({.style = style, .variant = variant});
      const Ref<RestPoseSolver> rig = CaptureRig(f);
      const MatchRun run = RunMatch(matcher, ReferenceNames(), rig);
      ASSERT_EQ(run.result.size(), 55u);
      EXPECT_FALSE(run.result.At("Entity").transform);
      EXPECT_EQ(run.result.At("Entity").key, "");
      for (int32_t bone = 1; bone < S::Count; ++bone) {
        const BoneMatch& match = run.result.Entries()[static_cast<size_t>(bone)].value;
        EXPECT_EQ(match.transform, f.Bone(bone)) << S::BoneNames[static_cast<size_t>(bone)];
        EXPECT_FALSE(match.key.empty());
      }
      // Neck1 is matched with the spine chain.
      EXPECT_EQ(run.result.At("Neck1").key, BoneAliasTable::SpineKey());
      // Two set-up frames, two per target of a group other than the spine (49 of them), one
      // per rig bone, one for the result.
      EXPECT_EQ(run.frames, 2 + 2 * 49 + rig->BoneCount() + 1);
      engine::Scene::Clear();
    }
  }
}

TEST_F(BoneNameMatcherFixtureTest, HumanoidMapWinsOverAliasesForTheRigsOwnBones) {
  const test_support::HumanoidFixture f = test_support::BuildHumanoid();
  const Ref<RestPoseSolver> rig = CaptureRig(f);
  const Ref<HumanoidBoneMap> humanoid = f.avatar->AddComponent<HumanoidBoneMap>();
  humanoid->Register(engine::HumanBodyBones::LeftUpperArm, f.Bone(S::LeftForeArm));
  // Not a bone of the rig: ignored.
  humanoid->Register(engine::HumanBodyBones::Head, f.avatar->transform()->GetChild(0));
  const MatchRun run = RunMatch(PreparedMatcher(), ReferenceNames(), rig);
  EXPECT_EQ(run.result.At("LeftArm").transform, f.Bone(S::LeftForeArm));
  EXPECT_EQ(run.result.At("Head").transform, f.Bone(S::Head));
  // The seeded group takes one frame instead of two.
  EXPECT_EQ(run.frames, 2 + 2 * 49 - 1 + 55 + 1);
}

TEST_F(BoneNameMatcherFixtureTest, GroupsGoToTheFirstFittingTargetOnly) {
  const test_support::HumanoidFixture f = test_support::BuildHumanoid();
  const Ref<RestPoseSolver> rig = CaptureRig(f);
  const MatchRun run = RunMatch(PreparedMatcher(), {"l_arm", "LeftArm", "Armature", "Hips"}, rig);
  EXPECT_EQ(run.result.At("l_arm").key, "bone.left.upper_arm");
  EXPECT_EQ(run.result.At("l_arm").transform, f.Bone(S::LeftArm));
  // The group is taken: no key and no transform for the second target.
  EXPECT_EQ(run.result.At("LeftArm").key, "");
  EXPECT_FALSE(run.result.At("LeftArm").transform);
  // A name that fits no group gets nothing, even though a rig bone carries exactly that name.
  EXPECT_EQ(run.result.At("Armature").key, "");
  EXPECT_FALSE(run.result.At("Armature").transform);
  EXPECT_EQ(run.result.At("Hips").transform, f.Bone(S::Hips));
  EXPECT_THAT(std::vector<std::string>({run.result.Entries()[0].key, run.result.Entries()[3].key}),
              ElementsAre("l_arm", "Hips"));
}

TEST_F(BoneNameMatcherFixtureTest, SpineTargetsArePairedFromTheTop) {
  // A rig with three spine bones above the hips.
  const Ref<engine::GameObject> avatar = engine::GameObject::Create("Avatar");
  Ref<Transform> parent = avatar->transform();
  std::vector<Ref<Transform>> chain;
  for (const char* name : {"Armature", "Hips", "Spine", "Chest", "UpperChest"}) {
    const Ref<Transform> t = engine::GameObject::Create(name)->transform();
    t->SetParent(parent, false);
    chain.push_back(t);
    parent = t;
  }
  const Ref<RestPoseSolver> rig = avatar->AddComponent<RestPoseSolver>();
  ASSERT_TRUE(rig->ComputeRestPose("Armature"));
  const MatchRun run =
      RunMatch(PreparedMatcher(), {"Hips", "Spine", "Spine1", "Spine2", "Spine3"}, rig);
  EXPECT_EQ(run.result.At("Spine3").transform, chain[4]);
  EXPECT_EQ(run.result.At("Spine2").transform, chain[3]);
  EXPECT_EQ(run.result.At("Spine1").transform, chain[2]);
  EXPECT_EQ(run.result.At("Spine").transform, chain[2]);
  for (const char* name : {"Spine", "Spine1", "Spine2", "Spine3"}) {
    EXPECT_EQ(run.result.At(name).key, BoneAliasTable::SpineKey());
  }
}

TEST_F(BoneNameMatcherFixtureTest, EmptyTargetsDuplicatesAndAnUnpreparedMatcher) {
  const test_support::HumanoidFixture f = test_support::BuildHumanoid();
  const Ref<RestPoseSolver> rig = CaptureRig(f);
  const MatchRun empty = RunMatch(PreparedMatcher(), {}, rig);
  EXPECT_EQ(empty.result.size(), 0u);
  EXPECT_EQ(empty.frames, 2 + 55 + 1);

  EXPECT_THROW(RunMatch(PreparedMatcher(), {"Hips", "Head", "Hips"}, rig), InvalidOperationError);
  EXPECT_THROW(RunMatch(BoneNameMatcher(), {"Hips"}, rig), InvalidOperationError);
  EXPECT_THROW(RunMatch(PreparedMatcher(), {"Hips"}, Ref<RestPoseSolver>()),
               engine::NullReferenceException);
}

TEST(BoneHierarchyListTest, SourceIndexOfTheFirstNodeWithTheIndex) {
  BoneHierarchyList list;
  list.AddNode("Hips", 1, Ref<Transform>(), 4);
  list.AddNode("Spine", 2, Ref<Transform>(), 5);
  list.AddNode("Spine again", 2, Ref<Transform>(), 9);
  EXPECT_EQ(list.SourceIndexOf(2), 5);
  EXPECT_EQ(list.SourceIndexOf(7), -1);
  const BoneHierarchyList copy = list.Clone();
  list.Nodes[0].SourceIndex = 0;
  EXPECT_EQ(copy.SourceIndexOf(1), 4);
}

}  // namespace
}  // namespace appweave
