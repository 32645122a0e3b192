#pragma once
// Twist-guard stage: finds and repairs forearm and wrist twist faults in the post stream.

#include <cstdint>
#include <vector>

#include "clipwright/pipeline/motion_stream.h"
#include "clipwright/pipeline/stage_params.h"

namespace clipwright {

// One found fault. Rows are post-row indices, inclusive.
struct TwistEvent {
  char side = 'R';     // 'R' or 'L'
  int32_t first_row = 0;
  int32_t last_row = 0;
  double sweep = 0.0;  // degrees; 0 for ease and cleanup events
  int32_t k360 = 0;    // whole turns removed (spins only)
};

struct TwistGuardResult {
  std::vector<TwistEvent> spin;       // whole-turn spins, unwound
  std::vector<TwistEvent> ease;       // flips near untracked hand rows, eased out
  std::vector<TwistEvent> cleanup;    // rate spikes left near earlier repairs, eased out
  std::vector<TwistEvent> sustained;  // sweeps that never close, reported only
  int32_t passes = 0;
};

// raw: the raw stream as read (fpf 672), for frame ids and hand states (kRawRow.hand_state).
// post: fpf 989, 60 rows/s; only the rotations of the forearm, hand and finger joints change,
// and only when at least one spin, ease or cleanup was found.
// Memory: besides the streams, the rotations of the rows a repair changed, nothing per row else.
// Returns 0, or -1 (reported; nothing changed, result untouched) on malformed streams or when
// the run was interrupted.
int run_twist_guard(const MotionStream& raw, const StageParams& params, MotionStream& post,
                    TwistGuardResult& result);

}  // namespace clipwright
