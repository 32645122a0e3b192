#pragma once
// The stage driver shared by both modes: prefilter, hand_clean, replay, foot_solve and
// twist_guard, always all five, in this order, each framed by a start and a done run-log line.

#include "clipwright/pipeline/motion_stream.h"
#include "clipwright/pipeline/pipeline_result.h"
#include "clipwright/pipeline/replay_options.h"
#include "clipwright/pipeline/run_log.h"
#include "clipwright/pipeline/stage_params.h"

namespace clipwright {

// raw is not changed: prefilter and hand_clean work on a copy that replay and foot_solve read
// (foot_solve only its contact probabilities, so the copy is let go after the replay); twist_guard
// reads raw as given. Returns 0, or -1 when a stage fails or the run is interrupted (already
// reported).
int run_stages(const StageParams& params, const MotionStream& raw, const ReplayOptions& replay,
               PipelineResult& result, RunLog& log);

}  // namespace clipwright
