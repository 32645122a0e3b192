// RigProfileBaseB::ApplySolvedPose: the solved working pose to the avatar's transforms.
#include <cmath>

#include "app/avatar/RestPoseSolver.h"
#include "app/solver_gen2/RigProfileBaseB.h"
#include "app/solver_gen2/SkeletonDefinitionB.h"

namespace appweave {
namespace {

using engine::Matrix4x4;

bool IsFinite(const Matrix4x4& m) {
  for (int i = 0; i < 16; ++i) {
    if (!std::isfinite(m[i])) return false;
  }
  return true;
}

}  // namespace

int32_t RigProfileBaseB::ApplySolvedPose(const PoseHierarchy& work, int32_t* firstNonFinite) {
  SkeletonDefinitionB& def = *boundDefinition_;
  const RestPoseSolver& mapping = *boundMapping_;
  const auto& ids = def.NodeIds();
  const auto& parentPositions = def.ParentPositions();
  const auto& restLocals = def.RestLocals();
  const auto& transforms = mapping.Bones();
  std::vector<Matrix4x4>& W = writeBackMatrices_;
  W.clear();
  // The written mask: the free bones, and the bones whose solved matrix was not finite.
  writeBackMask_.assign(freeBoneMask_.begin(), freeBoneMask_.end());
  int32_t replaced = 0;

  // Definition order lists parents before children, so W[p] exists when entry i reads it.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const auto id = static_cast<std::size_t>(ids[i]);
    const int32_t p = parentPositions[i];
    const Matrix4x4 parent = p == -1 ? Matrix4x4::identity : W[static_cast<std::size_t>(p)];
    if (writeBackMask_.at(id)) {
      W.push_back(Matrix4x4::identity);
      continue;
    }
    const engine::Ref<engine::Transform>& tr = transforms.at(id);
    const auto found = tr ? profileIndexByTransform_.find(tr.get()) : profileIndexByTransform_.end();
    if (found == profileIndexByTransform_.end()) {
      W.push_back(parent * restLocals[i]);
      continue;
    }
    const Matrix4x4& G = work.GlobalRef(found->second);
    const Matrix4x4 solved = Matrix4x4::TRS(G.GetPosition(), G.rotation(), tr->localToWorldMatrix().lossyScale());
    if (IsFinite(solved)) {
      W.push_back(solved);
      continue;
    }
    // A failed solve must never reach a transform: the bone keeps its rest local.
    writeBackMask_[id] = true;
    W.push_back(parent * restLocals[i]);
    if (replaced++ == 0 && firstNonFinite != nullptr) *firstNonFinite = static_cast<int32_t>(id);
  }
  def.WritePose(W, mapping, &writeBackMask_);
  return replaced;
}

}  // namespace appweave
