// Entry point for the multicast DNS answer parser of ServerDiscovery (no socket is opened: the
// parser and the result builder are called directly). The input is cut into datagrams at each
// "\xff\xfe\xfd\xfc" marker, all from one sender, as a run would receive them. Each name read
// must stay inside its datagram and within the name limit, and the results must keep the caps.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "app/tracking/ServerDiscovery.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Require;

namespace {

constexpr std::uint8_t kMarker[4] = {0xff, 0xfe, 0xfd, 0xfc};
constexpr std::size_t kMaxDatagrams = 16;

std::vector<std::span<const std::uint8_t>> SplitDatagrams(const std::uint8_t* data,
                                                           std::size_t size) {
  std::vector<std::span<const std::uint8_t>> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i + 4 <= size && out.size() + 1 < kMaxDatagrams; ++i) {
    if (std::memcmp(data + i, kMarker, 4) != 0) continue;
    out.emplace_back(data + start, i - start);
    start = i + 4;
    i += 3;
  }
  out.emplace_back(data + start, size - start);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto datagrams = SplitDatagrams(data, size);

  // Names read from every offset of the first datagram: never past it, never over the limit.
  const std::span<const std::uint8_t> first = datagrams.front();
  for (std::size_t start = 0; start < first.size() && start < 64; ++start) {
    std::size_t position = start;
    const std::string name = appweave::ServerDiscovery::ReadName(first, position);
    Require(position <= first.size(), "ReadName moved past the datagram");
    Require(position > start, "ReadName did not advance");
    Require(name.size() <= appweave::ServerDiscovery::kMaxNameText, "name longer than the limit");
  }

  appweave::ServerDiscovery discovery("_mocap._tcp");
  for (std::size_t i = 0; i < datagrams.size(); ++i) {
    discovery.ParseResponse(datagrams[i], i % 2 == 0 ? "192.168.1.20" : "169.254.3.4");
  }
  Require(discovery.PendingInstanceCount() <= appweave::ServerDiscovery::kMaxInstances,
          "more instances than the cap");
  discovery.PublishResults();

  const auto& services = discovery.Services();
  Require(services.size() <= appweave::ServerDiscovery::kMaxInstances, "too many services");
  for (const auto& service : services) {
    Require(service.Txt.size() <= appweave::ServerDiscovery::kMaxTxtEntries, "too many entries");
    Require(service.Port >= 0 && service.Port <= 65535, "port outside 16 bits");
    for (const std::string& address : service.Addresses) {
      Require(appweave::ServerDiscovery::IsUsableAddress(address), "unusable address kept");
    }
    (void)service.ToString();
  }
  for (const std::string& address : discovery.Addresses()) {
    Require(appweave::ServerDiscovery::IsUsableAddress(address), "unusable address listed");
  }
  return 0;
}
