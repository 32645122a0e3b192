// `SegmentTwistB`: turns one main limb of the working pose about the line from its chain start
// (hip or shoulder) to its chain end (ankle or wrist) by a set angle, after the limb solver; the
// end joint then keeps its previous world rotation (ChildFollow 0), turns with the limb (1) or
// lands between (slerp). The body solver makes one per main limb, binds it to the target profile
// and copies its settings from the limb's twist record of the solver data. Main thread; the
// profile outlives the twist.
#pragma once

#include <cstdint>
#include <memory>

#include "app/pose/JointSlot.h"
#include "app/pose/PoseHierarchy.h"
#include "app/pose/SolverDataLimbParts.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class RigProfileBaseB;

struct SegmentTwistSettingsB {
  float TwistDegrees = 0.0f;  // magnitudes below 0.0001 mean none
  float ChildFollow = 0.0f;   // slerp weight of the end joint toward the twisted rotation

  void CopyFrom(const SegmentTwistSettingsB& other) { *this = other; }
};

class SegmentTwistB {
 public:
  explicit SegmentTwistB(int32_t limbType) : limbType_(limbType) {}

  // Binds to the rig's slot of the limb type (rig and slot must exist); enabled when the slot has
  // bones and both its chain start and end. Always true.
  bool Bind(const RigProfileBaseB& rig);
  // TwistDegrees = settings.ValueA, ChildFollow = settings.ValueB.
  void ApplySettings(const SolverDataC2Range& settings) {
    settings_.TwistDegrees = settings.ValueA;
    settings_.ChildFollow = settings.ValueB;
  }
  // The per-frame twist of work (target profile indexing); recomputes the changed subtrees.
  // Coincident chain start and end give no axis and no turn.
  void Apply(PoseHierarchy& work) const;

  // b - a normalised; zero when not longer than 0.00001.
  static engine::Vector3 DirectionBetween(engine::Vector3 a, engine::Vector3 b);
  // Column 0-3 of matrix (x, y, z) without its component along axis (normalised; a zero axis leaves
  // it), normalised; zero when not longer than 0.00001. IndexError for another column.
  static engine::Vector3 ColumnOnPlane(const engine::Matrix4x4& matrix, int32_t column, engine::Vector3 axis);

  int32_t LimbType() const { return limbType_; }
  SegmentTwistSettingsB& Settings() { return settings_; }
  const SegmentTwistSettingsB& Settings() const { return settings_; }
  bool Enabled() const { return enabled_; }
  int32_t UpperEntry() const { return upperEntry_; }
  int32_t LowerEntry() const { return lowerEntry_; }

 private:
  int32_t limbType_;
  SegmentTwistSettingsB settings_;
  const RigProfileBaseB* rig_ = nullptr;
  std::shared_ptr<JointSlot> slot_;
  int32_t upperEntry_ = -1;
  int32_t lowerEntry_ = -1;
  bool enabled_ = false;
};

}  // namespace appweave
