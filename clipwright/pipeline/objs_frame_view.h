#pragma once
// Decoded views into the recorded ObjsFrame messages: only the fields the recorder and the splice
// need, as offsets and lengths into each record's bytes (nothing is copied or converted).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "clipwright/pipeline/packet_store.h"

namespace clipwright {

struct ObjEntryView {
  uint32_t obj_id = 0;              // ObjEntry field 1
  bool flag = false;                // ObjEntry field 5 != 0
  bool has_motion = false;          // field 9 was present
  uint64_t motion_offset = 0;       // field 9 payload, from the start of the record
  uint64_t motion_length = 0;
  uint64_t raw_motion_offset = 0;   // field 16 payload; length 0 means no raw motion
  uint64_t raw_motion_length = 0;
};

struct ObjsFrameView {
  uint32_t frame_id = 0;            // ObjsFrame field 1
  uint32_t sub_frame_index = 0;     // ObjsFrame field 4
  std::vector<ObjEntryView> entries;  // one per field 6, in record order
};

// Decodes record (index i, for messages) into view. Every offset it stores lies inside the
// record. Returns 0, or -1 after report_error() for a malformed record.
int decode_objs_frame(const Message& record, size_t index, ObjsFrameView& view);

// One view per record, in record order; stops at the first malformed record (-1).
int decode_all_messages(const MessageList& messages, std::vector<ObjsFrameView>& views);

}  // namespace clipwright
