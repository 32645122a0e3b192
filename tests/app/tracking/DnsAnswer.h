// Writes multicast-DNS answers for the discovery tests: a header with the record count, then
// records with uncompressed names (or raw bytes where a test crafts its own).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace appweave::test_support {

using DnsBytes = std::vector<std::uint8_t>;

// Writes DNS answers (uncompressed names unless raw bytes are given).
class DnsAnswer {
 public:
  explicit DnsAnswer(std::uint16_t records, std::uint8_t flags = 0x84) {
    bytes_ = {0, 0, flags, 0, 0, 0, 0, static_cast<std::uint8_t>(records), 0, 0, 0, 0};
  }
  static DnsBytes Name(const std::string& dotted) {
    DnsBytes out;
    std::size_t start = 0;
    while (start < dotted.size()) {
      std::size_t dot = dotted.find('.', start);
      if (dot == std::string::npos) dot = dotted.size();
      out.push_back(static_cast<std::uint8_t>(dot - start));
      out.insert(out.end(), dotted.begin() + static_cast<long>(start),
                 dotted.begin() + static_cast<long>(dot));
      start = dot + 1;
    }
    out.push_back(0);
    return out;
  }
  DnsAnswer& Record(const DnsBytes& owner, std::uint16_t type, const DnsBytes& data) {
    bytes_.insert(bytes_.end(), owner.begin(), owner.end());
    const DnsBytes fixed = {static_cast<std::uint8_t>(type >> 8), static_cast<std::uint8_t>(type),
                         0, 1, 0, 0, 0, 120, static_cast<std::uint8_t>(data.size() >> 8),
                         static_cast<std::uint8_t>(data.size())};
    bytes_.insert(bytes_.end(), fixed.begin(), fixed.end());
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return *this;
  }
  const DnsBytes& Get() const& { return bytes_; }
  DnsBytes Get() && { return std::move(bytes_); }

 private:
  DnsBytes bytes_;
};

}  // namespace appweave::test_support
