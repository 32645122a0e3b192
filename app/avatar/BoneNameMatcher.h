// `BoneNameMatcher`: finds, for each bone of a reference skeleton (a list of target names), the
// transform of a rig that carries it, whatever tool named the rig's bones. The alias table is
// expanded into per-side sets of lower-cased aliases (the variant table); each target name is
// given to the first alias group it fits (hips, spine, neck, head, then left before right for
// each arm, leg and finger group; a group goes to one target only, the spine to any number);
// the group's transform is then, in order of precedence, the one the rig's humanoid bone map
// names, the rig bone named by the group's first alias present in the rig, or the rig bone whose
// normalised name equals the target's. Spine targets are matched as a chain, from the top.
//
// The match runs as a coroutine spread over frames: two set-up frames, one or two frames per
// target that fits a group other than the spine (one when the humanoid map gave the bone), one
// frame per rig bone for the spine, and one frame for the result. Main thread only.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/avatar/BoneAliasSet.h"
#include "app/avatar/BoneAliasTable.h"
#include "app/avatar/BoneMatchResult.h"
#include "app/avatar/Generator.h"
#include "app/avatar/OrderedStringMap.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"

namespace appweave {

class BoneHandle;
class RestPoseSolver;

class BoneNameMatcher {
 public:
  // Key -> the group's aliases for one side; 50 entries for the built-in table.
  using VariantMap = OrderedStringMap<BoneAliasSet>;
  // Normalised (or seeded) name -> rig transform.
  using TransformByName = std::unordered_map<std::string, engine::Ref<engine::Transform>>;

  // No variant table until Prepare.
  BoneNameMatcher() = default;

  // Gives the matcher the variant table of the built-in alias table, with every entry's name set
  // built. The table is built on the first call in the process and shared, read-only, by every
  // matcher afterwards.
  void Prepare();
  // The variant table; null before Prepare.
  const VariantMap* VariantTable() const { return variantTable_.get(); }

  // The alias lists expanded: a centre key gets its aliases lower-cased, in order, repeats kept.
  // A sided key (one holding the left marker) gets two entries, left then right (the key with
  // every left marker replaced by the right marker): each lower-cased alias holding the side
  // placeholder contributes, for each side token in order, the alias with the placeholder
  // replaced by the token, to the left entry for a left token and to the right entry otherwise,
  // unless either entry already holds it. Aliases without the placeholder contribute nothing.
  // Name sets are not built here. Throws InvalidOperationError when two entries share a key.
  static VariantMap BuildVariantTable(const BoneAliasTable::AliasMap& aliasLists);

  // A bone name reduced to a canonical lower-case form: separators unified, known prefixes
  // stripped, numbered ("12_Hips"), quoted and namespaced ("ns:Hips") forms reduced to the bare
  // name, two joint suffixes dropped, then lower-cased by the invariant rules. Takes any bytes;
  // linear in the name's length.
  static std::string NormalizeName(std::string_view name);

  // The match coroutine over the target names and the rig's bone transforms. Every step yields
  // one frame; the last one is yielded after `result` was filled with one entry per target name,
  // in target order, and the routine then ends. Throws (ending the routine) for a target name
  // given twice (InvalidOperationError), when the matcher was not prepared by the time the
  // table is needed (InvalidOperationError) and for a missing rig (the engine's reference
  // error). The variant table is shared with the routine, which may outlive the matcher.
  engine::IEnumerator MatchRoutine(std::vector<std::string> targets,
                                   engine::Ref<RestPoseSolver> rig,
                                   std::shared_ptr<BoneMatchResult> result) const;

  // The search of one fitted group: delivers none, then the transform found by alias or by the
  // normalised target name (or none); delivers only the humanoid map's transform when `seeded`
  // holds the key. An empty target name stands for the key. The maps must outlive the search.
  static Generator<engine::Ref<engine::Transform>> SearchBone(const VariantMap& table,
                                                              const TransformByName& nameMap,
                                                              const TransformByName* seeded,
                                                              std::string key,
                                                              std::string targetName);

  // A new array of the rig's bone transforms, in bone order.
  static std::vector<engine::Ref<engine::Transform>> BoneTransforms(const RestPoseSolver& rig);
  // The names of the bone records, in order.
  static std::vector<std::string> BoneRecordNames(std::span<const BoneHandle> bones);
  // The engine names of the rig's bone transforms, in bone order.
  static std::vector<std::string> BoneTransformNames(const RestPoseSolver& rig);

 private:
  std::shared_ptr<const VariantMap> variantTable_;
};

}  // namespace appweave
