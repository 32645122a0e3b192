/*
 * Answers discovery datagrams on a receiver thread. StartResponder binds the socket and prepares
 * the name and the rate limiter before the thread exists, so the loop can use them without a lock.
 * A datagram must pass the request check and then the limiter before a reply is built and sent to
 * its source. StopResponder clears the running flag, wakes the thread and joins it before closing
 * the socket.
 */
#include "app/tracking/UdpDiscoveryResponder.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "app/tracking/ByteReader.h"
#include "app/tracking/DatagramLayouts.h"
#include "app/tracking/DatagramReceive.h"
#include "app/tracking/LinkConstants.h"
#include "app/tracking/PortBindFailure.h"
#include "platform/engine/base/Debug.h"

namespace appweave {
namespace {

double UnixSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

UdpDiscoveryResponder::~UdpDiscoveryResponder() { StopResponder(); }

bool UdpDiscoveryResponder::IsRequest(std::span<const std::uint8_t> bytes) {
  // The length test comes first because the magic and type reads below rely on those bytes being
  // there.
  if (bytes.size() < discovery_datagram::kMinRequestBytes) return false;
  if (std::memcmp(bytes.data(), link_constants::kDiscoveryRequestMagic.data(),
                  datagram::kMagicBytes) != 0) {
    return false;
  }
  return bytes[datagram::kTypeOffset] == discovery_datagram::kType;
}

std::vector<std::uint8_t> UdpDiscoveryResponder::GetNameBytes() const {
  std::string name = DeviceName;
  if (name.empty()) {
    // The zeroed buffer and the size reduced by one keep the text terminated even if the machine
    // name is cut.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) name = host;
  }
  if (name.empty()) name = std::string(link_constants::kFallbackDeviceName);
  if (name.size() > discovery_datagram::kMaxNameBytes) {
    name.resize(discovery_datagram::kMaxNameBytes);
  }
  return std::vector<std::uint8_t>(name.begin(), name.end());
}

std::vector<std::uint8_t> UdpDiscoveryResponder::BuildReply(double unixSeconds,
                                                            int announcedPort,
                                                            std::span<const std::uint8_t> name) {
  namespace layout = discovery_datagram;
  // Clamped here too, since callers may pass a span of any length. A three-byte name gives a
  // 19-byte reply whose length byte is 3.
  const std::size_t n = std::min(name.size(), layout::kMaxNameBytes);
  std::vector<std::uint8_t> reply(layout::kNameOffset + n);
  std::memcpy(reply.data(), link_constants::kDiscoveryReplyMagic.data(), datagram::kMagicBytes);
  reply[datagram::kTypeOffset] = layout::kType;
  byte_reader::PutF64(&reply[datagram::kTimeOffset], unixSeconds);
  byte_reader::PutU16(&reply[layout::kPortOffset],
                      static_cast<std::uint16_t>(announcedPort & 0xffff));
  reply[layout::kNameLengthOffset] = static_cast<std::uint8_t>(n);
  if (n > 0) std::memcpy(&reply[layout::kNameOffset], name.data(), n);
  return reply;
}

void UdpDiscoveryResponder::StartResponder() {
  if (running_.load()) return;
  if (LocalPortClaim::Held(ListenPort)) {
    // Another responder of this process answers there already, announcing the same hand port:
    // the port is bound once, and no other program is in the way.
    engine::Debug::Log("hand device discovery: UDP port " + std::to_string(ListenPort) +
                       " is answered by this studio already");
    return;
  }
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  const int on = 1;
  timeval timeout{0, 500000};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(static_cast<std::uint16_t>(ListenPort));
  socklen_t length = sizeof address;
  // The chain stops at the first failing call, so errno still belongs to it. getsockname
  // overwrites the address with the bound one, which turns a requested port 0 into the port the
  // system picked.
  if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // Read before close, which may change errno.
    const std::string reason = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    engine::Debug::LogWarning(PortBindFailureText("UDP", ListenPort, "hand device discovery", reason));
    return;
  }
  socket_ = fd;
  claim_ = std::make_unique<LocalPortClaim>(ListenPort);
  boundPort_.store(ntohs(address.sin_port));
  nameBytes_ = GetNameBytes();
  limiter_ = ReplyRateLimiter(RepliesPerSecond);
  // Set before the thread starts, as the loop would otherwise see false and end at once.
  running_.store(true);
  thread_ = std::thread([this] { ReceiveLoop(); });
}

void UdpDiscoveryResponder::StopResponder() {
  running_.store(false);
  // Shutdown is there to end a blocked receive early. The descriptor is closed only after the
  // join, so the thread cannot use a number the system has already given to another file. A second
  // call finds -1 and no thread, which lets the destructor follow an explicit stop.
  if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  claim_.reset();
}

void UdpDiscoveryResponder::ReceiveLoop() {
  std::uint8_t buffer[2048];
  while (running_.load()) {
    sockaddr_in source{};
    std::size_t received = 0;
    const DatagramReceive result = ReceiveDatagram(socket_, buffer, source, received, running_,
                                                   "Discovery responder receive failed: ");
    if (result == DatagramReceive::kClosed) break;
    if (result == DatagramReceive::kRetry) continue;
    if (!running_.load()) break;
    // Other datagrams are dropped before the limiter, so they use up none of the reply allowance.
    if (!IsRequest({buffer, received})) continue;
    if (!limiter_.TryTake(ReplyRateLimiter::Clock::now())) {
      suppressed_.fetch_add(1);
      continue;
    }
    // The name was fixed at start, so a changed DeviceName is sent only after a restart.
    const std::vector<std::uint8_t> reply = BuildReply(UnixSeconds(), AnnouncedPort, nameBytes_);
    if (::sendto(socket_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&source),
                 sizeof source) < 0) {
      // A send that fails during a stop is expected and stays silent. A failed send is not counted
      // as a reply, though it has already used its place in the limiter.
      if (running_.load()) {
        engine::Debug::LogWarning(std::string("Discovery reply failed: ") + std::strerror(errno));
      }
      continue;
    }
    replies_.fetch_add(1);
  }
}

}  // namespace appweave
