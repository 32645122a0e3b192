// One blocking receive on the UDP socket of a worker thread that reads until it is stopped (the
// owner clears its running flag, then shuts the socket down to wake the receive).
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace appweave {

enum class DatagramReceive {
  kReceived,  // a datagram (possibly empty) is in the buffer
  kRetry,     // nothing received: a time-out, a signal or a failure already logged
  kClosed,    // the socket was closed under the loop; the loop ends
};

// Waits for one datagram on `socket` into `buffer`. On kReceived, `received` holds its length
// (cut to the buffer) and `source` its sender. A failure other than a time-out, a signal or a
// closed socket is logged as a warning, `failurePrefix` followed by the error text, unless
// `running` has been cleared meanwhile.
DatagramReceive ReceiveDatagram(int socket, std::span<std::uint8_t> buffer, sockaddr_in& source,
                                std::size_t& received, const std::atomic<bool>& running,
                                const char* failurePrefix);

}  // namespace appweave
