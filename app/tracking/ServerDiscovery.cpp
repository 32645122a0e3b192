/*
 * Sends a DNS-SD query over multicast and turns the answers into a list of services with their
 * addresses. BeginProbe opens the socket, starts the receiver thread and sends the first query;
 * Tick repeats the query and ends the run at the deadline. Meanwhile ReceiveLoop passes each
 * datagram to ParseResponse, which collects instances and host addresses separately, because their
 * records can arrive in any order. FinishProbe joins the receiver before PublishResults matches
 * the two by host name. The mutex guards those two working collections; the published lists, the
 * deadlines and the active flag belong to the thread that steps the probe.
 */
#include "app/tracking/ServerDiscovery.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/tracking/DatagramReceive.h"
#include "app/tracking/DnsConstants.h"
#include "app/tracking/LinkConstants.h"
#include "platform/engine/base/Time.h"
#include "app/foundation/Errors.h"
#include "platform/engine/base/Debug.h"

namespace appweave {
namespace {

// A pointer can aim at itself or at an earlier pointer. Such a loop adds no text, so the name
// length limit alone would not end it.
constexpr int kMaxPointers = 32;
// Largest response datagram kept whole; multicast DNS answers stay far below it.
constexpr std::size_t kReceiveBufferBytes = 4096;

// Reads two bytes in network order, so 0x14 0xE9 gives 0x14E9 = 5353. There is no bounds check:
// callers make sure that at + 1 lies inside the span.
std::uint16_t Be16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

void PutBe16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value & 0xff));
}

// DNS names compare without regard to ASCII case. The cast to unsigned char is needed because
// std::tolower is undefined for negative values, which a plain char holds for bytes above 127.
bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool EndsWithIgnoreCase(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

// Brings the type to the form that ReadName produces, with a dot after the last label, so that
// names can be compared directly. Both "_mocap._tcp" and "_mocap._tcp." become
// "_mocap._tcp.local."; the trailing dots go first so that no double dot appears.
std::string Normalise(std::string serviceType) {
  const std::string suffix(link_constants::kServiceTypeSuffix);
  if (!EndsWithIgnoreCase(serviceType, suffix)) {
    while (!serviceType.empty() && serviceType.back() == '.') serviceType.pop_back();
    serviceType += suffix;
  }
  return serviceType;
}

// Lists the addresses of interfaces that are up, can multicast and are not loopback. An empty
// result, also after a failure, makes OpenSocket and SendQuery fall back to the system's default
// interface.
std::vector<std::string> LocalIPv4Addresses() {
  std::vector<std::string> out;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) {
    engine::Debug::LogWarning(std::string("Network interfaces could not be listed: ") +
                         std::strerror(errno));
    return out;
  }
  for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
    // An interface without an address has a null ifa_addr, so that test must come before the
    // family is read.
    if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET) continue;
    if ((it->ifa_flags & IFF_UP) == 0 || (it->ifa_flags & IFF_LOOPBACK) != 0 ||
        (it->ifa_flags & IFF_MULTICAST) == 0) {
      continue;
    }
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
    if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr) {
      out.emplace_back(text);
    }
  }
  ::freeifaddrs(list);
  return out;
}

// Ends the run when the routine's frame goes away, finished or abandoned.
struct ProbeGuard {
  // Not owned; it must still exist when the routine's frame is destroyed.
  ServerDiscovery* discovery;
  ~ProbeGuard() { discovery->FinishProbe(); }
};

// The guard is built before the run begins, so each way out passes through FinishProbe. After a
// failed start or a finished Tick the run is already inactive and that call does nothing.
engine::IEnumerator ProbeRoutine(ServerDiscovery* discovery, float duration) {
  ProbeGuard guard{discovery};
  if (!discovery->BeginProbe(engine::Time::time(), duration)) co_return;
  while (discovery->Tick(engine::Time::time())) co_yield nullptr;
}

}  // namespace

engine::IEnumerator ServerDiscovery::CreateProbeRoutine(float duration) {
  return ProbeRoutine(this, duration);
}

ServerDiscovery::ServerDiscovery(std::string serviceType, ServerDiscoverySocketOptions options)
    : serviceName_(Normalise(std::move(serviceType))), socketOptions_(std::move(options)) {}

