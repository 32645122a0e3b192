/*
 * Straightens a skeleton's rest pose, legs downward, arms and fingers sideways, and returns the
 * new local matrices with labels for what it found wrong. Run builds a stage, whose constructor
 * computes the globals and records the ankles' starting heights, then runs the leg, arm, hand and
 * root height steps the options ask for. The steps share locals_ and globals_: each turn rewrites
 * one local and recomputes the globals, so later steps see earlier ones. initialGlobals_ keeps the
 * starting pose as the reference for twists.
 */
#include "app/solver_gen1/MirrorSetupStage.h"

#include <cmath>
#include <string>

#include "app/avatar/seams/BodySolverGen1Seam.h"
#include "app/foundation/Errors.h"
#include "app/pose/LimbKinematics.h"
#include "app/solver_gen1/Gen1Texts.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
namespace t = gen1_texts;

Vector3 Column(const Matrix4x4& m, int c) {
  const engine::Vector4 v = m.GetColumn(c);
  return {v.x, v.y, v.z};
}

Vector3 Horizontal(Vector3 v) { return v - Vector3::up * Vector3::Dot(v, Vector3::up); }

}  // namespace

// Compares the axis lengths with the longest one, so a uniform scale of 100 passes just like 1. At
// tolerance 0.001, lengths 1, 1 and 1.002 fail because 0.002 exceeds 0.001002. Handedness is not
// looked at.
bool MirrorSetupStage::IsUniformFrame(float tolerance, const Matrix4x4& m) {
  const Vector3 axes[3] = {Column(m, 0), Column(m, 1), Column(m, 2)};
  float shortest = 0.0f;
  float longest = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float length = axes[i].magnitude();
    if (length < 1e-9f) return false;
    shortest = i == 0 ? length : std::fmin(shortest, length);
    longest = i == 0 ? length : std::fmax(longest, length);
  }
  if (longest - shortest > longest * tolerance) return false;
  for (int i = 0; i < 3; ++i) {
    for (int j = i + 1; j < 3; ++j) {
      const float dot = Vector3::Dot(axes[i] / axes[i].magnitude(), axes[j] / axes[j].magnitude());
      if (!(std::fabs(dot) < tolerance)) return false;
    }
  }
  return true;
}

MirrorSetupStage::MirrorSetupStage(const ISkeletonDefinitionA& definition, std::span<const int32_t> parents,
                                   const SkeletonOptions& options)
    : definition_(definition), options_(options), parents_(parents) {
  const auto locals = definition.BoneLocalMatrices();
  locals_.assign(locals.begin(), locals.end());
  if (parents_.size() < locals_.size()) throw IndexError("MirrorSetupStage: parent list shorter than the rest matrices");
  ComputeGlobals();
  initialGlobals_ = globals_;
  float largest = 0.0f;
  for (const Matrix4x4& g : globals_) largest = std::fmax(largest, g.GetPosition().magnitude());
  // Grows with the rig: a farthest bone at 180 units gives 0.018, and a rig within 1 unit of the
  // origin gives 0.0001.
  tolerance_ = 0.0001f * std::fmax(1.0f, largest);
  const auto trunk = Chain(3);
  if (!trunk.empty() && Usable(trunk[0].nodeIndex)) rootBone_ = trunk[0].nodeIndex;
  for (const int32_t type : {1, 2}) {
    const auto entries = Chain(type);
    if (entries.empty()) continue;
    size_t n = entries.size();
    // A closing end point is not the ankle: with hip, knee, ankle and end point, n drops from 4 to
    // 3 and entry 2 is the ankle.
    if (entries.back().kind == JointEntryKind::EndPoint) --n;
    if (n <= 1) continue;
    const int32_t hip = entries[0].nodeIndex;
    const int32_t ankle = entries[n - 1].nodeIndex;
    if (Usable(hip) && Usable(ankle)) {
      // Height and leg length are stored before any turn, so RootHeightStep can compare against
      // them.
      legRecords_.push_back({ankle, Position(ankle).y, (Position(ankle) - Position(hip)).magnitude()});
    }
  }
}

