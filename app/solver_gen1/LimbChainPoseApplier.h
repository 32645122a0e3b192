#pragma once
// LimbChainPoseApplier: a behaviour that copies the pose of a four-joint source chain onto a
// three-rotation target chain every frame. It re-solves the source as a clean two-segment limb in
// the chain's own bend plane (keeping the source's segment lengths and end offset) and writes the
// solved joint rotations as local rotations of the target transforms. The engine drives it through
// Start (captures the end's local offset) and Update; nothing else calls it.
//
// The solve is a set of static, stateless functions (any thread); the behaviour runs on the main
// thread.

#include <array>

#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Plane.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

struct LimbChainSolution {
  engine::Vector3 position0, position1, position2, position3;
  engine::Quaternion rotation0, rotation1, rotation2;
  engine::Matrix4x4 matrix0, matrix1, matrix2;
};

class LimbChainPoseApplier : public engine::MonoBehaviour {
 public:
  std::array<engine::Ref<engine::Transform>, 4> source;  // root, middle, lower joint, end
  std::array<engine::Ref<engine::Transform>, 4> target;  // the last is carried along, never written
  engine::Vector3 endLocalOffset;

  void Start() override { endLocalOffset = source[3]->localPosition(); }
  void Update() override;

  // m0-m2: world matrices of the first three source joints; e: the end's offset in the lower
  // joint's frame.
  static LimbChainSolution SolveLimbChain(engine::Vector3 e, const engine::Plane& bendPlane, const engine::Matrix4x4& m0,
                                          const engine::Matrix4x4& m1, const engine::Matrix4x4& m2);
  // targets[index].localRotation = inverse(previous) * rotation; then previous = rotation.
  static void ApplyLocalRotation(int index, engine::Quaternion& previous,
                                 const std::array<engine::Ref<engine::Transform>, 4>& targets,
                                 engine::Quaternion rotation);
  // origin + length along (toward - origin) made perpendicular to n (origin for tiny lengths).
  static engine::Vector3 PointAtDistanceInPlane(engine::Vector3 origin, engine::Vector3 toward, engine::Vector3 n,
                                                float length);
  // The joint at l1 from origin and l2 from target in the plane of normal n, on the hint's side;
  // spheres that do not meet put it on the origin-target line.
  static engine::Vector3 SolveMiddleJoint(engine::Vector3 origin, engine::Vector3 target, float l1, float l2,
                                          engine::Vector3 n, engine::Vector3 hint);
  // The world rotation that turns a bone's local direction onto newDirection and its local bend
  // normal onto n.
  static engine::Quaternion AlignBoneRotation(engine::Quaternion q, engine::Vector3 localDirection,
                                              engine::Vector3 newDirection, engine::Vector3 n);
  // The rotation whose x axis is direction and whose z axis is hint made perpendicular to it.
  static engine::Quaternion BasisRotation(engine::Vector3 direction, engine::Vector3 hint);
  static engine::Vector3 AnyPerpendicular(engine::Vector3 v);

 protected:
  // Lets go of both chains' transforms.
  void OnObjectDestroy() override {
    source = {};
    target = {};
  }
};

}  // namespace appweave
