// The hand frame record: magic (bytes "DNHQ"), float64 time, float32 value, then both hands
// (tracked, wrist, wrist flag, position, position flag, joint rotations, joint flags). With 16
// joints a hand takes 311 bytes and the message 638; with null arrays 39 and 94.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/bridges/HandFrameMessage.h"

namespace appweave::HandFrameCodec {

std::vector<std::uint8_t> Encode(const HandFrameMessage& message);
// Throws InvalidDataError (empty buffer, wrong magic, bad count) or EndOfStreamError.
HandFrameMessage Decode(std::span<const std::uint8_t> bytes);

}  // namespace appweave::HandFrameCodec
