// `OscFrameScratch`: one frame of a rig frozen for the OSC senders: per bone the local position,
// rotation and scale, the rotation of the rig's matrix (the second rotation set), the parent
// index and the names, plus the finger and hand bone lists and how the senders scale it. The
// per-bone arrays come from the shared array pools and go back through ReturnArrays, exactly
// once (the application state returns a replaced current snapshot's arrays).
//
// A posed character (SourceKind 0) follows the system skeleton's bone order and is re-rooted:
// bone 0 moves to the origin and its former transform is baked into its children. A solved
// avatar (SourceKind 1) keeps its rig's own bones. The senders may rewrite the per-bone arrays.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/bridges/OscRigDescription.h"
#include "app/core/seams/DeviceBridgeSeam.h"
#include "app/foundation/ArrayPool.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

// A posed character: its rig and its export name list.
struct OscPosedCharacterSource {
  std::shared_ptr<const OscRigDescription> Rig;
  std::vector<std::string> ExportNames;
};

// A solved avatar: its rig, its solver host's view and its record.
struct OscSolvedAvatarSource {
  std::shared_ptr<const OscRigDescription> Rig;
  OscSolverView Solver;
  OscAvatarRecord Record;
};

// The source variant: tag 1 a posed character, tag 2 a solved avatar.
struct OscSnapshotSource {
  std::int32_t Tag = 0;
  OscPosedCharacterSource First;
  OscSolvedAvatarSource Second;
};

class OscFrameScratch final : public IStreamSnapshot {
 public:
  // Builds from the variant's alternative; another tag throws OscNotSupportedError.
  explicit OscFrameScratch(const OscSnapshotSource& source);
  explicit OscFrameScratch(const OscPosedCharacterSource& source);
  explicit OscFrameScratch(const OscSolvedAvatarSource& source);
  ~OscFrameScratch() override = default;

  static std::shared_ptr<OscFrameScratch> FromPosedCharacter(const OscPosedCharacterSource& source) {
    return std::make_shared<OscFrameScratch>(source);
  }
  static std::shared_ptr<OscFrameScratch> FromSolvedAvatar(const OscSolvedAvatarSource& source) {
    return std::make_shared<OscFrameScratch>(source);
  }

  // Makes this snapshot a new one of `source`, reusing its name lists' storage: what a snapshot
  // cache does with a snapshot nobody holds any more. Its arrays go back first.
  void RebuildPosed(const OscPosedCharacterSource& source);

  // Gives the seven pooled arrays back and drops them; a second call does nothing.
  void ReturnArrays() override;
  std::int32_t SourceKind() const override { return sourceKind_; }
  bool HasArrays() const { return LocalPositions != nullptr; }
  std::int32_t BoneCount() const { return static_cast<std::int32_t>(BoneNames.size()); }
  // Whether bone is one of FingerBones.
  bool IsFingerBone(std::int32_t bone) const;

  std::shared_ptr<const OscRigDescription> Source;
  std::shared_ptr<void> SolverData;
  std::function<std::int32_t(std::int32_t, std::int32_t)> FindJointBone;
  PooledArray<std::int32_t> HandBones;
  PooledArray<std::int32_t> FingerBones;
  std::string Name;
  std::int32_t UnitMode = 1;
  bool SkipFirstBone = false;
  std::vector<std::string> BoneNames;
  std::vector<std::string> ExportBoneNames;
  PooledArray<engine::Vector3> LocalPositions;
  PooledArray<engine::Quaternion> LocalRotations;
  PooledArray<engine::Quaternion> SecondRotations;
  PooledArray<engine::Vector3> LocalScales;
  PooledArray<std::int32_t> ParentIndices;
  std::int32_t RootBone = 0;
  std::int32_t ScaledBoneIndex = -1;

 private:
  void BuildPosed(const OscPosedCharacterSource& source);
  void BuildSolved(const OscSolvedAvatarSource& source);
  void CaptureLocalTransforms();
  void Reroot(std::int32_t root);

  std::int32_t sourceKind_ = 0;
};

}  // namespace appweave
