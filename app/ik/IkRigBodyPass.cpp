// The body pass of IkRig: the pose into local and world matrices, both arms, the posture stage
// (legs, stand weight, tilt, pitches) and the write-back of rotations and the Hips position.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/avatar/BoneHandle.h"
#include "app/foundation/Errors.h"
#include "app/foundation/MatrixUtil.h"
#include "app/ik/IkRig.h"
#include "app/ik/RigMath.h"
#include "app/ik/IkRigBuilder.h"
#include "app/ik/IkTexts.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using rig_math::AngleDegrees;

namespace {

constexpr float kArmSolveScale = 0.001f;      // |Scale| from which the arms are re-solved
constexpr float kClearanceScale = 0.06f;      // |Scale| from which hand targets are kept out of the body
constexpr float kStraightArmCrossSq = 1e-4f;  // |c|^2 below which the arm's bend plane is remembered
constexpr float kBentLegCrossSq = 1e-3f;      // |c|^2 above which the leg's bend plane is taken anew
constexpr float kLegSoftness = 0.03f;         // leg extension at full weight, fraction of the leg

}  // namespace

void IkRig::SolveBody(std::span<Vector3> positions, std::span<Quaternion> rotations,
                      std::span<const BoneHandle> bones) {
  SolveBody(positions, rotations, bones, std::nullopt);
}

void IkRig::LoadPose(std::span<const Vector3> positions, std::span<const Quaternion> rotations,
                     std::span<const BoneHandle> bones) {
  inputPositions_.assign(positions.begin(), positions.end());
  inputRotations_.assign(rotations.begin(), rotations.end());
  localMatrices_.clear();
  worldMatrices_.clear();
  for (int32_t j = 0; j < kRigBoneCount; ++j) {
    const int32_t b = SkeletonDefinition::Body25[static_cast<std::size_t>(j)];
    const std::size_t bi = static_cast<std::size_t>(b);
    // The root and the Hips take the pose's positions; every other bone keeps the character's own
    // proportions.
    const Vector3 position = b <= SkeletonDefinition::Hips ? inputPositions_[bi] : bones[bi].GetLocalPosition();
    localMatrices_.push_back(Matrix4x4::TRS(position, inputRotations_[bi], Vector3::one));
  }
  // Parents precede their children in rig order, so one pass computes every world matrix.
  for (int32_t j = 0; j < kRigBoneCount; ++j) {
    const int32_t parent = parentIndex_[static_cast<std::size_t>(j)];
    const Matrix4x4& local = localMatrices_[static_cast<std::size_t>(j)];
    worldMatrices_.push_back(parent < 0 ? local : worldMatrices_[static_cast<std::size_t>(parent)] * local);
  }
}

void IkRig::SolveBody(std::span<Vector3> positions, std::span<Quaternion> rotations, std::span<const BoneHandle> bones,
                      std::optional<float> stepSeconds) {
  if (!built_) throw InvalidOperationError(std::string(ik_texts::kRigNotBuilt));
  const IkRigOptions& options = RequireOptions();
  const std::size_t count = static_cast<std::size_t>(SkeletonDefinition::Count);
  if (positions.size() < count || rotations.size() < count || bones.size() < count) {
    throw IndexError(std::string(ik_texts::kPoseTooShort));
  }
  const float step = stepSeconds ? *stepSeconds : engine::Time::deltaTime();

  LoadPose(positions, rotations, bones);

  if (std::fabs(options.first) >= kArmSolveScale) {
    builder_->SetBodyFrames(worldMatrices_[static_cast<std::size_t>(bones_.Hips)],
                            worldMatrices_[static_cast<std::size_t>(bones_.Spine3)]);
    SolveArm(bones_.LeftShoulder, bones_.LeftArm, bones_.LeftForeArm, bones_.LeftHand, true, leftArmBendAxis_);
    SolveArm(bones_.RightShoulder, bones_.RightArm, bones_.RightForeArm, bones_.RightHand, false, rightArmBendAxis_);
  }

  float drop = 0.0f;
  // An exact test: any non-zero weight (NaN included) runs the whole posture stage.
  if (legExtendWeight_ != 0.0f || footTiltWeight_ != 0.0f || torsoPitchWeight_ != 0.0f || headPitchWeight_ != 0.0f) {
    float dropLeft = 0.0f;
    float dropRight = 0.0f;
    SolveLeg(bones_.LeftLegChain(), leftLegBendAxis_, dropLeft);
    SolveLeg(bones_.RightLegChain(), rightLegBendAxis_, dropRight);
    drop = std::max(dropLeft, dropRight);
    UpdateStandWeight(step);
    TiltAboutFeetLine(step);
    PitchTorso();
    PitchHead();
  }

  const int32_t hips = boneToRig_[SkeletonDefinition::Hips];
  const int32_t root = boneToRig_[SkeletonDefinition::Entity];
  for (int32_t j = 0; j < kRigBoneCount; ++j) {
    const std::size_t b = static_cast<std::size_t>(SkeletonDefinition::Body25[static_cast<std::size_t>(j)]);
    if (j == hips) {
      // The Hips rise by the larger leg drop, so the feet return to their incoming height; their
      // position comes from the world list because the feet-line tilt moves only world matrices.
      const Matrix4x4 raised = Matrix4x4::Translate(Vector3::up * drop) * worldMatrices_[static_cast<std::size_t>(j)];
      const Matrix4x4 local = worldMatrices_[static_cast<std::size_t>(root)].inverse() * raised;
      positions[b] = local.GetPosition();
      rotations[b] = local.rotation();
    } else {
      rotations[b] = localMatrices_[static_cast<std::size_t>(j)].rotation();
    }
  }
}

