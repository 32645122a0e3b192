// Receiver of hand datagrams (versions 3 and 4) and controller datagrams on one UDP port, on its
// own thread. It follows one device: once a sender has delivered a datagram that parses, datagrams
// of other senders are ignored (and counted) until that sender has been silent for the follow
// time-out; feedback goes only to the followed device.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "app/tracking/HandPose.h"

namespace appweave {

class HandDatagramReceiver {
 public:
  using FrameHandler = std::function<void(const HandPoseFrame&)>;
  using ControllerHandler = std::function<void(const ControllerFrame&)>;

  // port: UDP port to bind on the any-address (0 picks an ephemeral port, see BoundPort).
  // followTimeoutSeconds: silence after which another sender may be followed.
  explicit HandDatagramReceiver(int port, double followTimeoutSeconds = 0.5);
  ~HandDatagramReceiver();
  HandDatagramReceiver(const HandDatagramReceiver&) = delete;
  HandDatagramReceiver& operator=(const HandDatagramReceiver&) = delete;

  // Opens the socket (500 ms receive time-out) and starts the receiver thread; does nothing when
  // running. A failure is logged as an error with the port and leaves the receiver stopped.
  void Start();
  // Clears the running flag, shuts the socket down so the blocked receive returns, joins the
  // thread, then closes the socket and forgets the followed sender.
  void Stop();
  bool IsRunning() const { return running_.load(); }
  int BoundPort() const { return boundPort_.load(); }

  // Handlers run on the receiver thread. Set them before Start.
  void SetFrameHandler(FrameHandler handler);
  void SetControllerHandler(ControllerHandler handler);

  // Sends bytes to the followed device; false when nothing is followed, the receiver is stopped,
  // the bytes are empty or the send fails (a warning is logged for the failure).
  bool SendToLastSender(std::span<const std::uint8_t> bytes);
  // Address of the followed device, if any.
  std::optional<sockaddr_in> LastSender() const;
  // Datagrams ignored because they came from a sender other than the followed one.
  std::int64_t IgnoredFromOtherSenders() const { return ignored_.load(); }

  // Parses a hand datagram; null for anything that is not a well-formed version 3 or 4 frame.
  // Stateless, any thread.
  static std::optional<HandPoseFrame> ParseHandFrame(std::span<const std::uint8_t> bytes);
  // Parses a controller datagram (137 bytes, "QCTL", version 2). A datagram with the magic but
  // another length or version is reported once per receiver as a warning.
  ControllerFrame ParseControllerDatagram(std::span<const std::uint8_t> bytes);
  // One 56-byte controller record at offset at: the position when flagged and finite (else zero),
  // the rotation normalised when flagged, finite and not near zero (else identity), the value
  // clamped to [0, 1] when flagged and finite (else 0). A record past the end gives all invalid.
  static ControllerHand ReadControllerState(std::span<const std::uint8_t> bytes, std::size_t at);

 private:
  void ReceiveLoop();

  int port_;
  double followTimeout_;
  std::atomic<int> boundPort_{0};
  int socket_ = -1;
  std::thread thread_;
  std::atomic<bool> running_{false};
  mutable std::mutex senderMutex_;
  std::optional<sockaddr_in> lastSender_;
  double lastSenderTime_ = 0.0;
  std::atomic<std::int64_t> ignored_{0};
  std::atomic<bool> warnedController_{false};
  std::mutex handlerMutex_;
  FrameHandler frameHandler_;
  ControllerHandler controllerHandler_;
};

}  // namespace appweave
