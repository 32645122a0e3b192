// SolverHostB::BuildDefinitionRoutine: a second-generation definition for a rig, built over several
// frames (the name match spreads its work one step per frame).
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "app/avatar/BoneHierarchyList.h"
#include "app/avatar/BoneMatchResult.h"
#include "app/avatar/BoneNameMatcher.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/RigMappingAsset.h"
#include "app/solver_gen2/RigChainBuilderB.h"
#include "app/solver_gen2/SolverHostB.h"

namespace appweave {

engine::IEnumerator SolverHostB::BuildDefinitionRoutine(const RigMappingAsset& asset, engine::Ref<RestPoseSolver> mapping,
                                                        DefinitionCallback onBuilt) {
  if (!onBuilt) co_return;
  BoneHierarchyList nodes;
  BoneNameMatcher matcher;
  matcher.Prepare();
  co_yield nullptr;

  const std::vector<std::string>& names = asset.BoneNames();
  // A repeated reference name stands for one bone at its last position; the matcher takes each
  // name once.
  std::unordered_map<std::string, int32_t> positionByName;
  std::vector<std::string> targets;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (positionByName.insert_or_assign(names[i], static_cast<int32_t>(i)).second) targets.push_back(names[i]);
  }
  auto result = std::make_shared<BoneMatchResult>();
  engine::IEnumerator match = matcher.MatchRoutine(std::move(targets), mapping, result);
  while (match.MoveNext()) co_yield nullptr;

  const RestPoseSolver& rig = *mapping;
  for (const auto& [name, found] : *result) {
    const int32_t position = positionByName.at(name);
    const int32_t boneId = found.transform ? rig.IndexOfTransform(found.transform) : -1;
    nodes.AddNode(names[static_cast<std::size_t>(position)], position, found.transform, boneId);
  }
  // The first reference bone is the skeleton's own root, which no rig bone stands for.
  if (!nodes.Nodes.empty()) nodes.Nodes.erase(nodes.Nodes.begin());

  auto definition = std::make_shared<SkeletonDefinitionB>(rig);
  std::vector<RigValidationIssueB> found;
  RigChainBuilderB::BuildDefinition(asset, rig, nodes, *definition, found);
  definition->SolverData()->EnsureDefaults();
  definition->SetBuilt(true);
  onBuilt(definition);
}

}  // namespace appweave
