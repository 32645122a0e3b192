/*
 * Builds the sources that a frame snapshot is taken from, one for a posed character and one for a
 * solved avatar. Two adapters present a SkeletonPose or a RestPoseSolver as the same
 * OscRigDescription and read bone values at each call. Export names, solver readiness, bindings
 * and the avatar record are instead copied once, when the source is built, so a source made before
 * the solver host is ready stays without bindings. A missing character, pose, avatar or rig ends
 * in ArgumentMissingError.
 */
#include "app/bridges/OscRigViews.h"

#include "app/avatar/AvatarComponent.h"
#include "app/avatar/AvatarSourceInfo.h"
#include "app/avatar/BoneHierarchyList.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/SkeletonPose.h"
#include "app/avatar/SolverHost.h"
#include "app/foundation/Errors.h"
#include "app/foundation/MatrixUtil.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"

namespace appweave::OscRigViews {
namespace {

// A skeleton pose's bones; the second rotation is the rest snapshot's world rotation when the
// pose has one, else the bone's current world rotation.
class PoseRig final : public OscRigDescription {
 public:
  explicit PoseRig(engine::Ref<SkeletonPose> pose) : pose_(std::move(pose)) {}
  std::int32_t BoneCount() const override { return pose_->BoneCount(); }
  engine::Vector3 LocalPosition(std::int32_t i) const override { return Bone(i).GetLocalPosition(); }
  engine::Quaternion LocalRotation(std::int32_t i) const override { return Bone(i).GetLocalRotation(); }
  engine::Vector3 LocalScale(std::int32_t i) const override { return Bone(i).Transform()->localScale(); }
  engine::Quaternion MatrixRotation(std::int32_t i) const override {
    const auto& rest = pose_->RestSnapshot();
    // The size check is made per bone: a rest snapshot with 50 matrices serves bones 0 to 49, and
    // bone 50 falls through to its current world rotation.
    if (rest && static_cast<std::size_t>(i) < rest->WorldMatrices().size()) {
      return MatrixUtil::ExtractRotation(rest->WorldMatrices()[static_cast<std::size_t>(i)]);
    }
    return Bone(i).GetWorldRotation();
  }
  std::int32_t ParentIndex(std::int32_t i) const override { return Bone(i).ParentIndex(); }
  const std::vector<std::string>& BoneNames() const override { return pose_->GetBoneNames(); }

 private:
  // No range check is made, so callers must keep i within 0 and BoneCount() - 1; the cast would
  // turn a negative i into a huge index.
  const BoneHandle& Bone(std::int32_t i) const { return pose_->Bones()[static_cast<std::size_t>(i)]; }
  engine::Ref<SkeletonPose> pose_;
};

// A rig component's bones; the second rotation is its captured world matrix's rotation.
class RestRig final : public OscRigDescription {
 public:
  explicit RestRig(engine::Ref<RestPoseSolver> rig) : rig_(std::move(rig)) {}
  std::int32_t BoneCount() const override { return rig_->BoneCount(); }
  engine::Vector3 LocalPosition(std::int32_t i) const override { return Bone(i)->localPosition(); }
  engine::Quaternion LocalRotation(std::int32_t i) const override { return Bone(i)->localRotation(); }
  engine::Vector3 LocalScale(std::int32_t i) const override { return Bone(i)->localScale(); }
  engine::Quaternion MatrixRotation(std::int32_t i) const override {
    const auto& matrices = rig_->WorldMatrices();
    if (static_cast<std::size_t>(i) < matrices.size()) return matrices[static_cast<std::size_t>(i)].rotation();
    return Bone(i)->rotation();
  }
  std::int32_t ParentIndex(std::int32_t i) const override {
    const auto& parents = rig_->ParentIndices();
    // A bone beyond the parent list gets -1 instead of a read past its end: with 3 entries, bone 3
    // gives -1.
    return static_cast<std::size_t>(i) < parents.size() ? parents[static_cast<std::size_t>(i)] : -1;
  }
  const std::vector<std::string>& BoneNames() const override { return rig_->BoneNames(); }

 private:
  const engine::Ref<engine::Transform>& Bone(std::int32_t i) const {
    return rig_->Bones()[static_cast<std::size_t>(i)];
  }
  engine::Ref<RestPoseSolver> rig_;
};

}  // namespace

OscPosedCharacterSource PosedCharacter(const engine::Ref<SkeletonPose>& pose,
                                       const std::vector<std::string>& exportNames) {
  if (!pose) throw ArgumentMissingError("The character has no skeleton pose to stream");
  OscPosedCharacterSource source;
  source.Rig = std::make_shared<PoseRig>(pose);
  // An empty list selects the pose's own bone names; the GameObject overload relies on this by
  // passing {}.
  source.ExportNames = exportNames.empty() ? pose->GetBoneNames() : exportNames;
  return source;
}

engine::Ref<SkeletonPose> PoseOf(const engine::Ref<engine::GameObject>& character) {
  if (!character) throw ArgumentMissingError("No character to stream");
  engine::Ref<SkeletonPose> pose = character->GetComponent<SkeletonPose>();
  // Children are searched only when the object itself has no pose, so its own one wins.
  if (!pose) pose = character->GetComponentInChildren<SkeletonPose>(true);
  if (!pose) throw ArgumentMissingError("The character has no skeleton pose to stream");
  return pose;
}

OscPosedCharacterSource PosedCharacter(const engine::Ref<engine::GameObject>& character) {
  return PosedCharacter(PoseOf(character), {});
}

OscSolvedAvatarSource SolvedAvatar(const engine::Ref<AvatarComponent>& avatar) {
  if (!avatar || !avatar->rig) throw ArgumentMissingError("The avatar has no rig to stream");
  OscSolvedAvatarSource source;
  source.Rig = std::make_shared<RestRig>(avatar->rig);
  if (const auto& host = avatar->solverHost) {
    source.Solver.Ready = host->IsReady();
    // A host that is not ready is not asked for these, and they keep their defaults, an empty list
    // and -1.
    if (source.Solver.Ready) {
      if (const auto rig = host->GetRigObject()) {
        for (const BoneHierarchyNode& node : rig->Nodes)
          source.Solver.Bindings.emplace_back(node.Index, node.SourceIndex);
      }
      source.Solver.ReferenceBoneIndex = host->GetReferenceBoneIndex();
    }
    // This lies outside the readiness check, so a host that is not ready can still supply its
    // definition. For another definition type the cast gives null and FindJointBone stays empty;
    // calling it then throws std::bad_function_call, so users must test it first.
    if (auto definition = std::dynamic_pointer_cast<SkeletonDefinitionA>(host->Definition())) {
      source.Solver.SolverData = definition;
      // The shared pointer is captured by value, which keeps the definition alive as long as any
      // copy of the function.
      source.Solver.FindJointBone = [definition](std::int32_t type, std::int32_t keypoint) {
        return definition->FindJointBone(type, keypoint);
      };
    }
  }
  source.Record.Name = avatar->name();
  if (const auto& info = avatar->sourceInfo) {
    // The component's name set above remains when the source info has an empty one.
    if (!info->sourceName().empty()) source.Record.Name = info->sourceName();
    source.Record.SkipFirstBone = info->rootIsNull();
    source.Record.UnitIsCentimetres = info->unitIsCentimetres();
    info->CollectNames(source.Record.ExportNames);
  }
  return source;
}

}  // namespace appweave::OscRigViews
