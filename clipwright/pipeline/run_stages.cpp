/*
 * Drives one motion stream through five stages in a fixed order and stops at the first failure or
 * interrupt. The first two stages rewrite a working copy of the input, the replay turns that copy
 * into the post rows in result, and the last two stages receive those rows. Each stage is preceded
 * by an interrupt check and timed on its own, so a return of -1 leaves in result whatever the
 * earlier stages stored there.
 */
#include "clipwright/pipeline/run_stages.h"

#include <chrono>

#include "clipwright/pipeline/foot_solve.h"
#include "clipwright/pipeline/hand_clean.h"
#include "clipwright/pipeline/interrupt.h"
#include "clipwright/pipeline/prefilter.h"
#include "clipwright/pipeline/replay.h"
#include "clipwright/pipeline/twist_guard.h"

namespace clipwright {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The integer division drops the started millisecond: 1999999 ns is logged as 1. The steady clock
// keeps the figure free of wall-clock adjustments.
long long elapsed_ms(SteadyClock::time_point since) {
  return static_cast<long long>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now() - since).count() /
      1000000);
}

}  // namespace

int run_stages(const StageParams& params, const MotionStream& raw, const ReplayOptions& replay,
               PipelineResult& result, RunLog& log) {
  MotionStream working = raw;

  if (interrupted()) return -1;
  log.set_stage("prefilter");
  log.info("prefilter", "start: zero-phase Butterworth body_butter_fc_hz=%.2f",
           static_cast<double>(params.body_butter_fc_hz));
  auto t0 = SteadyClock::now();
  if (run_prefilter(params, working) != 0) return -1;
  log.info("prefilter", "done elapsed=%lld ms", elapsed_ms(t0));

  if (interrupted()) return -1;
  log.set_stage("hand_clean");
  log.info("hand_clean", "start: finger_sigma=%.2f wrist_sigma=%.2f",
           static_cast<double>(params.finger_sigma), static_cast<double>(params.wrist_sigma));
  t0 = SteadyClock::now();
  if (run_hand_clean(params, working) != 0) return -1;
  log.info("hand_clean", "done elapsed=%lld ms", elapsed_ms(t0));

  if (interrupted()) return -1;
  log.set_stage("replay");
  log.info("replay", "start: hand_wrist_source=%s",
           hand_wrist_source_name(replay.hand_wrist_source));
  t0 = SteadyClock::now();
  if (run_replay(working, replay, result.post, &result.skipped_calibration_frames) != 0) return -1;
  log.info("replay", "done: %d rows x %d floats, skipped_calibration_frames=%d elapsed=%lld ms",
           static_cast<int>(result.post.rows()), result.post.fpf,
           result.skipped_calibration_frames, elapsed_ms(t0));

  if (interrupted()) return -1;
  log.set_stage("foot_solve");
  log.info("foot_solve",
           "start: contact_viterbi_tau=%.2f contact_min_frames=%d contact_blend_s=%.2f",
           static_cast<double>(params.contact_viterbi_tau), params.contact_min_frames,
           static_cast<double>(params.contact_blend_s));
  t0 = SteadyClock::now();
  {
    // From here on only the contact probabilities of the working stream are read: let the rest
    // of it go before the foot solve and the twist guard add their working memory.
    const ContactTrack contacts = contact_track(working);
    // contact_track has to run before this reset, and nothing below may read working again. The
    // enclosing block also ends the lifetime of contacts before the twist guard starts.
    working = MotionStream{};
    if (run_foot_solve(contacts, params, result.post, &result.foot) != 0) return -1;
  }
  log.info("foot_solve", "done: intervals=%d adjusted_rows=%d elapsed=%lld ms",
           static_cast<int>(result.foot.intervals), static_cast<int>(result.foot.adjusted_rows),
           elapsed_ms(t0));

  if (interrupted()) return -1;
  log.set_stage("twist_guard");
  log.info("twist_guard", "start: spin_sweep_deg=%.1f spin_close_deg=%.1f flip_rate_deg_s=%.1f",
           static_cast<double>(params.spin_sweep_deg), static_cast<double>(params.spin_close_deg),
           static_cast<double>(params.flip_rate_deg_s));
  t0 = SteadyClock::now();
  // This takes raw because working is empty by now, and the guard looks up hand tracking there by
  // frame id. On failure result.twist keeps its previous value.
  if (run_twist_guard(raw, params, result.post, result.twist) != 0) return -1;
  log.info("twist_guard",
           "done: passes=%d spin=%zu ease=%zu cleanup=%zu sustained=%zu elapsed=%lld ms",
           static_cast<int>(result.twist.passes), result.twist.spin.size(),
           result.twist.ease.size(), result.twist.cleanup.size(), result.twist.sustained.size(),
           elapsed_ms(t0));

  // Reached only on success. After a failure the log stays on the failing stage; after an
  // interrupt it stays on the stage before, since the check precedes set_stage.
  log.set_stage("cli");
  return 0;
}

}  // namespace clipwright
