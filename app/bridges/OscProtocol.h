// `OscProtocol`: every value of the studio's OSC output and remote-control input that a receiver
// must know: ports, addresses, the texts that select or replace, the remote-state codes and the
// frame-identifier format. They are chosen here once; the README's protocol section documents
// them so that any OSC receiver can be pointed at the studio.
//
// Our own addresses share one prefix ("/studio/"). Formats 3 and 5 speak the public virtual
// motion-capture protocol and use its addresses (root, bone, status and time), the two formats
// sharing the root and bone address; their bone names are the engine's humanoid bone names.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace appweave::OscProtocol {

// ---- ports and hosts ----
inline constexpr std::int32_t kDefaultPort = 11235;
inline constexpr std::int32_t kDefaultSecondPort = 11234;
inline constexpr std::int32_t kCompanionPort = 39580;      // format 11's receiver
inline constexpr std::int32_t kRemoteControlPort = 39581;  // our input
inline constexpr std::string_view kCompanionHost = "127.0.0.1";
// A client whose host is this text switches the socket's broadcast option on.
inline constexpr std::string_view kBroadcastHost = "255.255.255.255";

// ---- formats 0 and 10: per-bone poses ----
inline constexpr std::string_view kFormat0RootAddress = "/studio/root";
inline constexpr std::string_view kFormat0BoneAddress = "/studio/bone";
inline constexpr std::string_view kFormat10RootAddress = "/studio/solved/root";
inline constexpr std::string_view kFormat10BoneAddress = "/studio/solved/bone";

// ---- format 2 and 8: skeleton layout ----
inline constexpr std::string_view kLayoutAddress = "/studio/layout";
inline constexpr std::string_view kLayoutTagPrefix = ",ssiiiii";
inline constexpr std::string_view kLayoutTagPerBone = "iisffffffffffffff";

// ---- format 3 and 5: protocol bones (the public protocol's addresses) ----
inline constexpr std::string_view kProtocolRootAddress = "/VMC/Ext/Root/Pos";
inline constexpr std::string_view kProtocolBoneAddress = "/VMC/Ext/Bone/Pos";
inline constexpr std::string_view kProtocolStatusAddress = "/VMC/Ext/OK";
inline constexpr std::string_view kProtocolTimeAddress = "/VMC/Ext/T";
inline constexpr std::string_view kProtocolRootText = "root";  // format 5's root message
// Format 5's status: loaded, calibration state, calibration mode, tracking status.
inline constexpr std::array<std::int32_t, 4> kProtocolStatus{1, 3, 0, 1};
// ProtocolMarkedBones: the protocol bones whose names end with one of these (ordinal) may be sent
// for a solved avatar. Both are empty, so every protocol bone is marked and the avatar's mapping
// alone decides: a narrower suffix would keep body bones of solved avatars off the wire.
inline constexpr std::string_view kMarkedSuffixA = "";
inline constexpr std::string_view kMarkedSuffixB = "";

// ---- format 4: per-bone channels ----
inline constexpr std::string_view kChannelSeparator = "/";
inline constexpr std::string_view kChannelReplaced = " ";
inline constexpr std::string_view kChannelReplacement = "_";
inline constexpr std::array<std::string_view, 6> kChannelSuffixes{"/tx", "/ty", "/tz", "/rx", "/ry", "/rz"};

// ---- format 9: JSON skeleton ----
inline constexpr std::string_view kDescriptionAddress = "/studio/skeleton/description";
inline constexpr std::string_view kPoseAddress = "/studio/skeleton/pose";
inline constexpr std::string_view kJsonName = "name";
inline constexpr std::string_view kJsonFrame = "frame";
inline constexpr std::string_view kJsonBones = "bones";
inline constexpr std::string_view kJsonPose = "pose";

// ---- format 11: trackers for the companion program ----
inline constexpr std::string_view kTrackerAddress = "/studio/tracker";
inline constexpr std::string_view kCheckAddress = "/studio/tracker/check";
inline constexpr std::string_view kHeadAddress = "/studio/tracker/head";
inline constexpr std::string_view kHandsAddress = "/studio/tracker/hands";
inline constexpr std::string_view kStopAddress = "/studio/tracker/stop";

// ---- point cloud ----
inline constexpr std::string_view kPointCloudAddress = "/studio/points";
inline constexpr std::string_view kPointCloudTagPrefix = ",iiiii";

// ---- peer links: announces (out) and replies (in, on the remote-control port) ----
inline constexpr std::string_view kFormat0AnnounceAddress = "/studio/link/bones/announce";
inline constexpr std::string_view kFormat1AnnounceAddress = "/studio/link/packet/announce";
inline constexpr std::string_view kFormat2AnnounceAddress = "/studio/link/layout/announce";
inline constexpr std::string_view kFormat8AnnounceAddress = "/studio/link/layoutb/announce";
inline constexpr std::string_view kFormat0ReplyAddress = "/studio/link/bones/reply";
inline constexpr std::string_view kFormat1ReplyAddress = "/studio/link/packet/reply";
inline constexpr std::string_view kFormat2ReplyAddress = "/studio/link/layout/reply";
inline constexpr std::string_view kFormat8ReplyAddress = "/studio/link/layoutb/reply";

// ---- remote control (the companion program's reports) ----
inline constexpr std::string_view kRemoteStatusAddress = "/studio/remote/status";
inline constexpr std::string_view kRemoteHeartbeatAddress = "/studio/remote/heartbeat";

// ---- texts ----
// Format 1 leaves bone 0 out (SkipFirstBone) when its name is this, in any letter case.
inline constexpr std::string_view kSkippedFirstBoneName = "root";
// No name of a format-1 packet may equal this, in any letter case.
inline constexpr std::string_view kReservedName = "none";
// The skeleton name of a posed character's snapshot.
inline constexpr std::string_view kPosedCharacterName = "character";
// The frame identifier of formats 2 and 8: 32 lower-case hex digits without separators.
inline constexpr std::string_view kFrameIdentifierFormat = "N";

}  // namespace appweave::OscProtocol

namespace appweave {

// The companion program's state (RemoteControlState::StateCode).
enum class RemoteStateCode : std::int32_t {
  Idle = 0,
  Starting = 1,
  Running = 2,
  Stopping = 3,
};

// The companion program's last result (RemoteControlState::ResultCode); the support check tells
// 1, 2 and 4 apart.
enum class RemoteResultCode : std::int32_t {
  None = 0,
  Ok = 1,
  DeviceMissing = 2,
  Busy = 3,
  Failed = 4,
};

inline constexpr bool IsDefinedRemoteStateCode(std::int32_t value) { return value >= 0 && value <= 3; }
inline constexpr bool IsDefinedRemoteResultCode(std::int32_t value) { return value >= 0 && value <= 4; }

}  // namespace appweave
