/*
 * Receives pose datagrams over UDP on a thread of its own, parses them and passes the results to
 * callbacks. ReceiveLoop tries the hand format first and the controller format second, then checks
 * the sender and calls the matching handler on the receiver thread. The followed sender, guarded
 * by senderMutex_, links both directions: the loop records it and SendToLastSender replies to it.
 * Start binds the socket before the thread exists, and Stop joins the thread before closing the
 * socket, so socket_ does not change while the loop runs.
 */
#include "app/tracking/HandDatagramReceiver.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

#include "app/tracking/ByteReader.h"
#include "app/tracking/DatagramLayouts.h"
#include "app/tracking/DatagramReceive.h"
#include "app/tracking/LinkConstants.h"
#include "app/tracking/PortBindFailure.h"
#include "app/tracking/QuaternionMath.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {
namespace {

using namespace byte_reader;


// The steady clock keeps a change of the system time from shortening or stretching the silence
// measured for the followed sender.
double MonotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool MagicMatches(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, 4>& magic) {
  return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

// Reads x, y, z, w at `at`; valid when finite with a squared norm above 1e-8. Valid rotations are
// normalised unless already of unit length.
engine::Quaternion ReadRotation(std::span<const std::uint8_t> b, std::size_t at, bool& valid) {
  engine::Quaternion q(F32(b, at), F32(b, at + 4), F32(b, at + 8), F32(b, at + 12));
  // The norm in double: huge finite components would overflow a float sum to infinity and
  // normalise to a zero rotation that still counted as valid.
  const double sq = QuaternionMath::UsableSquaredLength(q);
  valid = sq > 0.0;
  if (!valid) return kIdentityRotation;
  return QuaternionMath::NormalizeOrKeep(q, sq);
}

// Both sides are in network byte order, so equality needs no conversion. The port counts too: a
// device that returns on another source port is a different sender until the time-out has passed.
bool SameSender(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

}  // namespace

HandDatagramReceiver::HandDatagramReceiver(int port, double followTimeoutSeconds)
    : port_(port), followTimeout_(followTimeoutSeconds) {}

HandDatagramReceiver::~HandDatagramReceiver() { Stop(); }

void HandDatagramReceiver::SetFrameHandler(FrameHandler handler) {
  std::lock_guard<std::mutex> lock(handlerMutex_);
  frameHandler_ = std::move(handler);
}

void HandDatagramReceiver::SetControllerHandler(ControllerHandler handler) {
  std::lock_guard<std::mutex> lock(handlerMutex_);
  controllerHandler_ = std::move(handler);
}

void HandDatagramReceiver::Start() {
  if (running_.load()) return;
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(static_cast<std::uint16_t>(port_));
  timeval timeout{0, 500000};
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // The text is taken before close, which may itself change errno.
    const std::string reason = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    engine::Debug::LogError(PortBindFailureText("UDP", port_, "hand datagrams", reason));
    return;
  }
  socket_ = fd;
  boundPort_.store(ntohs(address.sin_port));
  // Set before the thread starts, because ReceiveLoop tests the flag first and would otherwise end
  // at once.
  running_.store(true);
  thread_ = std::thread([this] { ReceiveLoop(); });
}

void HandDatagramReceiver::Stop() {
  running_.store(false);
  if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);  // wakes the blocked receive
  if (thread_.joinable()) thread_.join();
  // Closed only after the join: while the loop could still receive, a closed descriptor number
  // might be given to another socket or file. A second Stop finds -1 and no joinable thread, and
  // does nothing more here.
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  std::lock_guard<std::mutex> lock(senderMutex_);
  lastSender_.reset();
}

std::optional<sockaddr_in> HandDatagramReceiver::LastSender() const {
  std::lock_guard<std::mutex> lock(senderMutex_);
  return lastSender_;
}

bool HandDatagramReceiver::SendToLastSender(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || !running_.load() || socket_ < 0) return false;
  sockaddr_in target{};
  {
    // The address is copied under the lock and the send happens outside it, so a slow send does
    // not hold up the receiver thread.
    std::lock_guard<std::mutex> lock(senderMutex_);
    if (!lastSender_) return false;
    target = *lastSender_;
  }
  const ssize_t sent = ::sendto(socket_, bytes.data(), bytes.size(), 0,
                                reinterpret_cast<const sockaddr*>(&target), sizeof target);
  if (sent < 0) {
    engine::Debug::LogWarning(std::string("Hand feedback send failed: ") + std::strerror(errno));
    return false;
  }
  return true;
}

