/*
 * Builds synthetic humanoid rigs, binds generation-2 profiles over them and makes the poses, limb
 * records and solver data the tests feed in. A rig is built first and its bones changed next;
 * every change to the bones is followed by a new rest-pose capture, because names and ids are
 * looked up in the captured rig. Definitions and profiles are made last, from the finished rig.
 */
#include "tests/app/solver_gen2/Gen2TestSupport.h"

#include <random>

#include "app/avatar/RigMappingAsset.h"
#include "app/solver_gen2/RigChainBuilderB.h"
#include "platform/engine/core/GameObject.h"

namespace appweave::test_support {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// Without the skeleton component r.skeleton stays null, so code that uses it has to check.
Gen2Rig BuildGen2Rig(const HumanoidOptions& options, bool withSkeleton) {
  Gen2Rig r{BuildHumanoid(options), {}, {}};
  r.rig = r.humanoid.avatar->AddComponent<RestPoseSolver>();
  r.rig->ComputeRestPose();
  if (withSkeleton) {
    r.skeleton = r.humanoid.armature->gameObject()->AddComponent<SkeletonPose>();
    r.skeleton->Setup(r.humanoid.Bone(SkeletonDefinition::Hips));
  }
  return r;
}

// The new bone is placed from the world positions of parent and child before the child is moved
// under it. Bone ids read before the call may be stale after the new capture. A second insertion
// between the same pair takes the child away from the first inserted bone, which is left as a
// leaf. The skeleton component is not set up again here.
void InsertBone(Gen2Rig& r, int32_t parent, int32_t child, const char* name, float at) {
  const auto bone = engine::GameObject::Create(name)->transform();
  bone->SetParent(r.humanoid.Bone(parent), false);
  bone->SetPosition(Vector3::Lerp(r.humanoid.Bone(parent)->position(), r.humanoid.Bone(child)->position(), at));
  r.humanoid.Bone(child)->SetParent(bone, true);
  r.rig->ComputeRestPose();
}

Gen2Rig BuildWideTargetRig(Vector3 origin) {
  using S = SkeletonDefinition;
  Gen2Rig r = BuildGen2Rig({.variant = HumanoidVariant::Extended70, .origin = origin});
  InsertBone(r, S::LeftArm, S::LeftForeArm, "LeftArmRoll", 0.5f);
  InsertBone(r, S::RightArm, S::RightForeArm, "RightArmRoll", 0.5f);
  InsertBone(r, S::LeftForeArm, S::LeftHand, "LeftForeArmRoll", 0.5f);
  InsertBone(r, S::RightForeArm, S::RightHand, "RightForeArmRoll", 0.5f);
  InsertBone(r, S::LeftUpLeg, S::LeftLeg, "LeftUpLegRoll", 0.5f);
  InsertBone(r, S::RightUpLeg, S::RightLeg, "RightUpLegRoll", 0.5f);
  InsertBone(r, S::LeftLeg, S::LeftFoot, "LeftLegRoll", 0.5f);
  InsertBone(r, S::RightLeg, S::RightFoot, "RightLegRoll", 0.5f);
  // 24 face bones under the head in chains of three, 48 cloth bones under the hips in chains of six.
  auto strand = [&](int32_t parentBone, const char* prefix, int32_t count, int32_t length, Vector3 step) {
    for (int32_t k = 0; k < count; ++k) {
      engine::Ref<engine::Transform> parent = r.humanoid.Bone(parentBone);
      for (int32_t i = 0; i < length; ++i) {
        const auto bone =
            engine::GameObject::Create(std::string(prefix) + std::to_string(k) + "_" + std::to_string(i))->transform();
        bone->SetParent(parent, false);
        bone->SetLocalPosition(step + Vector3(0.01f * static_cast<float>(k), 0, 0));
        parent = bone;
      }
    }
  };
  strand(S::Head, "Face", 8, 3, {0, 0.01f, 0.02f});
  strand(S::Hips, "Cloth", 8, 6, {0, -0.06f, 0.1f});
  // The strands do not capture by themselves, so one capture here covers them all. The skeleton
  // was set up before these bones existed and is therefore set up again.
  r.rig->ComputeRestPose();
  if (r.skeleton) r.skeleton->Setup(r.humanoid.Bone(S::Hips));
  return r;
}

// The issues list is dropped, so a definition comes back even when the builder reports problems.
std::shared_ptr<SkeletonDefinitionB> ChainDefinition(const Gen2Rig& r) {
  auto definition = std::make_shared<SkeletonDefinitionB>(*r.rig);
  std::vector<RigValidationIssueB> issues;
  RigChainBuilderB::BuildDefinition(RigMappingAsset::Instance(), *r.rig, MatchByName(*r.rig), *definition, issues);
  return definition;
}

// The order matters: the plain profile is bound to the tables profile and to a clone of its
// definition, which the tables' Bind has to provide first. Returning the struct moves the owners
// but not the profiles, so the raw pointer handed over stays valid while the struct keeps both.
BoundProfiles BindBoth(const Gen2Rig& rig) {
  BoundProfiles p;
  p.aliases = std::make_shared<BoneNameAliasTable>(*rig.rig);
  p.tables->Bind(rig.skeleton, rig.rig, p.aliases);
  p.plain->Bind(p.tables.get(), p.tables->BoundDefinition()->CloneB(), rig.rig);
  return p;
}

BoneHierarchyList MatchByName(const RestPoseSolver& rig) {
  const auto& names = RigMappingAsset::Instance().BoneNames();
  BoneHierarchyList nodes;
  // Index 0 is skipped and the index serves as the node's number. A name missing from the rig
  // still gets a node, with a null transform and the negative id.
  for (size_t i = 1; i < names.size(); ++i) {
    const int32_t id = rig.IndexOfName(names[i]);
    const engine::Ref<engine::Transform> t = id >= 0 ? rig.Bones()[static_cast<size_t>(id)] : nullptr;
    nodes.AddNode(names[i], static_cast<int32_t>(i), t, id);
  }
  return nodes;
}

// Only these hand and arm twist values are changed; everything else stays as CreateDefault gives
// it.
std::shared_ptr<SolverDataC2> NeutralSolverData() {
  auto data = SolverDataC2::CreateDefault();
  data->Hands->fingerRestBlendA = data->Hands->fingerRestBlendB = false;
  data->Hands->spreadStrengthA = data->Hands->spreadStrengthB = 0.0f;
  data->ArmTwist->twistWeightA = data->ArmTwist->twistWeightB = 0.0f;
  return data;
}

std::vector<LimbConfigB> BuildRecords(const RigProfileTablesB& source, const RigProfilePlainB& target,
                                      const SolverDataC2& data) {
  std::vector<LimbConfigB> records;
  // Types 3 and 6 come before the rest, so a position in the result is not the type: records[0] is
  // type 3 and records[2] is type 1. Chains are built before the data is applied to each record.
  for (const int32_t type : {3, 6, 1, 2, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}) {
    records.emplace_back(type);
    records.back().BuildChains(source, target);
    records.back().ApplySolverData(data);
  }
  return records;
}

PoseHierarchy RandomPose(const PoseHierarchy& rest, uint32_t seed, float maxDegrees) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  PoseHierarchy pose(rest);
  for (int i = 0; i < pose.BoneCount(); ++i) {
    const Matrix4x4& m = pose.LocalRef(i);
    // The small z offset turns a draw of three zeros into the usable axis (0, 0, 0.01).
    const Vector3 axis(unit(random), unit(random), unit(random) + 0.01f);
    // The angle takes either sign: with maxDegrees 30, a draw of -0.5 turns by -15 degrees.
    const Quaternion turn = Quaternion::AngleAxis(maxDegrees * unit(random), axis);
    // Local positions are kept, so the bones keep their offsets, while any local scale is replaced
    // by one. The turn multiplies from the left, so its axis lies in the parent's space.
    pose.SetLocalMatrix(i, Matrix4x4::TRS(m.GetPosition(), turn * m.rotation(), Vector3::one));
  }
  pose.UpdateGlobalsFrom(0);
  return pose;
}

}  // namespace appweave::test_support
