/*
 * Gives the streaming tests a real UDP socket on the loopback interface, rigs held in memory and a
 * temporary set of streaming state. Received datagrams are first collected as raw bytes, then
 * split into bundle elements and decoded through liblo, and finally flattened into one message
 * list; a test can stop at whichever stage it needs. Each drain empties the socket, so a datagram
 * is seen by one call only. Settings and stream state are process-wide, so a scope object must
 * live as long as the streaming it configures.
 */
#include <arpa/inet.h>
#include <cstring>
#include <lo/lo.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "app/avatar/SkeletonDefinition.h"
#include "app/core/AppState.h"
#include "app/core/seams/OscStreamSeam.h"
#include "tests/app/bridges/OscTestSupport.h"

namespace appweave::test_support {

// The port is left at zero in the bind address, so the kernel picks a free one and getsockname
// then reports which.
LoopbackReceiver::LoopbackReceiver() {
  socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("cannot bind the loopback receiver");
  }
  // 8 << 20 asks for 8 MiB, so a burst sent before the test drains has room to queue; the kernel
  // may grant less, and the result is not checked.
  const int size = 8 << 20;
  ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  socklen_t length = sizeof address;
  ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
}

LoopbackReceiver::~LoopbackReceiver() {
  if (socket_ >= 0) ::close(socket_);
}

// quietMs is the wait for each next datagram, not a total: every arrival restarts it, and an empty
// result costs one full wait.
std::vector<std::vector<std::uint8_t>> LoopbackReceiver::DrainRaw(int quietMs) {
  std::vector<std::vector<std::uint8_t>> out;
  // Larger than any UDP payload over IPv4 (65507 bytes), so recv cannot truncate a datagram.
  std::vector<std::uint8_t> buffer(70000);
  pollfd fd{socket_, POLLIN, 0};
  while (::poll(&fd, 1, quietMs) > 0) {
    const ssize_t n = ::recv(socket_, buffer.data(), buffer.size(), 0);
    if (n < 0) break;
    out.emplace_back(buffer.begin(), buffer.begin() + n);
  }
  return out;
}

namespace {

// liblo's argument pointers are 4-byte aligned; its union needs 8.
template <class T>
T Read(const lo_arg* arg) {
  T value;
  std::memcpy(&value, reinterpret_cast<const void*>(arg), sizeof value);
  return value;
}

}  // namespace

DecodedOscMessage DecodeOscMessage(const std::uint8_t* data, std::size_t size) {
  int result = 0;
  // liblo copies the bytes into the message, and argv points into that copy, so every argument
  // must be copied out before the message is freed.
  lo_message message = lo_message_deserialise(const_cast<std::uint8_t*>(data), size, &result);
  if (!message) throw std::runtime_error("liblo refused a message: " + std::to_string(result));
  DecodedOscMessage decoded;
  // The address is the first string of the bytes.
  decoded.Address = reinterpret_cast<const char*>(data);
  decoded.Types = lo_message_get_types(message);
  lo_arg** argv = lo_message_get_argv(message);
  for (std::size_t i = 0; i < decoded.Types.size(); ++i) {
    switch (decoded.Types[i]) {
      case 'i':
        decoded.Args.emplace_back(Read<std::int32_t>(argv[i]));
        break;
      case 'f':
        decoded.Args.emplace_back(Read<float>(argv[i]));
        break;
      case 's':
        // For a string the argument pointer is itself the start of the NUL-terminated characters.
        decoded.Args.emplace_back(std::string(reinterpret_cast<const char*>(argv[i])));
        break;
      default:
        lo_message_free(message);
        throw std::runtime_error("unexpected OSC type");
    }
  }
  lo_message_free(message);
  return decoded;
}

