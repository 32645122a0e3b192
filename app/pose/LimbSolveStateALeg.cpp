// LimbSolveStateA: the leg plant pass. A still, grounded foot is held at an anchor; every switch of
// the followed point is hidden behind a critically damped spring offset, so the output never jumps.
#include <cmath>

#include "app/foundation/MatrixUtil.h"
#include "app/pose/LimbKinematics.h"
#include "app/pose/LimbSolveStateA.h"
#include "app/pose/RigBoneFlags.h"
#include "app/pose/SpringMath.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// Keeps a resting foot from sliding by choosing a steadied point for the toe, or for the end bone
// without a toe, and solving the leg toward it. It starts from the leg as it stands in the working
// pose, so earlier solves of that leg must be done by then. ComputeToeFrame supplies the followed
// point, UpdateFootPlant moves PlantOutput toward the foot or the anchor, and the source knee's
// bend decides how far the leg may change length. The point is then converted back to an end-bone
// target for SolveChain.
void LimbSolveStateA::SolveLeg(const PoseHierarchy& input, PoseHierarchy& working, float dt) {
  if (!Valid || !Options.Enabled || !IsLeg() || !Options.Tuning || !Options.Tuning->PlantEnabled) return;
  const Vector3 a = input.GlobalRef(SourceUpperBone).GetPosition();
  const Vector3 qA = input.GlobalRef(SourceEndBone).GetPosition();
  const Vector3 pB = working.GlobalRef(TargetUpperBone).GetPosition();
  const Matrix4x4 MB = working.GlobalRef(TargetEndBone);
  const Vector3 pE = MB.GetPosition();
  const Quaternion rE = MatrixUtil::ExtractRotation(MB);

  // Stays false when the flags object is of another type, and then the foot is never counted as
  // still.
  bool grounded = false;
  if (const auto* flags = dynamic_cast<const RigBoneFlags*>(SourceProfile->BoneFlags().get())) {
    grounded = flags->IsLimbGrounded(LimbType);
  }

  Vector3 v;
  Quaternion rv;
  Matrix4x4 F;
  ComputeToeFrame(working, pE, rE, MB, v, rv, F);
  // Seeding all three points with the current foot makes the first measured speed zero and starts
  // the output on the foot.
  if (FirstFrame) {
    FirstFrame = false;
    PlantOutput = PlantAnchor = PreviousEndPoint = v;
  }
  UpdateFootPlant(v, dt, grounded);

  Vector3 t = PlantOutput;
  // The target is not allowed below the height stored for the target's end bone.
  if (TargetEndHeight > t.y) t.y = TargetEndHeight;
  Vector3 direction;
  Vector3 r;
  Quaternion turn;
  if (!LimbKinematics::FromToDelta(pB, v - pB, t, direction, r, turn)) r = PlantOutput;

  // Knee weight: a straight source knee keeps the leg length, one bent 30 degrees or more goes to
  // the plant target. The knee is the source chain's entry after its start.
  float w = 0.0f;
  const auto sourceBones = SourceSlot->BoneIndices();
  const auto kneePosition = static_cast<size_t>(SourceSlot->ChainStartIndex() + 1);
  if (kneePosition < sourceBones.size()) {
    const Vector3 k = input.GlobalRef(sourceBones[kneePosition]).GetPosition();
    float angle = 0.0f;
    Vector3 axis;
    // The angle between the two limb parts is 0 for a straight knee. A bend of 20 degrees gives s
    // = 0.5 and w = 0.5; 15 degrees gives s = 0.25 and w of about 0.16.
    Quaternion::FromToRotation(k - a, qA - k).ToAngleAxisRadians(angle, axis);
    const float g = engine::Mathf::Clamp(std::fabs(angle * 57.29578f), 10.0f, 30.0f);
    const float s = engine::Mathf::Clamp01((g - 10.0f) / 20.0f);
    w = engine::Mathf::Clamp01(3.0f * s * s - 2.0f * s * s * s);
  }
  // Stored back so that the next frame's spring continues from the point actually used.
  PlantOutput = r + (t - r) * w;

  const int32_t toe = LimbType == 1 ? TargetProfile->ToeBoneA() : TargetProfile->ToeBoneB();
  Vector3 targetPosition = PlantOutput;
  Quaternion targetRotation = rE;
  if (toe != -1) {
    // F holds the foot in the toe's frame, so placing the toe at PlantOutput and applying F yields
    // the foot's own target.
    const Matrix4x4 M = Matrix4x4::TRS(PlantOutput, rv, MB.lossyScale()) * F;
    targetPosition = M.GetPosition();
    targetRotation = M.rotation();
  }
  // A separate bend-axis state keeps this extra solve from advancing the smoothing in BendAxis a
  // second time.
  SolveChain(input, working, &PlantBendAxis, dt, targetPosition, targetRotation);
}

