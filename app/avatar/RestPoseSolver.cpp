/*
 * Captures the bones below the component's transform as parallel arrays and writes poses back onto
 * them. ComputeRestPose picks a root, either by name or as the child with the largest subtree in
 * the set from CollectSkeletonSet; CaptureBones then fills the arrays, and a PoseMirror is built
 * over them. One index means the same bone in each array, and the apply and lookup methods rely on
 * that. Until a capture has succeeded there are no bones for them to work on.
 */
#include "app/avatar/RestPoseSolver.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "app/avatar/TransformTreeWalk.h"
#include "app/avatar/data/BoneNameLiterals.h"
#include "app/foundation/Errors.h"
#include "app/foundation/MatrixUtil.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/ObjectRemap.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"

namespace appweave {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

namespace {

// The tree below a transform flattened in pre-order, with each node's parent position and the
// end of its subtree (a pre-order subtree is the contiguous run [position, end)).
struct FlatTree {
  std::vector<Transform*> nodes;
  std::vector<int32_t> parents;
  std::vector<int32_t> subtreeEnd;
  std::unordered_map<const Transform*, int32_t> positionOf;
};

// For a top with children A and B, where A has a child C, the order is top, A, C, B; the parents
// are -1, 0, 1, 0 and the subtree ends 4, 3, 3, 4. A's subtree is thus the run [1, 3).
FlatTree Flatten(Transform& top) {
  FlatTree tree;
  const auto recorded = TransformTreeWalk::Record(top, nullptr);
  tree.nodes = recorded.transforms;
  tree.parents = recorded.parents;
  const auto n = static_cast<int32_t>(tree.nodes.size());
  tree.subtreeEnd.assign(static_cast<size_t>(n), 0);
  // Children follow their parent, so walking backwards every subtree is complete when read.
  for (int32_t i = n - 1; i >= 0; --i) {
    auto& end = tree.subtreeEnd[static_cast<size_t>(i)];
    end = std::max(end, i + 1);
    const int32_t p = tree.parents[static_cast<size_t>(i)];
    if (p >= 0) tree.subtreeEnd[static_cast<size_t>(p)] = std::max(tree.subtreeEnd[static_cast<size_t>(p)], end);
  }
  tree.positionOf.reserve(tree.nodes.size());
  for (int32_t i = 0; i < n; ++i) tree.positionOf.emplace(tree.nodes[static_cast<size_t>(i)], i);
  return tree;
}

}  // namespace

// The copied bones_ and boneIndexByTransform_ still refer to the source's transforms until
// RemapReferences replaces them. The mirror is cloned, so the two solvers do not share one object.
// poseScratch_ is left out because ApplyPose clears and refills it before reading it.
RestPoseSolver::RestPoseSolver(const RestPoseSolver& other)
    : engine::Component(other),
      bones_(other.bones_),
      parentIndices_(other.parentIndices_),
      localMatrices_(other.localMatrices_),
      boneIndexByTransform_(other.boneIndexByTransform_),
      worldMatrices_(other.worldMatrices_),
      boneNames_(other.boneNames_),
      localPositions_(other.localPositions_),
      localRotations_(other.localRotations_),
      localScales_(other.localScales_),
      mirror_(other.mirror_ ? std::make_shared<PoseMirror>(*other.mirror_) : nullptr),
      boneNamesJoined_(other.boneNamesJoined_) {}

void RestPoseSolver::RemapReferences(const engine::ObjectRemap& remap) {
  // The map is keyed by raw pointer, so the old keys are useless once the bones change and the
  // whole map is rebuilt.
  boneIndexByTransform_.clear();
  for (size_t i = 0; i < bones_.size(); ++i) {
    bones_[i] = remap(bones_[i]);
    boneIndexByTransform_[bones_[i].get()] = static_cast<int32_t>(i);
  }
}

// ---- skeleton set -------------------------------------------------------------------------------

int32_t RestPoseSolver::CountSubtree(const Transform& t) {
  // t itself is counted, so the result is at least 1 and the first child found in the set beats
  // the starting bestCount of 0 in ComputeRestPose.
  int32_t count = 0;
  std::vector<const Transform*> stack{&t};
  while (!stack.empty()) {
    const Transform* node = stack.back();
    stack.pop_back();
    ++count;
    for (const Transform* child : node->childPointers()) stack.push_back(child);
  }
  return count;
}

// Finds the bone hierarchies that the skinned meshes use but do not lie in. Example: top has the
// children Body, which carries a renderer, and Hips, whose child Spine is one of its bones. Body
// and top are used, Hips becomes a candidate, Spine selects it, and the set is Hips, Spine and
// top.
std::unordered_set<const Transform*> RestPoseSolver::CollectSkeletonSet(Transform& top) {
  const FlatTree tree = Flatten(top);
  const size_t n = tree.nodes.size();
  const auto renderers = top.gameObject()->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true);