std::vector<OscDatagram> LoopbackReceiver::Drain(int quietMs) {
  std::vector<OscDatagram> out;
  for (auto& bytes : DrainRaw(quietMs)) {
    OscDatagram datagram;
    datagram.Bytes = std::move(bytes);
    const auto& b = datagram.Bytes;
    // The explicit length 8 keeps the trailing NUL in the comparison. The first element starts at
    // 16, after the 8-byte tag and the 8-byte time tag.
    datagram.IsBundle = b.size() >= 16 && std::string_view(reinterpret_cast<const char*>(b.data()), 8) ==
                                              std::string_view("#bundle\0", 8);
    if (datagram.IsBundle) {
      std::size_t at = 16;
      while (at + 4 <= b.size()) {
        // Element sizes are big-endian: bytes 00 00 01 04 give 260. The bound is checked before
        // decoding so that liblo never reads past the datagram.
        const std::size_t size = (std::size_t{b[at]} << 24) | (std::size_t{b[at + 1]} << 16) |
                                 (std::size_t{b[at + 2]} << 8) | std::size_t{b[at + 3]};
        at += 4;
        if (at + size > b.size()) throw std::runtime_error("bundle element past the datagram");
        datagram.Messages.push_back(DecodeOscMessage(b.data() + at, size));
        at += size;
      }
    } else if (!b.empty() && b[0] == '/') {
      datagram.Messages.push_back(DecodeOscMessage(b.data(), b.size()));
    }
    // A datagram that is neither a bundle nor starts with '/' is still kept, with its bytes and no
    // messages.
    out.push_back(std::move(datagram));
  }
  return out;
}

// Messages keep arrival order, and order within a bundle; bundle boundaries are lost.
std::vector<DecodedOscMessage> LoopbackReceiver::DrainMessages(int quietMs) {
  std::vector<DecodedOscMessage> out;
  for (auto& datagram : Drain(quietMs)) {
    for (auto& message : datagram.Messages) out.push_back(std::move(message));
  }
  return out;
}

std::shared_ptr<MemoryRig> MemoryRig::Make(std::int32_t count) {
  auto rig = std::make_shared<MemoryRig>();
  for (std::int32_t i = 0; i < count; ++i) {
    // Gives neighbouring bones different positions: bone 8 lies at (0.08, 0.1, 0.02), since 8 % 7
    // is 1.
    rig->Positions.emplace_back(0.01f * static_cast<float>(i), 0.1f, 0.02f * static_cast<float>(i % 7));
    rig->Rotations.push_back(engine::Quaternion::identity);
    rig->Scales.emplace_back(1.0f, 1.0f, 1.0f);
    rig->MatrixRotations.push_back(engine::Quaternion::identity);
    // Any other count makes a single chain, where bone 0 gets parent -1.
    const std::int32_t parent =
        count == SkeletonDefinition::Count ? SkeletonDefinition::StandardParents[static_cast<std::size_t>(i)] : i - 1;
    rig->Parents.push_back(parent);
    rig->Names.push_back("Bone" + std::to_string(i));
  }
  return rig;
}

std::shared_ptr<OscFrameScratch> PosedSnapshot(const std::shared_ptr<MemoryRig>& rig) {
  return OscFrameScratch::FromPosedCharacter(OscPosedCharacterSource{rig, rig->Names});
}

std::shared_ptr<OscFrameScratch> SolvedSnapshot(const std::shared_ptr<MemoryRig>& rig, std::string name) {
  OscSolvedAvatarSource source;
  source.Rig = rig;
  source.Record.Name = std::move(name);
  source.Record.ExportNames = rig->Names;
  return OscFrameScratch::FromSolvedAvatar(source);
}

// The settings and queue are saved in the initialiser list, before the body overwrites them.
StreamingScope::StreamingScope(std::string host, std::int32_t port, std::int32_t format)
    : saved_(*AppState::Settings), previousQueue_(MessageQueueSeam::Current()) {
  AppSettings& settings = *AppState::Settings;
  settings.OscHost = std::move(host);
  settings.OscPort = port;
  settings.OscOutputFormat = format;
  settings.StreamFingers = false;
  settings.SecondPortEnabled = false;
  AppState::ActivityRunning = true;
  AppState::StreamActive = true;
  AppState::SentFrameCount = 0;
  AppState::LastStreamError = nullptr;
  AppState::StreamErrorCount = 0;
  MessageQueueSeam::Install(Notices);
}

StreamingScope::~StreamingScope() {
  *AppState::Settings = saved_;
  // The flags are switched off rather than restored, and the frame and error counts stay until the
  // next scope zeroes them.
  AppState::SetStreamObject(nullptr);
  AppState::ActivityRunning = false;
  AppState::StreamActive = false;
  AppState::LastStreamError = nullptr;
  MessageQueueSeam::Install(previousQueue_);
}

}  // namespace appweave::test_support
