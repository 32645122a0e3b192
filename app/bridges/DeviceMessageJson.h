// The JSON forms of the three device messages: the engine's compact JSON text of a message (its
// members by name, in declaration order) as UTF-8 bytes, and back. Nothing on the recording path
// uses them; they let a tool or a person read a recorded message. An empty buffer stands for no
// message: the live-studio frame reads back as null, the two value messages as their all-zero
// value. Text that is not a JSON object throws the engine's ArgumentException; members missing
// from the text keep their zero values, unknown ones are ignored.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "app/bridges/GloveFrameMessage.h"
#include "app/bridges/HandFrameMessage.h"
#include "platform/rokoko/RkvFrame.h"

namespace appweave::DeviceMessageJson {

// A null frame gives an empty buffer.
std::vector<std::uint8_t> ToJsonBytes(const std::shared_ptr<const rokoko::RkvFrame>& frame);
std::vector<std::uint8_t> ToJsonBytes(const GloveFrameMessage& message);
std::vector<std::uint8_t> ToJsonBytes(const HandFrameMessage& message);

std::shared_ptr<rokoko::RkvFrame> RkvFrameFromJsonBytes(std::span<const std::uint8_t> bytes);
GloveFrameMessage GloveFrameFromJsonBytes(std::span<const std::uint8_t> bytes);
HandFrameMessage HandFrameFromJsonBytes(std::span<const std::uint8_t> bytes);

}  // namespace appweave::DeviceMessageJson
