// `RigProfilePlain`: the first-generation solver's plain profile, the one the solver writes its
// result through. Besides the base profile it holds a `BoneHierarchyList` that ties each bone of
// the shared reference skeleton to the rig bone the definition assigns to it.
//
// Its static operations build first-generation definitions for a rig: `ValidateRig` finds the
// rig's hips and chest and maps all sixteen joint slots onto the mapping asset's keypoint chains;
// the chain fitters place every rig bone of a chain along the matching reference chain by
// normalised arc length. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "app/avatar/RigProfileBase.h"
#include "app/avatar/RigValidationIssue.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class BoneHierarchyList;
class RigMappingAsset;
class RigJointLink;
class RigProfileTables;

// Where a point lies along a reference polyline: between reference points `segment` and
// `segment + 1`, at `fraction` of that segment.
struct ArcPlacement {
  int32_t segment = 0;
  float fraction = 0.0f;
  friend bool operator==(const ArcPlacement&, const ArcPlacement&) = default;
};

class RigProfilePlain : public RigProfileBase {
 public:
  RigProfilePlain();
  ~RigProfilePlain() override;

  // Binds the base to definition over rig; when that leaves the profile bound, the hierarchy is
  // rebuilt from the bound definition (else the previous one is kept). tables is not used.
  void Bind(RigProfileTables& tables, std::shared_ptr<ISkeletonDefinitionA> definition,
            engine::Ref<RestPoseSolver> rig);
  // Hierarchy = BuildHierarchy(Definition()), whether bound or not.
  void RebuildHierarchy();
  // One node per reference bone but bone 0 (name, index, no transform), whose SourceIndex is the
  // rig bone id the definition's slots assign to it through the mapping asset's keypoints (a later
  // chain overwrites an earlier one); -1 where no slot entry reaches it.
  static std::shared_ptr<BoneHierarchyList> BuildHierarchy(const ISkeletonDefinitionA& definition);

  const std::shared_ptr<BoneHierarchyList>& Hierarchy() const { return hierarchy_; }
  void SetHierarchy(std::shared_ptr<BoneHierarchyList> hierarchy) { hierarchy_ = std::move(hierarchy); }

  // Checks that the rig has a recognisable humanoid structure (two arms below a chest, at least
  // one leg below the hips, the chest below the hips) and, when it has, fills all sixteen slots of
  // definition from the name matches in hierarchy. False exactly when the structure check fails:
  // one issue (code 0, no subject) is then appended and no slot changes.
  static bool ValidateRig(const RigMappingAsset& asset, const RestPoseSolver& rig,
                          const BoneHierarchyList& hierarchy, ISkeletonDefinitionA& definition,
                          std::vector<RigValidationIssue>& issues);

  // One placement per point of points along reference, by normalised arc length. With
  // identityWhenSameCount and equal counts n, point i gets (i, 0) and the last (n > 1) (n - 2, 1).
  // A polyline of zero length spreads its parameters evenly by point index; a reference of one
  // point places every point at (0, 0); an empty reference with points throws InvalidDataError.
  static std::vector<ArcPlacement> MatchByArcLength(std::span<const engine::Vector3> points,
                                                    std::span<const engine::Vector3> reference,
                                                    bool identityWhenSameCount);
  // Appends one entry per chain transform: its rig bone id, the keypoint of the link where its
  // segment starts and its fraction along that segment, kind 0. The reference polyline is the
  // asset's bone positions of the links, the rig polyline the chain's captured world positions.
  // When the first entry names the same bone as the last one already in entries, it replaces it
  // (adjoining fits share their junction bone).
  static void FillEntriesAlongChain(const RigMappingAsset& asset, std::span<const RigJointLink> links,
                                    const RestPoseSolver& rig,
                                    std::span<const engine::Ref<engine::Transform>> chain,
                                    std::vector<JointMapEntry>& entries, bool identityWhenSameCount);
  // The anchored variant: the reference is the tables profile's keypoint transforms (captured
  // world positions), the chain's positions come from pose (one local matrix per rig bone), and
  // the chain is cut at the anchors (entry kind -> chain position) chosen by the first keypoint
  // (legs 7/8, arms 22/23, thumbs 25/40, or a plain chain 17, 24, 28, 31, 34, 37, 43, 46, 49,
  // 52); none for any other first keypoint.
  static std::optional<std::vector<ArcPlacement>> MatchChainAnchored(
      const RigProfileTables& tables, const RestPoseSolver& rig, const IPoseHierarchy& pose,
      std::span<const int32_t> keypoints, std::span<const engine::Ref<engine::Transform>> chain,
      const std::map<int32_t, int32_t>& anchors);

 private:
  std::shared_ptr<BoneHierarchyList> hierarchy_;
};

}  // namespace appweave
