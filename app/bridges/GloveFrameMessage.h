// One skeleton update of the glove plugin as recorded with a take: the update's 64-bit stamp and
// its skeleton list (null when the plugin sent none).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/glove/GloveSkeleton.h"

namespace appweave {

struct GloveFrameMessage {
  static constexpr const char* kPacketTypeName = "GloveFrameMessage";
  std::uint64_t Stamp = 0;
  std::optional<std::vector<glove::GloveSkeleton>> Skeletons;
  bool operator==(const GloveFrameMessage&) const = default;
};

}  // namespace appweave
