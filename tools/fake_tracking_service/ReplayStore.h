// A recorded packet store replayed record for record. The store is read and validated by the
// foundation's PacketStoreReader, so the fake service accepts exactly the stores the studio
// itself accepts, and the records go out byte for byte as they were recorded (not parsed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "app/foundation/PacketStoreReader.h"

namespace appweave::fake_service {

class ReplayStore {
 public:
  // Loads the whole store at `path`. Throws what PacketStoreReader raises for a missing or
  // malformed store (IoError, InvalidDataError, EndOfStreamError), and InvalidDataError for a
  // store without records: there is nothing to replay.
  explicit ReplayStore(const std::string& path);

  std::size_t Size() const { return reader_.Records().size(); }
  // The bytes of record `index` (< Size()), valid as long as the store lives.
  std::span<const std::uint8_t> Record(std::size_t index) const {
    return reader_.Records()[index].Bytes;
  }

 private:
  // Records are replayed as they stand, so nothing is decoded.
  struct Undecoded {};

  PacketStoreReader<Undecoded> reader_;
};

}  // namespace appweave::fake_service
