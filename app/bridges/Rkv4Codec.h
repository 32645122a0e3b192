// The RKV4 record of one live-studio frame: magic, the frame's two values, then the scene (time,
// actors, rigs, items) field by field in the frame objects' declaration order.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/rokoko/RkvFrame.h"

namespace appweave::Rkv4Codec {

// Throws ArgumentMissingError for a null frame.
std::vector<std::uint8_t> Encode(const std::shared_ptr<const rokoko::RkvFrame>& frame);
std::vector<std::uint8_t> Encode(const rokoko::RkvFrame& frame);
// Throws InvalidDataError (empty buffer, wrong magic, bad count) or EndOfStreamError (the buffer
// ends inside a field); bytes after the items are ignored.
std::shared_ptr<rokoko::RkvFrame> Decode(std::span<const std::uint8_t> bytes);

}  // namespace appweave::Rkv4Codec
