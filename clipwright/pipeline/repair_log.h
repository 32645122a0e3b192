#pragma once
// The repair log: a small JSON document with a fixed layout, written from text templates as the
// last file of a successful run. Its keys and their order are read by the application.

#include <cstdint>
#include <string>
#include <vector>

#include "clipwright/pipeline/foot_solve.h"
#include "clipwright/pipeline/recorder.h"
#include "clipwright/pipeline/run_log.h"
#include "clipwright/pipeline/splice.h"
#include "clipwright/pipeline/twist_guard.h"

namespace clipwright {

inline constexpr const char* kPipelineVersion = "clipwright/1.1.0-vqz";

struct RepairLogCounts {
  int32_t input_frames = 0;                // raw rows
  int32_t skipped_calibration_frames = 0;  // raw rows skipped by the replay
  int32_t output_rows = 0;                 // post rows
};

// The packets-mode block of the document (ends with ",\n").
std::string build_packets_block(size_t messages, uint32_t obj_id,
                                const std::vector<uint32_t>& candidates,
                                const RecorderStats& recorder, const SpliceStats& splice);

// Appends `  "name": [...]` for events; with_sweep adds "sweep" (one decimal) and "k360".
void append_event_list(std::string& document, const char* name,
                       const std::vector<TwistEvent>& events, bool with_sweep);

// The whole document text.
std::string build_repair_log(int32_t hand_wrist_source, const FootSolveResult& foot,
                             const TwistGuardResult& twist, const RepairLogCounts& counts,
                             const std::string& packets_block);

// Writes the document to path, which appears only when complete (output_file.h). Errors go
// through log.error under "output" ("open failed", "repair-log write failed"; nothing more for
// an interrupt, already reported). Returns 0 or -1.
int write_repair_log(const std::string& path, int32_t hand_wrist_source,
                     const FootSolveResult& foot, const TwistGuardResult& twist,
                     const RepairLogCounts& counts, const std::string& packets_block,
                     RunLog& log);

}  // namespace clipwright
