/*
 * Turns one hand side of a pose into joint-limited rotations, chain by chain. For each chain the
 * code looks up the bones in the model, checks their indices against both arrays, clamps the
 * incoming rotations into guesses and hands both sets to the shared solver: the incoming ones
 * define the target points, the guesses the starting pose and the fallback. The solver writes
 * straight into the output array, and the chain's bones are then appended to the changed list. The
 * small Cholesky pair at the end is independent of the hand model; the factor must succeed before
 * the solve may use it.
 */
#include "app/ik/ChainGeometrySolverHost.h"

#include <cmath>
#include <string>

#include "app/foundation/Errors.h"
#include "app/ik/ChainGeometryMath.h"
#include "app/ik/SolverHelperLiterals.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;
using CGM = ChainGeometryMath;

// The bone as an index of both rotation arrays.
size_t PoseIndex(int32_t bone, std::span<const Quaternion> input, std::span<Quaternion> output) {
  // The sign is tested before the casts, since a negative bone would turn into a huge unsigned
  // value. Both arrays are checked because callers use the one index for reading and writing.
  if (bone < 0 || static_cast<size_t>(bone) >= input.size() || static_cast<size_t>(bone) >= output.size()) {
    throw IndexError(std::string(solver_helper_literals::kPoseArrayTooShort) + std::to_string(bone));
  }
  return static_cast<size_t>(bone);
}

bool IsRight(int32_t side) {
  if (side != 0 && side != 1) throw IndexError("hand pose fit: the side must be 0 (left) or 1 (right)");
  return side == 1;
}

int32_t At(const std::vector<int32_t>& list, size_t i) {
  if (i >= list.size()) throw IndexError("hand pose fit: no such chain on this side");
  return list[i];
}

}  // namespace

// Chains are finished one at a time, so when a later chain throws, the earlier ones are already
// written to output and listed in changed.
void ChainGeometrySolverHost::SolveAll(const HandChainModel& model, int32_t side, std::span<const Quaternion> input,
                                       ChainGeometryParams params, std::span<Quaternion> output,
                                       std::vector<int32_t>& changed, int32_t /*unused*/) {
  const bool mirror = IsRight(side);
  const int32_t iterations = params.IterationCount();
  // The count is read before each chain, as a caller may rely on it.
  for (size_t i = 0; i < model.GetFingerRoots(mirror).size(); ++i) {
    SolveFingerChain(model, side, static_cast<int32_t>(i), input, params, mirror, iterations, output, changed);
  }
  SolveThumbChain(model, side, input, params, mirror, iterations, output, changed);
}

bool ChainGeometrySolverHost::SolveChainAt(const HandChainModel& model, int32_t side, int32_t bone,
                                           std::span<const Quaternion> input, ChainGeometryParams params,
                                           std::span<Quaternion> output, std::vector<int32_t>& changed) {
  const bool mirror = IsRight(side);
  const int32_t iterations = params.IterationCount();
  const auto& roots = model.GetFingerRoots(mirror);
  for (size_t i = 0; i < roots.size(); ++i) {
    if (roots[i] == bone) {
      SolveFingerChain(model, side, static_cast<int32_t>(i), input, params, mirror, iterations, output, changed);
      return true;
    }
  }
  const auto& thumbRoots = model.GetThumbRoots(mirror);
  if (thumbRoots.size() == 1 && thumbRoots[0] == bone) {
    SolveThumbChain(model, side, input, params, mirror, iterations, output, changed);
    return true;
  }
  return false;
}

// The lookups and index checks come before the solver call, so a bone out of range throws with
// this chain's output and changed entries untouched. The side picks the bone lists and mirror
// picks the limits; the two must agree.
void ChainGeometrySolverHost::SolveFingerChain(const HandChainModel& model, int32_t side, int32_t finger,
                                               std::span<const Quaternion> input, const ChainGeometryParams& params,
                                               bool mirror, int32_t iterations, std::span<Quaternion> output,
                                               std::vector<int32_t>& changed) {
  const bool right = IsRight(side);
  // A negative finger becomes the largest size_t, which the first At call rejects before 2 * i is
  // formed.
  const auto i = static_cast<size_t>(finger < 0 ? -1 : finger);
  const int32_t h = At(model.GetFingerRoots(right), i);
  // The child list holds two entries per finger, middle then distal: finger 2 uses entries 4 and
  // 5.
  const int32_t m1 = At(model.GetFingerChildren(right), 2 * i);
  const int32_t m2 = At(model.GetFingerChildren(right), 2 * i + 1);
  const size_t ih = PoseIndex(h, input, output);
  const size_t i1 = PoseIndex(m1, input, output);
  const size_t i2 = PoseIndex(m2, input, output);

  const Quaternion gr = CGM::FingerRootGuess(params, mirror, input[ih], model.GetRestRotation(h),
                                             model.GetSegmentDirection(h), model.GetChainDirection(h));
  const CGM::ChildGuesses g =
      CGM::FingerChildGuesses(params, mirror, input[i1], model.GetRestRotation(m1), model.GetChainDirection(m1),
                              input[i2], model.GetRestRotation(m2), model.GetChainDirection(m2));
  solver_.SolveFinger(model.GetFingerShape(h), params, mirror, iterations, output[ih], input[ih], input[i1], input[i2],
                      gr, g.Middle, g.Distal, output[i1], output[i2]);
  changed.push_back(h);
  changed.push_back(m1);
  changed.push_back(m2);
}

