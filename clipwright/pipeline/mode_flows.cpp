/*
 * Runs a whole job in one of two modes, from input through the shared run_stages to the output
 * files. Packets mode scans a store, selects one object, builds its raw stream and splices the
 * processed rows into a copy of the store; the other mode loads and saves stream files directly.
 * Both remove an old repair log first and write the new one after the other outputs. Each step
 * that fails ends the run with -1.
 */
#include "clipwright/pipeline/mode_flows.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "clipwright/pipeline/input_store.h"
#include "clipwright/pipeline/objs_frame_view.h"
#include "clipwright/pipeline/path_utils.h"
#include "clipwright/pipeline/pipeline_result.h"
#include "clipwright/pipeline/recorder.h"
#include "clipwright/pipeline/repair_log.h"
#include "clipwright/pipeline/run_stages.h"
#include "clipwright/pipeline/splice.h"
#include "clipwright/pipeline/stream_file.h"

namespace clipwright {
namespace {

constexpr size_t kMaxLoggedIssues = 20;

// Removes a repair log left by an earlier run, unless it is the input itself.
int remove_stale_repair_log(const std::string& repair_path, const std::string& in_path,
                            RunLog& log) {
  // Deleting the file here would destroy the input before it is read.
  if (repair_path == in_path) return 0;
  if (std::remove(repair_path.c_str()) == 0) {
    log.info("output", "removed stale repair log %s", repair_path.c_str());
    return 0;
  }
  // No old log is the usual case. Any other error stops the run, since the old file would stay and
  // could pass for this run's result.
  if (errno == ENOENT) return 0;
  log.error("output", "[clipwright] cannot remove stale repair log: %s", repair_path.c_str());
  return -1;
}

void log_recorder_issues(RunLog& log, const RecorderStats& stats) {
  // With 25 issues, the first 20 are logged one by one and a last line says 5 more.
  const size_t shown = std::min(stats.issues.size(), kMaxLoggedIssues);
  for (size_t k = 0; k < shown; ++k) {
    const RecorderIssue& issue = stats.issues[k];
    if (issue.kind == kIssueOutOfOrder)
      log.warn("recorder", "[clipwright] recorder: out_of_order message %zu fid %u (last written %u)",
               static_cast<size_t>(issue.message_index), issue.fid, issue.last_written);
    else
      log.warn("recorder", "[clipwright] recorder: bad_length message %zu fid %u (%zu bytes)",
               static_cast<size_t>(issue.message_index), issue.fid,
               static_cast<size_t>(issue.bytes));
  }
  if (stats.issues.size() > kMaxLoggedIssues)
    log.warn("recorder", "[clipwright] recorder: ... %zu more", stats.issues.size() - shown);
}

// Saves a stream under a stem and logs the two files that make it up; nothing is logged as written
// if saving fails.
int save_and_log(RunLog& log, const std::string& stem, const MotionStream& stream) {
  if (save_stream(stem, stream) != 0) return -1;
  log_written_file(log, stem + ".f32");
  log_written_file(log, stem + ".fids");
  return 0;
}

// A packets-mode stem that is empty or ends in a separator names no output file.
bool names_a_file(const std::string& stem) {
  return !stem.empty() && stem.back() != '/' && stem.back() != '\\';
}

}  // namespace

void log_written_file(RunLog& log, const std::string& path) {
  log.info("output", "wrote %s (%lld bytes)", path.c_str(),
           static_cast<long long>(file_size(path)));
}

// An empty result means that the packets-mode output path names no file, which run_packets_mode
// refuses before touching anything.
std::string repair_log_path(const CliOptions& options) {
  if (!options.packets) return options.out_path + ".repair.json";
  const std::string stem = packets_output_stem(options.out_path);
  return names_a_file(stem) ? stem + ".repair.json" : std::string();
}

int run_packets_mode(const CliOptions& options, const StageParams& params, RunLog& log) {
  const std::string& in_path = options.in_path;
  const std::string& out_path = options.out_path;
  const std::string repair_path = repair_log_path(options);
  if (repair_path.empty()) {
    log.error("cli", "[clipwright] output path needs a file name: %s", out_path.c_str());
    return -1;
  }
  // Done before the input is read, so that a failure in a later step does not leave the old log
  // beside the output.
  if (remove_stale_repair_log(repair_path, in_path, log) != 0) return -1;

  log.set_stage("packets");
  const auto read_start = std::chrono::steady_clock::now();
  // The store is read in one streaming pass that keeps the decoded views and the records' places
  // in the file, not the records: the recorder reads the raw motion back and the output store is
  // copied from the file with the post rows spliced in.
  InputStore input;
  // Fails only for a store that cannot be read through; records that do not decode are reported by
  // check_decoded further down, after the size and timing have been logged.
  if (input.scan(in_path) != 0) return -1;
  const long long read_ms = static_cast<long long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                            read_start)
          .count());
  const size_t message_count = input.size();
  log.info("packets", "store read: %zu messages, %lld bytes elapsed=%lld ms", message_count,
           static_cast<long long>(input.file_size()), read_ms);

  if (input.check_decoded() != 0) return -1;
  const std::vector<ObjsFrameView>& views = input.views();
  log.info("packets", "decoded %zu messages", message_count);

  std::vector<uint32_t> candidates;
  collect_raw_motion_objs(views, candidates);
  log.info("packets", "objs with raw_motion: [%s]%s", join_ids(candidates).c_str(),
           options.obj_given ? "" : " (auto-select)");
  // An empty optional asks select_obj to choose among the candidates itself. The selected id then
  // decides which entries are recorded and spliced.
  uint32_t obj = 0;
  if (select_obj(candidates, options.obj_given ? std::optional<uint32_t>(options.obj_id)
                                                : std::nullopt,
                 obj) != 0)
    return -1;
  log.info("packets", "selected obj %u", obj);

  log.set_stage("recorder");
  MotionStream raw;
  RecorderStats recorder;
  // Needs the input as well as the views, because the raw motion is read back from the file.
  if (build_raw_stream(input, views, obj, raw, recorder) != 0) return -1;
  log.info("recorder", "rows=%d dup=%d out_of_order=%d empty=%d bad_length=%d width=%d floats",
           recorder.rows, recorder.dup, recorder.out_of_order, recorder.empty, recorder.bad_length,
           raw.fpf);
  log.info("recorder",
           "dup=%d is expected (the extra sub-frames of a fid repeat raw_motion); empty=%d are "
           "entries without raw_motion (WAITING/ENTERED)",
           recorder.dup, recorder.empty);
  log_recorder_issues(log, recorder);
  log_stream_summary(log, "recorder", raw);

  PipelineResult result;
  if (run_stages(params, raw, options.replay, result, log) != 0) return -1;

  log.set_stage("splice");
  SpliceStats splice;
  std::vector<SplicePatch> patches;
  // Only plans the patches; the output store is written later, from the input file, these patches
  // and the post rows.
  if (plan_splice(result.post, input, obj, views, splice, patches) != 0) return -1;
  // Widened to 64 bits so that the multiplications below cannot overflow.
  const int64_t post_rows = static_cast<int64_t>(result.post.rows());
  // Rows without a message are tolerated up to 3 percent of the output, compared in whole numbers:
  // of 1000 rows, 30 still log as info and 31 give a warning. A single motion entry without a row
  // is enough for the warning.
  if (splice.motion_without_row <= 0 &&
      100 * static_cast<int64_t>(splice.rows_without_message) <= 3 * post_rows)
    log.info("splice", "spliced=%d verbatim=%d rows_without_message=%d motion_without_row=%d",
             splice.spliced, splice.verbatim, splice.rows_without_message,
             splice.motion_without_row);
  else
    log.warn("splice",
             "[clipwright] splice: spliced=%d verbatim=%d rows_without_message=%d "
             "motion_without_row=%d (check the recording: motion entries without a post row keep "
             "their live motion)",
             splice.spliced, splice.verbatim, splice.rows_without_message,
             splice.motion_without_row);

  log.set_stage("output");
  // The input must still be open here, as the store is copied from it.
  if (write_spliced_store(input, patches, result.post, out_path) != 0) return -1;
  log_written_file(log, out_path);
  if (options.no_tqrx) {
    log.info("output", "TQRX dumps skipped (--no-tqrx)");
  } else {
    // The dumps have fixed names in the directory of the output store, so two runs that write to
    // the same directory share them.
    const std::string dir = parent_dir(out_path);
    if (save_and_log(log, dir + "raw_motion", raw) != 0) return -1;
    if (save_and_log(log, dir + "post_motion", result.post) != 0) return -1;
  }
  const std::string block = build_packets_block(message_count, obj, candidates, recorder, splice);
  const RepairLogCounts counts{static_cast<int32_t>(raw.rows()),
                               result.skipped_calibration_frames,
                               static_cast<int32_t>(result.post.rows())};
  // Comes after the store and the dumps, so a failure in either returns before a new repair log is
  // written.
  if (write_repair_log(repair_path, options.replay.hand_wrist_source, result.foot, result.twist,
                       counts, block, log) != 0)
    return -1;

  log.set_stage("cli");
  // The result line goes to stdout and is printed only once every output has been written. The log
  // gets a shorter summary of its own.
  std::printf(
      "[clipwright] %s: %d messages, obj %u: %d raw frames -> %d rows, %d spliced / %d verbatim, "
      "%d contact intervals, twist guard spin=%zu ease=%zu cleanup=%zu (%s)\n",
      in_path.c_str(), static_cast<int>(message_count), obj, counts.input_frames,
      counts.output_rows, splice.spliced, splice.verbatim,
      static_cast<int>(result.foot.intervals), result.twist.spin.size(),
      result.twist.ease.size(), result.twist.cleanup.size(), kPipelineVersion);
  std::fflush(stdout);
  log.info("cli", "summary: %d messages, obj %u: %d raw frames -> %d rows, %d spliced / %d verbatim",
           static_cast<int>(message_count), obj, counts.input_frames, counts.output_rows,
           splice.spliced, splice.verbatim);
  return 0;
}