  // Used: every renderer's own subtree and its ancestors up to top.
  std::vector<bool> used(n, false);
  for (const auto& renderer : renderers) {
    const auto it = tree.positionOf.find(renderer->transform().get());
    if (it == tree.positionOf.end()) continue;
    const int32_t at = it->second;
    for (int32_t i = at; i < tree.subtreeEnd[static_cast<size_t>(at)]; ++i) used[static_cast<size_t>(i)] = true;
    for (int32_t p = tree.parents[static_cast<size_t>(at)]; p >= 0; p = tree.parents[static_cast<size_t>(p)]) {
      used[static_cast<size_t>(p)] = true;
    }
  }
  // Candidate roots: the tops of the subtrees that are neither used nor already covered.
  std::vector<bool> covered(n, false);
  std::vector<bool> candidate(n, false);
  for (size_t i = 0; i < n; ++i) {
    // In pre-order a node comes before its descendants, so covered is already set when they are
    // reached. Every ancestor of a used node is used as well, so a candidate's subtree holds no
    // used node.
    if (used[i] || covered[i]) continue;
    candidate[i] = true;
    for (int32_t j = static_cast<int32_t>(i); j < tree.subtreeEnd[i]; ++j) covered[static_cast<size_t>(j)] = true;
  }
  // Selected roots: the candidate each renderer bone hangs below. A bone that is itself a
  // candidate root contributes nothing.
  std::vector<int32_t> selected;
  for (const auto& renderer : renderers) {
    for (const Ref<Transform>& bone : renderer->bones()) {
      if (!bone) continue;
      const auto it = tree.positionOf.find(bone.get());
      if (it == tree.positionOf.end() || candidate[static_cast<size_t>(it->second)]) continue;
      // Candidate subtrees do not overlap, so there is at most one candidate above a bone and the
      // climb can stop at the first. A bone in the used part reaches the top without finding one.
      for (int32_t p = tree.parents[static_cast<size_t>(it->second)]; p >= 0; p = tree.parents[static_cast<size_t>(p)]) {
        if (candidate[static_cast<size_t>(p)]) {
          if (std::find(selected.begin(), selected.end(), p) == selected.end()) selected.push_back(p);
          break;
        }
      }
    }
  }
  std::unordered_set<const Transform*> set;
  for (int32_t root : selected) {
    for (int32_t i = root; i < tree.subtreeEnd[static_cast<size_t>(root)]; ++i) set.insert(tree.nodes[static_cast<size_t>(i)]);
    // The ancestors are needed because ComputeRestPose looks only at direct children that are in
    // the set, and CaptureBones drops a node outside it together with its subtree. Without them a
    // root deeper down would be out of reach.
    for (int32_t p = tree.parents[static_cast<size_t>(root)]; p >= 0; p = tree.parents[static_cast<size_t>(p)]) {
      set.insert(tree.nodes[static_cast<size_t>(p)]);
    }
  }
  return set;
}

// ---- capture ------------------------------------------------------------------------------------

bool RestPoseSolver::ComputeRestPose(std::optional<std::string_view> rootName, std::optional<std::string_view> prefix) {
  Transform& self = *transform();
  Transform* root = nullptr;
  std::unordered_set<const Transform*> set;
  const bool useSet = !rootName.has_value();
  if (rootName) {
    root = self.Find(*rootName).get();
  } else {
    set = CollectSkeletonSet(self);
    int32_t bestCount = 0;
    for (Transform* child : self.childPointers()) {
      if (!set.contains(child)) continue;
      const int32_t count = CountSubtree(*child);
      if (count > bestCount) {  // a later candidate wins only with a strictly larger subtree
        bestCount = count;
        root = child;
      }
    }
  }
  // Returning before the arrays are cleared keeps an earlier capture intact when no root is found.
  if (root == nullptr) return false;

  bones_.clear();
  parentIndices_.clear();
  localMatrices_.clear();
  worldMatrices_.clear();
  boneNames_.clear();
  localPositions_.clear();
  localRotations_.clear();
  localScales_.clear();
  boneIndexByTransform_.clear();
  std::string effectivePrefix;
  // The marker is part of the comparison, so a name that merely begins with the same letters does
  // not pass. An empty effectivePrefix, from no prefix at all, turns the filter off.
  if (prefix) effectivePrefix = std::string(*prefix) + std::string(BoneNameLiterals::kNamespaceMarker);
  CaptureBones(*root, effectivePrefix, useSet ? &set : nullptr);

  // The old mirror goes first, so that a constructor that throws leaves none instead of one from
  // the previous capture. The new one receives pointers to this object's arrays and is therefore
  // built after CaptureBones has filled them.
  mirror_.reset();
  try {
    mirror_ = std::make_shared<PoseMirror>(&localMatrices_, &parentIndices_, &boneNames_);
  } catch (const std::exception& e) {
    // A capture without a mirror stays valid; mirrored poses are then applied unmirrored.
    engine::Debug::LogException(e);
  }
  boneNamesJoined_.clear();
  for (size_t i = 0; i < boneNames_.size(); ++i) {
    if (i > 0) boneNamesJoined_ += ',';
    boneNamesJoined_ += boneNames_[i];
  }
  return true;
}

