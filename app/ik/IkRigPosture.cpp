// The standing posture of IkRig's body pass: the stand weight and its three adjustments (tilt of
// the legs about the feet line, torso pitch, head pitch).
#include <algorithm>
#include <cmath>

#include "app/ik/IkRig.h"
#include "app/ik/RigMath.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using rig_math::AngleDegrees;
using rig_math::RotationAbout;

namespace {

constexpr float kStandRate = 0.5f;  // stand weight change per second
constexpr float kCos45 = 0.70710677f;
constexpr float kCos15 = 0.9659258f;
constexpr float kPostureDegrees = 10.0f;

// How upright one leg is: 1 within 20 degrees of vertical and 30 degrees of the hips' down axis,
// 0 from 70 and 60 degrees on.
float LegScore(Vector3 dir, Vector3 hipsDown) {
  const float inclination = engine::Mathf::Clamp(AngleDegrees(Vector3::down, dir), 20.0f, 70.0f);
  const float hip = engine::Mathf::Clamp(AngleDegrees(dir, hipsDown), 30.0f, 60.0f);
  return std::min(1.0f - (inclination - 20.0f) / 50.0f, 1.0f - (hip - 30.0f) / 30.0f);
}

}  // namespace

void IkRig::UpdateStandWeight(float stepSeconds) {
  const auto position = [&](int32_t i) { return worldMatrices_[static_cast<std::size_t>(i)].GetPosition(); };
  const Vector3 leftLeg = position(bones_.LeftFoot) - position(bones_.LeftUpLeg);
  const Vector3 rightLeg = position(bones_.RightFoot) - position(bones_.RightUpLeg);
  const float leftLength = leftLeg.magnitude();
  const float rightLength = rightLeg.magnitude();
  // A foot at its up-leg joint gives the leg no direction to score: keep the weight as it is.
  if (leftLength <= 1e-6f || rightLength <= 1e-6f) return;
  const Vector3 dirL = leftLeg / leftLength;
  const Vector3 dirR = rightLeg / rightLength;

  const Matrix4x4& h = worldMatrices_[static_cast<std::size_t>(bones_.Hips)];
  const Vector3 hipsDown = h.MultiplyVector(Vector3::down);
  const Vector3 hipsRight = h.MultiplyVector(Vector3::right);
  const float score0 = LegScore(dirL, hipsDown);
  const float score1 = LegScore(dirR, hipsDown);
  // Feet side by side along the hips' right axis: 1 within 15 degrees, 0 from 45 degrees.
  const Vector3 f = Vector3::Normalize(position(bones_.RightFoot) - position(bones_.LeftFoot));
  const float s = engine::Mathf::Clamp(Vector3::Dot(f, hipsRight), kCos45, kCos15);
  const float score2 = (s - kCos45) / 0.25881904f;
  const float target = std::min({score0, score1, score2});

  // The weight keeps moving toward the side of the target at a fixed rate (it does not stop on it).
  const float rate = target >= standWeight_ ? kStandRate : -kStandRate;
  standWeight_ = engine::Mathf::Clamp(standWeight_ + stepSeconds * rate, 0.0f, 1.0f);
}

void IkRig::TiltAboutFeetLine(float stepSeconds) {
  if (footTiltWeight_ == 0.0f) return;
  const auto position = [&](int32_t i) { return worldMatrices_[static_cast<std::size_t>(i)].GetPosition(); };
  const Vector3 pL = position(bones_.LeftFoot);
  const Vector3 pR = position(bones_.RightFoot);
  Vector3 dir = Vector3::Normalize(pR - pL);
  // Feet at one place make no line to tilt about: the step is skipped, smoothing included.
  if (dir == Vector3::zero) return;
  const Matrix4x4& hipsWorld = worldMatrices_[static_cast<std::size_t>(bones_.Hips)];
  const Vector3 h = hipsWorld.GetPosition();
  const Vector3 proj = pL + dir * Vector3::Dot(h - pL, dir);
  // Orient the line so that turning it toward the hips points the cross product forward.
  const Vector3 c = Vector3::Cross(dir, h - proj);
  if (Vector3::Dot(c, hipsWorld.MultiplyVector(Vector3::forward)) < 0.0f) dir = -dir;

  if (!footLineAxis_) footLineAxis_ = dir;
  float turn = 0.0f;
  Vector3 turnAxis;
  Quaternion::FromToRotation(*footLineAxis_, dir).ToAngleAxis(turn, turnAxis);
  footLineAxis_ = Quaternion::AngleAxis(stepSeconds * turn, turnAxis) * *footLineAxis_;
  if (!footLinePivot_) footLinePivot_ = proj;
  footLinePivot_ = *footLinePivot_ + (proj - *footLinePivot_) * stepSeconds;

  const float angle = footTiltWeight_ * -kPostureDegrees * standWeight_;
  SwingLegs(worldMatrices_, ancestorTable_, bones_,
            RotationAbout(*footLinePivot_, Quaternion::AngleAxis(angle, *footLineAxis_)));
  RefreshLocals(localMatrices_, worldMatrices_, parentIndex_);
}

