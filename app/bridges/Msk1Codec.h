// The "MSK1" record of one glove update: magic, uint64 stamp, then the skeletons (uint32 id and
// the nodes, 44 bytes each: uint32 id and ten floats of position, rotation and scale).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/bridges/GloveFrameMessage.h"

namespace appweave::Msk1Codec {

std::vector<std::uint8_t> Encode(const GloveFrameMessage& message);
// Throws InvalidDataError (empty buffer, wrong magic, bad count) or EndOfStreamError.
GloveFrameMessage Decode(std::span<const std::uint8_t> bytes);

}  // namespace appweave::Msk1Codec
