/*
 * Loads a whole packet store into memory and cuts it into records, throwing at the first length
 * that does not fit.
 */
#include "tools/fake_tracking_service/PacketStoreRecords.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace appweave::fake_service {
namespace {

std::uint32_t Le32(const std::string& data, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    // Going through unsigned char keeps a byte such as 0x80 from being sign-extended over the
    // higher bits.
    v |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + static_cast<std::size_t>(i)])) << (8 * i);
  }
  return v;
}

}  // namespace

std::vector<std::string> ReadPacketStoreRecords(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() < 4) throw std::runtime_error("packet store too short: " + path.string());
  const std::uint32_t count = Le32(data, 0);
  if (count > 0x7fffffffu) throw std::runtime_error("negative record count");
  std::vector<std::string> records;
  std::size_t at = 4;
  for (std::uint32_t i = 0; i < count; ++i) {
    // The offset never passes the end, so this subtraction cannot wrap.
    if (data.size() - at < 4) throw std::runtime_error("truncated record header");
    const std::uint32_t length = Le32(data, at);
    at += 4;
    // Comparing with the bytes left avoids an overflowing sum of offset and length.
    if (length > 0x7fffffffu || length > data.size() - at) {
      throw std::runtime_error("record length beyond the end of the store");
    }
    records.push_back(data.substr(at, length));
    at += length;
  }
  // With one 3-byte record the offset goes 4, 8, 11, so the file must be 11 bytes long.
  if (at != data.size()) throw std::runtime_error("trailing bytes after the last record");
  return records;
}

}  // namespace appweave::fake_service
