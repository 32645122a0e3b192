// Helpers of the OSC tests: a loopback UDP receiver that keeps every datagram and decodes it with
// liblo (bundles element by element), an in-memory rig to take snapshots of, and a scope that
// points the streaming settings at a receiver and records the posted notices.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/bridges/OscFrameScratch.h"
#include "app/bridges/OscRigDescription.h"
#include "app/core/AppSettings.h"
#include "app/core/seams/MessageQueueSeam.h"

namespace appweave::test_support {

using OscArgument = std::variant<std::int32_t, float, std::string>;

struct DecodedOscMessage {
  std::string Address;
  std::string Types;  // without the comma
  std::vector<OscArgument> Args;
  std::int32_t Int(std::size_t i) const { return std::get<std::int32_t>(Args.at(i)); }
  float Float(std::size_t i) const { return std::get<float>(Args.at(i)); }
  const std::string& Str(std::size_t i) const { return std::get<std::string>(Args.at(i)); }
};

struct OscDatagram {
  std::vector<std::uint8_t> Bytes;
  bool IsBundle = false;
  std::vector<DecodedOscMessage> Messages;  // one for a message, the elements of a bundle
};

// A UDP socket on 127.0.0.1 with an ephemeral port.
class LoopbackReceiver {
 public:
  LoopbackReceiver();
  ~LoopbackReceiver();
  LoopbackReceiver(const LoopbackReceiver&) = delete;
  LoopbackReceiver& operator=(const LoopbackReceiver&) = delete;
  std::int32_t Port() const { return port_; }
  // Every datagram that arrives until none has arrived for quietMs, raw (not decoded).
  std::vector<std::vector<std::uint8_t>> DrainRaw(int quietMs = 100);
  // The same, decoded with liblo. Throws when a datagram does not decode.
  std::vector<OscDatagram> Drain(int quietMs = 100);
  // All messages of Drain, flattened.
  std::vector<DecodedOscMessage> DrainMessages(int quietMs = 100);

 private:
  int socket_ = -1;
  std::int32_t port_ = 0;
};

// Decodes one OSC message with liblo; throws std::runtime_error when liblo refuses it.
DecodedOscMessage DecodeOscMessage(const std::uint8_t* data, std::size_t size);

// A rig held in vectors.
class MemoryRig final : public OscRigDescription {
 public:
  std::vector<engine::Vector3> Positions;
  std::vector<engine::Quaternion> Rotations;
  std::vector<engine::Vector3> Scales;
  std::vector<engine::Quaternion> MatrixRotations;
  std::vector<std::int32_t> Parents;
  std::vector<std::string> Names;

  // A chain-free rig of count bones: parents as the system skeleton's (for count 55) or each
  // bone's predecessor, small distinct offsets, identity rotations, unit scales, "BoneN" names.
  static std::shared_ptr<MemoryRig> Make(std::int32_t count);

  std::int32_t BoneCount() const override { return static_cast<std::int32_t>(Positions.size()); }
  engine::Vector3 LocalPosition(std::int32_t i) const override { return Positions[static_cast<std::size_t>(i)]; }
  engine::Quaternion LocalRotation(std::int32_t i) const override { return Rotations[static_cast<std::size_t>(i)]; }
  engine::Vector3 LocalScale(std::int32_t i) const override { return Scales[static_cast<std::size_t>(i)]; }
  engine::Quaternion MatrixRotation(std::int32_t i) const override {
    return MatrixRotations[static_cast<std::size_t>(i)];
  }
  std::int32_t ParentIndex(std::int32_t i) const override { return Parents[static_cast<std::size_t>(i)]; }
  const std::vector<std::string>& BoneNames() const override { return Names; }
};

std::shared_ptr<OscFrameScratch> PosedSnapshot(const std::shared_ptr<MemoryRig>& rig);
std::shared_ptr<OscFrameScratch> SolvedSnapshot(const std::shared_ptr<MemoryRig>& rig, std::string name = "avatar");

class RecordingNotices final : public IMessageQueue {
 public:
  void Post(std::string_view text, MessageKind kind) override { Posted.emplace_back(std::string(text), kind); }
  std::vector<std::pair<std::string, MessageKind>> Posted;
};

// Points the settings at a host and port with a format; puts back the settings and the stream
// state at the end, and records notices meanwhile.
class StreamingScope {
 public:
  StreamingScope(std::string host, std::int32_t port, std::int32_t format);
  ~StreamingScope();
  StreamingScope(const StreamingScope&) = delete;
  StreamingScope& operator=(const StreamingScope&) = delete;
  std::shared_ptr<RecordingNotices> Notices = std::make_shared<RecordingNotices>();

 private:
  AppSettings saved_;
  std::shared_ptr<IMessageQueue> previousQueue_;
};

}  // namespace appweave::test_support
