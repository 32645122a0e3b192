// A loaded enumeration value checked against the enumeration's defined members: each checked
// enumeration lists its members in a constexpr table (EnumMembers), and ValidEnumOr gives the
// value when the table holds it, else the fallback. A combination of flag members is not itself a
// member and gives the fallback.
#pragma once

#include <algorithm>
#include <array>
#include <type_traits>

#include "app/core/AppSettings.h"
#include "app/core/OutputFormat.h"

namespace appweave {

// Specialise with `static constexpr std::array<E, N> Values` for every enumeration checked.
template <typename E>
struct EnumMembers;

template <>
struct EnumMembers<ReportedModeKind> {
  static constexpr std::array<ReportedModeKind, 4> Values{ReportedModeKind::Body, ReportedModeKind::Gloves,
                                                          ReportedModeKind::LiveStudio,
                                                          ReportedModeKind::HandDatagrams};
};

template <>
struct EnumMembers<PoseOptionKind> {
  static constexpr std::array<PoseOptionKind, 3> Values{PoseOptionKind::Neutral, PoseOptionKind::PresetOne,
                                                        PoseOptionKind::PresetTwo};
};

template <>
struct EnumMembers<OutputFormat> {
  static constexpr std::array<OutputFormat, 12> Values{
      OutputFormat::BonePoses,     OutputFormat::SkeletonPacket, OutputFormat::Layout,
      OutputFormat::ProtocolBones, OutputFormat::BoneChannels,   OutputFormat::ProtocolBundle,
      OutputFormat::Unused6,       OutputFormat::Unused7,        OutputFormat::LayoutB,
      OutputFormat::JsonSkeleton,  OutputFormat::SolvedBonePoses, OutputFormat::Trackers};
};

template <typename E>
  requires std::is_enum_v<E>
constexpr bool IsDefinedEnum(E value) {
  const auto& values = EnumMembers<E>::Values;
  return std::find(values.begin(), values.end(), value) != values.end();
}

template <typename E>
  requires std::is_enum_v<E>
constexpr E ValidEnumOr(E value, E fallback) {
  return IsDefinedEnum(value) ? value : fallback;
}

}  // namespace appweave
