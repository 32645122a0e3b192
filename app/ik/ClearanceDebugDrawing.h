// Debug drawing of the arm clearance: the actions one ArmClearanceSolver::Solve records (reach
// and fitted ellipsoid wireframes, the torso and pelvis crossings with their solved current-space
// points, and markers of the path start, the clamped, corrected and target points and the
// result), drawn with engine::Gizmos. Rest-space items are drawn under the solve's hips matrix,
// current-space ones under the identity. Debug only: every action allocates, and the crossing
// markers run the solver again on the snapshot's own copy of the spine model.
#pragma once

#include <cstdint>
#include <memory>

#include "app/ik/ArmClearanceSolver.h"
#include "app/ik/DebugActions.h"
#include "app/ik/Ellipsoid.h"
#include "app/ik/SpineCurveModel.h"

namespace appweave {

// The values one Solve leaves for its debug actions, copied so that later solves do not change
// them.
struct ClearanceDebugSnapshot {
  ClearanceDebugSnapshot(const ClearanceContext& contextIn, const Ellipsoid& reachIn, const Ellipsoid& fittedIn,
                         const SpineCurveModel& modelIn, const CurveFrame& stateIn);

  ClearanceContext context;
  Ellipsoid reach;
  Ellipsoid fitted;
  SpineCurveModel model;
  CurveFrame state;
};

// Appends, in this order: wireframes; torso crossing (when found); pelvis crossing (when found);
// markers.
void AppendClearanceDebugActions(std::shared_ptr<const ClearanceDebugSnapshot> snapshot, DebugActionList& actions);

// 27 rings of 50 segments, 9 per local axis, over the ellipsoid's surface, in the current
// Gizmos matrix. With clip, only the part on the positiveSide half of axis is drawn (a segment is
// drawn when both its ends are visible); axis outside 0..2 clips nothing.
void DrawEllipsoidWire(const Ellipsoid& e, bool clip, int32_t axis, bool positiveSide);

}  // namespace appweave
