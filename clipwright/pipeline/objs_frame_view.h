#pragma once
// Decoded views into the recorded ObjsFrame messages: only the fields the recorder and the splice
// need, as offsets and lengths into each record's bytes (nothing is copied or converted).

#include <cstddef>
#include <cstdint>
#include <span>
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

struct ObjsFrameView {
  uint32_t frame_id = 0;            // ObjsFrame field 1
  uint32_t sub_frame_index = 0;     // ObjsFrame field 4
  std::vector<ObjEntryView> entries;  // one per field 6, in record order, allocated to fit
};

// The decoded views of a packet store take at most this many bytes per byte of the store, however
// its records are made up: an entry view stands for an ObjEntry field of at least 2 bytes (tag and
// length), a frame view for a record of at least its 4-byte length, and every entry list is
// allocated to its exact size. Any number of entries per record is accepted.
inline constexpr size_t kMaxViewBytesPerStoreByte = 12;
static_assert(sizeof(ObjEntryView) <= 2 * kMaxViewBytesPerStoreByte, "entry view per 2 bytes");
static_assert(sizeof(ObjsFrameView) <= 4 * kMaxViewBytesPerStoreByte, "frame view per 4 bytes");

// Where and why a record failed to decode ("truncated field or unsupported wire type", ...).
struct DecodeFailure {
  size_t position = 0;  // read position, from the start of the record
  const char* why = "";
};

// Decodes one record's bytes into view without reporting: false with failure filled for a
// malformed record or one longer than kMaxRecordBytes. Offsets as for decode_objs_frame.
bool decode_objs_frame_bytes(std::span<const uint8_t> record, ObjsFrameView& view,
                             DecodeFailure& failure);
// Reports "[clipwright] packets: malformed message %zu at byte %zu (%s)" for record index.
// Returns -1.
int report_decode_failure(size_t index, const DecodeFailure& failure);

// Decodes record (index i, for messages) into view. Every offset it stores lies inside the
// record; view.entries holds no spare capacity. Returns 0, or -1 after report_error() for a
// malformed record or one longer than kMaxRecordBytes.
int decode_objs_frame(const Message& record, size_t index, ObjsFrameView& view);

// One view per record, in record order; stops at the first malformed record (-1).
int decode_all_messages(const MessageList& messages, std::vector<ObjsFrameView>& views);

// Bytes the views occupy as allocated: the list itself and every entry list.
size_t decoded_view_bytes(const std::vector<ObjsFrameView>& views);

}  // namespace clipwright
