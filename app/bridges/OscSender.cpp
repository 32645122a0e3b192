/*
 * Encodes OSC messages and sends them over an unconnected UDP socket, one datagram per message or
 * packed into bundles. Messages are built in message_ and pass through Deliver, which sends them
 * at once or, while a bundle is open, collects them in staging_ until their group is complete and
 * then moves the group to bundle_. A non-empty bundle_ is itself the sign of an open bundle, so
 * sends meant for one belong between BeginBundle and EndBundle. Raw datagrams bypass the encoders
 * and Deliver.
 */
#include "app/bridges/OscSender.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "app/bridges/OscErrors.h"
#include "app/bridges/OscProtocol.h"

namespace appweave {
namespace {

// Eight bytes for "#bundle" with its terminator plus two int32 values, 8 + 4 + 4; a bundle no
// longer than this holds no message yet.
constexpr std::size_t kBundleHeadSize = 16;

[[noreturn]] void ThrowSocketError(int code, std::string_view what) {
  throw OscSocketError(code, std::string(what) + ": " + std::strerror(code));
}

}  // namespace

sockaddr_in OscSender::CreateEndpoint(std::string_view host, std::int32_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // inet_pton needs a terminated text; a host with a NUL inside is no literal anyway.
  const std::string text(host);
  if (text.size() != host.size() || text.find('\0') != std::string::npos ||
      inet_pton(AF_INET, text.c_str(), &address.sin_addr) != 1) {
    throw OscArgumentError("host", "The OSC host must be an IPv4 address such as 192.168.1.20: \"" + text + "\"");
  }
  if (port < 1 || port > 65535) {
    throw OscOutOfRangeError("port", "The OSC port must lie in 1..65535: " + std::to_string(port));
  }
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return address;
}

OscSender::OscSender(std::string_view host, std::int32_t port)
    : message_(4096), bundle_(4096), staging_(4096), tagScratch_(32) {
  destination_ = CreateEndpoint(host, port);
  socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (socket_ < 0) ThrowSocketError(errno, "Cannot create the OSC socket");
  auto fail = [this](std::string_view what) {
    // errno is saved first because close may overwrite it. The socket is closed here since the
    // destructor does not run when the constructor throws.
    const int code = errno;
    ::close(socket_);
    socket_ = -1;
    ThrowSocketError(code, what);
  };
  if (host == OscProtocol::kBroadcastHost) {
    const int on = 1;
    if (::setsockopt(socket_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) fail("Cannot enable broadcast");
  }
  // Bound at once so that the local port is known before the first datagram (peer announces).
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(socket_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) fail("Cannot bind the OSC socket");
}

OscSender::~OscSender() { Dispose(); }

std::int32_t OscSender::LocalPort() const {
  if (socket_ < 0) return 0;
  sockaddr_in local{};
  socklen_t size = sizeof local;
  if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET) {
    return 0;
  }
  return ntohs(local.sin_port);
}

void OscSender::Dispose() {
  if (disposed_) return;
  disposed_ = true;
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  message_ = OscEncoder(0);
  bundle_ = OscEncoder(0);
  staging_ = OscEncoder(0);
}

void OscSender::RequireOpen() const {
  if (disposed_ || socket_ < 0) throw InvalidOperationError("The OSC client is closed");
}

void OscSender::BeginMessage(std::string_view address, std::string_view typeTags) {
  RequireOpen();
  message_.Reset();
  message_.AppendString(address);
  message_.AppendChars(typeTags);
}

void OscSender::SendMessage() {
  RequireOpen();
  Deliver();
}

void OscSender::SendValues(std::string_view address, std::span<const OscValue> values) {
  RequireOpen();
  // One slot more than the values, for the comma. Growth at least doubles: 40 values need 41
  // slots, so the initial 32 become max(41, 64) = 64.
  if (tagScratch_.size() < values.size() + 1) {
    tagScratch_.resize(std::max(values.size() + 1, 2 * tagScratch_.size()));
  }
  std::size_t count = 0;
  tagScratch_[count++] = ',';
  for (const OscValue& value : values) {
    // These branches must match those of the append loop below, or the tags would no longer
    // describe the data. Skipped entries leave no tag: an int32, an empty entry, a text and a
    // double give ",is".
    if (std::holds_alternative<std::int32_t>(value)) {
      tagScratch_[count++] = 'i';
    } else if (std::holds_alternative<float>(value)) {
      tagScratch_[count++] = 'f';
    } else if (std::holds_alternative<std::string>(value)) {
      tagScratch_[count++] = 's';
    }
  }
  message_.Reset();
  message_.AppendString(address);
  message_.AppendChars(std::string_view(tagScratch_.data(), count));
  for (const OscValue& value : values) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
      message_.AppendInt32(*i);
    } else if (const auto* f = std::get_if<float>(&value)) {
      message_.AppendFloat32(*f);
    } else if (const auto* s = std::get_if<std::string>(&value)) {
      message_.AppendString(*s);
    }
  }
  Deliver();
}

