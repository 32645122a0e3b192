#pragma once
// Writes the post rows of the selected object over the motion bytes (ObjEntry field 9) of the
// recorded messages they belong to, in place: no record changes size, no other field changes.

#include <cstdint>
#include <vector>

#include "clipwright/pipeline/motion_stream.h"
#include "clipwright/pipeline/objs_frame_view.h"
#include "clipwright/pipeline/packet_store.h"

namespace clipwright {

struct SpliceStats {
  int32_t spliced = 0;               // messages where at least one entry received a post row
  int32_t verbatim = 0;              // messages left unchanged
  int32_t rows_without_message = 0;  // post rows no message received
  int32_t motion_without_row = 0;    // flagged entries of the object without a post row
};

// The post row of (frame id, sub_frame_index) is the sub_frame_index-th row of that frame id.
// post: fpf 989, fids non-decreasing. views[i] must be the decoding of messages[i].
// Returns 0, or -1 after report_error(); on failure messages spliced so far stay changed.
int splice_post_rows(const MotionStream& post, MessageList& messages, uint32_t obj_id,
                     const std::vector<ObjsFrameView>& views, SpliceStats& stats);

}  // namespace clipwright
