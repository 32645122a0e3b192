#pragma once

// A packet store writer for the items of one type: each item is turned into the bytes of one
// record by an encoder, and the store is the file "<type name>.packets.bin" in the engine's
// private temporary folder (engine::Application::temporaryCachePath()). The type name is the
// protobuf message name for generated messages (T::descriptor()->name()), else T::kPacketTypeName.
//
// Opened and closed like PacketStoreWriter; Write may be called from any thread, like WriteRecord.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>

#include "app/foundation/Errors.h"
#include "app/foundation/PacketStoreWriter.h"
#include "platform/engine/base/Application.h"

namespace appweave {

// Turns one item into the bytes of its record. The bytes must stay valid until the record has been
// written (for example a buffer owned by the calling thread).
template <typename T>
using PacketEncoder = std::function<std::span<const std::uint8_t>(const T& item)>;

template <typename T>
std::string PacketItemTypeName() {
  if constexpr (requires { T::descriptor()->name(); }) {
    return std::string(T::descriptor()->name());
  } else {
    return std::string(T::kPacketTypeName);
  }
}

template <typename T>
class TypedPacketStoreWriter : public PacketStoreWriter {
 public:
  // Throws ArgumentMissingError when the encoder is missing (and IoError when the temporary
  // folder cannot be created).
  explicit TypedPacketStoreWriter(PacketEncoder<T> encoder)
      : PacketStoreWriter(engine::Application::temporaryCachePath() + "/" +
                          PacketItemTypeName<T>() + ".packets.bin"),
        encoder_(std::move(encoder)) {
    if (!encoder_) throw ArgumentMissingError("TypedPacketStoreWriter: encoder is missing");
  }

  // Appends the encoded item as one record; see PacketStoreWriter::WriteRecord.
  void Write(const T& item) { WriteRecord(encoder_(item)); }

 private:
  PacketEncoder<T> encoder_;
};

}  // namespace appweave
