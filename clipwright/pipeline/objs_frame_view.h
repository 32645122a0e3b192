#pragma once
// Decoded views into the recorded ObjsFrame messages: only the fields the recorder and the splice
// need, as offsets and lengths into each record's bytes (nothing is copied or converted).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "clipwright/pipeline/packet_store.h"

namespace clipwright {

// Offsets and lengths are 32-bit: a record is at most kMaxRecordBytes (64 MiB) long, and keeping
// the entry small bounds the memory of a record made of many tiny entries.
struct ObjEntryView {
  uint32_t obj_id = 0;              // ObjEntry field 1
  bool flag = false;                // ObjEntry field 5 != 0
  bool has_motion = false;          // field 9 was present
  uint32_t motion_offset = 0;       // field 9 payload, from the start of the record
  uint32_t motion_length = 0;
  uint32_t raw_motion_offset = 0;   // field 16 payload; length 0 means no raw motion
  uint32_t raw_motion_length = 0;
};
static_assert(sizeof(ObjEntryView) <= 24, "one entry view per ObjEntry of every record");

// ObjEntry fields (field 6) accepted in one record. A tracked take has a handful of objects per
// frame; a record of thousands of (possibly empty) entries is refused as malformed instead of
// being expanded into views many times its size.
inline constexpr size_t kMaxEntriesPerRecord = 1024;

struct ObjsFrameView {
  uint32_t frame_id = 0;            // ObjsFrame field 1
  uint32_t sub_frame_index = 0;     // ObjsFrame field 4
  std::vector<ObjEntryView> entries;  // one per field 6, in record order
};

// Decodes record (index i, for messages) into view. Every offset it stores lies inside the
// record. Returns 0, or -1 after report_error() for a malformed record, one longer than
// kMaxRecordBytes or one with more than kMaxEntriesPerRecord entries.
int decode_objs_frame(const Message& record, size_t index, ObjsFrameView& view);

// One view per record, in record order; stops at the first malformed record (-1).
int decode_all_messages(const MessageList& messages, std::vector<ObjsFrameView>& views);

}  // namespace clipwright
