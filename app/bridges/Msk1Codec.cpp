/*
 * Writes and reads the binary glove record: magic, 64-bit stamp, then a list of skeletons, each
 * with an id and a list of nodes. The nesting follows the helpers, from message to skeleton to
 * node to vector, and each writer has a reader with the same field order. Either list may be null,
 * so a decoded message can lack skeletons and a skeleton can lack nodes.
 */
#include "app/bridges/Msk1Codec.h"

#include "app/bridges/DeviceMessageCodec.h"
#include "app/bridges/DeviceMessageTexts.h"

namespace appweave::Msk1Codec {
namespace {

namespace codec = DeviceMessageCodec;
using glove::GloveQuaternion;
using glove::GloveSkeleton;
using glove::GloveSkeletonNode;
using glove::GloveTransform;
using glove::GloveVector3;

// A node is a 4-byte id, 12 bytes of position, 16 of rotation and 12 of scale.
constexpr std::size_t kNodeBytes = 44;
// A skeleton without nodes still takes a 4-byte id and a 4-byte node count.
constexpr std::size_t kMinSkeletonBytes = 8;

void WriteVector(DeviceMessageWriter& w, const GloveVector3& v) {
  w.WriteFloat(v.x);
  w.WriteFloat(v.y);
  w.WriteFloat(v.z);
}

GloveVector3 ReadVector(DeviceMessageReader& r) {
  // Each float is read in its own statement because C++ leaves the evaluation order of function
  // arguments open; reading inside the constructor call could swap the components.
  const float x = r.ReadFloat();
  const float y = r.ReadFloat();
  const float z = r.ReadFloat();
  return GloveVector3(x, y, z);
}

void WriteNode(DeviceMessageWriter& w, const GloveSkeletonNode& node) {
  w.WriteUInt32(node.Id);
  WriteVector(w, node.Transform.Position);
  const GloveQuaternion& q = node.Transform.Rotation;
  w.WriteFloat(q.x);
  w.WriteFloat(q.y);
  w.WriteFloat(q.z);
  w.WriteFloat(q.w);
  WriteVector(w, node.Transform.Scale);
}

GloveSkeletonNode ReadNode(DeviceMessageReader& r) {
  const std::uint32_t id = r.ReadUInt32();
  const GloveVector3 position = ReadVector(r);
  const float x = r.ReadFloat();
  const float y = r.ReadFloat();
  const float z = r.ReadFloat();
  const float qw = r.ReadFloat();
  const GloveVector3 scale = ReadVector(r);
  return GloveSkeletonNode(id, GloveTransform(position, GloveQuaternion(x, y, z, qw), scale));
}

void WriteSkeleton(DeviceMessageWriter& w, const GloveSkeleton& skeleton) {
  w.WriteUInt32(skeleton.Id);
  codec::WriteArray(w, skeleton.Nodes, WriteNode);
}

GloveSkeleton ReadSkeleton(DeviceMessageReader& r) {
  GloveSkeleton skeleton;
  skeleton.Id = r.ReadUInt32();
  skeleton.Nodes = codec::ReadArray<GloveSkeletonNode>(r, kNodeBytes, ReadNode);
  return skeleton;
}

}  // namespace

std::vector<std::uint8_t> Encode(const GloveFrameMessage& message) {
  DeviceMessageWriter w;
  w.WriteInt32(codec::kMsk1Magic);
  w.WriteUInt64(message.Stamp);
  // The fixed part is 4 + 8 + 4 = 16 bytes, so one skeleton with two nodes gives 16 + 8 + 2 * 44 =
  // 112.
  codec::WriteArray(w, message.Skeletons, WriteSkeleton);
  return w.TakeBytes();
}

GloveFrameMessage Decode(std::span<const std::uint8_t> bytes) {
  DeviceMessageReader r(bytes);
  codec::ReadMagic(r, codec::kMsk1Magic, DeviceMessageTexts::kGloveEmpty, DeviceMessageTexts::kGloveMagic);
  GloveFrameMessage message;
  message.Stamp = r.ReadUInt64();
  message.Skeletons = codec::ReadArray<GloveSkeleton>(r, kMinSkeletonBytes, ReadSkeleton);
  return message;
}

}  // namespace appweave::Msk1Codec
