/*
 * Decodes a record on two levels: the outer walk takes the frame numbers and hands each field 6
 * range to decode_entry, which notes where the motion payloads lie. Offsets count from the start
 * of the record on both levels, so a view is of use only together with the bytes it was decoded
 * from. A failure on either level travels up in one DecodeFailure, which decode_objs_frame turns
 * into a report with the record's index.
 */
#include "clipwright/pipeline/objs_frame_view.h"

#include "clipwright/pipeline/run_log.h"
#include "clipwright/pipeline/wire_field.h"

namespace clipwright {
namespace {

constexpr uint64_t kMaxU32 = 0xffffffffull;

// Returns false so that callers can fill failure and leave in one statement. It keeps the pointer
// why, not a copy; the callers pass string literals, which stay valid.
bool fail(DecodeFailure& failure, size_t position, const char* why) {
  failure.position = position;
  failure.why = why;
  return false;
}

// Using end as the read limit keeps a nested field from running into the bytes after the entry.
// Fields with other numbers or wire types are skipped, and of a repeated field the last one wins.
bool decode_entry(const uint8_t* bytes, size_t begin, size_t end, ObjEntryView& entry,
                  DecodeFailure& failure) {
  size_t pos = begin;
  while (pos < end) {
    WireField f;
    if (!read_wire_field(bytes, end, pos, f))
      return fail(failure, pos, "truncated ObjEntry field or unsupported wire type");
    if (f.field == 1 && f.wire_type == 0) {
      if (f.value > kMaxU32) return fail(failure, pos, "obj_id varint out of uint32 range");
      entry.obj_id = static_cast<uint32_t>(f.value);
    } else if (f.field == 5 && f.wire_type == 0) {
      entry.flag = f.value != 0;
    } else if (f.field == 9 && f.wire_type == 2) {
      // Inside a record of at most kMaxRecordBytes (checked by the caller), so 32 bits hold them.
      entry.has_motion = true;
      entry.motion_offset = static_cast<uint32_t>(f.offset);
      entry.motion_length = static_cast<uint32_t>(f.length);
    } else if (f.field == 16 && f.wire_type == 2) {
      // An empty field 16 ends up the same as an absent one, whereas has_motion tells the two
      // apart for field 9.
      entry.raw_motion_offset = static_cast<uint32_t>(f.offset);
      entry.raw_motion_length = static_cast<uint32_t>(f.length);
    }
  }
  return true;
}

// ObjEntry fields at the top level of the record, counted up to the first field that cannot be
// read (the decoding reports it).
size_t count_entries(const uint8_t* bytes, size_t n) {
  size_t count = 0;
  size_t pos = 0;
  WireField f;
  while (pos < n && read_wire_field(bytes, n, pos, f)) {
    // Has to match the field 6 test of the decoding: counting fewer would make the list outgrow
    // its reservation and end up with spare capacity.
    if (f.field == 6 && f.wire_type == 2) ++count;
  }
  return count;
}

}  // namespace

bool decode_objs_frame_bytes(std::span<const uint8_t> record, ObjsFrameView& view,
                             DecodeFailure& failure) {
  // Reset first, because a record may lack these fields and a reused view would then show the
  // previous record's numbers.
  view.frame_id = 0;
  view.sub_frame_index = 0;
  std::vector<ObjEntryView>().swap(view.entries);  // drop the capacity of an earlier decode
  const uint8_t* bytes = record.data();
  const size_t n = record.size();
  if (n > kMaxRecordBytes) return fail(failure, 0, "record longer than 64 MiB");
  // Sized exactly: a growing list would hold up to twice the memory its entries need.
  view.entries.reserve(count_entries(bytes, n));
  size_t pos = 0;
  while (pos < n) {
    WireField f;
    if (!read_wire_field(bytes, n, pos, f))
      return fail(failure, pos, "truncated field or unsupported wire type");
    if (f.field == 1 && f.wire_type == 0) {
      if (f.value > kMaxU32) return fail(failure, pos, "frame_id varint out of uint32 range");
      view.frame_id = static_cast<uint32_t>(f.value);
    } else if (f.field == 4 && f.wire_type == 0) {
      if (f.value > kMaxU32)
        return fail(failure, pos, "sub_frame_index varint out of uint32 range");
      view.sub_frame_index = static_cast<uint32_t>(f.value);
    } else if (f.field == 6 && f.wire_type == 2) {
      ObjEntryView entry;
      // read_wire_field guarantees offset + length <= n.
      const size_t begin = static_cast<size_t>(f.offset);
      if (!decode_entry(bytes, begin, begin + static_cast<size_t>(f.length), entry, failure))
        return false;
      view.entries.push_back(entry);
    }
  }
  return true;
}

int report_decode_failure(size_t index, const DecodeFailure& failure) {
  report_error("[clipwright] packets: malformed message %zu at byte %zu (%s)\n", index,
               failure.position, failure.why);
  return -1;
}

int decode_objs_frame(const Message& record, size_t index, ObjsFrameView& view) {
  DecodeFailure failure;
  if (!decode_objs_frame_bytes(record, view, failure)) return report_decode_failure(index, failure);
  return 0;
}

int decode_all_messages(const MessageList& messages, std::vector<ObjsFrameView>& views) {
  views = std::vector<ObjsFrameView>(messages.size());  // exactly one view per record
  for (size_t i = 0; i < messages.size(); ++i)
    if (decode_objs_frame(messages[i], i, views[i]) != 0) return -1;
  return 0;
}

// Counts capacity, not size, as unused slots take memory too.
size_t decoded_view_bytes(const std::vector<ObjsFrameView>& views) {
  size_t bytes = views.capacity() * sizeof(ObjsFrameView);
  for (const ObjsFrameView& view : views) bytes += view.entries.capacity() * sizeof(ObjEntryView);
  return bytes;
}

}  // namespace clipwright
