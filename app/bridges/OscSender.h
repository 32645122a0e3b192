// `OscSender`: the studio's own OSC 1.0 client over UDP. Every OSC datagram the studio sends
// leaves through one: messages with a fixed argument list (Send), messages built argument by
// argument (BeginMessage ... SendMessage), loosely typed value lists (SendValues), raw datagrams
// and a bundle mode that packs messages, in groups that are never split, into bundles of bounded
// size.
//
// The destination is an IPv4 address literal (no name lookup) and a port fixed at construction;
// the socket is bound to an ephemeral local port at once (LocalPort) and never connected. Sending
// to the broadcast text switches the socket's broadcast option on. Nothing is allocated per
// message: the three encoders and the type-tag scratch are reused and only grow.
//
// One thread at a time; no locking inside.
#pragma once

#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "app/bridges/OscEncoder.h"

namespace appweave {

// One entry of SendValues: int32 (tag i), float32 (f) and text (s) are sent; an empty entry and
// any other kind (a double) are skipped.
using OscValue = std::variant<std::monostate, std::int32_t, float, std::string, double>;

class OscSender {
 public:
  // Throws OscArgumentError (host) for a host that is not an IPv4 literal, OscOutOfRangeError
  // (port) for a port outside 1..65535 and OscSocketError when the socket cannot be made.
  OscSender(std::string_view host, std::int32_t port);
  ~OscSender();
  OscSender(const OscSender&) = delete;
  OscSender& operator=(const OscSender&) = delete;

  // The IPv4 destination of host and port (the constructor's checks).
  static sockaddr_in CreateEndpoint(std::string_view host, std::int32_t port);

  std::int32_t LocalPort() const;
  // Closes the socket and drops the encoders; once only. Every later send throws.
  void Dispose();
  bool Disposed() const { return disposed_; }

  std::int32_t MaxBundleSize() const { return maxBundleSize_; }
  std::int32_t GroupSize() const { return groupSize_; }
  std::int32_t StagedCount() const { return stagedCount_; }
  bool InBundle() const { return bundle_.Length() != 0; }

  // One message with the arguments in order: std::int32_t (i), float (f), text (s).
  template <class... Args>
  void Send(std::string_view address, const Args&... args) {
    static_assert((IsArg<Args>() && ...), "OSC arguments are int32, float or text");
    static constexpr auto kTags = TagsOf<Args...>();
    RequireOpen();
    message_.Reset();
    message_.AppendString(address);
    message_.AppendChars(std::string_view(kTags.data(), sizeof...(Args) + 1));
    (AppendArg(args), ...);
    Deliver();
  }

  // Incremental message; the type tags are the caller's and are not compared with the values.
  void BeginMessage(std::string_view address, std::string_view typeTags);
  void AppendInt(std::int32_t value) { message_.AppendInt32(value); }
  void AppendFloat(float value) { message_.AppendFloat32(value); }
  void AppendString(std::string_view value) { message_.AppendString(value); }
  void SendMessage();

  void SendValues(std::string_view address, std::span<const OscValue> values);

  // One datagram of the first length bytes; InvalidOperationError while a bundle is open.
  void SendRaw(std::span<const std::uint8_t> bytes);
  void SendRawUnchecked(std::span<const std::uint8_t> bytes);

  // Bundles of at most maxSize bytes (17..65507), moving groupSize (>= 1) messages at a time.
  void BeginBundle(std::int32_t maxSize = 1200, std::int32_t groupSize = 1);
  void EndBundle();

 private:
  template <class T>
  static constexpr bool IsArg() {
    return std::is_same_v<T, std::int32_t> || std::is_same_v<T, float> ||
           std::is_convertible_v<const T&, std::string_view>;
  }
  template <class T>
  static constexpr char TagOf() {
    if constexpr (std::is_same_v<T, std::int32_t>) {
      return 'i';
    } else if constexpr (std::is_same_v<T, float>) {
      return 'f';
    } else {
      return 's';
    }
  }
  template <class... Args>
  static constexpr std::array<char, sizeof...(Args) + 1> TagsOf() {
    return {',', TagOf<Args>()...};
  }
  void AppendArg(std::int32_t value) { message_.AppendInt32(value); }
  void AppendArg(float value) { message_.AppendFloat32(value); }
  void AppendArg(std::string_view value) { message_.AppendString(value); }

  void RequireOpen() const;
  void Deliver();
  void SendDatagram(const std::uint8_t* data, std::size_t length);
  void WriteBundleHead();

  std::int32_t maxBundleSize_ = 0;
  std::int32_t groupSize_ = 0;
  std::int32_t stagedCount_ = 0;
  bool disposed_ = false;
  OscEncoder message_;
  OscEncoder bundle_;
  OscEncoder staging_;
  std::vector<char> tagScratch_;
  int socket_ = -1;
  sockaddr_in destination_{};
};

}  // namespace appweave
