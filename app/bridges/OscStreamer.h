// `OscStreamer`: one controller's live OSC output of solved skeletons and its remote-control
// input. It owns the two sending clients, the remote-control server, four peer links and the
// scratch state of every output format, so the per-frame work reuses its buffers.
//
// Output formats (AppSettings::OscOutputFormat): 0 per-bone poses, 1 skeleton packet, 2 and 8
// skeleton layout, 3 and 5 protocol bones, 4 per-bone channels in bundles, 9 JSON skeleton,
// 10 per-bone poses of a solved avatar, 11 trackers for the companion program; 6, 7 and other
// values send nothing. The addresses and texts are in OscProtocol.h.
//
// Main thread, except the handlers of the remote-control server, which run on its thread and
// write only the remote state (under RemoteStateLock) and the links' replies (under their locks).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/bridges/OscClock.h"
#include "app/bridges/OscFrameScratch.h"
#include "app/bridges/OscPeerLink.h"
#include "app/bridges/OscReceiver.h"
#include "app/bridges/OscSender.h"
#include "app/bridges/RemoteControlState.h"
#include "app/core/seams/OscStreamSeam.h"
#include "app/foundation/PoolNodeSet.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/math/Matrix4x4.h"

namespace appweave {

class LocalPortClaim;

// The parameters the clients were opened with.
struct ClientParameters {
  OscEndpoint Target;
  std::int32_t SecondPort = 0;
  std::int32_t Format = 0;
  bool SecondClientEnabled = false;
  bool operator==(const ClientParameters&) const = default;
};

// The destination of the stream for the current settings (format 11: the companion's fixed
// local host and port).
OscTarget OscDestination();

class OscStreamer final : public IOscStreamer {
 public:
  OscStreamer();
  ~OscStreamer() override;
  OscStreamer(const OscStreamer&) = delete;
  OscStreamer& operator=(const OscStreamer&) = delete;

  // ---- IOscStreamer ----
  engine::IEnumerator CreateClientRoutine() override;
  engine::IEnumerator CreateServerRoutine() override;
  void CloseClient() override;
  void StopRemoteControl() override;
  void SendFrameByFormat(const std::shared_ptr<IStreamSnapshot>& snapshot) override;
  void SendPointCloud(std::span<const engine::Vector3> points, std::int32_t identifier) override;
  std::string AppendStatusText(std::string& builder) override;
  std::optional<bool> StatusGood() const override { return statusGood_; }
  void SetStatusGood(std::optional<bool> value) { statusGood_ = value; }

  // ---- client lifecycle ----
  static OscEndpoint GetTarget();
  static ClientParameters BuildClientParameters();
  bool IsClientOpen() const;
  // Opens the clients for the current settings unless they are open; errors propagate.
  void OpenClient();
  // Counts the failure, stops streaming, closes the clients, logs and posts one notice.
  void OnClientError(std::exception_ptr error);
  // The text OnClientError stores for error.
  static std::string DescribeClientError(std::exception_ptr error);

  // ---- per-frame send ----
  // Checks names, finiteness and rotation lengths; throws InvalidDataError.
  void ValidateSnapshot(const OscFrameScratch& snapshot);
  void SendBonePoses(const OscFrameScratch& snapshot, std::int32_t frameIndex, OscSender& client, bool solved);
  void SendBoneChannels(const OscFrameScratch& snapshot, OscSender& client);
  void SendSkeletonPacket(OscFrameScratch& snapshot, std::int32_t frameIndex);
  void SendProtocolPoses(const OscFrameScratch& snapshot, std::int32_t frameIndex, OscSender& client, bool withName);
  void SendLayout(const OscFrameScratch& snapshot, std::int32_t frameIndex, OscSender& client);
  void SendSkeletonDescription(const OscFrameScratch& snapshot, std::int32_t frameIndex, OscSender& client);
  void SendTrackerPoses(const OscFrameScratch& snapshot, OscSender& client);
  // Sends the points of a received point message (16-byte little-endian records per entry).
  void SendPointMessage(std::span<const std::span<const std::uint8_t>> entries, std::int32_t identifier);

  // ---- formats 3 and 5 ----
  struct FoldedPose {
    engine::Vector3 Position;
    engine::Quaternion Rotation;
  };
  // Maps the protocol bones to a solved avatar's rig bones (kind 1); throws InvalidDataError
  // when the spine cannot be followed.
  void BuildProtocolBoneMap(const OscFrameScratch& snapshot);
  FoldedPose GetFoldedPose(const OscFrameScratch& snapshot, std::int32_t bone) const;
  const std::vector<std::int32_t>& UniqueProtocolBoneMap() const { return uniqueProtocolBoneMap_; }

