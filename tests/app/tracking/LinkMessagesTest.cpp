// Wire form of the tracking link's messages: the bytes each edge case must produce, and that
// unknown fields and unknown enum numbers survive a parse and serialise round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/tracking/proto/camera_image.pb.h"
#include "app/tracking/proto/command.pb.h"
#include "app/tracking/proto/data_chunk.pb.h"
#include "app/tracking/proto/header.pb.h"
#include "app/tracking/proto/image_stream_settings.pb.h"
#include "app/tracking/proto/kind_toggle.pb.h"
#include "app/tracking/proto/mode_state.pb.h"
#include "app/tracking/proto/object_list.pb.h"
#include "app/tracking/proto/objs_frame.pb.h"
#include "app/tracking/proto/point_batch.pb.h"
#include "app/tracking/proto/point_cloud.pb.h"

namespace appweave {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Turns the serialised string into unsigned bytes, so that values above 0x7f compare equal to the
// hex literals in the tests whether or not char is signed on the platform.
Bytes Encode(const google::protobuf::MessageLite& message) {
  std::string out = message.SerializeAsString();
  return Bytes(out.begin(), out.end());
}

// The way back from Encode: keeps zero bytes, because the string is built from a range and not
// from a C string.
std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The bytes that open a field on the wire: its number and wire type as a varint.
std::string KeyOf(const google::protobuf::FieldDescriptor& field) {
  using FD = google::protobuf::FieldDescriptor;
  // Wire types used here: 0 for a varint, 2 for a length followed by that many bytes, 5 for four
  // fixed bytes.
  int wireType = 0;
  switch (field.type()) {
    case FD::TYPE_FLOAT:
      wireType = 5;
      break;
    case FD::TYPE_STRING:
    case FD::TYPE_BYTES:
    case FD::TYPE_MESSAGE:
      wireType = 2;
      break;
    default:
      // The integer, bool and enum fields land here. A packed repeated field is one
      // length-delimited block, so part_sizes (field 4) gets 22 where an unpacked field would get
      // 20.
      wireType = field.is_packed() ? 2 : 0;
  }
  // The low three bits hold the wire type and the rest the field number. For raw_motion, field 16
  // of type 2, this is 16 * 8 + 2 = 130.
  std::uint32_t key = (static_cast<std::uint32_t>(field.number()) << 3) |
                      static_cast<std::uint32_t>(wireType);
  std::string out;
  // The longest piece is a space, two hex digits and the terminating zero, four bytes in all.
  char hex[8];
  do {
    // Seven bits go out per byte, lowest first, with 0x80 set while more follow. The key 130
    // leaves 2 in the low bits, giving 82, and then 1, giving 01: the text "82 01". Fields 1 to 15
    // fit in one byte.
    const std::uint32_t byte = (key & 0x7f) | (key > 0x7f ? 0x80 : 0);
    std::snprintf(hex, sizeof hex, "%s%02x", out.empty() ? "" : " ", byte);
    out += hex;
    key >>= 7;
  } while (key != 0);
  return out;
}

// Every message of every schema file, in declaration order, with its fields in declaration order
// as "name type key": the numbers, types and wire keys the link's peers rely on.
TEST(LinkMessagesTest, SchemaDeclaresEveryFieldWithItsNumberTypeAndKey) {
  // Keyed by the schema's file name as the descriptor reports it. Each string is one message and
  // must match character for character, so adding, renaming, renumbering or retyping a field means
  // changing its string here too.
  const std::map<std::string, std::vector<std::string>> expected = {
      {"header.proto", {"MessageHeader: frame_number uint32 08, first_stamp uint64 10, "
                        "second_stamp uint64 18"}},
      {"data_chunk.proto",
       {"DataChunk: timestamp uint64 08, stream_id uint32 10, buffer bytes 1a, index uint32 20",
        "DataChunkEnvelope: header message 0a, body message 12, attachment bytes 1a"}},
      {"image_stream_settings.proto",
       {"ImageStreamSettings: width uint32 08, height uint32 10, channels uint32 18, "
        "target_rate uint32 20, enabled bool 28, device_name string 32, pixel_format uint32 38",
        "ImageStreamSettingsEnvelope: header message 0a, body message 12, data bytes 1a"}},
      {"mode_state.proto",
       {"ModeState: id uint32 08, active bool 10, mode enum 18",
        "ModeStateEnvelope: header message 0a, body message 12, extra bytes 1a"}},
      {"kind_toggle.proto",
       {"KindToggle: kind uint32 08, enabled bool 10",
        "KindToggleEnvelope: header message 0a, body message 12, data bytes 1a"}},
      {"object_list.proto",
       {"Point3: x float 0d, y float 15, z float 1d",
        "TypedPayload: kind uint32 08, data bytes 12",
        "ObjectRecord: id uint32 08, position message 12, payload message 1a",
        "ObjectList: header message 0a, count uint32 10, objects message 1a"}},
      {"command.proto",
       {"CommandRequest: command enum 08, scope enum 10, argument string 1a",
        "CommandReply: success bool 08, detail_text string 12"}},
      {"objs_frame.proto",
       {"ObjsFrame: frame_id uint32 08, source_time uint64 10, send_time uint64 18, "
        "sub_frame_index uint32 20, objs_total uint32 28, objs message 32",
        "ObjEntry: obj_id uint32 08, obj_kind uint32 10, valid bool 18, state enum 20, "
        "has_motion bool 28, position_x float 35, position_y float 3d, position_z float 45, "
        "motion bytes 4a, points bytes 52, contour message 5a, image_keypoints message 62, "
        "group_a message 6a, group_b message 72, detail message 7a, raw_motion bytes 82 01",
        "ImageContour: bbox bytes 0a, point_count uint32 10, contour_points bytes 1a, "
        "part_sizes uint32 22",
        "ImageKeypoints: bbox bytes 0a, keypoints bytes 12",
        "KeypointGroup: group_label uint32 08, is_detected bool 10, is_hidden bool 18, "
        "quality uint32 20, keypoints bytes 2a, anchor_x float 35, anchor_y float 3d, "
        "anchor_z float 45",
        "DetailGroup: is_detected bool 08, is_hidden bool 10, quality uint32 18, score float 25, "
        "weights bytes 2a, landmarks bytes 32, anchor_x float 3d, anchor_y float 45, "
        "anchor_z float 4d"}},
      {"camera_image.proto",
       {"CameraImageFrame: frame_id uint32 08, source_time uint64 10, send_time uint64 18, "
        "width uint32 20, height uint32 28, pixel_format uint32 30, packed_data bytes 3a"}},
      {"point_cloud.proto",
       {"PointCloudFrame: frame_id uint32 08, source_time uint64 10, send_time uint64 18, "
        "point_count uint32 20, point_format uint32 28, scale float 35, packed_data bytes 3a"}},
      {"point_batch.proto",
       {"PointBatchInfo: stride uint32 08, empty bool 10",
        "PointBatch: header message 0a, info message 12, data bytes 1a"}},
  };
  // Each entry is an enum's name and its number of values. Only schemas that declare an enum are
  // listed; the lookup below treats a file without an entry as having none.
  const std::map<std::string, std::vector<std::string>> enums = {
      {"header.proto", {"TriState 3"}},
      {"mode_state.proto", {"OperatingMode 5"}},
      {"command.proto", {"CommandKind 3"}},
      {"objs_frame.proto", {"ObjState 5"}},
  };
  // One message from a file is enough to reach its whole descriptor, and from there every message
  // and enum in it. A new schema file is checked only once it is added here and to the expected
  // map.
  const google::protobuf::FileDescriptor* files[] = {
      link::MessageHeader::descriptor()->file(),   link::DataChunk::descriptor()->file(),
      link::ImageStreamSettings::descriptor()->file(), link::ModeState::descriptor()->file(),
      link::KindToggle::descriptor()->file(),      link::ObjectList::descriptor()->file(),
      link::CommandRequest::descriptor()->file(),  link::ObjsFrame::descriptor()->file(),
      link::CameraImageFrame::descriptor()->file(), link::PointCloudFrame::descriptor()->file(),
      link::PointBatch::descriptor()->file(),
  };
  for (const google::protobuf::FileDescriptor* file : files) {
    SCOPED_TRACE(file->name());
    // The golden encodings below depend on proto3 rules: a plain scalar at its default value is
    // not written, and an enum number without a name is kept.
    EXPECT_EQ(file->syntax(), google::protobuf::FileDescriptor::SYNTAX_PROTO3);
    std::vector<std::string> messages;
    for (int m = 0; m < file->message_type_count(); ++m) {
      const google::protobuf::Descriptor& message = *file->message_type(m);
      // The loop visits top-level messages only, so a nested message or enum would not show up in
      // the compared text. Requiring none keeps the comparison complete.
      EXPECT_EQ(message.nested_type_count(), 0) << message.name();
      EXPECT_EQ(message.enum_type_count(), 0) << message.name();
      std::string text = message.name() + ":";
      for (int f = 0; f < message.field_count(); ++f) {
        const google::protobuf::FieldDescriptor& field = *message.field(f);
        EXPECT_EQ(field.number(), f + 1) << field.full_name();  // consecutive, in order
        // Sub-messages can always tell unset from empty. A scalar can do so only when marked
        // optional or placed in a oneof, and then a set zero would be written, which changes the
        // bytes the peers see.
        EXPECT_FALSE(field.has_presence() && !field.message_type()) << field.full_name();
        EXPECT_EQ(field.containing_oneof(), nullptr) << field.full_name();
        text += std::string(f == 0 ? " " : ", ") + field.name() + " " + field.type_name() + " " +
                KeyOf(field);
      }
      messages.push_back(text);
    }
    // The lookup throws for a file name that is not in the map, so a listed schema without
    // expectations fails the test instead of being passed over.
    EXPECT_EQ(messages, expected.at(file->name()));
    std::vector<std::string> declaredEnums;
    for (int e = 0; e < file->enum_type_count(); ++e) {
      const google::protobuf::EnumDescriptor& type = *file->enum_type(e);
      // The first value is what a reader sees when the field is absent, so it has to be number
      // zero.
      EXPECT_EQ(type.value(0)->number(), 0) << type.name();
      declaredEnums.push_back(type.name() + " " + std::to_string(type.value_count()));
    }
    const auto found = enums.find(file->name());
    EXPECT_EQ(declaredEnums, found == enums.end() ? std::vector<std::string>{} : found->second);
  }
  EXPECT_EQ(link::ObjState_Name(link::TRACKING), "TRACKING");
  EXPECT_EQ(static_cast<int>(link::TRACKING), 3);
  // The repeated fields: objs (entries one by one) and objects; part_sizes is packed.
  EXPECT_TRUE(link::ObjsFrame::descriptor()->FindFieldByName("objs")->is_repeated());
  EXPECT_TRUE(link::ObjectList::descriptor()->FindFieldByName("objects")->is_repeated());
  // Repeated numbers are packed by default in proto3. An unpacked declaration would change the key
  // from 22 to 20 and repeat it before every size.
  EXPECT_TRUE(link::ImageContour::descriptor()->FindFieldByName("part_sizes")->is_packed());
}

TEST(LinkMessagesTest, GoldenEncodings) {
  link::MessageHeader emptyHeader;
  link::DataChunkEnvelope headerOnly;
  // Asking for the mutable sub-message marks it present although nothing is set in it. It is then
  // written as its key and a zero length, 0a 00, where an untouched header would leave no bytes.
  headerOnly.mutable_header();
  link::ObjectRecord atOrigin;
  atOrigin.mutable_position();
  link::CommandRequest request;
  request.set_argument("abc");
  link::CommandReply success;
  success.set_success(true);
  link::ObjectList listWithHeader;
  listWithHeader.mutable_header();
  link::CameraImageFrame onlyImage;
  // The hex escape ends at P, which is not a hex digit, so the literal is the four bytes 89 50 4e
  // 47, matching the length 04 in the expected bytes.
  onlyImage.set_packed_data("\x89PNG");
  link::ObjEntry emptySubMessages;
  // These five fields have the numbers 11 to 15, so their keys run from 11 * 8 + 2 = 0x5a to 15 *
  // 8 + 2 = 0x7a in steps of eight, each followed by a zero length.
  emptySubMessages.mutable_contour();
  emptySubMessages.mutable_image_keypoints();
  emptySubMessages.mutable_group_a();
  emptySubMessages.mutable_group_b();
  emptySubMessages.mutable_detail();
  link::ObjEntry defaults;  // has_motion false, state 0, position 0, empty bytes
  // Setting a scalar to its default leaves no trace on the wire: a receiver cannot tell it from a
  // field never set. The mode, toggle and scale cases below rest on the same rule.
  defaults.set_has_motion(false);
  defaults.set_state(link::WAITING);
  defaults.set_position_x(0.0f);
  link::ModeState inactive;
  inactive.set_active(false);
  link::KindToggle disabled;
  disabled.set_enabled(false);
  link::PointCloudFrame zeroScale;
  zeroScale.set_scale(0.0f);
  link::Point3 origin;

  struct Case {
    const char* name;
    // The rows point at the messages declared above, which have to stay alive and unchanged until
    // the loop has encoded them.
    const google::protobuf::MessageLite* message;
    Bytes expected;
  } cases[] = {
      {"empty header", &emptyHeader, {}},
      {"envelope with empty header", &headerOnly, {0x0a, 0x00}},
      {"object record at origin", &atOrigin, {0x12, 0x00}},
      {"command argument", &request, {0x1a, 0x03, 0x61, 0x62, 0x63}},
      {"reply success", &success, {0x08, 0x01}},
      {"object list header only", &listWithHeader, {0x0a, 0x00}},
      {"camera packed data", &onlyImage, {0x3a, 0x04, 0x89, 'P', 'N', 'G'}},
      {"empty sub-messages",
       &emptySubMessages,
       {0x5a, 0x00, 0x62, 0x00, 0x6a, 0x00, 0x72, 0x00, 0x7a, 0x00}},
      {"default scalars", &defaults, {}},
      {"inactive mode", &inactive, {}},
      {"disabled toggle", &disabled, {}},
      {"zero scale", &zeroScale, {}},
      {"point at origin", &origin, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encode(*c.message), c.expected) << c.name;
  }
}

TEST(LinkMessagesTest, ArrayFieldsOpenWithTheirKeyAndVarintLength) {
  link::ObjEntry entry;
  // The length is 672 * 4 = 2688, which is 21 * 128 with nothing left over, so the varint is 80
  // 15. The zero bytes are still written, since only an empty bytes field counts as default.
  entry.set_raw_motion(std::string(672 * 4, '\0'));
  Bytes raw = Encode(entry);
  // Checked before the iterator arithmetic below, which would run past the end of a shorter
  // buffer.
  ASSERT_GE(raw.size(), 4u);
  EXPECT_EQ(Bytes(raw.begin(), raw.begin() + 4), (Bytes{0x82, 0x01, 0x80, 0x15}));

  link::ObjEntry solved;
  // The length 989 * 4 = 3956 is 30 * 128 + 116. The low part 116 is 0x74 and becomes f4 with the
  // continuation bit, then 30 follows as 1e.
  solved.set_motion(std::string(989 * 4, '\0'));
  Bytes motion = Encode(solved);
  EXPECT_EQ(Bytes(motion.begin(), motion.begin() + 3), (Bytes{0x4a, 0xf4, 0x1e}));

  link::ObjsFrame frame;
  frame.set_frame_id(7);
  // The entry encodes to two bytes, 08 01, so the frame holds its own id, then the key 32, the
  // length 02 and the entry.
  frame.add_objs()->set_obj_id(1);
  Bytes frameBytes = Encode(frame);
  EXPECT_EQ(frameBytes, (Bytes{0x08, 0x07, 0x32, 0x02, 0x08, 0x01}));
  // A repeated field without elements has no key at all, so a frame without entries is just its
  // id.
  link::ObjsFrame noEntries;
  noEntries.set_frame_id(7);
  EXPECT_EQ(Encode(noEntries), (Bytes{0x08, 0x07}));
}

TEST(LinkMessagesTest, PartSizesParsePackedAndUnpackedAlike) {
  // The packed form has one key, 22, and a length of three bytes. The unpacked form repeats the
  // key 20 before each value. Protobuf parsers have to accept both, so a sender may use either.
  const Bytes packed = {0x22, 0x03, 0x02, 0x05, 0x07};
  const Bytes unpacked = {0x20, 0x02, 0x20, 0x05, 0x20, 0x07};
  for (const Bytes& wire : {packed, unpacked}) {
    link::ImageContour contour;
    ASSERT_TRUE(contour.ParseFromString(AsString(wire)));
    ASSERT_EQ(contour.part_sizes_size(), 3);
    EXPECT_EQ(contour.part_sizes(0), 2u);
    EXPECT_EQ(contour.part_sizes(1), 5u);
    EXPECT_EQ(contour.part_sizes(2), 7u);
    EXPECT_EQ(Encode(contour), packed);  // written back packed
  }
}

TEST(LinkMessagesTest, UnknownFieldsAndEnumNumbersSurviveRoundTrip) {
  // Field 4 (varint 5) is unknown to every envelope; it is written back after fields 1 to 3.
  const Bytes envelope = {0x20, 0x05, 0x1a, 0x01, 0x41, 0x0a, 0x00};
  link::KindToggleEnvelope toggle;
  ASSERT_TRUE(toggle.ParseFromString(AsString(envelope)));
  // The input had its known fields out of order. They come back in field order, with the unknown
  // field last and the empty header still present.
  EXPECT_EQ(Encode(toggle), (Bytes{0x0a, 0x00, 0x1a, 0x01, 0x41, 0x20, 0x05}));

  // An OperatingMode number the schema does not declare is kept as that number.
  const Bytes mode = {0x18, 0x09};
  link::ModeState state;
  ASSERT_TRUE(state.ParseFromString(AsString(mode)));
  // Proto3 enums are open, so 9 is stored and returned as it came. Code that switches on the mode
  // therefore has to expect numbers without a name.
  EXPECT_EQ(static_cast<int>(state.mode()), 9);
  EXPECT_EQ(Encode(state), mode);

  // ObjState 7 inside a frame, plus an unknown field 20 in the entry.
  link::ObjsFrame frame;
  // The entry is five bytes long: 20 07 is state 7, and a0 01 01 is field 20 with value 1, as 20 *
  // 8 = 160 takes two varint bytes.
  const Bytes wire = {0x32, 0x05, 0x20, 0x07, 0xa0, 0x01, 0x01};
  ASSERT_TRUE(frame.ParseFromString(AsString(wire)));
  EXPECT_EQ(static_cast<int>(frame.objs(0).state()), 7);
  // The bytes match the input exactly because the unknown field already stood after the known one.
  EXPECT_EQ(Encode(frame), wire);
}

TEST(LinkMessagesTest, IndependentCountAndNanCoordinatesAreKept) {
  link::ObjectList list;
  // The count is a plain field of its own and is not derived from the list. A reader that needs
  // the number of objects present has to ask the list for its size.
  list.set_count(5);
  list.add_objects()->set_id(1);
  link::ObjectList back;
  ASSERT_TRUE(back.ParseFromString(list.SerializeAsString()));
  EXPECT_EQ(back.count(), 5u);
  EXPECT_EQ(back.objects_size(), 1);

  link::Point3 point;
  // NaN is not the default value, so it is written: one key byte and four bytes of float. Only the
  // size and the key are compared, which leaves the exact NaN bit pattern open.
  point.set_x(std::nanf(""));
  Bytes bytes = Encode(point);
  ASSERT_EQ(bytes.size(), 5u);
  EXPECT_EQ(bytes[0], 0x0d);
}

TEST(LinkMessagesTest, PointBatchRoundTripsItsLayoutAndRecords) {
  link::PointBatch batch;
  batch.mutable_header()->set_frame_number(3);
  batch.mutable_info()->set_stride(12);
  batch.mutable_info()->set_empty(true);
  // The explicit length is needed because the data holds a zero byte; built from the literal
  // alone, the string would end after two bytes.
  batch.set_data(std::string("\x01\x02\x00\x04", 4));
  const Bytes wire = {0x0a, 0x02, 0x08, 0x03,              // header { frame_number 3 }
                      0x12, 0x04, 0x08, 0x0c, 0x10, 0x01,  // info { stride 12, empty true }
                      0x1a, 0x04, 0x01, 0x02, 0x00, 0x04}; // data, a zero byte inside
  EXPECT_EQ(Encode(batch), wire);
  link::PointBatch back;
  ASSERT_TRUE(back.ParseFromString(AsString(wire)));
  EXPECT_EQ(back.header().frame_number(), 3u);
  EXPECT_EQ(back.info().stride(), 12u);
  EXPECT_TRUE(back.info().empty());
  EXPECT_EQ(back.data(), std::string("\x01\x02\x00\x04", 4));
  EXPECT_EQ(Encode(back), wire);
  // A batch without its info reads as none: stride 0, not empty.
  link::PointBatch bare;
  ASSERT_TRUE(bare.ParseFromString(AsString({0x1a, 0x00})));
  EXPECT_FALSE(bare.has_info());
  // Reading an absent sub-message returns its default instance and does not create one, so these
  // reads are valid without testing has_info first.
  EXPECT_EQ(bare.info().stride(), 0u);
  EXPECT_FALSE(bare.info().empty());
}

TEST(LinkMessagesTest, TruncatedInputFailsToParse) {
  // One top-level length-delimited field, so no strict prefix ends on a field boundary.
  link::ObjsFrame frame;
  link::ObjEntry* entry = frame.add_objs();
  // The contour takes 5 bytes and the raw motion 2 + 1 + 64 = 67, so the entry is 72 bytes and the
  // frame, with its key and length, 74. The cuts below run from 1 to 73.
  entry->set_raw_motion(std::string(64, 'x'));
  entry->mutable_contour()->add_part_sizes(3);
  const std::string full = frame.SerializeAsString();
  // Starts at 1 because an empty input is a valid message with every field unset and would parse.
  for (std::size_t cut = 1; cut < full.size(); ++cut) {
    link::ObjsFrame partial;
    const std::string prefix = full.substr(0, cut);
    // Every strict prefix ends inside a field: the parser must refuse it, never crash.
    EXPECT_FALSE(partial.ParseFromString(prefix)) << "cut " << cut;
  }
  link::ObjsFrame whole;
  // Shows that the uncut bytes do parse, so the failures above come from the cut and not from the
  // content.
  EXPECT_TRUE(whole.ParseFromString(full));
}

}  // namespace
}  // namespace appweave
