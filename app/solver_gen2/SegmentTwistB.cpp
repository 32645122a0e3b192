/*
 * Twists a limb by turning its chain-start bone about the line to its chain end, then sets the end
 * bone's rotation between its old and its carried-along value. Bind caches the slot and the two
 * entry positions that Apply reads, so until it has run Apply does nothing. Apply works on world
 * matrices, writes them back as parent-relative locals and refreshes the subtree after each write.
 */
#include "app/solver_gen2/SegmentTwistB.h"

#include <cmath>
#include <string>

#include "app/foundation/Errors.h"
#include "app/foundation/MatrixUtil.h"
#include "app/solver_gen2/RigProfileBaseB.h"
#include "platform/engine/math/Vector4.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// v / |v|, or zero when |v| is not above 0.00001.
Vector3 UnitOrZero(Vector3 v) {
  const float length = v.magnitude();
  return length > 0.00001f ? v / length : Vector3::zero;
}

}  // namespace

bool SegmentTwistB::Bind(const RigProfileBaseB& rig) {
  enabled_ = false;
  rig_ = &rig;
  slot_ = rig.GetJointSlot(limbType_);
  upperEntry_ = slot_->Kind2Position();
  lowerEntry_ = slot_->Kind3Position();
  const auto count = static_cast<int32_t>(slot_->BoneIndices().size());
  // The cached positions are in range whenever they are set; the bounds keep Apply's reads safe.
  enabled_ = count > 0 && upperEntry_ >= 0 && lowerEntry_ >= 0 && upperEntry_ < count && lowerEntry_ < count;
  return true;
}

void SegmentTwistB::Apply(PoseHierarchy& work) const {
  if (!enabled_ || std::fabs(settings_.TwistDegrees) < 0.0001f) return;
  const auto bones = slot_->BoneIndices();
  const int32_t a = bones[static_cast<std::size_t>(upperEntry_)];
  const int32_t b = bones[static_cast<std::size_t>(lowerEntry_)];
  // Both are copies: GB must still hold the end's rotation from before the twist when the slerp
  // below reads it.
  const Matrix4x4 GA = work.GlobalRef(a);
  const Matrix4x4 GB = work.GlobalRef(b);
  const Vector3 axis = UnitOrZero(GB.GetPosition() - GA.GetPosition());
  const Quaternion qT = Quaternion::AngleAxis(settings_.TwistDegrees, axis);
  const auto& parents = rig_->Parents();

  // The turn is applied in world space with the position kept, so the limb pivots on the chain
  // start; the end lies on the axis and stays in place.
  const Matrix4x4 turned = Matrix4x4::TRS(GA.GetPosition(), qT * GA.rotation(), MatrixUtil::ExtractScale(GA));
  work.SetLocalMatrix(a, work.GetGlobalMatrix(parents[static_cast<std::size_t>(a)]).inverse() * turned);
  work.UpdateGlobalsFrom(a);

  const Matrix4x4 GB2 = work.GlobalRef(b);
  // With TwistDegrees 30 and ChildFollow 0.5 the end joint finishes about 15 degrees from its
  // earlier rotation.
  const Quaternion qS = Quaternion::Slerp(GB.rotation(), GB2.rotation(), settings_.ChildFollow);
  const Matrix4x4 end = Matrix4x4::TRS(GB2.GetPosition(), qS, MatrixUtil::ExtractScale(GB2));
  work.SetLocalMatrix(b, work.GetGlobalMatrix(parents[static_cast<std::size_t>(b)]).inverse() * end);
  work.UpdateGlobalsFrom(b);
}

Vector3 SegmentTwistB::DirectionBetween(Vector3 a, Vector3 b) { return UnitOrZero(b - a); }

Vector3 SegmentTwistB::ColumnOnPlane(const Matrix4x4& matrix, int32_t column, Vector3 axis) {
  if (column < 0 || column > 3) throw IndexError("SegmentTwistB::ColumnOnPlane: column " + std::to_string(column));
  const engine::Vector4 c = matrix.GetColumn(column);
  Vector3 v(c.x, c.y, c.z);
  const Vector3 n = UnitOrZero(axis);
  // Example: v (1, 1, 0) and axis (0, 2, 0) give n (0, 1, 0), a dot product of 1 and the result
  // (1, 0, 0).
  v = v - n * Vector3::Dot(v, n);
  return UnitOrZero(v);
}

}  // namespace appweave