// Stops the receiver without publishing. The join must happen because destroying a joinable
// std::thread terminates the process, and the close comes after it so that the thread cannot read
// from a descriptor number the system has since reused.
ServerDiscovery::~ServerDiscovery() {
  running_.store(false);
  if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
  if (receiver_.joinable()) receiver_.join();
  if (socket_ >= 0) ::close(socket_);
}

// Writes the 12-byte header, the name as length-prefixed labels, then type and class. For
// "_mocap._tcp.local." the name becomes 6 _mocap 4 _tcp 5 local 0, which is 19 bytes, and the
// whole datagram has 35.
std::vector<std::uint8_t> ServerDiscovery::BuildQuery() const {
  std::vector<std::uint8_t> out;
  PutBe16(out, 0);  // identifier
  PutBe16(out, 0);  // flags: a standard query
  PutBe16(out, 1);  // one question
  PutBe16(out, 0);  // no answer,
  PutBe16(out, 0);  // authority
  PutBe16(out, 0);  // or additional records
  std::size_t start = 0;
  while (start <= serviceName_.size()) {
    std::size_t dot = serviceName_.find('.', start);
    if (dot == std::string::npos) dot = serviceName_.size();
    const std::string label = serviceName_.substr(start, dot - start);
    // The dot at the end of the name yields an empty last label. It is skipped here because a zero
    // length byte ends the name, and that byte is written once after the loop.
    if (!label.empty()) {
      // The length has to fit in the low six bits, since the top two bits of a length byte mark a
      // compression pointer.
      if (label.size() > dns::kMaxLabelBytes) {
        throw std::invalid_argument("DNS label too long: " + label);
      }
      out.push_back(static_cast<std::uint8_t>(label.size()));
      out.insert(out.end(), label.begin(), label.end());
    }
    start = dot + 1;
  }
  out.push_back(0);
  PutBe16(out, dns::kTypePtr);
  // The extra bit in the class asks responders to answer the sender directly instead of
  // multicasting the reply.
  PutBe16(out, dns::kClassIn | dns::kUnicastResponseBit);
  return out;
}

// Walks the labels with p and follows pointers, while position records where the caller goes on.
// Each label gets a dot after it, so a full name ends in one and the root name is empty.
std::string ServerDiscovery::ReadName(std::span<const std::uint8_t> bytes,
                                      std::size_t& position) {
  std::string name;
  std::size_t p = position;
  bool jumped = false;
  bool complete = false;
  int pointers = 0;
  while (p < bytes.size()) {
    const std::uint8_t length = bytes[p];
    if (length == 0) {
      ++p;
      complete = true;
      break;
    }
    if ((length & dns::kPointerTag) == dns::kPointerTag) {
      if (p + 1 >= bytes.size()) break;
      // Only the first pointer decides where the caller continues: two bytes after it, wherever
      // the walk goes next. For a name at offset 40 made of the label "abc" and a pointer, the
      // label takes 40 to 43, the pointer 44 and 45, and position becomes 46.
      if (!jumped) {
        position = p + 2;
        jumped = true;
      }
      if (++pointers > kMaxPointers) break;
      const std::size_t target =
          (static_cast<std::size_t>(length & dns::kPointerHighMask) << 8) | bytes[p + 1];
      if (target >= bytes.size()) break;
      p = target;
      continue;
    }
    if (p + 1 + length > bytes.size()) break;
    if (name.size() + length + 1 > kMaxNameText) break;
    name.append(reinterpret_cast<const char*>(&bytes[p + 1]), length);
    name += '.';
    p += 1u + length;
  }
  // A name cut short without a pointer leaves nothing sensible behind it: the caller's parse
  // stops at the end of the datagram.
  if (!jumped) position = complete ? p : bytes.size();
  return name;
}

bool ServerDiscovery::IsServiceName(const std::string& name) const {
  return EqualsIgnoreCase(name, serviceName_);
}

// The name must be strictly longer than the service name, so the bare service name is not taken
// for an instance. "Studio._mocap._tcp.local." passes.
bool ServerDiscovery::IsInstanceName(const std::string& name) const {
  return name.size() > serviceName_.size() && EndsWithIgnoreCase(name, serviceName_);
}

// Call with mutex_ held. The pointer refers into a vector and is valid only until the next
// instance is added. Returns null when the table is full and the name is new; the first non-empty
// sender is kept.
ServiceInstanceRecord* ServerDiscovery::GetOrAddInstance(const std::string& name,
                                                         const std::string& sender) {
  for (ServiceInstanceRecord& record : instances_) {
    if (EqualsIgnoreCase(record.Name, name)) {
      if (record.Sender.empty()) record.Sender = sender;
      return &record;
    }
  }
  if (instances_.size() >= kMaxInstances) return nullptr;
  instances_.push_back({name, std::nullopt, sender, 0, {}});
  return &instances_.back();
}