void HandDatagramReceiver::ReceiveLoop() {
  std::vector<std::uint8_t> buffer(65536);
  while (running_.load()) {
    sockaddr_in source{};
    std::size_t received = 0;
    const DatagramReceive result = ReceiveDatagram(socket_, buffer, source, received, running_,
                                                   "Hand datagram receive failed: ");
    if (result == DatagramReceive::kClosed) break;
    if (result == DatagramReceive::kRetry) continue;
    if (!running_.load()) break;  // woken by Stop
    std::span<const std::uint8_t> bytes(buffer.data(), received);
    // Parsing comes before the sender check, so a datagram of neither format can't make its sender
    // the followed one or extend the time of the one already followed.
    std::optional<HandPoseFrame> frame = ParseHandFrame(bytes);
    ControllerFrame controller;
    if (!frame) {
      controller = ParseControllerDatagram(bytes);
      if (!controller.Present) continue;
    }
    {
      std::lock_guard<std::mutex> lock(senderMutex_);
      const double now = MonotonicSeconds();
      // With a time-out of 0.5 s, another sender's datagram 0.4 s after the last accepted one is
      // counted and dropped, while one at 0.6 s takes over. Ignored datagrams leave
      // lastSenderTime_ alone, so a busy second device can't prolong the wait.
      if (lastSender_ && !SameSender(*lastSender_, source) &&
          now - lastSenderTime_ <= followTimeout_) {
        ignored_.fetch_add(1);
        continue;
      }
      lastSender_ = source;
      lastSenderTime_ = now;
    }
    // Held during the callback, so a handler can't be replaced while it runs. A handler must
    // therefore not call the setters, which lock this same mutex, nor Stop, which would join the
    // thread it runs on.
    std::lock_guard<std::mutex> lock(handlerMutex_);
    if (frame) {
      if (frameHandler_) frameHandler_(*frame);
    } else if (controllerHandler_) {
      controllerHandler_(controller);
    }
  }
}

std::optional<HandPoseFrame> HandDatagramReceiver::ParseHandFrame(
    std::span<const std::uint8_t> bytes) {
  namespace layout = hand_datagram;
  if (bytes.size() < layout::kHeaderBytes ||
      !MagicMatches(bytes, link_constants::kHandDatagramMagic)) {
    return std::nullopt;
  }
  const std::uint8_t version = bytes[datagram::kTypeOffset];
  if (version != layout::kVersionWithoutPosition && version != layout::kVersionWithPosition) {
    return std::nullopt;
  }
  const std::uint8_t handCount = bytes[layout::kHandCountOffset];
  if (handCount > layout::kMaxHands) return std::nullopt;
  const bool hasPosition = version == layout::kVersionWithPosition;
  const std::size_t recordSize = hasPosition ? layout::kRecordBytesV4 : layout::kRecordBytesV3;

  HandPoseFrame frame;
  frame.Timestamp = F64(bytes, datagram::kTimeOffset);
  std::size_t at = layout::kHeaderBytes;
  // The header check and the full-record check of each pass keep at no larger than the size, so
  // the unsigned subtraction can't wrap. Zero hands give a valid frame with two default poses, and
  // bytes after the last record are ignored.
  for (std::uint8_t hand = 0; hand < handCount; ++hand, at += recordSize) {
    // Every read below stays inside [at, at + recordSize), which lies inside the datagram.
    if (bytes.size() - at < layout::kRecordPrefixBytes ||
        bytes[at + layout::kJointCountOffset] != layout::kJointsPerHand ||
        bytes.size() - at < recordSize || bytes[at + layout::kSideOffset] > 1) {
      return std::nullopt;
    }
    HandPose& pose = bytes[at + layout::kSideOffset] == 0 ? frame.Side0 : frame.Side1;
    // If two records name the same side, the later one replaces the earlier one completely. A side
    // without a record keeps its default pose.
    pose = HandPose{};
    pose.Confidence = F32(bytes, at + layout::kConfidenceOffset);
    const std::uint16_t mask = U16(bytes, at + layout::kJointMaskOffset);
    for (std::size_t j = 0; j < layout::kJointsPerHand; ++j) {
      bool finite = false;
      const engine::Quaternion q =
          ReadRotation(bytes, at + layout::kJointsOffset + layout::kRotationBytes * j, finite);
      // A joint needs both its mask bit and a usable rotation: mask 0x0005 allows only joints 0
      // and 2. A bad joint becomes identity and is marked invalid without rejecting the rest of
      // the frame.
      const bool valid = finite && ((mask >> j) & 1u) != 0;
      pose.JointRotations[j] = valid ? q : kIdentityRotation;
      pose.JointValid[j] = valid;
    }
    pose.WristRotation = ReadRotation(bytes, at + layout::kWristOffset, pose.WristValid);
    if (hasPosition) {
      const std::size_t position = at + layout::kPositionOffset;
      const engine::Vector3 p(F32(bytes, position), F32(bytes, position + 4),
                              F32(bytes, position + 8));
      // A flagged position with a NaN or infinite component is treated as absent, so such values
      // do not reach the pose.
      const bool present = bytes[at + layout::kPositionFlagOffset] != 0 && std::isfinite(p.x) &&
                           std::isfinite(p.y) && std::isfinite(p.z);
      pose.Position = present ? p : engine::Vector3(0.0f, 0.0f, 0.0f);
      pose.PositionValid = present;
    }
  }
  return frame;
}

