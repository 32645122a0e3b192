/*
 * Makes one recvfrom call and sorts its outcome into received, retry or closed, so a receive loop
 * can act on the result without looking at errno.
 */
#include "app/tracking/DatagramReceive.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/engine/base/Debug.h"

namespace appweave {

DatagramReceive ReceiveDatagram(int socket, std::span<std::uint8_t> buffer, sockaddr_in& source,
                                std::size_t& received, const std::atomic<bool>& running,
                                const char* failurePrefix) {
  socklen_t sourceLength = sizeof source;
  const ssize_t n = ::recvfrom(socket, buffer.data(), buffer.size(), 0,
                               reinterpret_cast<sockaddr*>(&source), &sourceLength);
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return DatagramReceive::kRetry;
    // The descriptor is no longer a usable socket, so trying again could not succeed.
    if (errno == EBADF || errno == ENOTSOCK) return DatagramReceive::kClosed;
    // Errors that arrive once running is false are not logged, which keeps shutdown quiet.
    if (running.load()) {
      engine::Debug::LogWarning(std::string(failurePrefix) + std::strerror(errno));
    }
    return DatagramReceive::kRetry;
  }
  // An empty datagram also counts as received, with a size of 0; on the other outcomes received
  // keeps its old value.
  received = static_cast<std::size_t>(n);
  return DatagramReceive::kReceived;
}

}  // namespace appweave