void IkRig::PitchTorso() {
  if (torsoPitchWeight_ == 0.0f) return;
  PitchTrunk(worldMatrices_, ancestorTable_, bones_, torsoPitchWeight_ * standWeight_ * kPostureDegrees);
  RefreshLocals(localMatrices_, worldMatrices_, parentIndex_);
}

void IkRig::PitchHead() {
  if (headPitchWeight_ == 0.0f) return;
  NodHead(worldMatrices_, localMatrices_, parentIndex_, bones_.Head, headPitchWeight_ * standWeight_ * kPostureDegrees);
}

void IkRig::SwingLegs(std::span<Matrix4x4> world, const RigAncestorTable& ancestors, const RigBoneIndices& bones,
                      const Matrix4x4& legTurn) {
  const auto below = [&](int32_t a, int32_t b) {
    return ancestors[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
  };
  const Vector3 h = world[static_cast<std::size_t>(bones.Hips)].GetPosition();
  const Matrix4x4 carry = Matrix4x4::Translate(legTurn.MultiplyPoint3x4(h) - h);
  for (int32_t i = 1; i < kRigBoneCount; ++i) {
    Matrix4x4& m = world[static_cast<std::size_t>(i)];
    if (below(bones.RightFoot, i) || below(bones.LeftFoot, i)) continue;  // the feet stay planted
    if (below(bones.RightUpLeg, i) || below(bones.LeftUpLeg, i)) {
      m = legTurn * m;  // thighs and shins swing
    } else {
      m = carry * m;  // the rest follows the hips without turning
    }
  }
}

void IkRig::PitchTrunk(std::span<Matrix4x4> world, const RigAncestorTable& ancestors, const RigBoneIndices& bones,
                       float degrees) {
  const auto below = [&](int32_t a, int32_t b) {
    return ancestors[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
  };
  const Matrix4x4& hips = world[static_cast<std::size_t>(bones.Hips)];
  const Matrix4x4 turn =
      RotationAbout(hips.GetPosition(), Quaternion::AngleAxis(degrees, hips.MultiplyVector(Vector3::right)));
  // The moves of the attachment points, taken before anything moves.
  const auto carry = [&](int32_t bone) {
    const Vector3 p = world[static_cast<std::size_t>(bone)].GetPosition();
    return Matrix4x4::Translate(turn.MultiplyPoint3x4(p) - p);
  };
  const Matrix4x4 head = carry(bones.Head);
  const Matrix4x4 left = carry(bones.LeftArm);
  const Matrix4x4 right = carry(bones.RightArm);
  for (int32_t i = 1; i < kRigBoneCount; ++i) {
    Matrix4x4& m = world[static_cast<std::size_t>(i)];
    if (below(bones.LeftUpLeg, i) || below(bones.RightUpLeg, i)) continue;
    if (i == bones.Head) {
      m = head * m;
    } else if (below(bones.LeftArm, i)) {
      m = left * m;
    } else if (below(bones.RightArm, i)) {
      m = right * m;
    } else {
      m = turn * m;
    }
  }
}

void IkRig::NodHead(std::span<Matrix4x4> world, std::span<Matrix4x4> local, const RigParentArray& parents, int32_t head,
                    float degrees) {
  const std::size_t h = static_cast<std::size_t>(head);
  world[h] =
      RotationAbout(world[h].GetPosition(), Quaternion::AngleAxis(degrees, world[h].MultiplyVector(Vector3::right))) *
      world[h];
  const std::size_t parent = static_cast<std::size_t>(parents[h]);
  local[h] = WithTranslationOf(local[h], world[parent].inverse() * world[h]);
}

}  // namespace appweave
