/*
 * Writes and reads the binary hand record, field by field in one fixed order. Encode and Decode
 * each handle the header and then call WriteHand or ReadHand twice, first hand before second. The
 * format carries no field names, so a change to one side needs the same change on the other, and
 * takes already stored follow the present order.
 */
#include "app/bridges/HandFrameCodec.h"

#include "app/bridges/DeviceMessageCodec.h"
#include "app/bridges/DeviceMessageTexts.h"

namespace appweave::HandFrameCodec {
namespace {

namespace codec = DeviceMessageCodec;

// The fixed fields take 1 + 16 + 1 + 12 + 1 = 31 bytes, and the two array counts 4 each, which
// gives 39. Sixteen joints add 16 * 16 + 16 * 1 = 272, which gives 311.
void WriteHand(DeviceMessageWriter& w, const HandRecord& hand) {
  w.WriteBool(hand.Tracked);
  w.WriteQuaternion(hand.WristRotation);
  w.WriteBool(hand.WristValid);
  w.WriteVector3(hand.Position);
  w.WriteBool(hand.PositionValid);
  codec::WriteArray(w, hand.JointRotations,
                    [](DeviceMessageWriter& out, const engine::Quaternion& q) { out.WriteQuaternion(q); });
  codec::WriteArray(w, hand.JointValid, [](DeviceMessageWriter& out, bool valid) { out.WriteBool(valid); });
}

HandRecord ReadHand(DeviceMessageReader& r) {
  HandRecord hand;
  hand.Tracked = r.ReadBool();
  hand.WristRotation = r.ReadQuaternion();
  hand.WristValid = r.ReadBool();
  hand.Position = r.ReadVector3();
  hand.PositionValid = r.ReadBool();
  // The 16 is the byte size of one element, four floats; the flags below take 1 byte each.
  hand.JointRotations =
      codec::ReadArray<engine::Quaternion>(r, 16, [](DeviceMessageReader& in) { return in.ReadQuaternion(); });
  hand.JointValid = codec::ReadArray<bool>(r, 1, [](DeviceMessageReader& in) { return in.ReadBool(); });
  return hand;
}

}  // namespace

std::vector<std::uint8_t> Encode(const HandFrameMessage& message) {
  DeviceMessageWriter w;
  w.WriteInt32(codec::kHandMagic);
  w.WriteDouble(message.Time);
  w.WriteFloat(message.Value);
  WriteHand(w, message.FirstHand);
  WriteHand(w, message.SecondHand);
  return w.TakeBytes();
}

HandFrameMessage Decode(std::span<const std::uint8_t> bytes) {
  DeviceMessageReader r(bytes);
  codec::ReadMagic(r, codec::kHandMagic, DeviceMessageTexts::kHandEmpty, DeviceMessageTexts::kHandMagic);
  HandFrameMessage message;
  message.Time = r.ReadDouble();
  message.Value = r.ReadFloat();
  message.FirstHand = ReadHand(r);
  message.SecondHand = ReadHand(r);
  return message;
}

}  // namespace appweave::HandFrameCodec
