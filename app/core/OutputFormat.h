// `OutputFormat`: the OSC output formats the settings select (AppSettings::OscOutputFormat).
// 6 and 7 send nothing and are repaired at load (7 becomes 5, 6 keeps its port at 11235); 11 is
// the companion program's format, available on Windows only. The two format sets of AppState say
// which formats stream from a live source and which from a posed character (ActivityTimer).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace appweave {

enum class OutputFormat : std::int32_t {
  BonePoses = 0,        // one message per streamed bone
  SkeletonPacket = 1,   // one datagram holding the whole skeleton
  Layout = 2,           // skeleton layout messages
  ProtocolBones = 3,    // protocol bones with the skeleton name (posed character)
  BoneChannels = 4,     // six channels per bone in bundles
  ProtocolBundle = 5,   // protocol bones in one bundle with status and time
  Unused6 = 6,
  Unused7 = 7,
  LayoutB = 8,          // the layout messages of format 2 to a second receiver kind
  JsonSkeleton = 9,     // skeleton description and pose as JSON text
  SolvedBonePoses = 10, // format 0 with a second address pair (solved avatar)
  Trackers = 11,        // tracker poses for the companion program (Windows)
};

// Formats that stream from the live source (AppState::OutputFormatSetA) and from a character
// (AppState::OutputFormatSetB).
inline constexpr std::array<OutputFormat, 9> kOutputFormatSetA{
    OutputFormat::BonePoses,  OutputFormat::SkeletonPacket, OutputFormat::Layout,
    OutputFormat::BoneChannels, OutputFormat::ProtocolBundle, OutputFormat::LayoutB,
    OutputFormat::JsonSkeleton, OutputFormat::SolvedBonePoses, OutputFormat::Trackers};
inline constexpr std::array<OutputFormat, 8> kOutputFormatSetB{
    OutputFormat::BonePoses,    OutputFormat::SkeletonPacket, OutputFormat::Layout,
    OutputFormat::ProtocolBones, OutputFormat::BoneChannels,  OutputFormat::ProtocolBundle,
    OutputFormat::LayoutB,      OutputFormat::JsonSkeleton};

namespace OutputFormats {

// Whether value is a member of OutputFormat (0 to 11).
bool IsDefined(std::int32_t value);
// The member's name ("BonePoses"), or the number as text for a value that is no member.
std::string EnumName(std::int32_t value);
// The text shown for a format: fixed texts for 0-5 and 8-11, the member name for 6, 7 and any
// other value.
std::string GetDisplayName(std::int32_t value);

}  // namespace OutputFormats

}  // namespace appweave
