/*
 * Loads a packet store with a decoder that ignores the bytes, then refuses a store that has no
 * records.
 */
#include "tools/fake_tracking_service/ReplayStore.h"

#include "app/foundation/Errors.h"

namespace appweave::fake_service {

ReplayStore::ReplayStore(const std::string& path)
    : reader_(path, [](std::span<const std::uint8_t>) { return Undecoded{}; }) {
  if (reader_.Count() == 0) {
    throw InvalidDataError("packet store '" + path + "' holds no records to replay");
  }
}

}  // namespace appweave::fake_service