// The short path for a stream already on disk: no scan, object selection or splice, only loading,
// the shared stages and saving. in_path and out_path are stems, to which .f32 and .fids are added.
int run_tqrx_mode(const CliOptions& options, const StageParams& params, RunLog& log) {
  const std::string& in_path = options.in_path;
  const std::string& out_path = options.out_path;
  // As in packets mode, a repair log from an earlier run must not survive a run that fails.
  const std::string repair_path = repair_log_path(options);
  if (remove_stale_repair_log(repair_path, in_path, log) != 0) return -1;

  MotionStream raw;
  // The expected row width is passed in, as the stages work on raw rows of kRawFloatsPerFrame
  // floats.
  if (load_stream(in_path, kRawFloatsPerFrame, raw) != 0) return -1;
  log.info("cli", "loaded %s.{f32,fids} (%lld + %lld bytes)", in_path.c_str(),
           static_cast<long long>(file_size(in_path + ".f32")),
           static_cast<long long>(file_size(in_path + ".fids")));
  log_stream_summary(log, "cli", raw);

  PipelineResult result;
  if (run_stages(params, raw, options.replay, result, log) != 0) return -1;

  log.set_stage("output");
  if (save_and_log(log, out_path, result.post) != 0) return -1;
  const RepairLogCounts counts{static_cast<int32_t>(raw.rows()),
                               result.skipped_calibration_frames,
                               static_cast<int32_t>(result.post.rows())};
  // The empty string takes the place of the packets block, since there are no messages to describe
  // in this mode.
  if (write_repair_log(repair_path, options.replay.hand_wrist_source, result.foot, result.twist,
                       counts, std::string(), log) != 0)
    return -1;

  log.set_stage("cli");
  std::printf(
      "[clipwright] %s: %d raw frames -> %d rows, %d contact intervals, twist guard spin=%zu "
      "ease=%zu cleanup=%zu (%s)\n",
      in_path.c_str(), counts.input_frames, counts.output_rows,
      static_cast<int>(result.foot.intervals), result.twist.spin.size(),
      result.twist.ease.size(), result.twist.cleanup.size(), kPipelineVersion);
  std::fflush(stdout);
  log.info("cli", "summary: %d raw frames -> %d rows, %d contact intervals", counts.input_frames,
           counts.output_rows, static_cast<int>(result.foot.intervals));
  return 0;
}

}  // namespace clipwright
