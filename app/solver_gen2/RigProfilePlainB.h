// `RigProfilePlainB`: the second-generation profile of the avatar's own rig, the one the solver
// writes its result through. Beside the base profile it keeps a node list that ties every bone of
// the reference skeleton (RigMappingAsset, bones 1 to n - 1) to the rig bone the bound definition
// assigns to it through the keypoints of its chains. Main thread only.
#pragma once

#include <memory>

#include "app/avatar/BoneHierarchyList.h"
#include "app/solver_gen2/RigProfileBaseB.h"

namespace appweave {

class RigProfileTablesB;

class RigProfilePlainB : public RigProfileBaseB {
 public:
  RigProfilePlainB();
  ~RigProfilePlainB() override;

  // Sets the base up from definition over mapping; when that leaves the profile bound, NodeList is
  // rebuilt from the bound definition (else it keeps its previous value). tables is not used.
  void Bind(const RigProfileTablesB* tables, std::shared_ptr<SkeletonDefinitionB> definition,
            engine::Ref<RestPoseSolver> mapping);

  // One node per reference bone 1 to n - 1 (name, index, no transform), whose source index is the
  // rig bone id that the definition's slot entry at the keypoint's chain position assigns to it
  // (chains in the order 3, 6, 4, 5, 1, 2, 7 ... 16; a later chain overwrites an earlier one);
  // -1 where no entry reaches it. Throws IndexError when a keypoint's reference bone has no node.
  static std::shared_ptr<BoneHierarchyList> BuildNodeList(const SkeletonDefinitionB& definition);

  // Null until the first successful binding.
  const std::shared_ptr<BoneHierarchyList>& NodeList() const { return nodeList_; }

 private:
  std::shared_ptr<BoneHierarchyList> nodeList_;
};

}  // namespace appweave