// Walks questions and records in sequence, keeping PTR, SRV, TXT and A records and skipping the
// rest by their data length. A malformed record ends the walk, but what was stored from earlier
// records stays.
void ServerDiscovery::ParseResponse(std::span<const std::uint8_t> bytes,
                                    const std::string& sender) {
  if (bytes.size() < dns::kHeaderBytes || (bytes[dns::kFlagsOffset] & dns::kResponseFlag) == 0) {
    return;  // too short, or a query
  }
  const std::size_t questions = Be16(bytes, dns::kQuestionCountOffset);
  const std::size_t records = std::size_t{Be16(bytes, dns::kAnswerCountOffset)} +
                              Be16(bytes, dns::kAuthorityCountOffset) +
                              Be16(bytes, dns::kAdditionalCountOffset);
  // Held for the whole datagram, because the receiver thread writes the collections that
  // PendingInstanceCount and PublishResults read from other threads.
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t pos = dns::kHeaderBytes;
  for (std::size_t q = 0; q < questions; ++q) {
    ReadName(bytes, pos);
    pos += dns::kQuestionTrailerBytes;
    if (pos > bytes.size()) return;
  }
  for (std::size_t r = 0; r < records && pos < bytes.size(); ++r) {
    const std::string owner = ReadName(bytes, pos);
    if (pos > bytes.size() || bytes.size() - pos < dns::kRecordFixedBytes) return;
    const std::uint16_t type = Be16(bytes, pos + dns::kRecordTypeOffset);
    const std::size_t dataLength = Be16(bytes, pos + dns::kRecordDataLengthOffset);
    const std::size_t data = pos + dns::kRecordFixedBytes;
    // Compared by subtraction, which cannot wrap because the check above ensures that data is at
    // most bytes.size().
    if (dataLength > bytes.size() - data) return;
    const std::size_t end = data + dataLength;
    if (type == dns::kTypePtr && IsServiceName(owner)) {
      // A separate cursor, since the name may be compressed; pos moves on by the declared data
      // length, not by what ReadName consumed.
      std::size_t p = data;
      const std::string target = ReadName(bytes, p);
      if (IsInstanceName(target)) GetOrAddInstance(target, sender);
    } else if (type == dns::kTypeSrv && IsInstanceName(owner) &&
               dataLength >= dns::kSrvMinDataBytes) {
      if (ServiceInstanceRecord* record = GetOrAddInstance(owner, sender)) {
        record->Port = Be16(bytes, data + dns::kSrvPortOffset);
        std::size_t p = data + dns::kSrvTargetOffset;
        record->Host = ReadName(bytes, p);
      }
    } else if (type == dns::kTypeTxt && IsInstanceName(owner)) {
      if (ServiceInstanceRecord* record = GetOrAddInstance(owner, sender)) {
        std::size_t p = data;
        while (p < end) {
          const std::size_t length = bytes[p];
          // Inside the loop p is below end, so end - p - 1 cannot go below zero. An entry that
          // claims more than the record holds ends the list.
          if (length > end - p - 1) break;
          const std::string entry(reinterpret_cast<const char*>(&bytes[p + 1]), length);
          p += 1 + length;
          // Splits at the first '=' only: "path=/a=b" gives key "path" and value "/a=b". An entry
          // without '=' becomes a key with an empty value.
          const std::size_t equals = entry.find('=');
          const std::string key = equals == std::string::npos ? entry : entry.substr(0, equals);
          const std::string value = equals == std::string::npos ? "" : entry.substr(equals + 1);
          // At the cap new keys are dropped, but a known key is still updated, so the latest value
          // wins.
          if (record->Txt.size() < kMaxTxtEntries || record->Txt.count(key) != 0) {
            record->Txt[key] = value;
          }
        }
      }
    } else if (type == dns::kTypeA && dataLength == dns::kIpv4AddressBytes) {
      char text[INET_ADDRSTRLEN];
      std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[data], bytes[data + 1],
                    bytes[data + 2], bytes[data + 3]);
      auto host = std::find_if(hostAddresses_.begin(), hostAddresses_.end(),
                               [&owner](const auto& entry) {
                                 return EqualsIgnoreCase(entry.first, owner);
                               });
      // Hosts are stored even if no SRV record has named them yet. When the table is full, host
      // stays at end() and the address is dropped below.
      if (host == hostAddresses_.end() && hostAddresses_.size() < kMaxHosts) {
        hostAddresses_.emplace_back(owner, std::vector<std::string>{});
        host = hostAddresses_.end() - 1;
      }
      if (host != hostAddresses_.end() && host->second.size() < kMaxAddressesPerHost &&
          std::find(host->second.begin(), host->second.end(), text) == host->second.end()) {
        host->second.emplace_back(text);
      }
    }
    pos = end;
  }
}

