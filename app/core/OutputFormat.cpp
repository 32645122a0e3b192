/*
 * Turns an output format's number into text, either the enum member's name or the label for
 * display. Both tables are indexed by the value itself, so their order and length must match the
 * enum, and IsDefined guards each lookup.
 */
#include "app/core/OutputFormat.h"

namespace appweave::OutputFormats {
namespace {

constexpr std::array<std::string_view, 12> kNames{
    "BonePoses", "SkeletonPacket", "Layout", "ProtocolBones", "BoneChannels", "ProtocolBundle",
    "Unused6",   "Unused7",        "LayoutB", "JsonSkeleton", "SolvedBonePoses", "Trackers"};

constexpr std::array<std::string_view, 12> kDisplayNames{
    "OSC bones",          "Skeleton packet", "Skeleton layout", "Protocol bones (named)",
    "OSC bone channels",  "Protocol bundle", "",                "",
    "Skeleton layout B",  "JSON skeleton",   "OSC bones (solved)", "Trackers (companion)"};

}  // namespace

bool IsDefined(std::int32_t value) { return value >= 0 && value <= 11; }

std::string EnumName(std::int32_t value) {
  if (!IsDefined(value)) return std::to_string(value);
  return std::string(kNames[static_cast<std::size_t>(value)]);
}

std::string GetDisplayName(std::int32_t value) {
  // The display texts of 6 and 7 are empty, so these take the member name: 6 gives "Unused6",
  // while 12 gives "12".
  if (!IsDefined(value) || value == 6 || value == 7) return EnumName(value);
  return std::string(kDisplayNames[static_cast<std::size_t>(value)]);
}

}  // namespace appweave::OutputFormats
