/*
 * Turns an avatar's alias chains into a solver definition and answers keypoint lookups from the
 * same chains. Bind stores its inputs, fills the definition's slots, indexes the chain transforms
 * by keypoint, hands the definition to the base and then strips the rotations from the rest pose.
 * The transform and bone lookups read the alias table and index that Bind stores, so Bind must
 * come first. The pair value is set separately and joins each captured pose as two flags.
 */
#include "app/avatar/RigProfileTables.h"

#include <cstddef>
#include <string>

#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/RigBindingTexts.h"
#include "app/avatar/RigChainLayout.h"
#include "app/avatar/SkeletonPose.h"
#include "app/avatar/seams/AppCoreSeam.h"
#include "app/foundation/Errors.h"
#include "app/foundation/MatrixUtil.h"

namespace appweave {

using engine::Matrix4x4;

RigProfileTables::RigProfileTables() = default;
RigProfileTables::~RigProfileTables() = default;

CheckResult RigProfileTables::Bind(engine::Ref<SkeletonPose> pose, engine::Ref<RestPoseSolver> rig,
                                   std::shared_ptr<IBoneNameAliasTable> aliases) {
  // Checked before any member changes, so a missing table leaves an earlier binding as it was.
  if (!aliases) throw ArgumentMissingError("RigProfileTables::Bind: no alias table");
  pose_ = std::move(pose);
  aliases_ = std::move(aliases);
  rig_ = std::move(rig);
  RestPoseSolver& rigComponent = *rig_;

  const std::shared_ptr<ISkeletonDefinitionA> definition =
      BodySolverGen1Seam::Get().CreateDefinitionFromBinding(rigComponent);
  for (const ChainLayout& layout : kChainLayouts) {
    const auto chain = aliases_->Chain(ChainPosition(layout.type));
    // The layout loop below writes entries 0 to length - 1, so a shorter chain must stop here.
    if (chain.size() < static_cast<std::size_t>(layout.length)) {
      throw IndexError("the alias chain of joint type " + std::to_string(ToInt(layout.type)) +
                       " holds " + std::to_string(chain.size()) + " transforms, fewer than its " +
                       std::to_string(layout.length) + " keypoints");
    }
    // Sized by the chain, not the layout: with five transforms and a layout of three, entries 3
    // and 4 get a bone index but keep their default kind and keypoint.
    std::vector<JointMapEntry> entries(chain.size());
    for (std::size_t i = 0; i < chain.size(); ++i) {
      entries[i].nodeIndex = rigComponent.IndexOfTransform(chain[i]);
    }
    for (int32_t i = 0; i < layout.length; ++i) {
      const ChainLayoutPoint& point = layout.points[static_cast<std::size_t>(i)];
      entries[static_cast<std::size_t>(i)].kind = point.kind;
      entries[static_cast<std::size_t>(i)].keypoint = point.keypoint;
    }
    definition->GetJointSlot(ToInt(layout.type))->SetEntries(std::move(entries));
  }

  boneFlags_ = aliases_->BoneFlags();
  isBound_ = true;
  // Cleared so that a second Bind drops the previous rig's transforms. The loop looks transforms
  // up through aliases_, which must therefore be set already; null transforms are not indexed.
  keypointOfTransform_.clear();
  for (int32_t keypoint = 0; keypoint < kKeypointCount; ++keypoint) {
    // A transform shared by several keypoints keeps the highest one.
    if (const auto t = GetJointTransform(keypoint)) keypointOfTransform_[t.get()] = keypoint;
  }

  RigProfileBase::Bind(definition, rig_);
  // Read again after the base call, which has the final say over the value set above.
  if (!isBound_) {
    // Without a base binding there is no rest pose to straighten and nothing for the checks.
    return CheckResult::Failure(kBaseBindFailed, std::string(rig_texts::kTablesBaseBindFailed));
  }

  // The tables profile's rest pose keeps each bone's offset and scale but no rotation.
  IPoseHierarchy& rest = *restPose_;
  for (int32_t i = 0; i < rest.BoneCount(); ++i) {
    const Matrix4x4 m = rest.GetLocalMatrix(i);
    rest.SetLocalMatrix(i, Matrix4x4::TRS(m.GetPosition(), engine::Quaternion::identity,
                                          MatrixUtil::ExtractScale(m)));
  }
  // Every local matrix has just changed, so the globals are refreshed from bone 0 down; an empty
  // pose has no bone 0 to start from.
  if (rest.BoneCount() > 0) rest.UpdateGlobalsFrom(0);

  if (!boneFlags_) throw ArgumentMissingError("RigProfileTables::Bind: the alias table has no bone flags");
  return boneFlags_->RunChecks(*this);
}

engine::Ref<engine::Transform> RigProfileTables::GetJointTransform(int32_t keypoint) const {
  const KeypointPlace place = PlaceOfKeypoint(keypoint);
  // Tested before the table, so a keypoint without a place gives null even on an unbound profile.
  if (place.position < 0) return {};
  if (!aliases_) throw InvalidOperationError("RigProfileTables::GetJointTransform: profile not bound");
  const auto chain = aliases_->Chain(ChainPosition(place.type));
  if (static_cast<std::size_t>(place.position) >= chain.size()) {
    throw IndexError("keypoint " + std::to_string(keypoint) + " lies past the end of its alias chain");
  }
  return chain[static_cast<std::size_t>(place.position)];
}

int32_t RigProfileTables::KeypointChainDepth(int32_t keypoint) {
  return PlaceOfKeypoint(keypoint).position;
}

int32_t RigProfileTables::GetJointBoneIndex(int32_t keypoint) const {
  // The lookup's success result is dropped, so 0 can mean either bone 0 or a transform the profile
  // does not hold.
  int32_t position = 0;
  TryGetBoneIndex(GetJointTransform(keypoint), position);
  return position;
}

int32_t RigProfileTables::GetTransformKeypoint(const engine::Ref<engine::Transform>& transform) const {
  // Matches by object address, not by the engine's equality.
  const auto it = keypointOfTransform_.find(transform.get());
  if (it == keypointOfTransform_.end()) {
    throw IndexError("RigProfileTables::GetTransformKeypoint: not a chain transform");
  }
  return it->second;
}

void RigProfileTables::SetPairValue(bool useGlobalSwap, bool forceSwap, engine::Vector2 value) {
  // The two requests are combined, not applied in turn, so asking for both still swaps once: (0.2,
  // 0.9) is stored as (0.9, 0.2).
  const bool swap = forceSwap || (useGlobalSwap && CurrentAppSettings().MirrorPose());
  pairValue_ = swap ? engine::Vector2(value.y, value.x) : value;
}

std::shared_ptr<IRigWorldPoseSnapshot> RigProfileTables::CaptureWorldPose() {
  worldMatrices_.clear();
  // Filled in bones_ order, so that parentIndices_ can index the matrices when the locals are
  // derived.
  for (const auto& bone : bones_) worldMatrices_.push_back(bone->localToWorldMatrix());
  LocalsFromWorlds(worldMatrices_, parentIndices_, localMatrices_);
  std::optional<std::array<bool, 2>> flags;
  // The comparison is strict: (0.9, 0.5) gives {true, false}.
  if (pairValue_) flags = std::array<bool, 2>{pairValue_->x > 0.5f, pairValue_->y > 0.5f};
  return PoseKinematicsSeam::Get().CreateRigWorldPoseSnapshot(
      PoseHierarchyParts{parentIndices_, childIndices_, localMatrices_}, flags);
}

}  // namespace appweave