std::span<const JointMapEntry> MirrorSetupStage::Chain(int32_t type) const {
  const auto slot = definition_.GetJointSlot(type);
  return slot ? slot->Entries() : std::span<const JointMapEntry>();
}

void MirrorSetupStage::Message(std::string_view name, std::string_view reason) {
  result_.labels.Add(std::string(name) + std::string(reason));
}

void MirrorSetupStage::ComputeGlobals() {
  if (globals_.size() != locals_.size()) globals_.assign(locals_.size(), Matrix4x4::identity);
  // One forward pass works only when each parent comes before its children; a negative parent
  // marks a root.
  for (size_t i = 0; i < locals_.size(); ++i) {
    const int32_t p = parents_[i];
    globals_[i] = p < 0 ? locals_[i] : globals_[static_cast<size_t>(p)] * locals_[i];
  }
}

// Turns the bone about its own position, which p - rotation * p keeps fixed, then converts the new
// global to a local under the unchanged parent. Descendants keep their locals and so swing along.
// Under a parent with a determinant near zero, which cannot be inverted usefully, the bone stays
// as it was.
void MirrorSetupStage::RotateBoneGlobal(int32_t bone, Quaternion rotation) {
  const Matrix4x4 G = globals_[static_cast<size_t>(bone)];
  const Vector3 p = G.GetPosition();
  const Matrix4x4 T = Matrix4x4::TRS(p - rotation * p, rotation, Vector3::one);
  const int32_t parent = parents_[static_cast<size_t>(bone)];
  const Matrix4x4 P = parent < 0 ? Matrix4x4::identity : globals_[static_cast<size_t>(parent)];
  if (std::fabs(P.determinant()) < 1e-12f) return;
  locals_[static_cast<size_t>(bone)] = P.inverse() * T * G;
  ComputeGlobals();
}

// Only computes the turn; the caller applies it. target must have unit length. A segment no longer
// than tolerance_ returns false with the identity, while a reversed one is reported and still
// returns true.
bool MirrorSetupStage::AlignSegment(std::string_view name, Quaternion& rotation, Vector3 segment, Vector3 target,
                                    Vector3 fallback) {
  rotation = Quaternion::identity;
  const float length = segment.magnitude();
  if (length <= tolerance_) {
    Message(name, t::kShortSegment);
    return false;
  }
  const Vector3 direction = segment / length;
  // Below -0.9999, about 179.2 degrees apart, the turn axis is poorly defined, so a half turn
  // about fallback replaces it. That reaches target only if fallback is perpendicular to it, as
  // right is to down.
  if (Vector3::Dot(direction, target) < -0.9999f) {
    rotation = Quaternion::AngleAxis(180.0f, fallback);
    Message(name, t::kReversedSegment);
  } else {
    rotation = Quaternion::FromToRotation(direction, target);
  }
  return true;
}

// Tests the parent's frame, not the bone's own: a world turn converted through an unevenly scaled
// or skewed parent would put shear into the local matrix. A root has no such parent and passes.
bool MirrorSetupStage::CheckBone(int32_t bone, std::string_view name) {
  const int32_t parent = parents_[static_cast<size_t>(bone)];
  if (parent < 0) return true;
  if (IsUniformFrame(0.001f, globals_[static_cast<size_t>(parent)])) return true;
  Message(name, t::kDegenerateParent);
  return false;
}

void MirrorSetupStage::CheckStraight(std::span<const JointMapEntry> entries, size_t first, size_t last,
                                     std::string_view name) {
  if (last <= first + 1) return;
  for (size_t i = first; i <= last; ++i) {
    if (!Usable(entries[i].nodeIndex)) return;
  }
  const float straight = (Position(entries[last].nodeIndex) - Position(entries[first].nodeIndex)).magnitude();
  float path = 0.0f;
  for (size_t i = first + 1; i <= last; ++i) {
    path += (Position(entries[i].nodeIndex) - Position(entries[i - 1].nodeIndex)).magnitude();
  }
  // Reports only, changing no bone. Two segments of 0.4 give a path of 0.8, so a straight distance
  // under 0.784 counts as bent.
  if (path > tolerance_ && straight < 0.98f * path) Message(name, t::kBentChain);
}