// Places the toe as if the end bone had the given position and rotation, using the toe's local
// matrix directly on the end bone. Multiplying the toe's frame by endToFoot gives the end bone's
// frame again.
void LimbSolveStateA::ComputeToeFrame(const PoseHierarchy& working, Vector3 endPosition, Quaternion endRotation,
                                      const Matrix4x4& endGlobal, Vector3& point, Quaternion& pointRotation,
                                      Matrix4x4& endToFoot) const {
  const Matrix4x4 R = Matrix4x4::TRS(endPosition, endRotation, endGlobal.lossyScale());
  endToFoot = Matrix4x4::identity;
  const int32_t toe = !IsLeg() ? -1 : (LimbType == 1 ? TargetProfile->ToeBoneA() : TargetProfile->ToeBoneB());
  if (toe == -1) {
    point = endPosition;
    pointRotation = endRotation;
    return;
  }
  const Matrix4x4 T = R * working.LocalRef(toe);
  point = T.GetPosition();
  pointRotation = T.rotation();
  endToFoot = T.inverse() * R;
}

// Needs Options.Tuning to be set, which SolveLeg checks. The spring runs with the previous frame's
// Planted value and the switch comes after it, so a new plant or release shows in the target one
// call later.
void LimbSolveStateA::UpdateFootPlant(Vector3 p, float dt, bool grounded) {
  const SolverTuningA& tuning = *Options.Tuning;
  Vector3 vel = (p - PreviousEndPoint) / (dt + 1e-8f);
  const float speed = vel.magnitude();
  // An unplanted foot must slow below 0.15 to count as still; a planted one stays still up to 0.3.
  const bool still = grounded && speed < (Planted ? 0.3f : 0.15f);
  // The limit applies only to the velocity fed to the spring; the stillness test uses the
  // unclamped speed.
  if (speed > tuning.MaxFootSpeed) vel = vel.normalized() * tuning.MaxFootSpeed;
  PreviousEndPoint = p;

  if (still && !PlantCandidate) {
    StillMinHeight = p.y;
    StillPhase = true;
  } else if (still && StillPhase) {
    StillMinHeight = std::fmin(StillMinHeight, p.y);
  } else if (!still) {
    StillPhase = false;
  }

  if (Planted && StillPhase && tuning.HeightBand > 0.0f) {
    // With a lowest still height of 0.02 and a band of 0.03, an anchor at 0.08 comes down to 0.05.
    const float n = engine::Mathf::Clamp(PlantAnchor.y, StillMinHeight - tuning.HeightBand,
                                         StillMinHeight + tuning.HeightBand);
    if (!engine::Mathf::Approximately(n, PlantAnchor.y)) {
      const Vector3 moved(PlantAnchor.x, n, PlantAnchor.z);
      SpringMath::AddDelta(SpringOffset, SpringOffsetVelocity, PlantAnchor, Vector3::zero, moved, Vector3::zero);
      PlantAnchor.y = n;
    }
  }

  const Vector3 target = Planted ? PlantAnchor : p;
  const Vector3 targetVelocity = Planted ? Vector3::zero : vel;
  SpringMath::DampVectorAndAdd(PlantOutput, PlantOutputVelocity, SpringOffset, SpringOffsetVelocity, target,
                               targetVelocity, tuning.SmoothTime, dt);

  const bool far = Planted && (PlantAnchor - p).magnitude() > tuning.ReleaseDistance;
  if (still && !PlantCandidate) {
    Planted = true;
    // Anchoring at the smoothed output, not at p, holds the foot where it was last placed.
    PlantAnchor = PlantOutput;
    SpringMath::AddDelta(SpringOffset, SpringOffsetVelocity, p, vel, PlantAnchor, Vector3::zero);
  } else if ((!still && PlantCandidate && Planted) || far) {
    Planted = false;
    SpringMath::AddDelta(SpringOffset, SpringOffsetVelocity, PlantAnchor, Vector3::zero, p, vel);
  }
  // Clearing this after a release by distance lets a foot that is still at rest plant again at its
  // new place.
  PlantCandidate = still && !far;
}

}  // namespace appweave
