#include "app/avatar/BoneNameMatcher.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "app/avatar/BoneHandle.h"
#include "app/avatar/HumanoidBoneMap.h"
#include "app/avatar/InvariantCase.h"
#include "app/avatar/NameText.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/data/BoneNameLiterals.h"
#include "app/foundation/Errors.h"
#include "platform/engine/core/GameObject.h"

namespace appweave {

namespace {

namespace lit = BoneNameLiterals;

using engine::Ref;
using engine::Transform;

using name_text::ReplaceAll;

bool IsLeftToken(std::string_view token) { return token.find('l') != std::string_view::npos; }

// The walk of step 3: the key of the first variant-table entry the target fits, skipping used
// keys; a spine fit is kept only until a later entry fits. Marks a non-spine key used.
std::string FitTarget(const BoneNameMatcher::VariantMap& table, std::string_view lower,
                      std::string_view norm, std::vector<std::string>& usedKeys) {
  std::string matched;
  for (const auto& [key, set] : table) {
    if (std::find(usedKeys.begin(), usedKeys.end(), key) != usedKeys.end()) continue;
    const bool fits = set.NameSet.contains(std::string(lower)) ||
                      set.NameSet.contains(std::string(norm)) ||
                      InvariantCase::ToLower(key) == norm;
    if (!fits) continue;
    matched = key;
    if (key != BoneAliasTable::SpineKey()) {
      usedKeys.push_back(key);
      break;
    }
  }
  return matched;
}

// The match coroutine; the table is shared so the routine may outlive its matcher.
engine::IEnumerator MatchBody(std::shared_ptr<const BoneNameMatcher::VariantMap> table,
                              std::vector<std::string> targets, Ref<RestPoseSolver> rig,
                              std::shared_ptr<BoneMatchResult> result) {
  // 1. Set-up.
  BoneMatchResult matches;
  const std::vector<Ref<Transform>> bones = BoneNameMatcher::BoneTransforms(*rig);
  std::vector<std::string> spineNames;
  std::vector<Ref<Transform>> spineBones;
  std::vector<std::string> usedKeys;
  co_yield nullptr;

  // 2. Normalised names of the rig's bones (the first bone with a name wins) and the seeds of
  // the rig's humanoid bone map, kept only for the rig's own bones.
  BoneNameMatcher::TransformByName nameMap;
  std::unordered_set<const Transform*> allBones;
  for (const Ref<Transform>& bone : bones) {
    allBones.insert(bone.get());
    nameMap.try_emplace(BoneNameMatcher::NormalizeName(bone->name()), bone);
  }
  BoneNameMatcher::TransformByName seeded;
  if (const Ref<HumanoidBoneMap> humanoid = rig->gameObject()->GetComponent<HumanoidBoneMap>()) {
    for (const BoneAliasTable::HumanBonePair& pair : BoneAliasTable::HumanBonePairs()) {
      Ref<Transform> t;
      if (humanoid->TryGetBone(pair.bone, t) && t && allBones.contains(t.get())) {
        seeded[pair.key] = t;
      }
    }
  }
  co_yield nullptr;

  // 3. Each target to its group, then the group's bone.
  if (!table) throw InvalidOperationError("bone match: the matcher was not prepared");
  for (const std::string& name : targets) {
    const std::string lower = InvariantCase::ToLower(name);
    const std::string norm = BoneNameMatcher::NormalizeName(name);
    const std::string key = FitTarget(*table, lower, norm, usedKeys);
    matches.Add(name, {Ref<Transform>(), key});
    if (key.empty()) continue;
    if (key == BoneAliasTable::SpineKey()) {
      spineNames.push_back(name);
      continue;
    }
    Ref<Transform> last;
    Generator<Ref<Transform>> search =
        BoneNameMatcher::SearchBone(*table, nameMap, &seeded, key, name);
    while (search.Next()) {
      last = search.Current();
      co_yield nullptr;
    }
    matches.At(name) = {last, key};
  }

  // 4. The rig's spine bones, in bone order: one frame per bone.
  const BoneAliasSet& spine = table->At(BoneAliasTable::SpineKey());
  for (const Ref<Transform>& bone : bones) {
    if (spine.NameSet.contains(BoneNameMatcher::NormalizeName(bone->name()))) {
      spineBones.push_back(bone);
    }
    co_yield nullptr;
  }

  // 5. Spine targets and spine bones paired from their ends (the last target gets the last bone
  // in rig order); the first target also gets the first bone.
  if (!spineNames.empty() && !spineBones.empty()) {
    OrderedStringMap<Ref<Transform>> assignment;
    const std::size_t n = std::min(spineNames.size(), spineBones.size());
    for (std::size_t k = 0; k < n; ++k) {
      assignment.Add(spineNames[spineNames.size() - 1 - k], spineBones[spineBones.size() - 1 - k]);
    }
    if (assignment.Contains(spineNames.front())) {
      assignment.At(spineNames.front()) = spineBones.front();
    } else {
      assignment.Add(spineNames.front(), spineBones.front());
    }
    for (const auto& [spineName, transform] : assignment) {
      for (BoneMatchResult::Entry& entry : matches.MutableEntries()) {
        if (entry.key == spineName && !entry.value.transform) {
          entry.value.transform = transform;
          break;
        }
      }
    }
  }

  // 6. The result.
  *result = std::move(matches);
  co_yield nullptr;
}

}  // namespace

void BoneNameMatcher::Prepare() {
  // The table depends only on the compiled-in alias lists, so every matcher shares one copy,
  // built on first use and never changed (function-local static: built once even when several
  // threads ask first).
  static const std::shared_ptr<const VariantMap> shared = [] {
    auto table = std::make_shared<VariantMap>(BuildVariantTable(BoneAliasTable::AliasLists()));
    for (auto& entry : table->MutableEntries()) entry.value.BuildSet();
    return std::shared_ptr<const VariantMap>(std::move(table));
  }();
  variantTable_ = shared;
}

BoneNameMatcher::VariantMap BoneNameMatcher::BuildVariantTable(
    const BoneAliasTable::AliasMap& aliasLists) {
  VariantMap table;
  for (const auto& [key, aliases] : aliasLists) {
    if (key.find(lit::kLeftMarker) == std::string::npos) {
      std::vector<std::string> names;
      names.reserve(aliases.size());
      for (const std::string& alias : aliases) names.push_back(InvariantCase::ToLower(alias));
      table.Add(key, BoneAliasSet(std::move(names)));
      continue;
    }
    std::vector<std::string> left;
    std::vector<std::string> right;
    std::unordered_set<std::string> inEither;  // what left and right hold together
    for (const std::string& alias : aliases) {
      const std::string lowered = InvariantCase::ToLower(alias);
      if (lowered.find(lit::kSidePlaceholder) == std::string::npos) continue;
      for (std::string_view token : lit::kSideTokens) {
        std::string variant = ReplaceAll(lowered, lit::kSidePlaceholder, token);
        if (!inEither.insert(variant).second) continue;
        (IsLeftToken(token) ? left : right).push_back(std::move(variant));
      }
    }
    table.Add(key, BoneAliasSet(std::move(left)));
    table.Add(ReplaceAll(key, lit::kLeftMarker, lit::kRightMarker), BoneAliasSet(std::move(right)));
  }
  return table;
}

engine::IEnumerator BoneNameMatcher::MatchRoutine(std::vector<std::string> targets,
                                                  engine::Ref<RestPoseSolver> rig,
                                                  std::shared_ptr<BoneMatchResult> result) const {
  if (!result) throw ArgumentMissingError("bone match: no result holder");
  return MatchBody(variantTable_, std::move(targets), std::move(rig), std::move(result));
}

Generator<Ref<Transform>> BoneNameMatcher::SearchBone(const VariantMap& table,
                                                      const TransformByName& nameMap,
                                                      const TransformByName* seeded,
                                                      std::string key, std::string targetName) {
  if (targetName.empty()) targetName = key;
  if (seeded != nullptr) {
    if (const auto it = seeded->find(key); it != seeded->end()) {
      co_yield it->second;
      co_return;
    }
  }
  Ref<Transform> found;
  for (const std::string& alias : table.At(key).Names) {
    if (const auto it = nameMap.find(alias); it != nameMap.end()) {
      found = it->second;
      break;
    }
  }
  co_yield Ref<Transform>();
  if (!found && !targetName.empty()) {
    if (const auto it = nameMap.find(NormalizeName(targetName)); it != nameMap.end()) {
      found = it->second;
    }
  }
  co_yield found;
}

std::vector<Ref<Transform>> BoneNameMatcher::BoneTransforms(const RestPoseSolver& rig) {
  return rig.Bones();
}

std::vector<std::string> BoneNameMatcher::BoneRecordNames(std::span<const BoneHandle> bones) {
  std::vector<std::string> names;
  names.reserve(bones.size());
  for (const BoneHandle& bone : bones) names.push_back(bone.Name());
  return names;
}

std::vector<std::string> BoneNameMatcher::BoneTransformNames(const RestPoseSolver& rig) {
  std::vector<std::string> names;
  names.reserve(rig.Bones().size());
  for (const Ref<Transform>& bone : rig.Bones()) names.push_back(bone->name());
  return names;
}

}  // namespace appweave
