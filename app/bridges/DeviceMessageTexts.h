// The device records' own texts: store type names, failure texts and log lines.
#pragma once

#include <string_view>

namespace appweave::DeviceMessageTexts {

// Type names of the device stores in the temporary folder ("<name>.packets.bin"); the live-studio
// frames use rokoko::RkvFrame::kPacketTypeName ("RkvFrame").
inline constexpr std::string_view kGloveStoreType = "GloveFrameMessage";
inline constexpr std::string_view kHandStoreType = "HandFrameMessage";

inline constexpr std::string_view kEndOfData = "Device message: unexpected end of data";
inline constexpr std::string_view kBadStringLength = "Device message: malformed string length";
// Followed by the count.
inline constexpr std::string_view kBadCount = "Device message: invalid element count ";
// Followed by the count and the bytes left.
inline constexpr std::string_view kCountTooLarge = "Device message: element count exceeds the data: ";

inline constexpr std::string_view kRkvEmpty = "RKV4 frame: empty buffer";
inline constexpr std::string_view kRkvMagic = "RKV4 frame: wrong magic";
inline constexpr std::string_view kRkvNullFrame = "RKV4 frame: frame is null";
inline constexpr std::string_view kGloveEmpty = "MSK1 glove message: empty buffer";
inline constexpr std::string_view kGloveMagic = "MSK1 glove message: wrong magic";
inline constexpr std::string_view kHandEmpty = "Hand frame message: empty buffer";
inline constexpr std::string_view kHandMagic = "Hand frame message: wrong magic";

// Followed by the resolved path.
inline constexpr std::string_view kStoreMissing = "Device store not found, replaying no hand data: ";
inline constexpr std::string_view kNoHandController = "Hand bridge: no hand input controller configured";
inline constexpr std::string_view kNoGloveManager = "Glove bridge: the glove plugin is not running";
inline constexpr std::string_view kNoBone = "Device bridge: a hand bone of the character is missing";

}  // namespace appweave::DeviceMessageTexts