bool ServerDiscovery::IsUsableAddress(const std::string& text) {
  in_addr address{};
  if (::inet_pton(AF_INET, text.c_str(), &address) != 1) return false;
  const auto first = static_cast<unsigned>(ntohl(address.s_addr) >> 24);
  return first != 0 && first != 127 && first < 224;
}

bool ServerDiscovery::IsKeptAddress(const std::string& text) const {
  if (IsUsableAddress(text)) return true;
  in_addr address{};
  return socketOptions_.KeepLoopback && ::inet_pton(AF_INET, text.c_str(), &address) == 1 &&
         (ntohl(address.s_addr) >> 24) == 127;
}

// The partition is stable, so the order of discovery survives within both groups.
void ServerDiscovery::MovePrefixedLast(std::vector<std::string>& list) {
  const std::string prefix(link_constants::kDeprioritisedAddressPrefix);
  std::stable_partition(list.begin(), list.end(), [&prefix](const std::string& entry) {
    return entry.rfind(prefix, 0) != 0;
  });
}

// Joins each instance to the addresses of its SRV host, without duplicates, then replaces both
// public lists. Instances with no address are published too, with an empty list.
void ServerDiscovery::PublishResults() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<DiscoveredService> results;
  std::vector<std::string> all;
  for (const ServiceInstanceRecord& record : instances_) {
    DiscoveredService service{record.Name, record.Host, record.Port, {}, record.Txt};
    if (record.Host) {
      for (const auto& [host, list] : hostAddresses_) {
        if (!EqualsIgnoreCase(host, *record.Host)) continue;
        for (const std::string& address : list) {
          if (IsKeptAddress(address) &&
              std::find(service.Addresses.begin(), service.Addresses.end(), address) ==
                  service.Addresses.end()) {
            service.Addresses.push_back(address);
          }
        }
      }
    }
    // Without a matching A record, or when its addresses were all filtered out, the address the
    // answer came from stands in, under the same filter.
    if (service.Addresses.empty() && IsKeptAddress(record.Sender)) {
      service.Addresses.push_back(record.Sender);
    }
    MovePrefixedLast(service.Addresses);
    for (const std::string& address : service.Addresses) {
      if (std::find(all.begin(), all.end(), address) == all.end()) all.push_back(address);
    }
    results.push_back(std::move(service));
  }
  // Needed again although each service is already ordered: with P deprioritised, services [A, P]
  // and [B] join to [A, P, B], and this gives [A, B, P].
  MovePrefixedLast(all);
  addresses_ = std::move(all);
  services_ = std::move(results);
}

// Stores the descriptor in socket_ only on success; after a failure nothing stays open.
bool ServerDiscovery::OpenSocket() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return false;
  const int on = 1;
  const unsigned char ttl = 255;
  // Half a second, so that a receive on a quiet network does not block without limit.
  timeval timeout{0, 500000};
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(socketOptions_.BindPort);
  // Address reuse has to be set before bind, because the multicast DNS port is often already held
  // by the system's own responder.
  if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) {
    engine::Debug::LogWarning(std::string("Service discovery socket failed: ") +
                         std::strerror(errno));
    ::close(fd);
    return false;
  }
  ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
  in_addr group{};
  // A unicast destination skips the joins, as there is no group to enter. A failed join only
  // warns, since other interfaces may still work.
  if (::inet_pton(AF_INET, socketOptions_.Destination.c_str(), &group) == 1 &&
      IN_MULTICAST(ntohl(group.s_addr))) {
    auto join = [&](in_addr interfaceAddress, const std::string& label) {
      ip_mreq request{group, interfaceAddress};
      if (::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) != 0) {
        engine::Debug::LogWarning("Multicast join failed on " + label + ": " + std::strerror(errno));
      }
    };
    if (localAddresses_.empty()) {
      join(in_addr{htonl(INADDR_ANY)}, "default interface");
    }
    for (const std::string& address : localAddresses_) {
      in_addr interfaceAddress{};
      if (::inet_pton(AF_INET, address.c_str(), &interfaceAddress) == 1) {
        join(interfaceAddress, address);
      }
    }
  }
  socket_ = fd;
  return true;
}

