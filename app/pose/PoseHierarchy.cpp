/*
 * Keeps a bone tree's local and global matrices and rebuilds globals from locals on request. The
 * single-matrix setters only store, so a caller writes the locals first and then runs a recompute:
 * by subtree, by subtree with a branch left out, or by index range. Each of these uses the same
 * single-bone step, which reads the parent's stored global; a parent outside the recomputed part
 * must therefore already be up to date.
 */
#include "app/pose/PoseHierarchy.h"

#include <cmath>
#include <string>

#include "app/foundation/Errors.h"
#include "platform/engine/core/Transform.h"

namespace appweave {

namespace {
// Static so that the empty case in Children refers to a lasting object, not a temporary.
const PoseHierarchy::ChildTable kNoChildren;
}  // namespace

// globals_ is declared before locals_, so it copies the argument before locals_ moves from it;
// swapping the two members would leave the globals empty. A null child table becomes an empty one.
PoseHierarchy::PoseHierarchy(std::vector<int> parents, std::shared_ptr<const ChildTable> children,
                             std::vector<engine::Matrix4x4> locals)
    : parents_(std::move(parents)),
      children_(children ? std::move(children) : std::make_shared<const ChildTable>()),
      globals_(locals),
      locals_(std::move(locals)) {
  if (!parents_.empty()) UpdateGlobalsFrom(0);
}

PoseHierarchy::PoseHierarchy(std::vector<int> parents, ChildTable children,
                             std::vector<engine::Matrix4x4> locals)
    : PoseHierarchy(std::move(parents), std::make_shared<const ChildTable>(std::move(children)),
                    std::move(locals)) {}

std::shared_ptr<const PoseHierarchy::ChildTable> PoseHierarchy::ChildListsFromParents(
    std::span<const int> parents) {
  auto table = std::make_shared<ChildTable>(parents.size());
  for (size_t i = 0; i < parents.size(); ++i) {
    const int p = parents[i];
    // Parents {-1, 0, 0, 1} give the child lists {1, 2}, {3}, {} and {}; a root or an out-of-range
    // parent adds no entry.
    if (p >= 0 && static_cast<size_t>(p) < parents.size())
      (*table)[static_cast<size_t>(p)].push_back(static_cast<int>(i));
  }
  return table;
}

void PoseHierarchy::CopyFrom(const PoseHierarchy& source) {
  parents_.assign(source.parents_.begin(), source.parents_.end());
  children_ = source.children_;
  globals_.assign(source.globals_.begin(), source.globals_.end());
  locals_.assign(source.locals_.begin(), source.locals_.end());
}

// Only the parent list's length is checked, so both matrix lists must be at least as long.
void PoseHierarchy::CheckIndex(int index) const {
  if (index < 0 || index >= BoneCount()) {
    throw IndexError("bone index " + std::to_string(index) + " is outside 0.." +
                     std::to_string(BoneCount() - 1));
  }
}

const engine::Matrix4x4& PoseHierarchy::GlobalRef(int index) const {
  if (index == -1) return engine::Matrix4x4::identity;
  CheckIndex(index);
  return globals_[static_cast<size_t>(index)];
}

const engine::Matrix4x4& PoseHierarchy::LocalRef(int index) const {
  CheckIndex(index);
  return locals_[static_cast<size_t>(index)];
}

void PoseHierarchy::SetLocalMatrix(int32_t index, const engine::Matrix4x4& matrix) {
  CheckIndex(index);
  locals_[static_cast<size_t>(index)] = matrix;
}

void PoseHierarchy::SetGlobalMatrix(int index, const engine::Matrix4x4& matrix) {
  CheckIndex(index);
  globals_[static_cast<size_t>(index)] = matrix;
}

std::span<const std::vector<int32_t>> PoseHierarchy::ChildIndices() const {
  if (!children_) return {};
  return *children_;
}

std::span<const int> PoseHierarchy::Children(int index) const {
  CheckIndex(index);
  const ChildTable& table = children_ ? *children_ : kNoChildren;
  // A table shorter than the bone list makes the remaining bones leaves.
  if (static_cast<size_t>(index) >= table.size()) return {};
  return table[static_cast<size_t>(index)];
}

void PoseHierarchy::RecomputeOne(int index) {
  CheckIndex(index);
  const int parent = parents_[static_cast<size_t>(index)];
  const auto i = static_cast<size_t>(index);
  if (parent == -1) {
    globals_[i] = locals_[i];
  } else {
    // A negative parent other than -1, or one past the last bone, throws here before the multiply.
    CheckIndex(parent);
    globals_[i] = globals_[static_cast<size_t>(parent)] * locals_[i];
  }
}

void PoseHierarchy::UpdateGlobalsFrom(int32_t index) {
  RecomputeOne(index);
  for (const int child : Children(index)) UpdateGlobalsFrom(child);
}

// With parents {-1, 0, 1, 0}, starting at 0 and excluding 1 recomputes bones 0 and 3; bones 1 and
// 2 keep their globals.
void PoseHierarchy::UpdateGlobalsFromExcept(int index, int excluded) {
  if (index == excluded) return;
  RecomputeOne(index);
  for (const int child : Children(index)) UpdateGlobalsFromExcept(child, excluded);
}

void PoseHierarchy::UpdateGlobalsRange(int first, int end) {
  // Parents-first storage makes one ascending pass enough: a parent is fresh before its children.
  for (int i = first; i < end; ++i) RecomputeOne(i);
}

void PoseHierarchy::ApplyLocalRotations(
    std::span<const engine::Ref<engine::Transform>> transforms) const {
  for (size_t i = 0; i < transforms.size(); ++i) {
    // More transforms than bones throws IndexError here, after the earlier transforms have been
    // set.
    transforms[i]->SetLocalRotation(LocalRef(static_cast<int>(i)).rotation());
  }
}

float PoseHierarchy::LocalDifference(const PoseHierarchy& other) const {
  float sum = 0.0f;
  for (int bone = 0; bone < BoneCount(); ++bone) {
    const engine::Matrix4x4& a = locals_[static_cast<size_t>(bone)];
    const engine::Matrix4x4& b = other.LocalRef(bone);
    for (int e = 0; e < 16; ++e) sum += std::fabs(a[e] - b[e]);
  }
  return sum;
}

}  // namespace appweave
