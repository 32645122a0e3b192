/*
 * Exercises a skeleton definition built from a rig: its node lists, joint slots, rest pose writes,
 * cloning and JSON text. A definition starts with node ids equal to the rig's bone ids, so many
 * checks index rest locals directly by bone id. Slots are filled by hand through AssignEntries
 * where a test needs them. Several tests make a call that is refused, and two of them check
 * afterwards that the earlier state survived it.
 */
#include "app/solver_gen2/SkeletonDefinitionB.h"

#include <gtest/gtest.h>

#include <string>

#include "app/foundation/Errors.h"
#include "platform/engine/base/EngineException.h"
#include "tests/app/solver_gen2/Gen2TestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using S = SkeletonDefinition;
using test_support::Near;

class SkeletonDefinitionBTest : public test_support::SceneTest {
 protected:
  void SetUp() override { r_ = test_support::BuildGen2Rig(); }

  // Builds entries that carry only a bone id, with the other fields zero, for tests where nothing
  // else in an entry matters.
  static std::vector<JointMapEntry> Entries(std::initializer_list<int32_t> ids) {
    std::vector<JointMapEntry> entries;
    for (const int32_t id : ids) entries.push_back({id, 0, 0.0f, 0});
    return entries;
  }

  test_support::Gen2Rig r_;
};

TEST_F(SkeletonDefinitionBTest, AMappingGivesIdentityPositionsAndItsLists) {
  const SkeletonDefinitionB def(*r_.rig);
  const int32_t n = r_.rig->BoneCount();
  ASSERT_EQ(def.NodeCount(), n);
  for (int32_t i = 0; i < n; ++i) {
    // Ids and positions coincide only after this construction; SetHierarchy can break the match,
    // so code that mixes them up would still pass here.
    EXPECT_EQ(def.NodeIds()[static_cast<size_t>(i)], i);
    EXPECT_EQ(def.PositionOfId(i), i);
  }
  EXPECT_EQ(def.ParentPositions(), r_.rig->ParentIndices());
  EXPECT_EQ(def.Name(), r_.rig->name());
  EXPECT_FALSE(def.Built());
  ASSERT_TRUE(def.SolverData());
  EXPECT_TRUE(def.SolverData()->Hands);
  // Types without a slot give null and do not throw, so callers have to test the result.
  for (const int32_t type : {0, 17, -1}) EXPECT_EQ(def.GetJointSlot(type), nullptr);
  EXPECT_NE(def.GetJointSlot(3), nullptr);
  // Each of these types has a slot object of its own, so filling one leaves the other alone.
  EXPECT_NE(def.GetJointSlot(3), def.GetJointSlot(6));
}

TEST_F(SkeletonDefinitionBTest, IdLookupsAndHierarchyReplacement) {
  SkeletonDefinitionB def(*r_.rig);
  const std::vector<int32_t> ids{2, 0, 1, 0};
  // Four ids against two parents: the lists must have equal lengths, and this is checked before
  // any of them is replaced.
  EXPECT_THROW(def.SetHierarchy(ids, std::vector<int32_t>{-1, 0}, std::vector<Matrix4x4>(4)), InvalidDataError);
  EXPECT_EQ(def.NodeCount(), r_.rig->BoneCount());  // unchanged by the refused call
  // An id listed twice: the linear search gives its first position, the index its last.
  def.SetHierarchy(ids, std::vector<int32_t>{-1, 0, 1, 2}, std::vector<Matrix4x4>(4, Matrix4x4::identity));
  // Id 0 stands at positions 1 and 3 of {2, 0, 1, 0}, so the search from the front stops at 1.
  EXPECT_EQ(def.IndexOfNode(0), 1);
  EXPECT_EQ(def.IndexOfNode(3), -1);
  EXPECT_EQ(def.PositionOfId(2), 0);
  // Id 3 would fit in a list of four but is not in it, so the lookup gives -1.
  EXPECT_EQ(def.PositionOfId(3), -1);
  // Equal lengths are not enough: id 5 is out of range for a list of two nodes, which is an
  // IndexError and not the InvalidDataError of unequal lists.
  EXPECT_THROW(def.SetHierarchy(std::vector<int32_t>{0, 5}, std::vector<int32_t>{-1, 0},
                                std::vector<Matrix4x4>(2)),
               IndexError);
}