// Turns a about the line from b to c as it lay in the initial pose, carried along by the turns a
// has made since. When d is not negative it gets the inverse turn, so the bones from d on keep
// their orientation.
void MirrorSetupStage::TwistBone(int32_t a, int32_t b, int32_t c, int32_t d, float angle) {
  if (angle == 0.0f) return;
  const Vector3 s = initialGlobals_[static_cast<size_t>(c)].GetPosition() -
                    initialGlobals_[static_cast<size_t>(b)].GetPosition();
  if (s.magnitude() <= tolerance_) return;
  const Vector3 local = initialGlobals_[static_cast<size_t>(a)].inverse().MultiplyVector(s);
  const Vector3 axis = globals_[static_cast<size_t>(a)].MultiplyVector(local);
  if (axis.magnitude() < 1e-9f) return;
  const Quaternion Q = Quaternion::AngleAxis(angle, axis.normalized());
  RotateBoneGlobal(a, Q);
  if (d >= 0) RotateBoneGlobal(d, Quaternion::Inverse(Q));
}

void MirrorSetupStage::LegStep(int32_t type, float sign, std::string_view name) {
  const auto entries = Chain(type);
  if (entries.empty()) return;
  size_t n = entries.size();
  if (entries.back().kind == JointEntryKind::EndPoint) --n;
  if (n <= 1) {
    Message(name, t::kTooFewEntries);
    return;
  }
  const size_t ankleIndex = n - 1;
  const int32_t hip = entries[0].nodeIndex;
  const int32_t ankle = entries[ankleIndex].nodeIndex;
  if (!Usable(hip) || !Usable(ankle)) {
    Message(name, t::kMissingBone);
    return;
  }
  if (!CheckBone(hip, name) || !CheckBone(ankle, name)) return;
  Quaternion R;
  if (AlignSegment(name, R, Position(ankle) - Position(hip), Vector3::down, Vector3::right)) {
    RotateBoneGlobal(hip, R);
    RotateBoneGlobal(ankle, Quaternion::Inverse(R));  // the foot keeps its orientation
  }
  CheckStraight(entries, 0, ankleIndex, name);
  const JointMapEntry& last = entries.back();
  if (last.kind == JointEntryKind::EndPoint && Usable(last.nodeIndex)) {
    const int32_t toe = last.nodeIndex;
    // A toe straight above or below the ankle gives no heading, so the hip skips the aiming turn.
    if (Horizontal(Position(toe) - Position(ankle)).magnitude() <= tolerance_) {
      Message(name, t::kShortFoot);
    } else {
      RotateBoneGlobal(hip, LimbKinematics::AimFrame(Position(hip), Position(toe), Position(ankle), Vector3::right));
      if (Vector3::Dot(Horizontal(Position(toe) - Position(ankle)), Vector3::forward) <= 0.0f) {
        Message(name, t::kBackwardFoot);
      }
    }
  }
  // sign mirrors the angle: 5 becomes -5 for type 1 and stays 5 for type 2.
  if (options_.legAngleUp != 0.0f) RotateBoneGlobal(hip, Quaternion::AngleAxis(options_.legAngleUp * sign, Vector3::up));
}

void MirrorSetupStage::ArmStep(int32_t type, float sign, std::string_view name) {
  const auto entries = Chain(type);
  if (entries.empty()) return;
  // A leading parent point is skipped, so such a chain needs three entries to hold a shoulder and
  // a wrist, and others need two.
  const size_t first = entries[0].kind == JointEntryKind::ParentPoint ? 1 : 0;
  if (entries.size() < first + 2) {
    Message(name, t::kTooFewEntries);
    return;
  }
  const int32_t shoulder = entries[first].nodeIndex;
  const int32_t wrist = entries.back().nodeIndex;
  if (!Usable(shoulder) || !Usable(wrist)) {
    Message(name, t::kMissingBone);
    return;
  }
  if (!CheckBone(shoulder, name) || !CheckBone(wrist, name)) return;
  if (rootBone_ >= 0) {
    const float dx = Position(shoulder).x - Position(rootBone_).x;
    // A shoulder within tolerance_ of the root's x counts as neither side. A wrong side is only
    // reported; the arm is still aligned by sign.
    if (std::fabs(dx) > tolerance_ && !engine::Mathf::Approximately(dx >= 0.0f ? 1.0f : -1.0f, sign)) {
      Message(name, t::kWrongSide);
    }
  }
  Quaternion R;
  if (AlignSegment(name, R, Position(wrist) - Position(shoulder), Vector3(sign, 0.0f, 0.0f), Vector3::up)) {
    RotateBoneGlobal(shoulder, R);
  }
  // This angle takes no sign, because a turn about the x axis is its own mirror image across the
  // body. On an aligned arm it is a roll about the arm's own line.
  if (options_.armAngleRight != 0.0f) {
    RotateBoneGlobal(shoulder, Quaternion::AngleAxis(options_.armAngleRight, Vector3::right));
  }
  CheckStraight(entries, first, entries.size() - 1, name);
}

