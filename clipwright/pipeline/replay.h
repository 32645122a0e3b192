#pragma once
// The replay stage: feeds the filtered raw stream (fpf 672, 20 rows/s) through a fresh
// Postprocessor per segment and collects three post rows (fpf 989, 60 rows/s) per played raw row.
// Rows whose calibration block (kRawRow.calibration) is all zero are skipped and counted.

#include <cstddef>
#include <cstdint>

#include "clipwright/pipeline/motion_stream.h"
#include "clipwright/pipeline/replay_options.h"

namespace clipwright {

// Replays raw into post (three consecutive rows per played frame id, ascending). Frame ids must
// strictly increase. skipped (may be null) receives the rows skipped for a zero calibration.
// Returns 0, or -1 after report_error().
int run_replay(const MotionStream& raw, const ReplayOptions& options, MotionStream& post,
               int32_t* skipped);

// Replays rows [first, end) of raw with one solver, appending three post rows per played row to
// post (fpf 989). run_replay has checked that frame ids strictly increase, so appending keeps the
// post stream in ascending frame-id order with one group of three rows per frame id, without an
// intermediate map of every result. Returns 0 or -1 (reported).
int replay_segment(const MotionStream& raw, size_t first, size_t end,
                   const ReplayOptions& options, MotionStream& post, int32_t& skipped);

}  // namespace clipwright
