#pragma once
// Object selection and the recorder: finds the objects whose entries carry raw motion, selects
// one, and turns its raw motion into the raw MotionStream (one row per distinct frame id, in the
// order recorded, wire frame ids kept).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clipwright/pipeline/motion_stream.h"
#include "clipwright/pipeline/objs_frame_view.h"
#include "clipwright/pipeline/packet_store.h"
#include "clipwright/pipeline/record_source.h"

namespace clipwright {

enum RecorderIssueKind : int32_t { kIssueBadLength = 0, kIssueOutOfOrder = 1 };

struct RecorderIssue {
  int32_t kind = 0;            // RecorderIssueKind
  uint64_t message_index = 0;  // record index in the store
  uint32_t fid = 0;            // the entry's frame id
  uint32_t last_written = 0;   // last frame id written (0 for bad_length)
  uint64_t bytes = 0;          // raw motion length (0 for out_of_order)
};

struct RecorderStats {
  int32_t rows = 0;          // rows appended to the raw stream
  int32_t dup = 0;           // entries repeating the last frame id written
  int32_t out_of_order = 0;  // entries below the last frame id written
  int32_t empty = 0;         // entries of the object without raw motion
  int32_t bad_length = 0;    // raw motion length not a multiple of 4
  std::vector<RecorderIssue> issues;
};

// Obj ids with at least one non-empty raw motion entry, ascending, without duplicates.
void collect_raw_motion_objs(const std::vector<ObjsFrameView>& views,
                             std::vector<uint32_t>& candidates);

// Chooses the object: the requested one when it is a candidate, else the only candidate.
// Returns 0, or -1 after report_error().
int select_obj(const std::vector<uint32_t>& candidates, std::optional<uint32_t> requested,
               uint32_t& selected);

// Builds the raw stream (fpf 672) of obj_id. views[i] must be the decoding of record i. The rows
// are found from the views first and their bytes then copied from records into a stream
// allocated once. Returns 0, or -1 after report_error() (bad width, no rows, views/messages
// mismatch, bytes that cannot be read back) or an interrupt.
int build_raw_stream(const RecordSource& records, const std::vector<ObjsFrameView>& views,
                     uint32_t obj_id, MotionStream& raw, RecorderStats& stats);
// The same over a message list in memory.
int build_raw_stream(const MessageList& messages, const std::vector<ObjsFrameView>& views,
                     uint32_t obj_id, MotionStream& raw, RecorderStats& stats);

// Candidate ids in decimal joined by ", " (for log lines and the repair log).
std::string join_ids(const std::vector<uint32_t>& ids);

}  // namespace clipwright