void MirrorSetupStage::HandStep(int32_t armType, bool sideA, float sign, std::string_view name) {
  const auto arm = Chain(armType);
  if (arm.empty()) {
    Message(name, t::kMissingWrist);
    return;
  }
  const int32_t wrist = arm.back().nodeIndex;
  const bool angled = options_.handAngleUp != 0.0f || options_.handAngleForward != 0.0f ||
                      options_.handAngleRight != 0.0f;
  if (Usable(wrist) && CheckBone(wrist, name) && angled) {
    // The right turn acts first, then forward, then up. Mirroring across x reverses turns about up
    // and forward but not about right, so just those two take sign.
    RotateBoneGlobal(wrist, Quaternion::AngleAxis(options_.handAngleUp * sign, Vector3::up) *
                                Quaternion::AngleAxis(options_.handAngleForward * sign, Vector3::forward) *
                                Quaternion::AngleAxis(options_.handAngleRight, Vector3::right));
  }
  const auto& fingers = sideA ? t::kFingerNamesA : t::kFingerNamesB;
  // The fingers are handled even when the wrist was skipped; entry 0 of the table goes to
  // ThumbStep.
  for (size_t i = 0; i < fingers.size(); ++i) FingerStep(fingers[i].second, i == 0, fingers[i].first, sign);
}

void MirrorSetupStage::FingerStep(int32_t type, bool first, std::string_view name, float sign) {
  const auto entries = Chain(type);
  if (first) {
    ThumbStep(entries, name, sign);
    return;
  }
  if (entries.empty()) return;
  if (entries.size() < 2) {
    Message(name, t::kShortFinger);
    return;
  }
  const Vector3 target(sign, 0.0f, 0.0f);
  Quaternion R;
  if (options_.alignEachFingerJoint) {
    // Runs from the base outward and reads positions afresh, because each turn moves the joints
    // after it. An unusable joint is skipped and the rest go on.
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
      const int32_t a = entries[i].nodeIndex;
      const int32_t b = entries[i + 1].nodeIndex;
      if (!Usable(a) || !Usable(b) || !CheckBone(a, name)) continue;
      if (AlignSegment(name, R, Position(b) - Position(a), target, Vector3::up)) RotateBoneGlobal(a, R);
    }
    return;
  }
  // One turn at the first joint lines up the whole span from first to last entry and keeps the
  // bend between the joints.
  const int32_t a = entries.front().nodeIndex;
  const int32_t b = entries.back().nodeIndex;
  if (Usable(a) && Usable(b) && CheckBone(a, name) &&
      AlignSegment(name, R, Position(b) - Position(a), target, Vector3::up)) {
    RotateBoneGlobal(a, R);
  }
}

