// Results of a local service discovery run, and the working record of one service instance.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace appweave {

struct DiscoveredService {
  std::string Name;
  std::optional<std::string> Host;
  int Port = 0;
  std::vector<std::string> Addresses;  // usable IPv4 address texts
  std::map<std::string, std::string> Txt;

  std::optional<std::string> FirstAddress() const {
    if (Addresses.empty()) return std::nullopt;
    return Addresses.front();
  }
  // "<name> at <first address or ->:<port>"
  std::string ToString() const {
    return Name + " at " + FirstAddress().value_or("-") + ":" + std::to_string(Port);
  }
};

struct ServiceInstanceRecord {
  std::string Name;
  std::optional<std::string> Host;  // SRV target, once an SRV record arrived
  std::string Sender;               // source of the first datagram that named the instance
  int Port = 0;
  std::map<std::string, std::string> Txt;
};

}  // namespace appweave