  // ---- format 1 helpers ----
  const std::vector<std::int32_t>& BuildSkeletonBoneList(const OscFrameScratch& snapshot);
  static void ComputeWorldMatrices(const OscFrameScratch& snapshot, std::vector<engine::Matrix4x4>& list);
  static bool IsInvalidPacketName(std::string_view text);
  static std::int32_t EncodedTextSize(std::string_view text);

  // ---- format 9 helpers ----
  std::vector<std::int32_t> GetStreamedBoneIndices(const OscFrameScratch& snapshot) const;
  static float RoundForJson(float value);
  static std::string BuildDescriptionJson(const OscFrameScratch& snapshot, std::int32_t frameIndex,
                                          const std::vector<std::string>& names);
  static std::string BuildPoseJson(const OscFrameScratch& snapshot, std::int32_t frameIndex,
                                   const std::vector<std::int32_t>& indices);

  // ---- remote control ----
  static RemoteControlState GetRemoteState();
  // The remote-control port the server binds (39581; tests use 0 for an ephemeral one).
  void SetRemotePort(std::int32_t port) { remotePort_ = port; }
  // The port the running server bound; 0 without a server.
  std::int32_t BoundRemotePort() const { return RemoteServer ? RemoteServer->Port() : 0; }
  bool HasRemoteServer() const { return RemoteServer != nullptr; }
  std::int32_t RemotePort() const { return remotePort_; }
  // Creates the receiving server, registers the six handlers and claims the port for this
  // process; OscSocketError when the port cannot be bound (RemoteServer then stays empty).
  void OpenRemoteServer();
  void OnRemoteStatus(const OscArguments& data, const OscSource& source);
  void OnRemoteHeartbeat(const OscArguments& data, const OscSource& source);
  void OnFormat0Reply(const OscArguments& data, const OscSource& source);
  void OnFormat1Reply(const OscArguments& data, const OscSource& source);
  void OnFormat2Reply(const OscArguments& data, const OscSource& source);
  void OnFormat8Reply(const OscArguments& data, const OscSource& source);
  // Messages dropped by the source filters since start.
  std::int64_t DroppedMessageCount() const { return dropped_.load(); }

  // ---- peer links ----
  void AnnounceFormat0(std::int64_t now);
  void AnnounceFormat1(std::int64_t now);
  void AnnounceFormat2(std::int64_t now);
  void AnnounceFormat8(std::int64_t now, std::string_view name);
  // Announces the link of the selected format (0, 1, 2 or 8) when its last announce is a second
  // old or more; the client routine calls it every frame, so a link lives while the client is
  // open, whether or not anything shows its status.
  void AnnounceLinks(std::int64_t now);
  void ResetFormat0Link() { format0Link_.Reset(); }
  void ResetFormat1Link() { format1Link_.Reset(); }
  void ResetFormat2Link() { format2Link_.Reset(); }
  void ResetFormat8Link() { format8Link_.Reset(); }
  OscPeerLink<LinkReply0>& Format0Link() { return format0Link_; }
  OscPeerLink<LinkReply1>& Format1Link() { return format1Link_; }
  OscPeerLink<LinkReply2>& Format2Link() { return format2Link_; }
  OscPeerLink<LinkReply8>& Format8Link() { return format8Link_; }
  static double SecondsSince(std::int64_t stamp, std::int64_t now) {
    return static_cast<double>(now - stamp) / static_cast<double>(OscClock::kTicksPerSecond);
  }

  // ---- status text helpers ----
  std::string StatusWord(bool ok);
  static std::string RateText(float rate);
  static std::string SanitizeRichText(std::string_view text);
  static std::string ColorText(std::string_view text, std::string_view color);
  static std::string BadText(std::string_view text);
  static std::string GoodText(std::string_view text);
  static std::string UnsupportedSourceText();

  // ---- static tables ----
  static std::string ComputeBoneNameDigest(const std::vector<std::string>& names);
  static const std::vector<std::string>& LayoutTypeTags();
  static const std::vector<std::string>& PointCloudTypeTags();
  static const std::vector<std::int32_t>& ProtocolSkeletonBones();
  static const std::vector<std::string>& ProtocolBodyNames();
  static const std::vector<std::string>& ProtocolFingerNames();
  static const std::vector<std::string>& ProtocolBoneNames();
  static const std::vector<std::int32_t>& ProtocolMarkedBones();
  static const std::array<std::int32_t, 8>& TrackerBones();
  static inline std::atomic<bool> CompanionCheckRequested{false};