void MirrorSetupStage::ThumbStep(std::span<const JointMapEntry> entries, std::string_view name, float sign) {
  if (entries.empty()) return;
  const int32_t j0 = entries[0].nodeIndex;
  if (!Usable(j0) || !CheckBone(j0, name)) return;
  const int32_t j1 = entries.size() > 1 ? entries[1].nodeIndex : -1;
  const int32_t j2 = entries.size() > 2 ? entries[2].nodeIndex : -1;
  const Vector3 target(sign, 0.0f, 0.0f);
  if (options_.thumbAngleRight != 0.0f) {
    RotateBoneGlobal(j0, Quaternion::AngleAxis(options_.thumbAngleRight, Vector3::right));
  }
  if (!Usable(j1)) return;
  Quaternion R;
  if (AlignSegment(name, R, Position(j1) - Position(j0), target, Vector3::up)) {
    // Only part of the turn is applied: at weight 0.5, a 40 degree turn becomes 20. The second
    // segment below is aligned in full.
    RotateBoneGlobal(j0, Quaternion::Slerp(Quaternion::identity, R, engine::Mathf::Clamp01(options_.thumbAlignWeight)));
  }
  if (!CheckBone(j1, name) || !Usable(j2)) return;
  if (AlignSegment(name, R, Position(j2) - Position(j1), target, Vector3::up)) RotateBoneGlobal(j1, R);
  if (options_.thumbTwistScale != 0.0f && CheckBone(j2, name)) {
    const float s = sign * options_.thumbTwistScale;
    // The twists of j0 and j1 are undone at the next joint, so they do not add up along the thumb;
    // j2 gets no counter-turn and reuses the line from j1 to j2.
    TwistBone(j0, j0, j1, j1, t::kThumbTwistWeights[0] * s);
    TwistBone(j1, j1, j2, j2, t::kThumbTwistWeights[1] * s);
    TwistBone(j2, j1, j2, -1, t::kThumbTwistWeights[2] * s);
  }
}

void MirrorSetupStage::RootHeightStep() {
  if (rootBone_ < 0 || legRecords_.empty()) return;
  float sum = 0.0f;
  float longest = 0.0f;
  std::vector<float> drops;
  for (const LegRecord& leg : legRecords_) {
    // Positive when the ankle is now lower. Drops of 0.06 and 0.04 raise the root by their mean,
    // 0.05. With a longest leg of 0.8 their difference of 0.02 exceeds the limit of 0.008 and is
    // reported, but the lift still happens.
    drops.push_back(leg.height - Position(leg.bone).y);
    sum += drops.back();
    longest = std::fmax(longest, leg.length);
  }
  if (drops.size() == 2 && std::fabs(drops[0] - drops[1]) > 0.01f * std::fmax(longest, tolerance_)) {
    Message(t::kLegAName, t::kUnequalLegs);
  }
  const int32_t parent = parents_[static_cast<size_t>(rootBone_)];
  const Matrix4x4 P = parent < 0 ? Matrix4x4::identity : globals_[static_cast<size_t>(parent)];
  if (std::fabs(P.determinant()) < 1e-12f) {
    Message(t::kLegAName, t::kDegenerateRoot);
    return;
  }
  // Locals are stored in the parent's space, so the upward move is converted before it is added to
  // the translation column.
  const Vector3 lift = P.inverse().MultiplyVector(Vector3(0.0f, sum / static_cast<float>(drops.size()), 0.0f));
  Matrix4x4& local = locals_[static_cast<size_t>(rootBone_)];
  local.m03 += lift.x;
  local.m13 += lift.y;
  local.m23 += lift.z;
  ComputeGlobals();
}

MirrorSetupResult MirrorSetupStage::Run(const ISkeletonDefinitionA& definition, std::span<const int32_t> parents,
                                        const SkeletonOptions& options) {
  MirrorSetupStage stage(definition, parents, options);
  if (options.alignLegs) {
    stage.LegStep(1, -1.0f, t::kLegAName);
    stage.LegStep(2, 1.0f, t::kLegBName);
  }
  if (options.alignArms) {
    stage.ArmStep(4, -1.0f, t::kArmAName);
    stage.ArmStep(5, 1.0f, t::kArmBName);
  }
  stage.result_.labels.SetCode(1);
  if (options.alignHands) {
    stage.HandStep(4, true, -1.0f, t::kHandAName);
    stage.HandStep(5, false, 1.0f, t::kHandBName);
  }
  stage.result_.labels.SetCode(0);
  // Runs after the leg turns, as it compares the ankles with their starting heights.
  if (options.alignLegs) stage.RootHeightStep();
  stage.result_.matrices = stage.locals_;
  return std::move(stage.result_);
}

}  // namespace appweave
