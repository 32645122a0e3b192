#include "clipwright/pipeline/replay.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "clipwright/pipeline/interrupt.h"
#include "clipwright/pipeline/postprocessor_session.h"
#include "clipwright/pipeline/run_log.h"

namespace clipwright {
namespace {

constexpr float kHandMissing = 2.0f;
// Raw rows solved between two looks at the interrupt flag (a few milliseconds of work).
constexpr size_t kRowsPerInterruptCheck = 256;

bool calibration_all_zero(const float* cal) {
  for (int32_t k = 0; k < kCalibrationFloats; ++k)
    if (!(cal[k] == 0.0f)) return false;  // NaN compares unequal, so it is not "zero"
  return true;
}

}  // namespace

int replay_segment(const MotionStream& raw, size_t first, size_t end,
                   const ReplayOptions& options, MotionStream& post, int32_t& skipped) {
  PostprocessorSession session;
  if (!session.configure(options.use_one_euro, options.use_foot_lock, 1)) {
    report_error("[clipwright] Postprocessor init failed\n");
    return -1;
  }
  // The solver always takes the hand-wrist source 1; the command-line choice reaches it through
  // the parameter block's wrist_locked field instead.
  session.set_hand_wrist_source(1);
  if (options.hand_wrist_source == 1) session.set_mode(1);
  // The solver compares frame ids as signed 32-bit numbers and derives its timestamps from them.
  // A segment that reaches past that range is played counted from its first id (the solver is
  // fresh per segment, so only order and gaps matter to it); every other segment keeps its ids,
  // so ordinary takes are solved exactly as recorded.
  if (end > first && raw.fids[end - 1] > static_cast<uint32_t>(INT32_MAX))
    session.set_frame_origin(raw.fids[first]);

  bool have_offsets = false;
  float last_cal[kCalibrationFloats];
  post.fpf = kPostFloatsPerFrame;
  for (size_t i = first; i < end; ++i) {
    if ((i - first) % kRowsPerInterruptCheck == 0 && interrupted()) return -1;
    const uint32_t fid = raw.fids[i];
    const float* row = raw.row(i);
    const float* cal = row + kRawRow.calibration();
    if (calibration_all_zero(cal)) {
      ++skipped;
      continue;
    }
    if (!have_offsets || std::memcmp(cal, last_cal, sizeof last_cal) != 0) {
      if (!session.set_custom_offsets(cal, kCalibrationFloats)) {
        report_error("[clipwright] set_custom_offsets failed at fid %u\n", fid);
        return -1;
      }
      std::memcpy(last_cal, cal, sizeof last_cal);
      have_offsets = true;
    }
    const bool no_hands =
        row[kRawRow.hand_state(0)] == kHandMissing && row[kRawRow.hand_state(1)] == kHandMissing;
    // The three rows are solved straight into the post stream (its room is reserved).
    const size_t base = post.floats.size();
    post.floats.resize(base + static_cast<size_t>(kSolverOutputFloats));
    if (!session.run(fid, row, no_hands ? nullptr : row + kRawRow.hand_blocks(),
                     no_hands ? 0 : kHandBlockFloats, post.floats.data() + base)) {
      post.floats.resize(base);
      report_error("[clipwright] run failed at fid %u\n", fid);
      return -1;
    }
    for (int k = 0; k < 3; ++k) post.fids.push_back(fid);
  }
  return 0;
}

int run_replay(const MotionStream& raw, const ReplayOptions& options, MotionStream& post,
               int32_t* skipped) {
  if (raw.fpf != kRawFloatsPerFrame || raw.fids.empty() || !raw.consistent()) {
    report_error("[clipwright] replay: bad raw stream\n");
    return -1;
  }
  std::vector<size_t> starts{0};
  for (size_t i = 1; i < raw.fids.size(); ++i) {
    const uint32_t previous = raw.fids[i - 1];
    const uint32_t fid = raw.fids[i];
    if (previous >= fid) {
      report_error("[clipwright] non-monotonic frame ids at row %d (%u -> %u)\n",
                   static_cast<int>(i), previous, fid);
      return -1;
    }
    if (starts_segment(previous, fid)) starts.push_back(i);
  }
  int32_t skip_count = 0;
  MotionStream played;
  played.fpf = kPostFloatsPerFrame;
  // At most three rows per raw row: reserve once instead of growing a 100+ MB buffer.
  played.fids.reserve(3 * raw.fids.size());
  played.floats.reserve(static_cast<size_t>(kSolverOutputFloats) * raw.fids.size());
  for (size_t s = 0; s < starts.size(); ++s) {
    const size_t end = s + 1 < starts.size() ? starts[s + 1] : raw.fids.size();
    if (replay_segment(raw, starts[s], end, options, played, skip_count) != 0) return -1;
  }
  if (played.fids.empty()) {
    report_error(
        "[clipwright] replay: no playable frames (all %d rows are calibration-in-flight)\n",
        static_cast<int>(raw.fids.size()));
    return -1;
  }
  if (skipped) *skipped = skip_count;
  post = std::move(played);
  return 0;
}

}  // namespace clipwright