void RestPoseSolver::CaptureBones(Transform& root, std::string_view prefix,
                                  const std::unordered_set<const Transform*>* set) {
  // (node, parent bone index); children pushed in reverse so that child 0 is captured first.
  std::vector<std::pair<Transform*, int32_t>> stack{{&root, -1}};
  while (!stack.empty()) {
    const auto [node, parentIndex] = stack.back();
    stack.pop_back();
    // A node without the prefix, or outside the set, is left out with its whole subtree.
    if (!prefix.empty() && !node->name().starts_with(prefix)) continue;
    if (set != nullptr && !set->contains(node)) continue;
    const auto index = static_cast<int32_t>(bones_.size());
    bones_.push_back(TransformTreeWalk::RefOf(node));
    boneNames_.push_back(node->name());
    parentIndices_.push_back(parentIndex);
    // A parent is captured before its children, so its world matrix is already there. The root
    // starts from identity, which makes these matrices relative to the root's parent: without
    // rotation or scaling, a root at (0, 1, 0) and a child at (0, 2, 0) put the child at (0, 3,
    // 0).
    const Matrix4x4 parentWorld =
        parentIndex < 0 ? Matrix4x4::identity : worldMatrices_[static_cast<size_t>(parentIndex)];
    const Matrix4x4 local = Matrix4x4::TRS(node->localPosition(), node->localRotation(), node->localScale());
    localMatrices_.push_back(local);
    localPositions_.push_back(MatrixUtil::GetTranslation(local));
    localRotations_.push_back(local.rotation());
    localScales_.push_back(local.lossyScale());
    worldMatrices_.push_back(parentWorld * local);
    boneIndexByTransform_[node] = index;
    const auto& children = node->childPointers();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(*it, index);
  }
}

// ---- applying poses -----------------------------------------------------------------------------

void RestPoseSolver::ApplyRestPose() {
  // Only position and rotation are restored; a bone's current scale stays as it is.
  for (size_t i = 0; i < bones_.size(); ++i) {
    bones_[i]->SetLocalPositionAndRotation(MatrixUtil::GetTranslation(localMatrices_[i]), localMatrices_[i].rotation());
  }
}

void RestPoseSolver::ApplyPose(std::span<const Vector3> positions, std::span<const Quaternion> rotations,
                               bool mirrored) {
  // The mirrored path needs exactly one position and rotation per bone. Without a mirror the call
  // falls through to the plain path, which accepts longer spans.
  if (mirrored && mirror_) {
    if (positions.size() != bones_.size() || rotations.size() != positions.size()) {
      throw InvalidDataError("RestPoseSolver.ApplyPose: " + std::to_string(positions.size()) + " positions and " +
                             std::to_string(rotations.size()) + " rotations for " + std::to_string(bones_.size()) +
                             " bones");
    }
    poseScratch_.clear();
    for (size_t i = 0; i < positions.size(); ++i) {
      // The scale is the bone's current one, not the captured one, and it only completes the
      // matrix: the loop below writes back position and rotation alone.
      poseScratch_.push_back(Matrix4x4::TRS(positions[i], rotations[i], bones_[i]->localScale()));
    }
    mirror_->MirrorPose(poseScratch_, mirroredScratch_);
    // Reads one matrix per bone, so MirrorPose has to leave at least that many in
    // mirroredScratch_.
    for (size_t j = 0; j < bones_.size(); ++j) {
      bones_[j]->SetLocalPositionAndRotation(MatrixUtil::GetTranslation(mirroredScratch_[j]),
                                             mirroredScratch_[j].rotation());
    }
    return;
  }
  // Checked before the first write, so a refused pose moves no bone. With 3 bones, 5 positions are
  // accepted and the last two ignored.
  if (positions.size() < bones_.size() || rotations.size() < bones_.size()) {
    throw InvalidDataError("RestPoseSolver.ApplyPose: fewer positions or rotations than the " +
                           std::to_string(bones_.size()) + " bones");
  }
  for (size_t i = 0; i < bones_.size(); ++i) bones_[i]->SetLocalPositionAndRotation(positions[i], rotations[i]);
}

// ---- queries ------------------------------------------------------------------------------------

int32_t RestPoseSolver::IndexOfTransform(const Ref<Transform>& t) const {
  const int32_t index = TryIndexOfTransform(t);
  if (index < 0) {
    throw IndexError("RestPoseSolver: transform \"" + (t ? t->name() : std::string("<none>")) +
                     "\" is not a captured bone");
  }
  return index;
}

int32_t RestPoseSolver::TryIndexOfTransform(const Ref<Transform>& t) const {
  if (!t) return -1;
  const auto it = boneIndexByTransform_.find(t.get());
  return it == boneIndexByTransform_.end() ? -1 : it->second;
}

// Names need not be unique; the bone captured first wins, and the search is linear in the number
// of bones.
int32_t RestPoseSolver::IndexOfName(std::string_view name) const {
  for (size_t i = 0; i < boneNames_.size(); ++i) {
    if (boneNames_[i] == name) return static_cast<int32_t>(i);
  }
  return -1;
}

bool RestPoseSolver::ContainsName(std::string_view name) const { return IndexOfName(name) >= 0; }

}  // namespace appweave
