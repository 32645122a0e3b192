/*
 * Appends joints root first and adds each one's distance from its predecessor to the chain's
 * running length.
 */
#include "app/pose/ChainSolveList.h"

namespace appweave {

void ChainSolveList::AddJoint(const engine::Matrix4x4& globalMatrix,
                              const std::optional<engine::Plane>& plane) {
  engine::Vector3 p = globalMatrix.GetPosition();
  if (plane) {
    const engine::Vector3 n = plane->normal;
    p = p - n * (engine::Vector3::Dot(n, p) + plane->distance);
  }
  ChainJoint joint;
  joint.RestPosition = p;
  joint.Position = p;
  joint.Index = JointCount();
  if (!Joints.empty()) {
    // Measured from the previous joint's working position, so add every joint before a solve moves
    // any.
    joint.Length = (p - Joints.back().Position).magnitude();
    TotalLength += joint.Length;
  }
  Joints.push_back(joint);
}

}  // namespace appweave
