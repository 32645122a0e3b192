#pragma once
// Hand-written protobuf wire encoding of the recorded tracking messages (`ObjsFrame` with its
// `ObjEntry` list), so the generator needs no protobuf library and controls every byte.

#include <cstdint>
#include <string>
#include <vector>

namespace clipwright::synth {

// Appends base-128 varint / tag / length-delimited fields to a byte string.
void put_varint(std::string& out, uint64_t value);
void put_varint_field(std::string& out, uint32_t field, uint64_t value);
void put_bytes_field(std::string& out, uint32_t field, const void* data, size_t size);

struct EntryRecord {
  uint32_t obj_id = 0;
  uint32_t state = 0;                 // field 4 (enum value)
  bool flag = false;                  // field 5
  std::vector<float> motion;          // field 9, omitted when empty (989 floats when present)
  std::vector<float> raw_motion;      // field 16, omitted when empty (672 floats when present)
};

struct FrameRecord {
  uint32_t frame_id = 0;              // field 1
  uint64_t device_time_us = 0;        // field 2
  uint64_t host_time_us = 0;          // field 3
  uint32_t sub_frame_index = 0;       // field 4
  uint32_t object_count = 0;          // field 5
  std::vector<EntryRecord> entries;   // field 6, in order
};

// Serialises one frame; floats are written little-endian as the wire carries them.
std::string encode_frame(const FrameRecord& frame);

}  // namespace clipwright::synth
