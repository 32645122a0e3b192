/*
 * Builds a joint tree from root-to-end paths and turns it, pass by pass, until the ends reach
 * their targets. Build puts parents before children in joints_, and joints, children and targets
 * refer to each other by index into the solver's vectors. Solve first refreshes the depths that
 * Weight reads, then optionally restores the rest pose, and each pass may shift the root before
 * turning the joints from the root outwards. Poses are read from and written to the live
 * transforms, so each joint sees what its ancestors did earlier in the same pass.
 */
#include "app/avatar/ChainIkSolver.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/avatar/TransformTreeWalk.h"
#include "app/foundation/MatrixUtil.h"
#include "platform/engine/base/Debug.h"

namespace appweave {

using engine::Debug;
using engine::Quaternion;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

namespace {

constexpr float kSameRotationDot = 0.999999f;

// Climbs from t through its parents; the root itself counts as a match. Running out of parents
// means t lies in another branch or hierarchy.
bool IsAtOrBelow(const Ref<Transform>& t, const Ref<Transform>& root) {
  for (Transform* p = t.get(); p != nullptr; p = p->parentPointer()) {
    if (p == root.get()) return true;
  }
  return false;
}

}  // namespace

// ---- target -------------------------------------------------------------------------------------

void ChainIkTarget::SetFromTransform(const Ref<Transform>& t) {
  position = t->position();
  rotation = t->rotation();
}

void ChainIkTarget::BlendToTransform(const Ref<Transform>& t, float blend) {
  position = Vector3::Lerp(position, t->position(), blend);
  rotation = Quaternion::Slerp(rotation, t->rotation(), blend);
}

void ChainIkTarget::SetFromMatrix(const engine::Matrix4x4& m) {
  position = MatrixUtil::GetTranslation(m);
  rotation = MatrixUtil::ExtractRotation(m);
}

engine::Matrix4x4 ChainIkTarget::GetMatrix() const { return engine::Matrix4x4::TRS(position, rotation, Vector3::one); }

float ChainIkTarget::Error(const ChainIkSolver& solver) const {
  if (!enabled) return 0.0f;
  // The joint index is used unchecked, so the target must belong to the solver passed in.
  const ChainIkJoint& end = *solver.joints()[static_cast<size_t>(jointIndex)];
  float error = 0.0f;
  if (usePosition) error += Vector3::Distance(end.transform->position(), position);
  if (useRotation) {
    const float dot = std::fabs(Quaternion::Dot(end.transform->rotation(), rotation));
    // Distance and radians are summed and compared with one tolerance. An angle reads as 0 or as
    // at least about 0.0028, so under the default tolerance of 0.001 a rotation is met only once
    // it passes the dot threshold.
    if (dot <= kSameRotationDot) error += 2.0f * std::acos(std::min(dot, 1.0f));
  }
  return error;
}

// ---- building ----------------------------------------------------------------------------------

std::shared_ptr<ChainIkSolver> ChainIkSolver::Create(const Ref<Transform>& root, std::span<const Ref<Transform>> ends) {
  return Build(nullptr, root, ends);
}

std::shared_ptr<ChainIkSolver> ChainIkSolver::Build(const std::shared_ptr<ChainIkSolver>& existingIn, const Ref<Transform>& root,
                                                    std::span<const Ref<Transform>> ends) {
  // Without an existing solver an empty default one stands in, so the lookups and the settings
  // copy below need no null checks.
  const std::shared_ptr<ChainIkSolver> existing = existingIn ? existingIn : std::make_shared<ChainIkSolver>();

  // Reuse: same root (a missing root matches none) and the same end for every target.
  if (existing->GetRootTransform() == root && existing->targets_.size() == ends.size()) {
    bool same = true;
    // Ends are compared position by position, so the same ends in another order cause a rebuild.
    // So does a list from which an end was left out, since the counts then differ.
    for (size_t i = 0; i < ends.size() && same; ++i) {
      const auto& target = *existing->targets_[i];
      same = target.jointIndex >= 0 && static_cast<size_t>(target.jointIndex) < existing->joints_.size() &&
             existing->joints_[static_cast<size_t>(target.jointIndex)]->transform == ends[i];
    }
    if (same) return existing;
  }

  std::vector<Ref<Transform>> valid;
  if (!root) {
    Debug::Log("chain IK: no root transform; no chains are built");
  } else if (ends.empty()) {
    Debug::Log("chain IK: no end transforms; no chains are built");
  } else {
    for (const Ref<Transform>& end : ends) {
      // The missing case is tested first because the later messages read the end's name.
      if (!end) {
        Debug::Log("chain IK: an end transform is missing; it is left out");
      } else if (std::find(valid.begin(), valid.end(), end) != valid.end()) {
        Debug::Log("chain IK: the end '" + end->name() + "' is listed twice; it is left out");
      } else if (!IsAtOrBelow(end, root)) {
        Debug::Log("chain IK: the end '" + end->name() + "' is not below the root '" + root->name() + "'; it is left out");
      } else {
        valid.push_back(end);
      }
    }
  }

  auto solver = std::make_shared<ChainIkSolver>();
  for (size_t i = 0; i < valid.size(); ++i) {
    std::vector<Ref<Transform>> chain;
    // The climb collects the path from the end up to the root; reversing it puts each parent
    // before its child, which the parent lookup below relies on.
    for (Transform* p = valid[i].get(); p != nullptr; p = p->parentPointer()) {
      chain.push_back(TransformTreeWalk::RefOf(p));
      if (p == root.get()) break;
    }
    if (chain.empty() || chain.back() != root) chain.clear();
    std::reverse(chain.begin(), chain.end());

    std::shared_ptr<ChainIkTarget> target = existing->FindTarget(valid[i]);
    if (!target) target = std::make_shared<ChainIkTarget>();
    const auto targetIndex = static_cast<int32_t>(i);
    for (const Ref<Transform>& t : chain) {
      // Paths that share a beginning share its joints. For root-a-b and root-a-c, the second path
      // adds only c, and root and a then serve both targets.
      std::shared_ptr<ChainIkJoint> joint = solver->FindJoint(t);
      if (!joint) {
        joint = existing->FindJoint(t);
        if (joint) {
          // A reused joint keeps its limits and rest pose, but its indices refer to the former
          // solver's vectors and must go. The joint object is shared with that solver, which
          // should therefore not be solved again after this.
          joint->children.clear();
          joint->targetIndices.clear();
        } else {
          joint = std::make_shared<ChainIkJoint>();
          joint->transform = t;
          joint->CaptureRest();
        }
        // The size of joints_ is the index this joint is about to receive, so the link must be
        // made before the push. The root finds no parent joint, since nothing above it is in the
        // tree.
        if (const auto parentJoint = solver->FindJoint(t->parent())) parentJoint->children.push_back(static_cast<int32_t>(solver->joints_.size()));
        joint->index = static_cast<int32_t>(solver->joints_.size());
        solver->joints_.push_back(joint);
      }
      joint->targetIndices.push_back(targetIndex);
    }
    if (!chain.empty()) target->jointIndex = solver->FindJoint(chain.back())->index;
    // Even a reused target starts at the end's present pose, so nothing pulls on the chain until
    // new target values are set.
    target->SetFromTransform(valid[i]);
    target->index = static_cast<int32_t>(solver->targets_.size());
    solver->targets_.push_back(target);
  }
  solver->iterations_ = existing->iterations_;
  solver->tolerance_ = existing->tolerance_;
  solver->weightMode = existing->weightMode;
  solver->resetToRest = existing->resetToRest;
  solver->wrapLimits = existing->wrapLimits;
  solver->shiftRootX = existing->shiftRootX;
  solver->shiftRootY = existing->shiftRootY;
  solver->shiftRootZ = existing->shiftRootZ;
  return solver;
}

// ---- lookups -----------------------------------------------------------------------------------

Ref<Transform> ChainIkSolver::GetRootTransform() const { return joints_.empty() ? Ref<Transform>() : joints_.front()->transform; }

std::shared_ptr<ChainIkJoint> ChainIkSolver::FindJoint(const Ref<Transform>& t) const {
  for (const auto& joint : joints_) {
    // The test of t keeps a missing transform from matching a joint whose own transform is gone.
    if (joint->transform == t && t) return joint;
  }
  return nullptr;
}

std::shared_ptr<ChainIkJoint> ChainIkSolver::FindJointByName(std::string_view name) const {
  // When several transforms share a name, the first in joint order is returned.
  for (const auto& joint : joints_) {
    if (joint->transform && joint->transform->name() == name) return joint;
  }
  return nullptr;
}

std::shared_ptr<ChainIkTarget> ChainIkSolver::FindTarget(const Ref<Transform>& end) const {
  for (const auto& target : targets_) {
    // A target whose index lies outside joints_ is passed over instead of being used to read the
    // vector.
    if (target->jointIndex < 0 || static_cast<size_t>(target->jointIndex) >= joints_.size()) continue;
    if (joints_[static_cast<size_t>(target->jointIndex)]->transform == end && end) return target;
  }
  return nullptr;
}

void ChainIkSolver::LogTree() const {
  std::string text = "chain IK joints:\n";
  if (joints_.empty()) {
    Debug::Log(text + "(none)");
    return;
  }
  // (joint, level) depth first from joint 0; a disabled joint is left out and its children keep
  // its level.
  std::vector<std::pair<int32_t, int32_t>> stack{{0, 0}};
  while (!stack.empty()) {
    const auto [index, level] = stack.back();
    stack.pop_back();
    const ChainIkJoint& joint = *joints_[static_cast<size_t>(index)];
    int32_t childLevel = level;
    if (joint.enabled) {
      text += std::string(static_cast<size_t>(level) * 2, ' ') + joint.transform->name() + "\n";
      childLevel = level + 1;
    }
    // Pushed in reverse, so that the first child is popped and printed first.
    for (auto it = joint.children.rbegin(); it != joint.children.rend(); ++it) stack.emplace_back(*it, childLevel);
  }
  Debug::Log(text);
}

// ---- targets and rest --------------------------------------------------------------------------

void ChainIkSolver::SetTargetMatrices(std::span<const engine::Matrix4x4> matrices) {
  // The count is checked before anything is written, so a mismatch never leaves the targets half
  // updated.
  if (matrices.size() != targets_.size()) {
    Debug::Log("chain IK: " + std::to_string(matrices.size()) + " target matrices given for " +
               std::to_string(targets_.size()) + " targets; nothing changed");
    return;
  }
  for (size_t i = 0; i < matrices.size(); ++i) targets_[i]->SetFromMatrix(matrices[i]);
}

void ChainIkSolver::SetTargetWeights(std::span<const float> weights) {
  if (weights.size() != targets_.size()) {
    Debug::Log("chain IK: " + std::to_string(weights.size()) + " target weights given for " +
               std::to_string(targets_.size()) + " targets; nothing changed");
    return;
  }
  for (size_t i = 0; i < weights.size(); ++i) targets_[i]->weight = weights[i];
}

void ChainIkSolver::CaptureRestPose() {
  // Disabled joints are captured too. The new rest is also the zero from which hinge and cone
  // limits are measured.
  for (const auto& joint : joints_) joint->CaptureRest();
}

// ---- solving -----------------------------------------------------------------------------------

bool ChainIkSolver::IsSolved() const {
  for (const auto& target : targets_) {
    if (target->Error(*this) > tolerance_) return false;
  }
  return true;
}

// Depths never fall along a path and start at 1, so the ratio is at most 1 for a joint above the
// end, and the end joint itself gets 1. A joint of depth 2 under an end of depth 4 gets 0.5 in
// Linear, about 0.71 in SquareRoot and 0.25 in Square. Uniform counts disabled targets as well.
// The depths must be current, which Solve ensures through UpdateDepths.
float ChainIkSolver::Weight(const ChainIkJoint& joint, const ChainIkTarget& target) const {
  const float d = joint.depth;
  const float e = joints_[static_cast<size_t>(target.jointIndex)]->depth;
  switch (weightMode) {
    case ChainWeightMode::Uniform: return 1.0f / static_cast<float>(targets_.size());
    case ChainWeightMode::Linear: return d / e;
    case ChainWeightMode::SquareRoot: return std::sqrt(d / e);
    case ChainWeightMode::Square: return (d / e) * (d / e);
  }
  return 1.0f;
}

void ChainIkSolver::UpdateDepths() {
  // Children come after their parent in the pre-order the walk follows.
  stack_.assign(1, 0);
  joints_.front()->depth = 1.0f;
  while (!stack_.empty()) {
    const ChainIkJoint& parent = *joints_[static_cast<size_t>(stack_.back())];
    stack_.pop_back();
    for (int32_t c : parent.children) {
      ChainIkJoint& child = *joints_[static_cast<size_t>(c)];
      // A disabled joint adds no depth, and neither does the step after it: root, a disabled
      // joint, then two enabled ones get 1, 1, 1, 2.
      child.depth = parent.enabled && child.enabled ? parent.depth + 1.0f : parent.depth;
      stack_.push_back(c);
    }
  }
}

void ChainIkSolver::ShiftRoot() {
  Vector3 sum = Vector3::zero;
  int32_t count = 0;
  for (const auto& target : targets_) {
    if (!target->enabled) continue;
    const ChainIkJoint& end = *joints_[static_cast<size_t>(target->jointIndex)];
    // Target and end belong to the same joint here, so the depth-based modes all weigh 1. In
    // Linear, two ends short by 2 and 4 along x move the root by 3 when only x is shifted at full
    // weight.
    sum += (target->position - end.transform->position()) * Weight(end, *target);
    ++count;
  }
  // The mask works on world axes; an axis that is switched off gets factor 0.
  const Vector3 mask{shiftRootX ? rootShiftWeight : 0.0f, shiftRootY ? rootShiftWeight : 0.0f,
                     shiftRootZ ? rootShiftWeight : 0.0f};
  sum = Vector3::Scale(sum, mask);
  if (count > 0) {
    const Ref<Transform>& root = joints_.front()->transform;
    root->SetPosition(root->position() + sum / static_cast<float>(count));
  }
}

void ChainIkSolver::SolveJoint(ChainIkJoint& joint) {
  if (!joint.enabled) return;
  // The pose is read once, before any change, so that every wish below starts from the same
  // rotation.
  const Quaternion j = joint.transform->rotation();
  const Vector3 p = joint.transform->position();
  // The two lists run in parallel: entry k of one belongs to entry k of the other. A target using
  // both rotation and position adds two entries and so counts twice in the average.
  desired_.clear();
  desiredTargets_.clear();
  for (int32_t t : joint.targetIndices) {
    const ChainIkTarget& target = *targets_[static_cast<size_t>(t)];
    if (!target.enabled || !target.useRotation) continue;
    const Quaternion e = joints_[static_cast<size_t>(target.jointIndex)]->transform->rotation();
    // The bracket is the world rotation that takes the end onto its target. Turning this joint by
    // it turns the end by the same amount, since the end hangs from the joint.
    desired_.push_back((target.rotation * Quaternion::Inverse(e)) * j);
    desiredTargets_.push_back(&target);
  }
  for (int32_t t : joint.targetIndices) {
    const ChainIkTarget& target = *targets_[static_cast<size_t>(t)];
    if (!target.enabled || !target.usePosition) continue;
    const Vector3 endPosition = joints_[static_cast<size_t>(target.jointIndex)]->transform->position();
    // Swings the line from joint to end onto the line from joint to target, pivoting at the joint.
    desired_.push_back(Quaternion::FromToRotation(endPosition - p, target.position - p) * j);
    desiredTargets_.push_back(&target);
  }
  if (desired_.empty()) return;
  Vector3 forward = Vector3::zero;
  Vector3 up = Vector3::zero;
  for (size_t k = 0; k < desired_.size(); ++k) {
    // Each wish is weakened on its own before averaging: with weight 0.5, a wanted turn of 40
    // degrees contributes 20.
    const Quaternion r = Quaternion::Slerp(j, desired_[k], Weight(joint, *desiredTargets_[k]));
    // Averaging direction vectors instead of quaternion components avoids trouble with their sign,
    // as a quaternion and its negative give the same axes.
    forward += r * Vector3::forward;
    up += r * Vector3::up;
  }
  const auto n = static_cast<float>(desired_.size());
  joint.transform->SetRotation(Quaternion::LookRotation(Vector3::Normalize(forward / n), Vector3::Normalize(up / n)));
  // Must follow the world rotation, because the limit reads the resulting local rotation and
  // corrects it.
  joint.ApplyLimit(wrapLimits);
}

void ChainIkSolver::SolveJoints() {
  // Root to ends in pre-order, every joint after its parent; a disabled joint's children are
  // still solved.
  stack_.assign(1, 0);
  while (!stack_.empty()) {
    ChainIkJoint& joint = *joints_[static_cast<size_t>(stack_.back())];
    stack_.pop_back();
    // SolveJoint must leave stack_ alone, since this walk is still using it. The joint is solved
    // before its children are visited, so they read world poses that already include its turn.
    SolveJoint(joint);
    for (auto it = joint.children.rbegin(); it != joint.children.rend(); ++it) stack_.push_back(*it);
  }
}

void ChainIkSolver::Solve() {
  if (joints_.empty()) {
    if (!targets_.empty()) Debug::Log("chain IK: the solver has targets but no joints; nothing is solved");
    return;
  }
  // Has to precede the passes: ShiftRoot and SolveJoint both weigh by depth.
  UpdateDepths();
  // The reset runs even with 0 iterations or when the ends were already on target, and the first
  // error test then measures from the rest pose. Without it, each solve continues from the pose
  // the transforms have now.
  if (resetToRest) {
    for (const auto& joint : joints_) {
      if (joint->enabled) joint->transform->SetLocalPositionAndRotation(joint->restLocalPosition, joint->restLocalRotation);
    }
  }
  for (int32_t pass = 0; pass < iterations_; ++pass) {
    bool needed = false;
    for (const auto& target : targets_) {
      if (target->Error(*this) > tolerance_) {
        needed = true;
        break;
      }
    }
    if (!needed) break;  // nothing moves any more: the remaining passes would do nothing
    // The shift comes first so that the joints turn towards the targets from the moved root.
    if (shiftRootX || shiftRootY || shiftRootZ) ShiftRoot();
    SolveJoints();
  }
}

}  // namespace appweave
