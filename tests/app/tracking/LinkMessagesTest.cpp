// Wire form of the tracking link's messages: the bytes each edge case must produce, and that
// unknown fields and unknown enum numbers survive a parse and serialise round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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
#include "app/tracking/proto/point_cloud.pb.h"

namespace appweave {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Encode(const google::protobuf::MessageLite& message) {
  std::string out = message.SerializeAsString();
  return Bytes(out.begin(), out.end());
}

std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(LinkMessagesTest, GoldenEncodings) {
  link::MessageHeader emptyHeader;
  link::DataChunkEnvelope headerOnly;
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
  onlyImage.set_packed_data("\x89PNG");
  link::ObjEntry emptySubMessages;
  emptySubMessages.mutable_contour();
  emptySubMessages.mutable_image_keypoints();
  emptySubMessages.mutable_group_a();
  emptySubMessages.mutable_group_b();
  emptySubMessages.mutable_detail();
  link::ObjEntry defaults;  // has_motion false, state 0, position 0, empty bytes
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
  entry.set_raw_motion(std::string(672 * 4, '\0'));
  Bytes raw = Encode(entry);
  ASSERT_GE(raw.size(), 4u);
  EXPECT_EQ(Bytes(raw.begin(), raw.begin() + 4), (Bytes{0x82, 0x01, 0x80, 0x15}));

  link::ObjEntry solved;
  solved.set_motion(std::string(989 * 4, '\0'));
  Bytes motion = Encode(solved);
  EXPECT_EQ(Bytes(motion.begin(), motion.begin() + 3), (Bytes{0x4a, 0xf4, 0x1e}));

  link::ObjsFrame frame;
  frame.set_frame_id(7);
  frame.add_objs()->set_obj_id(1);
  Bytes frameBytes = Encode(frame);
  EXPECT_EQ(frameBytes, (Bytes{0x08, 0x07, 0x32, 0x02, 0x08, 0x01}));
  link::ObjsFrame noEntries;
  noEntries.set_frame_id(7);
  EXPECT_EQ(Encode(noEntries), (Bytes{0x08, 0x07}));
}

TEST(LinkMessagesTest, PartSizesParsePackedAndUnpackedAlike) {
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
  EXPECT_EQ(Encode(toggle), (Bytes{0x0a, 0x00, 0x1a, 0x01, 0x41, 0x20, 0x05}));

  // An OperatingMode number the schema does not declare is kept as that number.
  const Bytes mode = {0x18, 0x09};
  link::ModeState state;
  ASSERT_TRUE(state.ParseFromString(AsString(mode)));
  EXPECT_EQ(static_cast<int>(state.mode()), 9);
  EXPECT_EQ(Encode(state), mode);

  // ObjState 7 inside a frame, plus an unknown field 20 in the entry.
  link::ObjsFrame frame;
  const Bytes wire = {0x32, 0x05, 0x20, 0x07, 0xa0, 0x01, 0x01};
  ASSERT_TRUE(frame.ParseFromString(AsString(wire)));
  EXPECT_EQ(static_cast<int>(frame.objs(0).state()), 7);
  EXPECT_EQ(Encode(frame), wire);
}

TEST(LinkMessagesTest, IndependentCountAndNanCoordinatesAreKept) {
  link::ObjectList list;
  list.set_count(5);
  list.add_objects()->set_id(1);
  link::ObjectList back;
  ASSERT_TRUE(back.ParseFromString(list.SerializeAsString()));
  EXPECT_EQ(back.count(), 5u);
  EXPECT_EQ(back.objects_size(), 1);

  link::Point3 point;
  point.set_x(std::nanf(""));
  Bytes bytes = Encode(point);
  ASSERT_EQ(bytes.size(), 5u);
  EXPECT_EQ(bytes[0], 0x0d);
}

TEST(LinkMessagesTest, TruncatedInputFailsToParse) {
  // One top-level length-delimited field, so no strict prefix ends on a field boundary.
  link::ObjsFrame frame;
  link::ObjEntry* entry = frame.add_objs();
  entry->set_raw_motion(std::string(64, 'x'));
  entry->mutable_contour()->add_part_sizes(3);
  const std::string full = frame.SerializeAsString();
  for (std::size_t cut = 1; cut < full.size(); ++cut) {
    link::ObjsFrame partial;
    const std::string prefix = full.substr(0, cut);
    // Every strict prefix ends inside a field: the parser must refuse it, never crash.
    EXPECT_FALSE(partial.ParseFromString(prefix)) << "cut " << cut;
  }
  link::ObjsFrame whole;
  EXPECT_TRUE(whole.ParseFromString(full));
}

}  // namespace
}  // namespace appweave
