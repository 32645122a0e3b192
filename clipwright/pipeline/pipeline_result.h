#pragma once
// What run_stages produces for the splice, the writers and the repair log.

#include <cstdint>

#include "clipwright/pipeline/foot_solve.h"
#include "clipwright/pipeline/motion_stream.h"
#include "clipwright/pipeline/twist_guard.h"

namespace clipwright {

struct PipelineResult {
  MotionStream post;                       // fpf 989, three rows per replayed frame id
  int32_t skipped_calibration_frames = 0;  // raw rows skipped for an all-zero calibration
  FootSolveResult foot;
  TwistGuardResult twist;
};

}  // namespace clipwright