void ChainGeometrySolverHost::SolveThumbChain(const HandChainModel& model, int32_t side,
                                              std::span<const Quaternion> input, const ChainGeometryParams& params,
                                              bool mirror, int32_t iterations, std::span<Quaternion> output,
                                              std::vector<int32_t>& changed) {
  const bool right = IsRight(side);
  const auto& roots = model.GetThumbRoots(right);
  const auto& children = model.GetThumbChildren(right);
  if (roots.size() != 1 || children.size() != 2) return;
  const int32_t r = roots[0];
  const int32_t a = children[0];
  const int32_t b = children[1];
  const size_t ir = PoseIndex(r, input, output);
  const size_t ia = PoseIndex(a, input, output);
  const size_t ib = PoseIndex(b, input, output);

  const Vector3 n = ThumbPlaneNormal(params, mirror);
  const Quaternion gm = CGM::ClampHingeInPlane(input[ia], model.GetRestRotation(a), model.GetSegmentDirection(a), n,
                                               params.ThumbMiddleMin(), params.ThumbMiddleMax());
  const Quaternion gd = CGM::ClampHingeInPlane(input[ib], model.GetRestRotation(b), model.GetSegmentDirection(b), n,
                                               params.ThumbDistalMin(), params.ThumbDistalMax());
  // The root's incoming rotation is passed twice, as target and as guess, because only the two
  // hinges are clamped beforehand. The thumb shape is looked up by the middle bone, unlike the
  // finger shape, which goes by the root.
  solver_.SolveThumb(model.GetThumbShape(a), params, iterations, output[ir], output[ia], input[ir], input[ia],
                     input[ib], input[ir], gm, gd, n, output[ib]);
  changed.push_back(r);
  changed.push_back(a);
  changed.push_back(b);
}

Vector3 ChainGeometrySolverHost::ThumbPlaneNormal(const ChainGeometryParams& params, bool mirror) {
  // Half a turn negates the normal: 30 degrees gives about (0, -0.5, 0.87), and 210 gives (0, 0.5,
  // -0.87). This reverses the bend direction, so the same thumb limits serve both hands.
  return CGM::PlaneNormal(params.ThumbPlaneAngle() + (mirror ? 180.0f : 0.0f));
}

Vector3 ChainGeometrySolverHost::ThumbBendAxis(const HandChainModel& model, int32_t bone,
                                               const ChainGeometryParams& params, int32_t side) {
  const Vector3 n = ThumbPlaneNormal(params, side == 1);
  const Vector3 d = model.GetSegmentDirection(bone);
  // Subtracting the part along d needs a unit d. For n = (0, 0, 1) and d = (0, 0.6, 0.8) the rest
  // is (0, -0.48, 0.36), normalized to (0, -0.8, 0.6). A normal parallel to d leaves nothing to
  // normalize, hence the fallback.
  return CGM::NormalizeOr(n - d * Vector3::Dot(n, d), n);
}

bool ChainGeometrySolverHost::CholeskyFactor(Matrix5& a, int32_t n, std::array<double, 5>& d) {
  if (n > 5) throw IndexError("hand pose fit: the Cholesky factor takes at most 5 rows");
  // The diagonal is saved first because the loop overwrites it, and the pivot test compares
  // against the original entries.
  for (int32_t i = 0; i < n; ++i) d[i] = a[i][i];
  // Row by row; only the lower triangle is read or written.
  for (int32_t j = 0; j < n; ++j) {
    for (int32_t k = 0; k <= j; ++k) {
      double g = a[j][k];
      for (int32_t q = 0; q < k; ++q) g -= a[j][q] * a[k][q];
      if (k == j) {
        // The test is relative, so it does not depend on the matrix's scale, and a zero diagonal
        // fails as well. On failure the rows already done hold factor entries, so the matrix must
        // be rebuilt before another try.
        if (g <= d[j] * 1e-12) return false;
        a[j][j] = std::sqrt(g);
      } else {
        a[j][k] = g / a[k][k];
      }
    }
  }
  return true;
}

// For the matrix with rows (4, 2) and (2, 5) the factor has rows (2, 0) and (1, 2). A right-hand
// side of (8, 10) becomes (4, 3) in the forward pass and (1.25, 1.5) in the backward one.
void ChainGeometrySolverHost::CholeskySolve(const Matrix5& l, int32_t n, std::array<double, 5>& b) {
  if (n > 5) throw IndexError("hand pose fit: the Cholesky solve takes at most 5 rows");
  for (int32_t i = 0; i < n; ++i) {
    double sum = b[i];
    for (int32_t k = 0; k < i; ++k) sum -= l[i][k] * b[k];
    b[i] = sum / l[i][i];
  }
  for (int32_t j = n - 1; j >= 0; --j) {
    double sum = b[j];
    // Reading l[i][j] with i above j takes the transpose from the lower triangle, so the upper one
    // may hold anything.
    for (int32_t i = j + 1; i < n; ++i) sum -= l[i][j] * b[i];
    b[j] = sum / l[j][j];
  }
}

}  // namespace appweave