TEST_F(SkeletonDefinitionBTest, CompatibilityNeedsTheSameRigAndBonesInRange) {
  const int32_t n = r_.rig->BoneCount();
  struct Case {
    const char* name;
    int32_t id;
    bool renameUpper;
    bool compatible;
  };
  // Valid ids run from 0 to n - 1, so n - 1 and n test both sides of the upper limit. Bone 0 is in
  // every case's slot, which leaves the second id or the rename to decide the result.
  const Case cases[] = {{"in range", n - 1, false, true},
                        {"bone id -1", -1, false, false},
                        {"bone id = bone count", n, false, false},
                        {"name differs in case only", 0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkeletonDefinitionB def(*r_.rig);
    def.GetJointSlot(JointType::ArmA)->AssignEntries(Entries({0, c.id}));
    // The rename has to come after the definition is built, since the definition takes its name
    // from the rig at construction. The comparison is case sensitive.
    if (c.renameUpper) r_.humanoid.avatar->SetName("AVATAR");
    EXPECT_EQ(def.IsCompatibleWith(*r_.rig), c.compatible);
    r_.humanoid.avatar->SetName("Avatar");
  }
}

TEST_F(SkeletonDefinitionBTest, CollectsSlotBoneIdsInDeclarationOrder) {
  SkeletonDefinitionB def(*r_.rig);
  def.GetJointSlot(JointType::LegA)->AssignEntries(Entries({51, 52}));
  def.GetJointSlot(JointType::Trunk)->AssignEntries(Entries({1}));
  def.GetJointSlot(JointType::FingerB5)->AssignEntries(Entries({25}));
  def.GetJointSlot(JointType::FingerA1)->AssignEntries(Entries({32, 33}));
  // The slots were filled as leg, trunk, finger B5, finger A1, yet the ids come out by slot: 1,
  // then 51 and 52, then the A finger before the B finger. Within a slot the entry order is kept.
  EXPECT_EQ(def.CollectAllBoneIds(), (std::vector<int32_t>{1, 51, 52, 32, 33, 25}));
  EXPECT_EQ(def.CollectFingerBoneIds(), (std::vector<int32_t>{32, 33, 25}));
}

TEST_F(SkeletonDefinitionBTest, RestPoseAndMaskedWritesReachTheTransforms) {
  SkeletonDefinitionB def(*r_.rig);
  // Disturb the rig, then put it back into the definition's rest pose.
  for (const int32_t b : {S::LeftArm, S::Spine1, S::RightFoot}) {
    r_.humanoid.Bone(b)->SetLocalPositionAndRotation({0.3f, 0.2f, 0.1f}, Quaternion::Euler(10, 20, 30));
  }
  // Puts back the three bones moved above; the loop then checks the whole rig, so a bone that was
  // not disturbed must not shift either.
  def.ApplyRestPose(*r_.rig);
  for (int32_t id = 0; id < r_.rig->BoneCount(); ++id) {
    const auto& t = r_.rig->Bones()[static_cast<size_t>(id)];
    EXPECT_TRUE(Near(t->localPosition(), def.RestLocals()[static_cast<size_t>(id)].GetPosition())) << id;
  }

  // Worlds that lift every bone by 1: only the root's local changes; a masked bone takes its
  // rest local whatever the worlds say.
  std::vector<Matrix4x4> worlds;
  for (int32_t id = 0; id < r_.rig->BoneCount(); ++id) {
    // Multiplying on the left lifts the bone in world space, whatever its own rotation is.
    worlds.push_back(Matrix4x4::Translate({0, 1, 0}) * r_.rig->Bones()[static_cast<size_t>(id)]->localToWorldMatrix());
  }
  const int32_t masked = r_.Id(S::LeftForeArm);
  // A world far from the rest pose, so the masked bone could not land on its rest local by chance.
  worlds[static_cast<size_t>(masked)] = Matrix4x4::TRS({5, 5, 5}, Quaternion::Euler(0, 90, 0), Vector3::one);
  std::vector<bool> mask(static_cast<size_t>(r_.rig->BoneCount()), false);
  mask[static_cast<size_t>(masked)] = true;
  const Vector3 hipsLocal = r_.humanoid.Bone(S::Hips)->localPosition();
  def.WritePose(worlds, *r_.rig, &mask);
  // The hips and their parent both rise by 1, which cancels out in the hips' local position. The
  // armature has no lifted parent, so its own local takes the whole lift.
  EXPECT_TRUE(Near(r_.humanoid.Bone(S::Hips)->localPosition(), hipsLocal));
  EXPECT_TRUE(Near(r_.humanoid.armature->localPosition(), def.RestLocals()[0].GetPosition() + Vector3(0, 1, 0)));
  EXPECT_TRUE(Near(r_.humanoid.Bone(S::LeftForeArm)->localPosition(),
                   def.RestLocals()[static_cast<size_t>(masked)].GetPosition()));
  // Three worlds cannot cover the rig's bones, and the short span is refused even without a mask.
  EXPECT_THROW(def.WritePose(std::span(worlds).first(3), *r_.rig, nullptr), IndexError);
}

TEST_F(SkeletonDefinitionBTest, AClonesSlotsAndSolverDataAreItsOwn) {
  SkeletonDefinitionB def(*r_.rig);
  def.SetBuilt(true);
  def.GetJointSlot(JointType::Head)->AssignEntries(Entries({6, 7, 8}));
  const auto clone = def.CloneB();
  // The built flag is not carried over: the source has it set and the clone starts without it.
  EXPECT_FALSE(clone->Built());
  ASSERT_EQ(clone->GetJointSlot(JointType::Head)->Entries().size(), 3u);
  clone->GetJointSlot(JointType::Head)->AssignEntries(Entries({6}));
  // Writes through two levels of pointers, so it would reach the source too if the clone shared
  // either object.
  clone->SolverData()->Transform->FactorA = 0.25f;
  EXPECT_EQ(def.GetJointSlot(JointType::Head)->Entries().size(), 3u);
  EXPECT_NE(def.SolverData()->Transform->FactorA, 0.25f);
  EXPECT_EQ(clone->NodeIds(), def.NodeIds());
}

TEST_F(SkeletonDefinitionBTest, SharedFieldsRoundTripThroughJsonAndKeepThePositionLists) {
  SkeletonDefinitionB source(*r_.rig);
  source.GetJointSlot(JointType::LegB)->AssignEntries({{47, 8, 0.0f, 2}, {48, 10, 0.25f, 0}});
  source.SolverData()->Transform->FactorA = 0.5f;
  const std::string json = source.ToJson();
  for (const char* field : {"\"name\"", "\"slot2\"", "\"slot16\"", "\"solverData\"", "\"entries\""}) {
    EXPECT_NE(json.find(field), std::string::npos) << field;
  }
  // The position lists are left out of the text, which is why reading it back cannot restore them.
  EXPECT_EQ(json.find("nodeIds"), std::string::npos);

  SkeletonDefinitionB target(*r_.rig);
  // Makes the target's list one shorter than the rig's, so an overwrite that rebuilt the list
  // would show up in the count.
  target.NodeIds().pop_back();
  target.FromJsonOverwrite(json);
  EXPECT_EQ(target.NodeCount(), r_.rig->BoneCount() - 1);  // not carried by the text
  const auto entries = target.GetJointSlot(JointType::LegB)->Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1], (JointMapEntry{48, 10, 0.25f, 0}));
  EXPECT_FLOAT_EQ(target.SolverData()->Transform->FactorA, 0.5f);
  EXPECT_TRUE(SkeletonDefinitionB::SlotsDiffer(*target.GetJointSlot(JointType::LegB),
                                               *SkeletonDefinitionB(*r_.rig).GetJointSlot(JointType::LegB)));

  // Text of the first generation's shape: unknown fields ignored, a null solver data kept.
  target.FromJsonOverwrite(R"({"complete":true,"name":"Other","slot3":{"entries":[{"nodeIndex":1,"kind":1}]},
                              "solverData":null})");
  EXPECT_EQ(target.Name(), "Other");
  // The field slot3 is the trunk's: the number in the field name is the joint type.
  ASSERT_EQ(target.GetJointSlot(JointType::Trunk)->Entries().size(), 1u);
  EXPECT_EQ(target.GetJointSlot(JointType::Trunk)->Entries()[0].kind, 1);
  ASSERT_TRUE(target.SolverData());
  // The 0.5 read from the earlier text is still there, so the null neither cleared nor reset the
  // solver data.
  EXPECT_FLOAT_EQ(target.SolverData()->Transform->FactorA, 0.5f);
  // An array at the root is refused with an exception, and the name set by the previous text
  // stays.
  EXPECT_THROW(target.FromJsonOverwrite("[1, 2]"), engine::ArgumentException);
  EXPECT_EQ(target.Name(), "Other");
}

}  // namespace
}  // namespace appweave
