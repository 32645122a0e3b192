/*
 * Pairs the bones of a rest pose left to right and uses the pairs to mirror poses. The constructor
 * derives rest and neutral frames, then runs pairing passes that each consider only bones whose
 * partner_ is still -1, and finally excludes what is left together with its subtrees. MirrorPose
 * converts a pose to neutral locals, reflects and swaps matrices by partner_, and converts back.
 * It works in the member lists scratch_ and done_, so calls on one object must not overlap.
 */
#include "app/avatar/PoseMirror.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/avatar/InvariantCase.h"
#include "app/foundation/Errors.h"
#include "app/foundation/MatrixUtil.h"

namespace appweave {

using engine::Matrix4x4;

namespace {

// Keeps the position and scale of a world matrix and drops its rotation. With no rotation terms,
// reflecting such a frame only changes the sign of its x position, which is what PairByGeometry
// relies on.
Matrix4x4 NeutralFrame(const Matrix4x4& world) {
  return Matrix4x4::TRS(MatrixUtil::GetTranslation(world), engine::Quaternion::identity, world.lossyScale());
}

}  // namespace

PoseMirror::PoseMirror(const std::vector<Matrix4x4>* localMatrices, const std::vector<int32_t>* parentIndices,
                       const std::vector<std::string>* boneNames) {
  if (localMatrices == nullptr) throw ArgumentMissingError("PoseMirror: localMatrices is missing");
  if (parentIndices == nullptr) throw ArgumentMissingError("PoseMirror: parentIndices is missing");
  if (localMatrices->size() != parentIndices->size()) {
    throw InvalidDataError("PoseMirror: " + std::to_string(localMatrices->size()) + " local matrices for " +
                           std::to_string(parentIndices->size()) + " parent indices");
  }
  boneCount_ = static_cast<int32_t>(localMatrices->size());
  const auto n = static_cast<size_t>(boneCount_);
  parents_ = *parentIndices;
  for (int32_t parent : parents_) {
    // A parent outside the list cannot be walked; a capture never produces one.
    if (parent >= boneCount_) throw InvalidDataError("PoseMirror: parent index out of range");
  }
  restLocals_ = *localMatrices;
  ComputeWorld(restLocals_, parents_, restWorld_);
  neutralWorld_.resize(n);
  neutralLocals_.resize(n);
  for (size_t i = 0; i < n; ++i) neutralWorld_[i] = NeutralFrame(restWorld_[i]);
  for (size_t i = 0; i < n; ++i) {
    const int32_t p = parents_[i];
    // Multiplying these locals down a chain gives neutralWorld_ again. A root has no parent frame,
    // so its world matrix is its local one.
    neutralLocals_[i] = p < 0 ? neutralWorld_[i] : neutralWorld_[static_cast<size_t>(p)].inverse() * neutralWorld_[i];
  }
  // A list of the wrong length counts as no names: name pairing is skipped and IndexOfName finds
  // nothing.
  if (boneNames != nullptr && boneNames->size() == n) names_ = *boneNames;
  if (names_) {
    // try_emplace keeps the existing entry, so the lowest index wins when names repeat or differ
    // only in case.
    for (size_t i = 0; i < n; ++i) indexByName_.try_emplace(InvariantCase::ToUpper((*names_)[i]), static_cast<int32_t>(i));
  }
  children_.assign(n, {});
  for (size_t i = 0; i < n; ++i) {
    if (parents_[i] >= 0) children_[static_cast<size_t>(parents_[i])].push_back(static_cast<int32_t>(i));
  }
  // -1 means unpaired; a centre bone later gets its own index.
  partner_.assign(n, -1);
  onCentre_.assign(n, false);
  excluded_.assign(n, false);
  done_.assign(n, false);
  scratch_.reserve(n);

  // The order matters: a bone paired by one pass is closed to the next, so geometry only sees what
  // names left over. Exclusion must come last, because it takes every remaining -1 as final.
  PairCentreBones();
  if (names_) PairByName();
  PairByGeometry();
  ExcludeUnpaired();
}

int32_t PoseMirror::IndexOfName(std::string_view name) const {
  const auto it = indexByName_.find(InvariantCase::ToUpper(name));
  return it == indexByName_.end() ? -1 : it->second;
}

void PoseMirror::PairCentreBones() {
  for (size_t i = 0; i < static_cast<size_t>(boneCount_); ++i) {
    // Element (0, 3) is the x position: a bone at x = 0.0005 becomes its own partner, one at 0.002
    // goes on to the later passes.
    if (std::fabs(neutralWorld_[i](0, 3)) <= kCentreTolerance) {
      onCentre_[i] = true;
      partner_[i] = static_cast<int32_t>(i);
    }
  }
}

void PoseMirror::PairByName() {
  if (!names_) return;
  std::vector<int32_t> unpaired;
  for (int32_t i = 0; i < boneCount_; ++i) {
    if (partner_[static_cast<size_t>(i)] == -1) unpaired.push_back(i);
  }
  for (int32_t c : unpaired) {
    const std::string& name = (*names_)[static_cast<size_t>(c)];
    // The list was taken before this loop paired anything, so a bone in it may already have been
    // claimed by an earlier one.
    if (partner_[static_cast<size_t>(c)] != -1 || name.empty()) continue;
    // The first candidate naming another unpaired bone wins; going on could pair c a second time
    // and leave the first partner pointing at a bone that no longer points back.
    for (const std::string& candidate : MirrorCandidates(name)) {
      const int32_t k = IndexOfName(candidate);
      // Centre bones are refused here too, since their partner is already set to themselves.
      if (k < 0 || k == c || partner_[static_cast<size_t>(k)] != -1) continue;
      partner_[static_cast<size_t>(c)] = k;
      partner_[static_cast<size_t>(k)] = c;
      break;
    }
  }
}

void PoseMirror::PairByGeometry() {
  std::vector<int32_t> unpaired;
  for (int32_t i = 0; i < boneCount_; ++i) {
    if (partner_[static_cast<size_t>(i)] == -1) unpaired.push_back(i);
  }
  for (size_t bi = 0; bi < unpaired.size(); ++bi) {
    const auto b = static_cast<size_t>(unpaired[bi]);
    if (partner_[b] != -1) continue;
    const Matrix4x4& wb = neutralWorld_[b];
    int32_t best = -1;
    float bestDistance = std::numeric_limits<float>::infinity();
    // Starting after bi tests each pair once, which is enough because the distance is the same
    // from either side. The earlier bone picks first, and later bones choose among the rest.
    for (size_t hi = bi + 1; hi < unpaired.size(); ++hi) {
      const auto h = static_cast<size_t>(unpaired[hi]);
      if (partner_[h] != -1) continue;
      const Matrix4x4& wh = neutralWorld_[h];
      // Mirrored x positions cancel out: 0.100 and -0.101 sum to -0.001 and pass, while 0.1 and
      // 0.1 sum to 0.2 and fail. Reflection leaves y and z alone, so those are compared by
      // difference.
      if (std::fabs(wh(0, 3) + wb(0, 3)) > kPairTolerance || std::fabs(wb(1, 3) - wh(1, 3)) > kPairTolerance ||
          std::fabs(wb(2, 3) - wh(2, 3)) > kPairTolerance) {
        continue;
      }
      const Matrix4x4 reflected = ReflectMatrix(wh);
      Matrix4x4 difference;
      for (int e = 0; e < 16; ++e) difference[e] = wb[e] - reflected[e];
      // The distance covers scale as well as position: two bones at exact mirror positions with x
      // scales 1.0 and 1.05 are 0.05 apart or more, over the limit.
      const float d = FrobeniusNorm(difference);
      // Strict comparisons: the first of equal distances stays.
      if (d < bestDistance && d < kMaxMirrorDistance) {
        bestDistance = d;
        best = static_cast<int32_t>(h);
      }
    }
    if (best >= 0) {
      partner_[b] = best;
      partner_[static_cast<size_t>(best)] = static_cast<int32_t>(b);
    }
  }
}

void PoseMirror::ExcludeUnpaired() {
  for (int32_t i = 0; i < boneCount_; ++i) {
    // Descendants are excluded even when they found partners of their own; MirrorPose deals with a
    // partner left outside the subtree.
    if (partner_[static_cast<size_t>(i)] == -1) MarkSubtree(i);
  }
}

void PoseMirror::MarkSubtree(int32_t bone) { MarkSubtreeIn(bone, excluded_); }

void PoseMirror::MarkSubtreeIn(int32_t bone, std::vector<bool>& flags) const {
  std::vector<int32_t> stack{bone};
  while (!stack.empty()) {
    const auto b = static_cast<size_t>(stack.back());
    stack.pop_back();
    // A flagged bone ends the walk on its branch, which also stops the loop from running forever
    // if parent indices form a cycle.
    if (flags[b]) continue;
    flags[b] = true;
    for (int32_t child : children_[b]) stack.push_back(child);
  }
}

void PoseMirror::ComputeWorld(std::span<const Matrix4x4> locals, std::span<const int32_t> parents,
                              std::vector<Matrix4x4>& world) {
  world.assign(locals.begin(), locals.end());
  // Parents precede children in a capture, so world[parent] is final when bone i reads it.
  for (size_t i = 0; i < world.size(); ++i) {
    const int32_t p = parents[i];
    if (p >= 0) world[i] = world[static_cast<size_t>(p)] * locals[i];
  }
}

// An entry changes sign when exactly one of its row and column is x; (0, 0) would flip twice and
// so stays. Translation (0.3, 1, 0) becomes (-0.3, 1, 0), and reflecting twice restores the input.
Matrix4x4 PoseMirror::ReflectMatrix(const Matrix4x4& m) {
  Matrix4x4 r = m;
  r(0, 1) = -m(0, 1);
  r(0, 2) = -m(0, 2);
  r(0, 3) = -m(0, 3);
  r(1, 0) = -m(1, 0);
  r(2, 0) = -m(2, 0);
  r(3, 0) = -m(3, 0);
  return r;
}

float PoseMirror::FrobeniusNorm(const Matrix4x4& m) {
  float sum = 0.0f;
  for (int e = 0; e < 16; ++e) sum += m[e] * m[e];
  return std::sqrt(sum);
}

// A rest pose shows the formula at work: X_i = from_p^-1 * from_i cancels to to_p^-1 * to_i, the
// rest local in the new frames. Output is cleared before input is read, so input must not view the
// same vector.
void PoseMirror::ChangeFrames(std::span<const Matrix4x4> input, std::vector<Matrix4x4>& output,
                              const std::vector<Matrix4x4>& from, const std::vector<Matrix4x4>& to) const {
  output.clear();
  // Entries beyond the bone count are dropped, and a shorter input gives a shorter output.
  const size_t n = std::min(input.size(), static_cast<size_t>(boneCount_));
  for (size_t i = 0; i < n; ++i) {
    const int32_t p = parents_[i];
    // to_p^-1 * from_p * X_i * from_i^-1 * to_i, with both parent frames identity for a root.
    const Matrix4x4 pre =
        p < 0 ? Matrix4x4::identity : to[static_cast<size_t>(p)].inverse() * from[static_cast<size_t>(p)];
    output.push_back(pre * input[i] * from[i].inverse() * to[i]);
  }
}

void PoseMirror::ToNeutralLocals(std::span<const Matrix4x4> input, std::vector<Matrix4x4>& output) const {
  ChangeFrames(input, output, restWorld_, neutralWorld_);
}

void PoseMirror::ToModelLocals(std::span<const Matrix4x4> input, std::vector<Matrix4x4>& output) const {
  ChangeFrames(input, output, neutralWorld_, restWorld_);
}

void PoseMirror::MirrorPose(std::span<const Matrix4x4> input, std::vector<Matrix4x4>& output) {
  if (input.size() != static_cast<size_t>(boneCount_)) {
    throw InvalidDataError("PoseMirror: a pose of " + std::to_string(input.size()) + " matrices for " +
                           std::to_string(boneCount_) + " bones");
  }
  ToNeutralLocals(input, scratch_);
  // Starting from the unmirrored neutral pose lets the branches below leave a bone as it is just
  // by marking it done.
  output.assign(scratch_.begin(), scratch_.end());
  done_.assign(static_cast<size_t>(boneCount_), false);
  const std::vector<Matrix4x4>& neutral = scratch_;
  for (size_t i = 0; i < static_cast<size_t>(boneCount_); ++i) {
    if (done_[i]) continue;
    const int32_t b = partner_[i];
    if (excluded_[i]) {
      MarkSubtreeIn(static_cast<int32_t>(i), done_);  // the subtree keeps its neutral matrices
    } else if (b == -1) {
      done_[i] = true;
    } else if (static_cast<size_t>(b) == i) {
      output[i] = ReflectMatrix(neutral[i]);
      done_[i] = true;
    } else if (excluded_[static_cast<size_t>(b)]) {
      // The partner lies in an excluded subtree, so neither side is mirrored; exchanging them
      // would alter a bone that must stay as it is.
      done_[static_cast<size_t>(b)] = true;
      done_[i] = true;
    } else {
      // Both reads come from neutral, not output, so the second assignment still sees the original
      // matrix of bone i.
      output[i] = ReflectMatrix(neutral[static_cast<size_t>(b)]);
      output[static_cast<size_t>(b)] = ReflectMatrix(neutral[i]);
      done_[static_cast<size_t>(b)] = true;
      done_[i] = true;
    }
  }
  // The result moves to scratch_ first because ToModelLocals clears its output before reading its
  // input. From here on, neutral refers to the mirrored pose.
  scratch_.assign(output.begin(), output.end());
  ToModelLocals(scratch_, output);
}

}  // namespace appweave
