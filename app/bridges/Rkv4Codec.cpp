/*
 * Writes a live-studio frame as a flat byte record and reads it back. Every Write function has a
 * Read counterpart that must take the same fields in the same order, since the fields carry no
 * tags and one mismatch shifts everything after it. Optional parts are preceded by a presence
 * flag. Encode and Decode add the magic and the two frame values around the scene.
 */
#include "app/bridges/Rkv4Codec.h"

#include "app/bridges/DeviceMessageCodec.h"
#include "app/bridges/DeviceMessageTexts.h"
#include "app/foundation/Errors.h"

namespace appweave::Rkv4Codec {
namespace {

using namespace rokoko;
namespace codec = DeviceMessageCodec;

// Smallest encodings of the array elements (every optional part absent).
constexpr std::size_t kMinActorBytes = 1 + 4 + 5 + 8 + 1 + 1;
// An absent name takes 1 byte, the index 4, and the position and rotation seven floats of 4 bytes,
// 33 in all. Adjust it whenever WriteJoint changes.
constexpr std::size_t kMinJointBytes = 1 + 4 + 28;
// Rigs and items can be null inside their arrays, and then consist of the presence flag alone.
constexpr std::size_t kMinRecordBytes = 1;  // a null rig or item

// No count is written: ReadBody loops over the poses that a new RkvBody already holds, so changing
// their number changes the record layout and makes older records unreadable.
void WriteBody(DeviceMessageWriter& w, const RkvBody& body) {
  for (const RkvPose& pose : body.Poses) {
    w.WriteVector3(pose.Position);
    w.WriteQuaternion(pose.Rotation);
  }
}

// The values follow without a count here too, because the reader fills the slots of a new
// RkvWeights.
void WriteWeights(DeviceMessageWriter& w, const RkvWeights& weights) {
  codec::WriteNullableString(w, weights.Name);
  for (float v : weights.Values) w.WriteFloat(v);
}

// Without name, ids, body and weights an actor takes 1 + 4 + 5 + 8 + 1 + 1 = 20 bytes, the sum in
// kMinActorBytes. A field added here must be added there and in ReadActor.
void WriteActor(DeviceMessageWriter& w, const RkvActor& actor) {
  codec::WriteNullableString(w, actor.Name);
  codec::WriteIntArray(w, actor.Ids);
  w.WriteBool(actor.Flag1);
  w.WriteBool(actor.Flag2);
  w.WriteBool(actor.Flag3);
  w.WriteBool(actor.Flag4);
  w.WriteBool(actor.Flag5);
  w.WriteFloat(actor.FirstValue);
  w.WriteFloat(actor.SecondValue);
  // The flag is written even when the body is absent, since the reader uses it to decide whether
  // pose data or the weights flag comes next.
  w.WriteBool(actor.Body != nullptr);
  if (actor.Body) WriteBody(w, *actor.Body);
  w.WriteBool(actor.Weights != nullptr);
  if (actor.Weights) WriteWeights(w, *actor.Weights);
}

void WriteJoint(DeviceMessageWriter& w, const RkvJoint& joint) {
  codec::WriteNullableString(w, joint.Name);
  w.WriteInt32(joint.Index);
  w.WriteVector3(joint.Position);
  w.WriteQuaternion(joint.Rotation);
}

void WriteNamedValues(DeviceMessageWriter& w, const RkvNamedValues& values) {
  codec::WriteStringArray(w, values.Names);
  codec::WriteFloatArray(w, values.Values);
}

// A null rig is written as a single false instead of being left out, so the rigs after it keep
// their positions in the array.
void WriteRig(DeviceMessageWriter& w, const std::shared_ptr<RkvRig>& rig) {
  w.WriteBool(rig != nullptr);
  if (!rig) return;
  codec::WriteNullableString(w, rig->Name);
  codec::WriteArray(w, rig->Joints, WriteJoint);
  w.WriteBool(rig->Values != nullptr);
  if (rig->Values) WriteNamedValues(w, *rig->Values);
}

void WriteItem(DeviceMessageWriter& w, const std::shared_ptr<RkvItem>& item) {
  w.WriteBool(item != nullptr);
  if (!item) return;
  codec::WriteNullableString(w, item->Name);
  codec::WriteIntArray(w, item->Ids);
  w.WriteInt32(item->Id);
  w.WriteVector3(item->Position);
  w.WriteQuaternion(item->Rotation);
}

// Actors are held by value and need no presence flag of their own, unlike the rigs and items.
void WriteScene(DeviceMessageWriter& w, const RkvScene& scene) {
  w.WriteFloat(scene.Time);
  codec::WriteArray(w, scene.Actors, WriteActor);
  codec::WriteArray(w, scene.Rigs, WriteRig);
  codec::WriteArray(w, scene.Items, WriteItem);
}

std::shared_ptr<RkvBody> ReadBody(DeviceMessageReader& r) {
  auto body = std::make_shared<RkvBody>();
  // Position and rotation are read in separate statements because each read advances the reader;
  // as arguments of one call their order would not be guaranteed.
  for (RkvPose& pose : body->Poses) {
    pose.Position = r.ReadVector3();
    pose.Rotation = r.ReadQuaternion();
  }
  return body;
}

std::shared_ptr<RkvWeights> ReadWeights(DeviceMessageReader& r) {
  auto weights = std::make_shared<RkvWeights>();
  weights->Name = codec::ReadNullableString(r);
  for (float& v : weights->Values) v = r.ReadFloat();
  return weights;
}

// Body and Weights stay null when their flag is false, which lets a decoded actor be encoded again
// with the same parts absent.
RkvActor ReadActor(DeviceMessageReader& r) {
  RkvActor actor;
  actor.Name = codec::ReadNullableString(r);
  actor.Ids = codec::ReadIntArray(r);
  actor.Flag1 = r.ReadBool();
  actor.Flag2 = r.ReadBool();
  actor.Flag3 = r.ReadBool();
  actor.Flag4 = r.ReadBool();
  actor.Flag5 = r.ReadBool();
  actor.FirstValue = r.ReadFloat();
  actor.SecondValue = r.ReadFloat();
  if (r.ReadBool()) actor.Body = ReadBody(r);
  if (r.ReadBool()) actor.Weights = ReadWeights(r);
  return actor;
}

RkvJoint ReadJoint(DeviceMessageReader& r) {
  RkvJoint joint;
  joint.Name = codec::ReadNullableString(r);
  joint.Index = r.ReadInt32();
  joint.Position = r.ReadVector3();
  joint.Rotation = r.ReadQuaternion();
  return joint;
}

std::shared_ptr<RkvNamedValues> ReadNamedValues(DeviceMessageReader& r) {
  auto values = std::make_shared<RkvNamedValues>();
  values->Names = codec::ReadStringArray(r);
  values->Values = codec::ReadFloatArray(r);
  return values;
}

std::shared_ptr<RkvRig> ReadRig(DeviceMessageReader& r) {
  // Null is a valid element here, not an error; ReadArray receives it in the place where the
  // writer had a null rig.
  if (!r.ReadBool()) return nullptr;
  auto rig = std::make_shared<RkvRig>();
  rig->Name = codec::ReadNullableString(r);
  rig->Joints = codec::ReadArray<RkvJoint>(r, kMinJointBytes, ReadJoint);
  if (r.ReadBool()) rig->Values = ReadNamedValues(r);
  return rig;
}

std::shared_ptr<RkvItem> ReadItem(DeviceMessageReader& r) {
  if (!r.ReadBool()) return nullptr;
  auto item = std::make_shared<RkvItem>();
  item->Name = codec::ReadNullableString(r);
  item->Ids = codec::ReadIntArray(r);
  item->Id = r.ReadInt32();
  item->Position = r.ReadVector3();
  item->Rotation = r.ReadQuaternion();
  return item;
}

void ReadScene(DeviceMessageReader& r, RkvScene& scene) {
  scene.Time = r.ReadFloat();
  // Each minimum must belong to the element type read on the same line: 20 bytes for an actor, 1
  // for a rig or an item.
  scene.Actors = codec::ReadArray<RkvActor>(r, kMinActorBytes, ReadActor);
  scene.Rigs = codec::ReadArray<std::shared_ptr<RkvRig>>(r, kMinRecordBytes, ReadRig);
  scene.Items = codec::ReadArray<std::shared_ptr<RkvItem>>(r, kMinRecordBytes, ReadItem);
}

}  // namespace

std::vector<std::uint8_t> Encode(const std::shared_ptr<const RkvFrame>& frame) {
  if (!frame) throw ArgumentMissingError(std::string(DeviceMessageTexts::kRkvNullFrame));
  return Encode(*frame);
}

// The magic goes first so that Decode can reject foreign data before it interprets any field.
std::vector<std::uint8_t> Encode(const RkvFrame& frame) {
  DeviceMessageWriter w;
  w.WriteInt32(codec::kRkv4Magic);
  w.WriteFloat(frame.FirstValue);
  w.WriteFloat(frame.SecondValue);
  WriteScene(w, frame.Scene);
  return w.TakeBytes();
}

// The frame is local until the last field has been read, so a throw part way through leaves the
// caller without a half-filled frame.
std::shared_ptr<RkvFrame> Decode(std::span<const std::uint8_t> bytes) {
  DeviceMessageReader r(bytes);
  // Takes separate texts for an empty buffer and for a wrong magic, so the two failures can be
  // told apart.
  codec::ReadMagic(r, codec::kRkv4Magic, DeviceMessageTexts::kRkvEmpty, DeviceMessageTexts::kRkvMagic);
  auto frame = std::make_shared<RkvFrame>();
  frame->FirstValue = r.ReadFloat();
  frame->SecondValue = r.ReadFloat();
  ReadScene(r, frame->Scene);
  return frame;
}

}  // namespace appweave::Rkv4Codec
