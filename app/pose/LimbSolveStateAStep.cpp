// LimbSolveStateA: the retarget step (source limb -> end target) and the pull toward a transform.
#include <cmath>

#include "app/foundation/MatrixUtil.h"
#include "app/pose/LimbSolveStateA.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

using engine::Quaternion;
using engine::Vector3;

// Computes where the target limb's end should go this frame. The base position comes from the
// chain stage if there is one, else from the source limb's direction scaled to the target's size,
// else from the working pose unchanged. The spring stage and the ground anchor then adjust it in
// that order, while the rotation is read straight from the working pose's end bone.
void LimbSolveStateA::SolveStep(const PoseHierarchy& input, const PoseHierarchy& working, Vector3& position,
                                Quaternion& rotation) {
  if (!Valid || !Options.Enabled || Suspended) {
    position = Vector3::zero;
    rotation = Quaternion::identity;
    return;
  }
  const Vector3 pA = input.GlobalRef(SourceUpperBone).GetPosition();
  const Vector3 qA = input.GlobalRef(SourceEndBone).GetPosition();
  const Vector3 pB = working.GlobalRef(TargetUpperBone).GetPosition();
  const Vector3 d = qA - pA;

  Vector3 t;
  if (ChainStage != nullptr) {
    // The stage throws for limb types other than 4 and 5, so ChainStage may be set on arm states
    // only.
    t = ChainStage->SolveLimb(LimbType);
  } else if (Options.FollowSourceDirection) {
    // Keep the source limb's direction at the target's proportions.
    const float L = d.magnitude();
    const Vector3 direction = L > 0.001f ? d / L : LastDirection;
    const Vector3 e = direction * (L * LimbLengthRatio);
    const float M = e.magnitude();
    LastDirection = e / (M + 0.00001f);
    // A scaled length of 0.5, a target limb of 0.9 and a LengthBlend of 0.5 give 0.7.
    const float k = M * (1.0f - Options.LengthBlend) + TargetLimbLength * Options.LengthBlend;
    t = pB + LastDirection * k;

    if (StanceSource) {
      // J is kept so that the margin and stance push change only the limb's direction, not its
      // reach.
      const float J = (t - pB).magnitude();
      if (HipWidthMargin > 0.0f) {
        const Vector3 r = working.GlobalRef(OppositeUpperBone).GetPosition();
        t = t + (pB - r).normalized() * HipWidthMargin;
      }
      // Push the foot sideways across the source foot's direction by the stance width; without a
      // source foot there is no direction to push across.
      Vector3 push = Vector3::zero;
      if (HasSourceFoot) {
        const Vector3 f = input.GlobalRef(SourceToeBone).GetPosition();
        const Vector3 h(f.x - qA.x, 0.0f, f.z - qA.z);
        // The foot's level direction turned a quarter: (0, 0, 1) becomes (1, 0, 0), negated for
        // limb type 1.
        push = Vector3(h.z, 0.0f, -h.x) / SourceFootLength;
        if (LimbType == 1) push = -push;
      }
      // A width of 0.31 with a limb of 0.9 gives 0.09; a width of 0.11 gives no push.
      const float g = (StanceSource->Width - 0.11f) * 0.5f * TargetLimbLength;
      const Vector3 n = (t + push * g - pB).normalized();
      t = pB + n * J;
    }
  } else {
    t = working.GlobalRef(TargetEndBone).GetPosition();
  }
  if (ChainStage == nullptr && SpringStage != nullptr) t = SpringStage->SolveLimb(LimbType, pB, t);

  if (Options.GroundAnchor) {
    const float hx = (qA.x - SourceRootGround.x) * RootHeightRatio + TargetRootGround.x;
    const float hz = (qA.z - SourceRootGround.z) * RootHeightRatio + TargetRootGround.z;
    // With an AnchorHeight of 0.2 and t.y at 0.05, u is 0.25, so three quarters of x and z come
    // from the mapped source position. At or above AnchorHeight the target is left alone.
    const float u = engine::Mathf::Clamp(t.y / (Options.AnchorHeight + 0.00001f), 0.0f, 1.0f);
    t.x = t.x * u + hx * (1.0f - u);
    t.z = t.z * u + hz * (1.0f - u);
  }
  position = t;
  rotation = MatrixUtil::ExtractRotation(working.GlobalRef(TargetEndBone));
}

// The position offset is in the transform's local space, and the rotation offset, given in
// degrees, is applied in the transform's own frame.
void LimbSolveStateA::BlendToTransform(Vector3& position, Quaternion& rotation) const {
  if (!Valid || !Options.Enabled || !Options.TargetTransform) return;
  const engine::Transform& transform = *Options.TargetTransform;
  const Vector3 p = transform.localToWorldMatrix().MultiplyPoint3x4(Options.TargetPositionOffset);
  const Quaternion o = Quaternion::FromEulerRadians(Options.TargetRotationOffset * 0.017453292f);
  const float w = engine::Mathf::Clamp01(Options.TransformWeight);
  position = position + (p - position) * w;
  rotation = Quaternion::Lerp(rotation, transform.rotation() * o, Options.TransformWeight);
}

}  // namespace appweave
