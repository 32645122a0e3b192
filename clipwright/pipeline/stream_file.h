#pragma once
// TQRX stream file pairs: stem + ".f32" ("TQRX", int32 fpf, uint32 frames, the floats row after
// row) and stem + ".fids" ("TQRX", uint32 count = frames, one uint32 frame id per row), both
// little-endian. The frame ids are part of the format: a pair without its ".fids" is refused.
// Each file appears under its name only when completely written (output_file.h).

#include <cstdint>
#include <string>

#include "clipwright/pipeline/motion_stream.h"
#include "clipwright/pipeline/run_log.h"

namespace clipwright {

// Writes stream as stem + ".f32" / ".fids". Returns 0, or -1 after report_error().
int save_stream(const std::string& stem, const MotionStream& stream);

// Reads stem + ".f32" / ".fids" into stream; the ".f32" fpf must equal expected_fpf. The declared
// sizes are checked against the file sizes (64-bit) before anything is allocated.
// Returns 0, or -1 after report_error() (stream is then partly filled; discard it).
int load_stream(const std::string& stem, int32_t expected_fpf, MotionStream& stream);

// INFO lines under stage: rows, width, frame-id range and the first 20 segments. Nothing for an
// empty stream.
void log_stream_summary(RunLog& log, const char* stage, const MotionStream& stream);

}  // namespace clipwright
