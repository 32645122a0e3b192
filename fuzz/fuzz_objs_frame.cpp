// Entry point for the clipwright ObjsFrame decoder, which reads the wire format by hand. Every
// offset a successful decode stores must lie inside the record, and the views must stay within
// their memory bound. When the protobuf library also accepts the record, both readings must
// agree on the fields the decoder keeps.
#include <cstdint>
#include <string>
#include <vector>

#include "app/tracking/proto/objs_frame.pb.h"
#include "clipwright/pipeline/objs_frame_view.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Require;

namespace {

bool Inside(std::uint64_t offset, std::uint64_t length, std::size_t size) {
  return offset <= size && length <= size - offset;
}

std::string Slice(const clipwright::Message& record, std::uint32_t offset, std::uint32_t length) {
  return std::string(reinterpret_cast<const char*>(record.data()) + offset, length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const clipwright::Message record(data, data + size);
  clipwright::ObjsFrameView view;
  if (clipwright::decode_objs_frame(record, 0, view) != 0) return 0;

  // The views of a one-record store (count, length, record) stay within the memory bound.
  Require(view.entries.capacity() * sizeof(clipwright::ObjEntryView) <=
              clipwright::kMaxViewBytesPerStoreByte * size,
          "entry views larger than the bound");
  for (const clipwright::ObjEntryView& entry : view.entries) {
    Require(Inside(entry.motion_offset, entry.motion_length, size), "motion view outside input");
    Require(Inside(entry.raw_motion_offset, entry.raw_motion_length, size),
            "raw motion view outside input");
    Require(entry.has_motion || entry.motion_length == 0, "motion length without motion");
  }

  // decode_all_messages must give the same view for the same record.
  std::vector<clipwright::ObjsFrameView> all;
  Require(clipwright::decode_all_messages({record}, all) == 0 && all.size() == 1,
          "record decodes alone but not in a list");
  Require(all[0].frame_id == view.frame_id && all[0].entries.size() == view.entries.size(),
          "list decode differs");
  Require(clipwright::decoded_view_bytes(all) <= clipwright::kMaxViewBytesPerStoreByte * (size + 8),
          "views larger than the bound");

  appweave::link::ObjsFrame frame;
  if (!frame.ParseFromArray(data, static_cast<int>(size))) return 0;
  Require(frame.frame_id() == view.frame_id, "frame_id differs from protobuf");
  Require(frame.sub_frame_index() == view.sub_frame_index, "sub_frame_index differs");
  Require(static_cast<std::size_t>(frame.objs_size()) == view.entries.size(),
          "entry count differs from protobuf");
  for (int i = 0; i < frame.objs_size(); ++i) {
    const appweave::link::ObjEntry& expected = frame.objs(i);
    const clipwright::ObjEntryView& entry = view.entries[static_cast<std::size_t>(i)];
    Require(expected.obj_id() == entry.obj_id, "obj_id differs from protobuf");
    Require(expected.has_motion() == entry.flag, "flag differs from protobuf");
    Require(expected.motion() == Slice(record, entry.motion_offset, entry.motion_length),
            "motion bytes differ from protobuf");
    Require(expected.raw_motion() ==
                Slice(record, entry.raw_motion_offset, entry.raw_motion_length),
            "raw motion bytes differ from protobuf");
  }
  return 0;
}
