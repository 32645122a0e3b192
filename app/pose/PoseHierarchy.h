#pragma once
// PoseHierarchy: the pose of one bone tree as the body solvers, the rig binding and the IK see it.
//
// For every bone: its parent index (-1 for a root), its local matrix (relative to the parent), its
// global (model-space) matrix and its children. Matrices are held by value in contiguous vectors;
// the child lists are immutable and shared between copies.
//
// Writing a matrix never recomputes anything: a solver step writes the locals of the bones it
// changes and then recomputes the globals of exactly the subtree it needs
// (global(i) = global(parent(i)) * local(i), or local(i) for a root). That is what lets the limb
// records of a body solver work on disjoint chains of one pose from several threads.
//
// Indices: bone indices 0 .. BoneCount() - 1; anything else throws appweave::IndexError, except -1
// in GetGlobalMatrix (the identity, so a root's parent reads as model space). The creator supplies
// consistent lists (equal lengths, child lists that agree with the parents and form a tree).
// Thread: one instance may be used by several threads at once only when they write disjoint bones
// and recompute disjoint subtrees.
//
// It implements the rig binding's IPoseHierarchy; its overrides are final, so solvers holding the
// concrete class make no virtual call per bone.

#include <memory>
#include <span>
#include <vector>

#include "app/avatar/seams/PoseKinematicsSeam.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Matrix4x4.h"

namespace engine {
class Transform;
}

namespace appweave {

class PoseHierarchy : public virtual IPoseHierarchy {
 public:
  // Child indices per bone, in the order in which recomputes visit them.
  using ChildTable = std::vector<std::vector<int>>;

  PoseHierarchy() = default;
  // From a tree's parts: the matrices are the locals (copied into the globals too), then the
  // globals of bone 0's subtree are recomputed (bone 0 is expected to be the root of the tree; a
  // bone outside its subtree keeps global = local until a recompute reaches it).
  PoseHierarchy(std::vector<int> parents, std::shared_ptr<const ChildTable> children,
                std::vector<engine::Matrix4x4> locals);
  PoseHierarchy(std::vector<int> parents, ChildTable children,
                std::vector<engine::Matrix4x4> locals);
  // An independent copy of both matrix lists; the child lists are shared. No recompute.
  PoseHierarchy(const PoseHierarchy& source) = default;
  PoseHierarchy& operator=(const PoseHierarchy& source) = default;
  PoseHierarchy(PoseHierarchy&&) noexcept = default;
  PoseHierarchy& operator=(PoseHierarchy&&) noexcept = default;
  ~PoseHierarchy() override = default;

  // Child lists in increasing bone order from a parent list (-1 marks a root).
  static std::shared_ptr<const ChildTable> ChildListsFromParents(std::span<const int> parents);

  PoseHierarchy Clone() const { return PoseHierarchy(*this); }
  // Becomes a copy of source (parents, children, globals, locals), reusing this pose's storage:
  // no allocation once the capacity suffices. No recompute.
  void CopyFrom(const PoseHierarchy& source);

  int32_t BoneCount() const final { return static_cast<int32_t>(parents_.size()); }

  // The bone's global matrix; the identity for index -1.
  engine::Matrix4x4 GetGlobalMatrix(int32_t index) const final { return GlobalRef(index); }
  engine::Matrix4x4 GetLocalMatrix(int32_t index) const final { return LocalRef(index); }
  // The same without a copy.
  const engine::Matrix4x4& GlobalRef(int index) const;
  const engine::Matrix4x4& LocalRef(int index) const;
  // Stores the local matrix only: the globals of the bone and its descendants are stale until a
  // recompute covers them.
  void SetLocalMatrix(int32_t index, const engine::Matrix4x4& matrix) final;
  // Stores the global matrix only; the next recompute covering the bone overwrites it.
  void SetGlobalMatrix(int index, const engine::Matrix4x4& matrix);

  // Recomputes the bone, then its subtree depth first in pre-order (children in list order).
  void UpdateGlobalsFrom(int32_t index) final;
  // As UpdateGlobalsFrom, but the walk does not enter `excluded` or its subtree (nothing happens
  // when index == excluded).
  void UpdateGlobalsFromExcept(int index, int excluded);
  void VisitDescendants(int index, int stop) { UpdateGlobalsFromExcept(index, stop); }
  // Recomputes bones first .. end - 1 in ascending order without following child lists; right
  // only where every parent has a lower index than its children.
  void UpdateGlobalsRange(int first, int end);

  // For i < transforms.size(): transform i's local rotation = rotation of local matrix i.
  void ApplyLocalRotations(std::span<const engine::Ref<engine::Transform>> transforms) const;
  // Sum over this pose's bones and all 16 elements of |local(this) - local(other)|; other must
  // have at least as many bones.
  float LocalDifference(const PoseHierarchy& other) const;

  std::span<const int32_t> ParentIndices() const final { return parents_; }
  std::span<const std::vector<int32_t>> ChildIndices() const final;
  std::span<const engine::Matrix4x4> GlobalMatrices() const final { return globals_; }
  std::span<const engine::Matrix4x4> LocalMatrices() const final { return locals_; }
  // Replace a whole list (no copy of the caller's data beyond the move, no recompute).
  void SetParentIndices(std::vector<int> parents) { parents_ = std::move(parents); }
  void SetGlobalMatrices(std::vector<engine::Matrix4x4> globals) { globals_ = std::move(globals); }
  void SetLocalMatrices(std::vector<engine::Matrix4x4> locals) { locals_ = std::move(locals); }
  // The children of a bone (empty for a bone without a child list).
  std::span<const int> Children(int index) const;
  const std::shared_ptr<const ChildTable>& ChildLists() const { return children_; }

 private:
  void CheckIndex(int index) const;
  void RecomputeOne(int index);

  std::vector<int> parents_;
  std::shared_ptr<const ChildTable> children_;
  std::vector<engine::Matrix4x4> globals_;
  std::vector<engine::Matrix4x4> locals_;
};

}  // namespace appweave
