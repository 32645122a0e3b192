#pragma once
// A receiver of the studio's stream for the journeys: a UDP socket on 127.0.0.1 (a free port)
// that keeps what arrives while it lives. An OSC datagram counts under its address (its first
// string, up to the NUL that OSC pads it with); any other datagram counts under "" and its bytes
// are kept for the test to read.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace appweave::journeys {

class UdpReceiver {
 public:
  UdpReceiver() {
    socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    reader_ = std::thread([this] { Read(); });
  }
  ~UdpReceiver() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (socket_ >= 0) ::close(socket_);
  }
  UdpReceiver(const UdpReceiver&) = delete;
  UdpReceiver& operator=(const UdpReceiver&) = delete;

  // 0 when no socket could be opened.
  int Port() const { return port_; }
  // Datagrams received so far, by OSC address.
  std::map<std::string, int> Counts() const {
    std::lock_guard guard(lock_);
    return counts_;
  }
  int Count(const std::string& address) const {
    std::lock_guard guard(lock_);
    const auto found = counts_.find(address);
    return found == counts_.end() ? 0 : found->second;
  }
  // The datagrams that were not OSC, oldest first.
  std::vector<std::vector<std::uint8_t>> Others() const {
    std::lock_guard guard(lock_);
    return others_;
  }
  void Clear() {
    std::lock_guard guard(lock_);
    counts_.clear();
    others_.clear();
  }
  // The counts as lines, for a failure's message.
  std::string Describe() const {
    std::string text;
    for (const auto& [address, count] : Counts()) {
      text += (address.empty() ? std::string("(not OSC)") : address) + ": " + std::to_string(count) + "\n";
    }
    return text;
  }

 private:
  void Read() {
    std::vector<char> buffer(65536);
    while (!stop_) {
      pollfd ready{socket_, POLLIN, 0};
      if (::poll(&ready, 1, 50) <= 0) continue;
      const ssize_t size = ::recv(socket_, buffer.data(), buffer.size(), 0);
      if (size <= 0) continue;
      const auto bytes = static_cast<std::size_t>(size);
      std::string address;
      // An OSC address starts with '/' and ends at a NUL inside the datagram.
      const bool osc = buffer[0] == '/' && std::memchr(buffer.data(), '\0', bytes) != nullptr;
      if (osc) address.assign(buffer.data());
      std::lock_guard guard(lock_);
      ++counts_[address];
      if (!osc && others_.size() < kKeptOthers) others_.emplace_back(buffer.begin(), buffer.begin() + size);
    }
  }

  static constexpr std::size_t kKeptOthers = 2000;
  int socket_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread reader_;
  mutable std::mutex lock_;
  std::map<std::string, int> counts_;
  std::vector<std::vector<std::uint8_t>> others_;
};

}  // namespace appweave::journeys
