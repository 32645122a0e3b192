// Lets hand-tracking devices on the local network find this application: listens on a UDP port
// (broadcasts included) and answers each discovery request with the hand datagram port, the
// current time and a name. At most RepliesPerSecond replies go out in any one-second span, so
// that the responder cannot be used to flood a third party with answers to forged requests.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/foundation/LocalPortClaim.h"
#include "app/tracking/LinkConstants.h"
#include "app/tracking/ReplyRateLimiter.h"

namespace appweave {

class UdpDiscoveryResponder {
 public:
  int ListenPort = link_constants::kDiscoveryResponderPort;  // 0: ephemeral (see BoundPort)
  int AnnouncedPort = link_constants::kHandDatagramPort;     // only the low 16 bits are sent
  std::string DeviceName = std::string(link_constants::kDefaultDeviceName);
  int RepliesPerSecond = link_constants::kDiscoveryRepliesPerSecond;  // read at start

  UdpDiscoveryResponder() = default;
  ~UdpDiscoveryResponder();
  UdpDiscoveryResponder(const UdpDiscoveryResponder&) = delete;
  UdpDiscoveryResponder& operator=(const UdpDiscoveryResponder&) = delete;

  // Opens the socket (broadcast on, 500 ms receive time-out), prepares the name and starts the
  // receiver thread. A failure logs one warning with the port and leaves the responder stopped.
  // A fixed port another responder of this process holds is not bound again: that one answers
  // (logged, no warning) and this one stays stopped.
  void StartResponder();
  // Stops the thread (socket shut down, thread joined, socket closed).
  void StopResponder();
  bool IsRunning() const { return running_.load(); }
  int BoundPort() const { return boundPort_.load(); }
  std::int64_t RepliesSent() const { return replies_.load(); }
  std::int64_t RepliesSuppressed() const { return suppressed_.load(); }

  // True for at least 13 bytes with the request magic and message type 1.
  static bool IsRequest(std::span<const std::uint8_t> bytes);
  // The announced name as sent: DeviceName, else the machine name, else a fallback; at most 64
  // bytes (cut bytewise).
  std::vector<std::uint8_t> GetNameBytes() const;
  // The reply datagram (16 + n bytes).
  static std::vector<std::uint8_t> BuildReply(double unixSeconds, int announcedPort,
                                              std::span<const std::uint8_t> name);

 private:
  void ReceiveLoop();

  int socket_ = -1;
  std::unique_ptr<LocalPortClaim> claim_;  // while the socket holds a fixed port
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<int> boundPort_{0};
  std::vector<std::uint8_t> nameBytes_;
  std::atomic<std::int64_t> replies_{0};
  std::atomic<std::int64_t> suppressed_{0};
  ReplyRateLimiter limiter_{0};  // used by the receiver thread only
};

}  // namespace appweave
