// Entry point for the application's PacketStoreReader. The reader only takes a path, so the
// input is written to a scratch file. Errors must be the documented ones and leave the reader
// empty; an accepted store must re-encode to exactly the input bytes.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "app/foundation/Errors.h"
#include "app/foundation/PacketStoreReader.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Require;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes CopyDecoder(std::span<const std::uint8_t> bytes) { return Bytes(bytes.begin(), bytes.end()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz_support::ScratchFile file("foundation.packets.bin");
  fuzz_support::WriteFile(file.Path(), data, size);

  std::vector<appweave::PacketStoreRecord<Bytes>> records;
  try {
    appweave::PacketStoreReader<Bytes> reader(file.Path(), CopyDecoder);
    records = reader.Records();
    Require(reader.Count() == static_cast<std::int32_t>(records.size()), "Count differs");
    if (reader.Count() > 0) {
      Require(&reader.GetRecord(reader.Count() - 1) == &reader.Records().back(),
              "GetRecord differs from Records");
    }
    bool outOfRange = false;
    try {
      (void)reader.GetRecord(reader.Count());
    } catch (const appweave::IndexError&) {
      outOfRange = true;
    }
    Require(outOfRange, "GetRecord past the end did not throw IndexError");
  } catch (const appweave::InvalidDataError&) {
    return 0;
  } catch (const appweave::EndOfStreamError&) {
    return 0;
  }
  // Any other exception escapes and is reported by libFuzzer as a crash.

  Require(size >= 4, "accepted a store without its count");
  Require(fuzz_support::LoadU32(data) == records.size(), "record count differs from the header");
  std::size_t at = 4;
  for (const auto& record : records) {
    Require(record.Message == record.Bytes, "decoder saw other bytes than were kept");
    Require(at + 4 <= size, "record length outside the input");
    Require(fuzz_support::LoadU32(data + at) == record.Bytes.size(), "record length differs");
    at += 4;
    Require(record.Bytes.size() <= size - at, "record bytes outside the input");
    Require(record.Bytes.empty() ||
                std::memcmp(record.Bytes.data(), data + at, record.Bytes.size()) == 0,
            "record bytes differ from the input");
    at += record.Bytes.size();
  }
  Require(at == size, "accepted trailing bytes");
  return 0;
}
