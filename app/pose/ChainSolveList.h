#pragma once
// ChainSolveList: the work record of one chain solve, reused from call to call, with one ChainJoint
// per chain joint (root first). After a solve it describes that solve: working positions, lengths
// and, in bend-constraint mode, bend normals. Its storage is kept between calls, so a warm solve
// allocates nothing.

#include <optional>
#include <vector>

#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Plane.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

struct ChainJoint {
  // Position when added (after the optional plane projection); never changed afterwards.
  engine::Vector3 RestPosition;
  // Working position, moved by every solve step.
  engine::Vector3 Position;
  // Position in the chain (0 = root) = index in the caller's matrix list.
  int Index = 0;
  // Distance to the previous joint when added (model units); 0 for the root.
  float Length = 0.0f;
  // Bend-plane normal set by the relaxation's bend-constraint mode; zero until then.
  engine::Vector3 BendNormal;
};

class ChainSolveList {
 public:
  std::vector<ChainJoint> Joints;
  // Sum of the joints' lengths: the reach of the straightened chain.
  float TotalLength = 0.0f;

  void Clear() {
    TotalLength = 0.0f;
    Joints.clear();
  }
  int JointCount() const { return static_cast<int>(Joints.size()); }

  // Appends a joint at the matrix's translation, projected onto the plane when one is given
  // (p - n (n . p + d); a zero normal leaves p unchanged).
  void AddJoint(const engine::Matrix4x4& globalMatrix,
                const std::optional<engine::Plane>& plane = {});

  // Scratch position buffers of the relaxation, kept to avoid per-call allocation.
  std::vector<engine::Vector3> ScratchA;
  std::vector<engine::Vector3> ScratchB;
};

}  // namespace appweave
