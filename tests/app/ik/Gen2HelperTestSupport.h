// Helpers of the second-generation helper tests and benchmark: a rig profile filled directly (its
// protected fields set, no binding), the 55-bone test humanoid as such a profile (scaled on
// request), and poses of it. No GoogleTest here, so the benchmark can link it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/pose/PoseHierarchy.h"
#include "app/solver_gen2/RigProfileBaseB.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"

namespace appweave::test_support {

class TestRigProfileB : public RigProfileBaseB {
 public:
  // A profile of parents.size() bones whose rest pose has these locals (globals recomputed) and
  // root (pelvis) bone; no slots, foot ends -1.
  TestRigProfileB(std::vector<int32_t> parents, std::vector<engine::Matrix4x4> restLocals, int32_t pelvis);

  // Joint slot `type` holding bones in order, its chain start and end at the given positions in the
  // list (-1 for none).
  void SetSlot(int32_t type, const std::vector<int32_t>& bones, int32_t chainStart, int32_t chainEnd);
  void SetPelvis(int32_t bone) { pelvisIndex_ = bone; }
  void SetFootEnds(int32_t a, int32_t b) {
    footEndIndexA_ = a;
    footEndIndexB_ = b;
  }
  // A copy of the rest pose, the working pose a solver starts from.
  PoseHierarchy RestCopy() const { return PoseHierarchy(*RestPose()); }
};

// The test humanoid (T-pose, identity rotations, hips 1 m up) with every length times scale:
// slot 1 = left leg (51-54), 2 = right leg (47-50), each with chain start at the hip and chain end
// at the ankle; 3 = trunk (hips to the fourth spine bone, 1-5); pelvis = bone 1.
std::unique_ptr<TestRigProfileB> HumanoidProfileB(float scale = 1.0f);

// Turns bone's local rotation by rotation (applied after the current one) and recomputes.
void TurnBone(PoseHierarchy& pose, int32_t bone, engine::Quaternion rotation);

}  // namespace appweave::test_support