void IkRig::SolveArm(int32_t shoulder, int32_t upper, int32_t fore, int32_t hand, bool isLeft, Vector3& bendAxis) {
  std::vector<Matrix4x4>& w = worldMatrices_;
  std::vector<Matrix4x4>& l = localMatrices_;
  const auto at = [](int32_t i) { return static_cast<std::size_t>(i); };
  chainMatrices_.clear();
  chainMatrices_.push_back(w.at(at(upper)));
  chainMatrices_.push_back(w.at(at(fore)));
  chainMatrices_.push_back(w.at(at(hand)));

  const Vector3 pU = w[at(upper)].GetPosition();
  const Vector3 pF = w[at(fore)].GetPosition();
  const Vector3 pH = w[at(hand)].GetPosition();
  // A straight (or flat-folded) arm has no bend plane of its own: keep the last one.
  const Vector3 c = Vector3::Cross(pF - pU, pH - pF);
  const Vector3 axis = c.sqrMagnitude() < kStraightArmCrossSq ? bendAxis : c;

  Vector3 t = pH;
  IkRigBuilder& builder = RequireBuilder();
  ArmClearanceSolver* clearance = isLeft ? builder.LeftClearance() : builder.RightClearance();
  if (std::fabs(RequireOptions().first) >= kClearanceScale && clearance != nullptr) {
    t = clearance->Solve(t, builder.HipsFrame(), builder.Spine3Frame());
  }
  if (isLeft) debugHandTarget_ = t;

  const Matrix4x4& handWorld = w[at(hand)];
  const Matrix4x4 target = Matrix4x4::TRS(t, handWorld.rotation(), MatrixUtil::ExtractScale(handWorld));
  SolveLimbChain(chainMatrices_, false, axis, target);
  bendAxis = axis;

  // Keep each bone's local translation, so the character's bone lengths never change.
  l[at(upper)] = WithTranslationOf(l[at(upper)], w.at(at(shoulder)).inverse() * chainMatrices_[0]);
  l[at(fore)] = WithTranslationOf(l[at(fore)], chainMatrices_[0].inverse() * chainMatrices_[1]);
  l[at(hand)] = WithTranslationOf(l[at(hand)], chainMatrices_[1].inverse() * chainMatrices_[2]);
  w[at(upper)] = w[at(shoulder)] * l[at(upper)];
  w[at(fore)] = w[at(upper)] * l[at(fore)];
  w[at(hand)] = w[at(fore)] * l[at(hand)];
}