// The outgoing multicast interface is a setting of the whole socket, so it is changed before each
// send.
void ServerDiscovery::SendQuery() {
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(socketOptions_.DestinationPort);
  ::inet_pton(AF_INET, socketOptions_.Destination.c_str(), &target.sin_addr);
  auto sendOnce = [&](const std::string& label) {
    if (::sendto(socket_, query_.data(), query_.size(), 0, reinterpret_cast<sockaddr*>(&target),
                 sizeof target) < 0) {
      engine::Debug::LogWarning("Service discovery query failed on " + label + ": " +
                           std::strerror(errno));
    }
  };
  if (localAddresses_.empty()) {
    sendOnce("default interface");
  }
  for (const std::string& address : localAddresses_) {
    in_addr interfaceAddress{};
    if (::inet_pton(AF_INET, address.c_str(), &interfaceAddress) != 1) continue;
    ::setsockopt(socket_, IPPROTO_IP, IP_MULTICAST_IF, &interfaceAddress, sizeof interfaceAddress);
    sendOnce(address);
  }
  // Counts rounds, not datagrams: a query sent on three interfaces adds 1. BeginProbe does not
  // reset it.
  ++queriesSent_;
}

// Runs on the receiver thread. The flag is tested again after the receive, so a datagram that
// arrives during shutdown is dropped.
void ServerDiscovery::ReceiveLoop() {
  std::vector<std::uint8_t> buffer(kReceiveBufferBytes);
  while (running_.load()) {
    sockaddr_in source{};
    std::size_t n = 0;
    const DatagramReceive result = ReceiveDatagram(socket_, buffer, source, n, running_,
                                                   "Service discovery receive failed: ");
    if (result == DatagramReceive::kClosed) break;
    if (result == DatagramReceive::kRetry) continue;
    if (n == 0 || !running_.load()) continue;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &source.sin_addr, text, sizeof text);
    ParseResponse({buffer.data(), n}, text);
  }
}

bool ServerDiscovery::BeginProbe(float now, float duration) {
  // Ends a run still in progress first, so its receiver is joined before the collections are
  // cleared.
  FinishProbe();
  addresses_.clear();
  services_.clear();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    instances_.clear();
    hostAddresses_.clear();
  }
  // Built before the socket opens, so an exception for an overlong label leaves no descriptor or
  // thread behind.
  query_ = BuildQuery();
  localAddresses_ = socketOptions_.UseInterfaces ? LocalIPv4Addresses()
                                                 : std::vector<std::string>{};
  if (!OpenSocket()) return false;
  // Must be set before the thread starts, or ReceiveLoop could see false and return at once.
  running_.store(true);
  receiver_ = std::thread([this] { ReceiveLoop(); });
  active_ = true;
  SendQuery();
  deadline_ = now + duration;
  waitEnd_ = now + std::min(1.0f, deadline_ - now);
  return true;
}

// With now = 10 and a duration of 2.5, BeginProbe sets the deadline to 12.5 and the first wait to
// 11. Ticks at 11 and 12 send again, the next wait is cut to 12.5, and the tick there finishes:
// three rounds in all.
bool ServerDiscovery::Tick(float now) {
  if (!active_) return false;
  if (now < waitEnd_) return true;  // still waiting
  // With a quarter of a second or less left, no query is sent, as answers would hardly arrive in
  // time.
  if (deadline_ - now > 0.25f) SendQuery();
  if (now >= deadline_) {
    FinishProbe();
    return false;
  }
  waitEnd_ = now + std::min(1.0f, deadline_ - now);
  return true;
}

void ServerDiscovery::FinishProbe() {
  if (!active_) return;
  // Cleared first, so a repeated call returns at once. Publishing comes after the join, so the
  // results include each datagram the receiver parsed.
  active_ = false;
  running_.store(false);
  if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
  if (receiver_.joinable()) receiver_.join();
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  PublishResults();
}

}  // namespace appweave
