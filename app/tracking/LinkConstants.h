// Values of the tracking link and of the system's own UDP datagrams that the protocol leaves to
// this implementation. They are kept in one place because peers (the local tracking service, the
// fake service in tools/, hand-tracking devices) must agree on every one of them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace appweave::link_constants {

// ZeroMQ endpoints of the local tracking service: prefix + host + ":" + the stream's port (these
// unless the run is told others, LocalServiceConfig).
inline constexpr std::string_view kEndpointPrefix = "tcp://";
inline constexpr std::uint16_t kObjsFramePort = 5570;
inline constexpr std::uint16_t kCameraImagePort = 5571;
inline constexpr std::uint16_t kPointCloudPort = 5572;

// Stored preference holding the local service's host, and its default.
inline constexpr std::string_view kLocalServiceHostKey = "LocalServiceHost";
inline constexpr std::string_view kLocalServiceDefaultHost = "127.0.0.1";
// Stored preference holding the name of the service the user set up and confirmed there (empty:
// none yet), so that the next run offers to keep it.
inline constexpr std::string_view kLocalServiceNameKey = "LocalServiceName";

// HTTP interface of the local service (requests are made by the web subsystem).
inline constexpr int kServiceHttpPort = 8000;

// Suffix of every packet store file: "<MessageName>.packets.bin".
inline constexpr std::string_view kPacketStoreSuffix = ".packets.bin";

// Bounds of the subscriber queues.
inline constexpr int kDefaultQueueLimit = 20;
inline constexpr int kCameraQueueLimit = 3;
inline constexpr int kCameraBufferCount = 6;
inline constexpr int kReceiveHighWaterMark = 1000;

// Largest camera picture that is decoded (pixels), and largest encoded picture (bytes).
inline constexpr std::uint64_t kMaxDecodedPixels = 8192ull * 8192ull;
inline constexpr std::size_t kMaxEncodedImageBytes = 64u * 1024u * 1024u;
// Largest frame a subscriber socket accepts from a publisher (an encoded picture plus its
// message fields). ZeroMQ sizes a message from its header before the bytes arrive, so without
// this bound one bad header could make the receiver allocate any amount of memory; a larger
// frame makes ZeroMQ drop that connection (it reconnects).
inline constexpr std::int64_t kMaxLinkFrameBytes =
    static_cast<std::int64_t>(kMaxEncodedImageBytes) + 1024 * 1024;

// UDP ports of the hand input and the discovery responder.
inline constexpr int kHandDatagramPort = 14044;
inline constexpr int kDiscoveryResponderPort = 14045;

// Four-byte magics of the system's own UDP datagrams (ASCII).
inline constexpr std::array<std::uint8_t, 4> kHandDatagramMagic = {'Q', 'H', 'N', 'D'};
inline constexpr std::array<std::uint8_t, 4> kControllerDatagramMagic = {'Q', 'C', 'T', 'L'};
inline constexpr std::array<std::uint8_t, 4> kFeedbackMagic = {'Q', 'H', 'F', 'B'};
inline constexpr std::array<std::uint8_t, 4> kDiscoveryRequestMagic = {'Q', 'D', 'R', 'Q'};
inline constexpr std::array<std::uint8_t, 4> kDiscoveryReplyMagic = {'Q', 'D', 'R', 'P'};

// Name the discovery responder announces by default, and when the machine has no name.
inline constexpr std::string_view kDefaultDeviceName = "Studio";
inline constexpr std::string_view kFallbackDeviceName = "Studio Host";

// The discovery responder answers at most this many requests per second (all senders).
inline constexpr int kDiscoveryRepliesPerSecond = 20;

// Multicast DNS.
inline constexpr std::string_view kMulticastDnsGroup = "224.0.0.251";
inline constexpr std::uint16_t kMulticastDnsPort = 5353;
inline constexpr std::string_view kServiceTypeSuffix = ".local.";
// Addresses starting with this prefix (link-local) are offered after all others.
inline constexpr std::string_view kDeprioritisedAddressPrefix = "169.254.";

// Hand-off file in the persistent data folder.
inline constexpr std::string_view kHandoffFileName = "handoff.txt";
inline constexpr std::string_view kHandoffSeparator = "/";
// A hand-off file larger than this, one that is not a plain file (a link, a folder), or one last
// written more than kHandoffStaleSlackSeconds before the wait began is refused and removed.
inline constexpr std::uintmax_t kHandoffMaxBytes = 16u * 1024u;
inline constexpr int kHandoffStaleSlackSeconds = 2;

// Statistics log files in the persistent data folder.
inline constexpr std::string_view kStatsLogFileName = "runtime_stats.log";
inline constexpr std::string_view kStatsLogBackupName = "runtime_stats.prev.log";

}  // namespace appweave::link_constants
