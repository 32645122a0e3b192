/*
 * Drives a chain IK solver: Awake creates it, Rebuild replaces it using the current root and ends,
 * and Update hands it fresh targets before solving.
 */
#include "app/avatar/ChainIkBehaviour.h"

#include "app/foundation/TransformUtil.h"

namespace appweave {

void ChainIkBehaviour::Awake() {
  root = transform();
  solver = std::make_shared<ChainIkSolver>();
}

void ChainIkBehaviour::Rebuild() { solver = ChainIkSolver::Build(solver, root, ends); }

void ChainIkBehaviour::SnapGoalsToEnds() {
  // Needs a goal for each end; at() throws when goals is shorter.
  for (size_t i = 0; i < ends.size(); ++i) goals.at(i)->SetPositionAndRotation(ends[i]->position(), ends[i]->rotation());
}

void ChainIkBehaviour::Update() {
  if (!active || !solver) return;
  matrices_.clear();
  for (size_t i = 0; i < ends.size(); ++i) {
    if (!ends[i]) continue;
    // An end without a goal targets its own current pose.
    const bool hasGoal = i < goals.size() && goals[i];
    matrices_.push_back(TransformUtil::WorldTrsMatrix(hasGoal ? goals[i] : ends[i], true));
  }
  solver->SetTargetMatrices(matrices_);
  solver->Solve();
}

}  // namespace appweave
