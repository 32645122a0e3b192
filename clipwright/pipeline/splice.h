#pragma once
// Writes the post rows of the selected object over the motion bytes (ObjEntry field 9) of the
// recorded messages they belong to: no record changes size, no other field changes. The splice is
// planned from the views alone (which row goes where, and the counts); the plan is then applied to
// a message list in memory, or carried out while the input store file is copied to the output
// store, so that the messages never need to be held.

#include <cstdint>
#include <string>
#include <vector>

#include "clipwright/pipeline/input_store.h"
#include "clipwright/pipeline/motion_stream.h"
#include "clipwright/pipeline/objs_frame_view.h"
#include "clipwright/pipeline/packet_store.h"
#include "clipwright/pipeline/record_source.h"

namespace clipwright {

struct SpliceStats {
  int32_t spliced = 0;               // messages where at least one entry received a post row
  int32_t verbatim = 0;              // messages left unchanged
  int32_t rows_without_message = 0;  // post rows no message received
  int32_t motion_without_row = 0;    // flagged entries of the object without a post row
};

// One post row written over one entry's motion bytes. Patches of a plan are in record order, and
// within a record in entry order, so their byte ranges rise and never overlap.
struct SplicePatch {
  size_t record = 0;
  uint32_t offset = 0;  // of the motion bytes, from the start of the record
  uint32_t row = 0;     // post row
};

// The post row of (frame id, sub_frame_index) is the sub_frame_index-th row of that frame id.
// post: fpf 989, fids non-decreasing. views[i] must be the decoding of record i.
// Returns 0, or -1 after report_error() (bad post stream, rows not fid-sorted, an entry whose
// motion is not 989 floats).
int plan_splice(const MotionStream& post, const RecordSource& records, uint32_t obj_id,
                const std::vector<ObjsFrameView>& views, SpliceStats& stats,
                std::vector<SplicePatch>& patches);

// plan_splice and the patches written into messages in place. On failure the messages are
// unchanged.
int splice_post_rows(const MotionStream& post, MessageList& messages, uint32_t obj_id,
                     const std::vector<ObjsFrameView>& views, SpliceStats& stats);

// Writes the output store at out_path: the input store's bytes in order with every patch's post
// row in place, which is what write_packet_store of the spliced messages gives. The file appears
// under out_path only when complete (output_file.h). Returns 0, or -1 after report_error() ("open
// failed", "short write", "short read" of the input) or an interrupt.
int write_spliced_store(const InputStore& input, const std::vector<SplicePatch>& patches,
                        const MotionStream& post, const std::string& out_path);

}  // namespace clipwright
