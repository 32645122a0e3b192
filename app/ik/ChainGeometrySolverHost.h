// `ChainGeometrySolverHost`: the entry of the hand pose fit. Given one hand side of a pose (the
// local rotations of all bones), it replaces the rotations of the side's four finger chains and its
// thumb chain by rotations that obey the joint limits of a ChainGeometryParams while keeping the
// finger joints and fingertips where the incoming pose put them, and lists the bones it wrote.
//
// Callers: the application core's hand sources (every frame, both hands of each live rig) and the
// built-in clip set (once over every frame of a loaded clip), each with ChainGeometryParams::Default
// and a HandChainModel built once from the character's rest pose. Side 0 is the left hand, side 1
// the right (its finger limits mirrored).
//
// Allocation-free once the caller's changed-bone list has capacity. A host holds one solver whose
// buffers every chain shares: one caller at a time (one host per thread).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "app/ik/ChainGeometryParams.h"
#include "app/ik/ChainGeometrySolver.h"
#include "app/ik/HandChainModel.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class ChainGeometrySolverHost {
 public:
  using Matrix5 = std::array<std::array<double, 5>, 5>;

  // Fits every chain of the side: the finger chains in order, then the thumb. input and output are
  // indexed by bone; output is written only at chain bones (callers pre-fill it or write back only
  // the listed bones); changed gets each chain's root, middle and distal bone appended (15 for a
  // full hand; not cleared). The trailing int is not used (callers pass 0).
  // Throws IndexError when a chain bone lies outside input or output.
  void SolveAll(const HandChainModel& model, int32_t side, std::span<const engine::Quaternion> input,
                ChainGeometryParams params, std::span<engine::Quaternion> output, std::vector<int32_t>& changed,
                int32_t unused = 0);
  // Fits only the chain whose root is bone; false (nothing changed) when no chain of the side has
  // that root. A thumb root counts even when the thumb has no complete child list.
  bool SolveChainAt(const HandChainModel& model, int32_t side, int32_t bone, std::span<const engine::Quaternion> input,
                    ChainGeometryParams params, std::span<engine::Quaternion> output, std::vector<int32_t>& changed);
  void SolveFingerChain(const HandChainModel& model, int32_t side, int32_t finger,
                        std::span<const engine::Quaternion> input, const ChainGeometryParams& params, bool mirror,
                        int32_t iterations, std::span<engine::Quaternion> output, std::vector<int32_t>& changed);
  // Does nothing unless the side has exactly one thumb root and two thumb children.
  void SolveThumbChain(const HandChainModel& model, int32_t side, std::span<const engine::Quaternion> input,
                       const ChainGeometryParams& params, bool mirror, int32_t iterations,
                       std::span<engine::Quaternion> output, std::vector<int32_t>& changed);

  // PlaneNormal(ThumbPlaneAngle + 180 when mirrored): (0, -sin a, cos a).
  static engine::Vector3 ThumbPlaneNormal(const ChainGeometryParams& params, bool mirror);
  // The plane normal of the side (side 1 mirrored) made perpendicular to the bone's segment
  // direction, falling back to the normal.
  static engine::Vector3 ThumbBendAxis(const HandChainModel& model, int32_t bone, const ChainGeometryParams& params,
                                       int32_t side);

  // In place Cholesky factor of the lower triangle of a (n <= 5); d receives the diagonal first.
  // False when a pivot is not above 1e-12 times its diagonal entry; n <= 0 is true at once.
  static bool CholeskyFactor(Matrix5& a, int32_t n, std::array<double, 5>& d);
  // Solves L L^T x = b in place (forward, then back substitution) with the factor in l.
  static void CholeskySolve(const Matrix5& l, int32_t n, std::array<double, 5>& b);

  const ChainGeometrySolver& Solver() const { return solver_; }

 private:
  ChainGeometrySolver solver_;
};

}  // namespace appweave