ControllerFrame HandDatagramReceiver::ParseControllerDatagram(std::span<const std::uint8_t> bytes) {
  ControllerFrame frame;
  // Shorter than magic and version: not a controller datagram at all, and nothing to report.
  if (bytes.size() <= datagram::kTypeOffset || !MagicMatches(bytes, link_constants::kControllerDatagramMagic)) {
    return frame;
  }
  namespace layout = controller_datagram;
  const std::uint8_t version = bytes[datagram::kTypeOffset];
  // The length must match exactly, unlike hand datagrams, whose size depends on the number of
  // hands. The exchange lets just the first mismatch log, so a sender repeating it can't flood the
  // log.
  if (bytes.size() != layout::kDatagramBytes || version != layout::kVersion) {
    if (!warnedController_.exchange(true)) {
      engine::Debug::LogWarning("Unrecognised controller datagram: version " +
                           std::to_string(version) + ", length " + std::to_string(bytes.size()));
    }
    return frame;
  }
  frame.Present = true;
  frame.Timestamp = F64(bytes, layout::kTimeOffset);
  frame.First = ReadControllerState(bytes, layout::kFirstHandOffset);
  frame.Second = ReadControllerState(bytes, layout::kFirstHandOffset + layout::kHandBytes);
  return frame;
}

ControllerHand HandDatagramReceiver::ReadControllerState(std::span<const std::uint8_t> bytes, std::size_t at) {
  namespace layout = controller_datagram;
  ControllerHand hand;
  if (bytes.size() < at + layout::kHandBytes) return hand;
  const std::uint8_t flags = bytes[at + layout::kFlagsOffset];
  const std::size_t position = at + layout::kPositionOffset;
  const engine::Vector3 p(F32(bytes, position), F32(bytes, position + 4), F32(bytes, position + 8));
  hand.PositionValid =
      (flags & layout::kPositionValidBit) != 0 && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
  hand.Position = hand.PositionValid ? p : engine::Vector3(0.0f, 0.0f, 0.0f);
  bool usable = false;
  const engine::Quaternion rotation = ReadRotation(bytes, at + layout::kRotationOffset, usable);
  // The rotation has a flag byte of its own, separate from the one for position and value. A set
  // flag is not enough: a rotation that is not finite or is close to zero still ends up as
  // identity.
  hand.RotationValid = (bytes[at + layout::kRotationFlagsOffset] & layout::kRotationValidBit) != 0 && usable;
  hand.Rotation = hand.RotationValid ? rotation : kIdentityRotation;
  const float value = F32(bytes, at + layout::kValueOffset);
  hand.ValueValid = (flags & layout::kValueValidBit) != 0 && std::isfinite(value);
  // A flagged 1.3 becomes 1.0. The finite test has to come first, because clamp would let NaN
  // through.
  hand.Value = hand.ValueValid ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
  return hand;
}

}  // namespace appweave
