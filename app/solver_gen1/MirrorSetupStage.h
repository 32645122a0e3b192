#pragma once
// MirrorSetupStage: brings a first-generation actor definition's rest pose into a symmetric
// reference pose before the solver is set up: legs straight down, arms straight out to the sides,
// hands and fingers along the arm axis, each side mirrored by a sign (-1 side A, +1 side B). The
// definition's SkeletonOptions choose the limbs and add fixed angles. It works on its own copy of
// the rest local matrices and returns the corrected matrices with messages naming the limbs it
// could not align (hand-step messages carry code 1, the rest code 0). Problems never abort a run.
//
// One instance per Run, on the caller's thread; the definition and options are only read.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "app/pose/JointSetupResult.h"
#include "app/solver_gen1/SkeletonOptions.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class ISkeletonDefinitionA;

struct MirrorSetupResult {
  std::vector<engine::Matrix4x4> matrices;  // corrected local matrices, one per bone
  JointLabelList labels;
};

class MirrorSetupStage {
 public:
  // parents: one per rest matrix of the definition (IndexError when shorter), parents first.
  static MirrorSetupResult Run(const ISkeletonDefinitionA& definition, std::span<const int32_t> parents,
                               const SkeletonOptions& options);
  // False when an axis column of m's upper 3x3 is shorter than 1e-9, the axis lengths spread by
  // more than the longest times tolerance, or two normalised axes have |dot| not below tolerance.
  static bool IsUniformFrame(float tolerance, const engine::Matrix4x4& m);

 private:
  MirrorSetupStage(const ISkeletonDefinitionA& definition, std::span<const int32_t> parents,
                   const SkeletonOptions& options);

  void ComputeGlobals();
  engine::Vector3 Position(int32_t bone) const { return globals_[static_cast<size_t>(bone)].GetPosition(); }
  bool Usable(int32_t bone) const { return bone >= 0 && static_cast<size_t>(bone) < locals_.size(); }
  std::span<const JointMapEntry> Chain(int32_t type) const;
  void Message(std::string_view name, std::string_view reason);

  void RotateBoneGlobal(int32_t bone, engine::Quaternion rotation);
  bool AlignSegment(std::string_view name, engine::Quaternion& rotation, engine::Vector3 segment,
                    engine::Vector3 target, engine::Vector3 fallback);
  bool CheckBone(int32_t bone, std::string_view name);
  void CheckStraight(std::span<const JointMapEntry> entries, size_t first, size_t last, std::string_view name);
  void TwistBone(int32_t a, int32_t b, int32_t c, int32_t d, float angle);

  void LegStep(int32_t type, float sign, std::string_view name);
  void ArmStep(int32_t type, float sign, std::string_view name);
  void HandStep(int32_t armType, bool sideA, float sign, std::string_view name);
  void FingerStep(int32_t type, bool first, std::string_view name, float sign);
  void ThumbStep(std::span<const JointMapEntry> entries, std::string_view name, float sign);
  void RootHeightStep();

  struct LegRecord {
    int32_t bone;
    float height;
    float length;
  };

  const ISkeletonDefinitionA& definition_;
  const SkeletonOptions& options_;
  std::span<const int32_t> parents_;
  std::vector<engine::Matrix4x4> locals_;
  std::vector<engine::Matrix4x4> globals_;
  MirrorSetupResult result_;
  float tolerance_ = 0.0001f;
  int32_t rootBone_ = -1;
  std::vector<engine::Matrix4x4> initialGlobals_;
  std::vector<LegRecord> legRecords_;
};

}  // namespace appweave