void IkRig::SolveLeg(const LegBoneIndices& leg, Vector3& bendAxis, float& drop) {
  std::vector<Matrix4x4>& w = worldMatrices_;
  std::vector<Matrix4x4>& l = localMatrices_;
  const auto at = [](int32_t i) { return static_cast<std::size_t>(i); };
  drop = 0.0f;

  const float thigh = l.at(at(leg.Leg)).GetPosition().magnitude();
  const float shin = l.at(at(leg.Foot)).GetPosition().magnitude();
  const float legLength = thigh + shin;
  const Vector3 hip = w.at(at(leg.UpLeg)).GetPosition();
  const Vector3 foot = w[at(leg.Foot)].GetPosition();
  const Vector3 d = foot - hip;
  const float dist = d.magnitude();
  // A leg of no length, or a foot at its hip joint, has no direction and no extension ratio.
  if (legLength <= 1e-6f || dist <= 1e-6f) return;
  const Vector3 dir = d / dist;

  // Full softness within 25 degrees of vertical, none from 50 degrees on.
  const float angle = engine::Mathf::Clamp(AngleDegrees(dir, Vector3::down), 25.0f, 50.0f);
  float soft = kLegSoftness * legExtendWeight_ * (1.0f - (angle - 25.0f) / 25.0f);
  float ratio = dist / legLength;
  if (legExtendWeight_ < 0.0f) {
    // Bending fades out as the leg approaches straight (full at ratio 0.9, none at 1).
    const float e = engine::Mathf::Clamp((1.0f - ratio) / 0.1f, 0.0f, 1.0f);
    soft *= 3.0f * e * e - 2.0f * e * e * e;
  }
  const float maxRatio = 1.0f - soft;
  ratio = engine::Mathf::Clamp(ratio, 0.0f, maxRatio);
  const float reach = legLength * ratio / maxRatio;

  // Slide the foot along its own vertical line to the point at distance reach from the hip.
  const Vector3 u = Vector3::up / Vector3::up.magnitude();
  const float h = Vector3::Dot(hip - foot, u);
  const Vector3 p = foot + u * h;
  const float horizontal = (hip - p).magnitude();
  const float s = std::sqrt(std::max(0.0f, reach * reach - horizontal * horizontal));
  const Vector3 a = p + u * s;
  const Vector3 b = p - u * s;
  const Vector3 newFoot = (foot - b).sqrMagnitude() < (foot - a).sqrMagnitude() ? b : a;

  chainMatrices_.clear();
  chainMatrices_.push_back(w[at(leg.UpLeg)]);
  chainMatrices_.push_back(w.at(at(leg.Leg)));
  chainMatrices_.push_back(w[at(leg.Foot)]);
  drop = foot.y - newFoot.y;

  const Vector3 knee = w[at(leg.Leg)].GetPosition();
  const Vector3 c = Vector3::Cross(Vector3::Normalize(knee - hip), Vector3::Normalize(foot - knee));
  Vector3 axis = bendAxis;
  if (c.sqrMagnitude() > kBentLegCrossSq) {
    axis = Vector3::Normalize(c);
    bendAxis = axis;
  }

  // The foot keeps its world orientation and scale at its new place.
  Matrix4x4 target = w[at(leg.Foot)];
  MatrixUtil::SetTranslation(target, newFoot);
  SolveLimbChain(chainMatrices_, false, axis, target);

  const std::size_t hipsBone = at(bones_.Hips);
  l[at(leg.UpLeg)] = WithTranslationOf(l[at(leg.UpLeg)], w[hipsBone].inverse() * chainMatrices_[0]);
  l[at(leg.Leg)] = WithTranslationOf(l[at(leg.Leg)], chainMatrices_[0].inverse() * chainMatrices_[1]);
  l[at(leg.Foot)] = WithTranslationOf(l[at(leg.Foot)], chainMatrices_[1].inverse() * chainMatrices_[2]);
  w[at(leg.UpLeg)] = w[hipsBone] * l[at(leg.UpLeg)];
  w[at(leg.Leg)] = w[at(leg.UpLeg)] * l[at(leg.Leg)];
  w[at(leg.Foot)] = w[at(leg.Leg)] * l[at(leg.Foot)];
  w.at(at(leg.Toe)) = w[at(leg.Foot)] * l.at(at(leg.Toe));
}

void IkRig::RefreshLocals(std::span<Matrix4x4> local, std::span<const Matrix4x4> world, const RigParentArray& parents) {
  for (std::size_t i = 1; i < static_cast<std::size_t>(kRigBoneCount); ++i) {
    const std::size_t parent = static_cast<std::size_t>(parents[i]);
    local[i] = WithTranslationOf(local[i], world[parent].inverse() * world[i]);
  }
}

}  // namespace appweave
