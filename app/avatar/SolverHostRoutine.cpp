// SolverHost::CreateRoutine: builds a first-generation definition for a rig over several frames
// (the name match spreads its work one step per frame).
#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "app/avatar/BoneHierarchyList.h"
#include "app/avatar/BoneMatchResult.h"
#include "app/avatar/BoneNameMatcher.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/RigBindingTexts.h"
#include "app/avatar/RigMappingAsset.h"
#include "app/avatar/SolverHost.h"
#include "platform/engine/base/Debug.h"

namespace appweave {
namespace {

// The names in list order, each once: the matcher refuses a name given twice, and a repeated
// reference name stands for one bone (its last position wins below).
std::vector<std::string> DistinctNames(const std::vector<std::string>& names) {
  std::vector<std::string> distinct;
  std::unordered_set<std::string> seen;
  for (const std::string& name : names) {
    if (seen.insert(name).second) distinct.push_back(name);
  }
  return distinct;
}

void WarnValidationFailed(const std::vector<RigValidationIssue>& issues) {
  std::string text(rig_texts::kValidationWarningPrefix);
  for (std::size_t i = 0; i < issues.size(); ++i) {
    if (i > 0) text += rig_texts::kValidationWarningSeparator;
    text += issues[i].Message();
  }
  engine::Debug::LogWarning(text);
}

}  // namespace

engine::IEnumerator SolverHost::CreateRoutine(const RigMappingAsset& asset, engine::Ref<RestPoseSolver> capture,
                                              DefinitionCallback callback) {
  if (!callback) co_return;
  auto hierarchy = std::make_shared<BoneHierarchyList>();
  BoneNameMatcher matcher;
  matcher.Prepare();
  co_yield nullptr;

  const std::vector<std::string>& names = asset.BoneNames();
  std::unordered_map<std::string, int32_t> positionByName;
  for (std::size_t i = 0; i < names.size(); ++i) positionByName[names[i]] = static_cast<int32_t>(i);

  auto result = std::make_shared<BoneMatchResult>();
  engine::IEnumerator match = matcher.MatchRoutine(DistinctNames(names), capture, result);
  while (match.MoveNext()) co_yield nullptr;

  const RestPoseSolver& rig = *capture;
  for (const auto& [name, found] : *result) {
    const int32_t position = positionByName.at(name);
    const int32_t rigIndex = found.transform ? rig.IndexOfTransform(found.transform) : -1;
    hierarchy->AddNode(names[static_cast<std::size_t>(position)], position, found.transform, rigIndex);
  }
  // The first reference bone is the skeleton's own root, which no rig bone stands for.
  if (!hierarchy->Nodes.empty()) hierarchy->Nodes.erase(hierarchy->Nodes.begin());

  const std::shared_ptr<ISkeletonDefinitionA> definition =
      BodySolverGen1Seam::Get().CreateDefinitionFromBinding(*capture);
  std::vector<RigValidationIssue> issues;
  if (!RigProfilePlain::ValidateRig(asset, rig, *hierarchy, *definition, issues)) {
    WarnValidationFailed(issues);
  }

  std::vector<JointSlotLink> links;
  for (int32_t type = 1; type <= kJointSlotCount; ++type) {
    links.push_back(JointSlotLink{type, definition->GetJointSlot(type)->Clone()});
  }
  definition->SetJointSlotLinks(std::move(links));
  if (const auto data = definition->SolverData()) data->EnsureDefaults();
  definition->SetComplete(true);
  callback(definition);
}

}  // namespace appweave
