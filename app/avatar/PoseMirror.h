// `PoseMirror`: built from one rest-pose capture (local matrices, parent indices and bone names
// in pre-order), it pairs every bone with its mirror partner (on the centre plane, by mirrored
// name, then by mirrored geometry) and mirrors poses of local matrices across the plane x = 0 of
// the root's parent frame: partners exchange their local transforms, centre bones are reflected
// in place, and bones without a partner (with everything below them) are left as they are.
//
// Mirroring works in neutral frames: per bone a frame at the bone's rest position with the rest
// scale and identity rotation, so a pose does not depend on how the rig's bones happen to be
// oriented at rest. The name side (MirrorCandidates, MirrorMatrix) comes from PoseMirrorNames.
//
// Built once and never changed afterwards except for its scratch lists. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/avatar/PoseMirrorNames.h"
#include "platform/engine/math/Matrix4x4.h"

namespace appweave {

class PoseMirror : public PoseMirrorNames {
 public:
  static constexpr float kCentreTolerance = 0.001f;    // metres: largest |x| of a centre bone
  static constexpr float kPairTolerance = 0.002f;      // metres, per axis, of a geometric pair
  static constexpr float kMaxMirrorDistance = 0.02f;   // largest matrix distance of a geometric pair

  // Throws ArgumentMissingError for absent local matrices or parent indices and InvalidDataError
  // for different counts. boneNames is used only when it has one name per bone.
  PoseMirror(const std::vector<engine::Matrix4x4>* localMatrices, const std::vector<int32_t>* parentIndices,
             const std::vector<std::string>* boneNames);
  PoseMirror(const std::vector<engine::Matrix4x4>& localMatrices, const std::vector<int32_t>& parentIndices,
             const std::vector<std::string>* boneNames)
      : PoseMirror(&localMatrices, &parentIndices, boneNames) {}

  // Writes into output (cleared first) the mirrored local matrices of the pose given as rig local
  // matrices. Throws InvalidDataError, leaving output untouched, when the count differs from the
  // bone count. Allocation-free once output has room.
  void MirrorPose(std::span<const engine::Matrix4x4> input, std::vector<engine::Matrix4x4>& output);
  // Rig local matrices to neutral-frame local matrices and back; output cleared first, one matrix
  // per input entry (at most one per bone).
  void ToNeutralLocals(std::span<const engine::Matrix4x4> input, std::vector<engine::Matrix4x4>& output) const;
  void ToModelLocals(std::span<const engine::Matrix4x4> input, std::vector<engine::Matrix4x4>& output) const;

  // world[i] = world[parent] * locals[i] in index order (a negative parent takes locals[i]).
  static void ComputeWorld(std::span<const engine::Matrix4x4> locals, std::span<const int32_t> parents,
                           std::vector<engine::Matrix4x4>& world);
  // MirrorMatrix * m * MirrorMatrix: negates m01, m02, m03, m10, m20, m30.
  static engine::Matrix4x4 ReflectMatrix(const engine::Matrix4x4& m);
  static float FrobeniusNorm(const engine::Matrix4x4& m);

  // Construction steps, in the order the constructor runs them.
  void PairCentreBones();
  void PairByName();
  void PairByGeometry();
  void ExcludeUnpaired();
  void MarkSubtree(int32_t bone);
  void MarkSubtreeIn(int32_t bone, std::vector<bool>& flags) const;

  int32_t BoneCount() const { return boneCount_; }
  const std::vector<int32_t>& Partners() const { return partner_; }
  int32_t Partner(int32_t bone) const { return partner_.at(static_cast<size_t>(bone)); }
  bool OnCentre(int32_t bone) const { return onCentre_.at(static_cast<size_t>(bone)); }
  bool Excluded(int32_t bone) const { return excluded_.at(static_cast<size_t>(bone)); }
  const std::vector<engine::Matrix4x4>& NeutralLocals() const { return neutralLocals_; }
  const std::vector<engine::Matrix4x4>& NeutralWorld() const { return neutralWorld_; }
  const std::vector<engine::Matrix4x4>& RestWorld() const { return restWorld_; }
  // The first bone carrying name, compared without regard to letter case; -1 when none.
  int32_t IndexOfName(std::string_view name) const;

 private:
  // Local matrices expressed between the frames `from` into the same between the frames `to`
  // (both per-bone world frames).
  void ChangeFrames(std::span<const engine::Matrix4x4> input, std::vector<engine::Matrix4x4>& output,
                    const std::vector<engine::Matrix4x4>& from, const std::vector<engine::Matrix4x4>& to) const;

  int32_t boneCount_ = 0;
  std::vector<int32_t> parents_;
  std::vector<std::vector<int32_t>> children_;
  std::optional<std::vector<std::string>> names_;
  std::vector<int32_t> partner_;
  std::vector<bool> onCentre_;
  std::vector<bool> excluded_;
  std::vector<engine::Matrix4x4> neutralLocals_;
  std::vector<engine::Matrix4x4> neutralWorld_;
  std::vector<engine::Matrix4x4> restLocals_;
  std::vector<engine::Matrix4x4> restWorld_;
  // Key: the name in invariant upper case (ordinal comparison without regard to case).
  std::unordered_map<std::string, int32_t> indexByName_;
  std::vector<engine::Matrix4x4> scratch_;
  std::vector<bool> done_;  // per MirrorPose call; kept to avoid allocating per call
};

}  // namespace appweave