void OscSender::SendRaw(std::span<const std::uint8_t> bytes) {
  // Keeps a raw datagram from overtaking messages still waiting in the bundle; SendRawUnchecked
  // allows just that and leaves the open bundle as it is.
  if (InBundle()) throw InvalidOperationError("A raw datagram cannot be sent while a bundle is open");
  SendRawUnchecked(bytes);
}

void OscSender::SendRawUnchecked(std::span<const std::uint8_t> bytes) {
  RequireOpen();
  SendDatagram(bytes.data(), bytes.size());
}

void OscSender::WriteBundleHead() {
  bundle_.Reset();
  bundle_.AppendChars("#bundle");
  // The two values form the 64-bit time tag 1, which OSC defines as "immediately".
  bundle_.AppendInt32(0);
  bundle_.AppendInt32(1);
}

void OscSender::BeginBundle(std::int32_t maxSize, std::int32_t groupSize) {
  if (maxSize < 17 || maxSize > 65507) {
    throw OscOutOfRangeError("maxSize", "The bundle size must lie in 17..65507: " + std::to_string(maxSize));
  }
  if (groupSize < 1) throw OscOutOfRangeError("groupSize", "The group size must be at least 1");
  RequireOpen();
  if (InBundle()) throw InvalidOperationError("A bundle is already open");
  // State changes only after all checks have passed, so a refused call leaves an already open
  // bundle untouched.
  maxBundleSize_ = maxSize;
  groupSize_ = groupSize;
  stagedCount_ = 0;
  staging_.Reset();
  WriteBundleHead();
}

void OscSender::EndBundle() {
  // With a group size of 3, seven messages leave one staged, and this throws instead of dropping
  // it.
  if (stagedCount_ != 0) throw InvalidOperationError("The bundle ends inside an incomplete group");
  RequireOpen();
  // A bundle holding nothing but its head is not sent; the reset below is what closes it.
  if (bundle_.Length() > kBundleHeadSize) SendDatagram(bundle_.Data(), bundle_.Length());
  bundle_.Reset();
}

void OscSender::Deliver() {
  if (!InBundle()) {
    SendDatagram(message_.Data(), message_.Length());
    return;
  }
  // In a bundle each message is preceded by its length as an int32.
  staging_.AppendInt32(static_cast<std::int32_t>(message_.Length()));
  staging_.AppendBytes({message_.Data(), message_.Length()});
  if (++stagedCount_ != groupSize_) return;
  // The group moves as a whole, so its messages share one datagram. With a limit of 1200, 1100
  // bytes in the bundle and 150 staged would make 1250: the 1100 go out, and a new 16-byte head
  // plus the group gives 166.
  if (bundle_.Length() > kBundleHeadSize &&
      bundle_.Length() + staging_.Length() > static_cast<std::size_t>(maxBundleSize_)) {
    SendDatagram(bundle_.Data(), bundle_.Length());
    WriteBundleHead();
  }
  bundle_.AppendBytes({staging_.Data(), staging_.Length()});
  staging_.Reset();
  stagedCount_ = 0;
}

void OscSender::SendDatagram(const std::uint8_t* data, std::size_t length) {
  const ssize_t sent =
      ::sendto(socket_, data, length, 0, reinterpret_cast<const sockaddr*>(&destination_), sizeof destination_);
  if (sent < 0) ThrowSocketError(errno, "Cannot send the OSC datagram");
}

}  // namespace appweave
