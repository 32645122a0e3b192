// Adapts a device codec's Encode to the packet-store writer's encoder: the bytes live in a buffer
// of the calling thread until its next record, which is how long the writer needs them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/foundation/TypedPacketStoreWriter.h"

namespace appweave {

template <typename T, std::vector<std::uint8_t> (*Encode)(const T&)>
PacketEncoder<T> MakeDeviceRecordEncoder() {
  return [](const T& item) -> std::span<const std::uint8_t> {
    thread_local std::vector<std::uint8_t> buffer;
    buffer = Encode(item);
    return buffer;
  };
}

}  // namespace appweave