  // ---- exposed for tests and the status text ----
  OscSender* Client() const { return client_.get(); }
  OscSender* SecondClient() const { return secondClient_.get(); }
  const ClientParameters& CurrentClientParameters() const { return clientParameters_; }
  const std::vector<std::int32_t>& LayoutBones() const { return layoutBones_; }

 private:
  struct ServerRoutineState;
  void AppendStatusHeader(std::string& builder, std::string_view statusWord);
  std::string AppendFormat0Status(std::string& builder, std::int64_t now, const OscFrameScratch* snapshot,
                                  const std::string& boneCountText);
  void AppendFormat1Status(std::string& builder, std::int64_t now, const OscFrameScratch* snapshot,
                           const std::string& boneCountText);
  std::string AppendFormat2Status(std::string& builder, std::int64_t now, const OscFrameScratch* snapshot);
  void AppendFormat8Status(std::string& builder, std::int64_t now, const OscFrameScratch* snapshot);
  void AppendSkeletonLine(std::string& builder, const OscFrameScratch* snapshot, const std::string& countText);
  // Whether a peer-reply source may write a link that sends to target.
  bool AcceptReplySource(const OscSource& source, const OscEndpoint& target);
  bool AcceptLocalSource(const OscSource& source);
  void NoteDropped(const OscSource& source, std::string_view what);
  bool LinkReady(const OscEndpoint* endpoint) const;
  // Copies the destinations the reply filters compare with, for the receiving thread.
  void PublishReplyTargets();
  OscEndpoint ReplyTarget(std::int32_t format) const;

  OscPeerLink<LinkReply2> format2Link_;
  std::vector<std::int32_t> layoutBones_;
  std::vector<std::int32_t> layoutChunkEnds_;
  std::unordered_set<std::int32_t> layoutSkippedBones_;
  std::vector<std::int32_t> skeletonBones_;
  std::vector<std::string> skeletonNameSet_;  // upper-cased names of the packet
  std::vector<engine::Matrix4x4> worldMatrices_;
  std::vector<engine::Matrix4x4> secondWorldMatrices_;
  std::optional<std::string> addressTableName_;
  // Views of the address table's entries, refilled every frame (pool-backed: no allocation).
  PoolNodeSet<std::string_view> addressSet_;
  struct AddressEntry {
    std::optional<std::string> BoneName;
    std::array<std::string, 6> Addresses;
  };
  std::vector<AddressEntry> boneAddressTable_;
  std::vector<std::int32_t> protocolBoneMap_;
  std::vector<std::int32_t> uniqueProtocolBoneMap_;
  std::vector<std::int32_t> spineChain_;
  std::optional<std::string> lastDescribedName_;
  std::vector<std::string> lastDescribedBones_;
  // Pose messages sent since the last description. The cadence counts these rather than the
  // frame index, which the point-cloud messages advance as well.
  std::int32_t posesSinceDescription_ = 0;
  OscPeerLink<LinkReply8> format8Link_;
  std::vector<engine::Vector3> cloudPoints_;
  std::unique_ptr<OscReceiver> RemoteServer;
  // This process's claim on the fixed port RemoteServer holds (see LocalPortClaim).
  std::unique_ptr<LocalPortClaim> remoteClaim_;
  std::vector<engine::Matrix4x4> trackerMatrices_;
  OscPeerLink<LinkReply0> format0Link_;
  std::optional<bool> statusGood_;
  OscPeerLink<LinkReply1> format1Link_;
  std::unique_ptr<OscSender> client_;
  std::unique_ptr<OscSender> secondClient_;
  ClientParameters clientParameters_;
  // Views of the validated snapshot's names, only read during ValidateSnapshot (pool-backed).
  PoolNodeSet<std::string_view> validationNameSet_;
  std::vector<std::uint8_t> packetBuffer_;
  std::int32_t remotePort_;
  std::atomic<std::int64_t> dropped_{0};
  std::atomic<bool> dropLogged_{false};
  std::string frameIdentifier_;
  mutable std::mutex targetLock_;
  OscEndpoint replyTarget0_;
  OscEndpoint replyTarget1_;
  OscEndpoint clientTarget_;

  static inline std::mutex RemoteStateLock;
  static inline RemoteControlState RemoteState;
};

}  // namespace appweave
