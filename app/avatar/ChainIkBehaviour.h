// `ChainIkBehaviour`: a scene behaviour that solves a ChainIkSolver every frame towards goal
// transforms: the root is its own transform, the ends and (optional, one per end) goals are
// scene references. Rebuild after changing the ends. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "app/avatar/ChainIkSolver.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"

namespace appweave {

class ChainIkBehaviour : public engine::MonoBehaviour {
 public:
  ChainIkBehaviour() = default;
  ChainIkBehaviour(const ChainIkBehaviour&) = delete;
  ~ChainIkBehaviour() override = default;

  bool active = true;
  engine::Ref<engine::Transform> root;
  std::vector<engine::Ref<engine::Transform>> ends;
  std::vector<engine::Ref<engine::Transform>> goals;  // an entry per end; a missing one means none
  std::shared_ptr<ChainIkSolver> solver;

  void Rebuild();
  // Each goal takes its end's world position and rotation.
  void SnapGoalsToEnds();
  // When active: per end (missing ends skipped) the unit-scale world matrix of its goal, or of
  // the end itself without a goal, become the targets; then one solve. A skipped end makes the
  // counts differ, so the targets keep their values for that frame.
  void Update() override;

 protected:
  void Awake() override;

 private:
  std::vector<engine::Matrix4x4> matrices_;
};

}  // namespace appweave
