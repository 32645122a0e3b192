#pragma once
// The two flows of a clipwright run after the command line was accepted.
// Packets mode: read and decode the store, select the object, build its raw stream, run the
// stages, splice the post rows back, write the store, the stream dumps and the repair log.
// TQRX mode: load a raw stream pair, run the stages, write the post pair and the repair log.
// Both remove a stale repair log first, so a failed run never leaves one behind; the repair log
// is always the last file written. Every output appears under its name only when complete
// (output_file.h); an interrupted run fails like any other (interrupt.h). On success exactly one
// summary line goes to standard output.
// Memory: the input store is read in passes, never held (input_store.h); a packets-mode run holds
// the raw stream, its working copy until the replay is done, and the post stream.

#include <string>

#include "clipwright/pipeline/cli_options.h"
#include "clipwright/pipeline/run_log.h"
#include "clipwright/pipeline/stage_params.h"

namespace clipwright {

// Each returns 0 on success and -1 on failure (already reported through the run log).
int run_packets_mode(const CliOptions& options, const StageParams& params, RunLog& log);
int run_tqrx_mode(const CliOptions& options, const StageParams& params, RunLog& log);

// The repair-log path of the run: the packets-mode stem + ".repair.json", or out_path +
// ".repair.json" in TQRX mode; "" when the packets-mode output path names no file.
std::string repair_log_path(const CliOptions& options);

// INFO "wrote %s (%lld bytes)" under "output" with the file's size.
void log_written_file(RunLog& log, const std::string& path);

}  // namespace clipwright
