// `AppSettings`: the user's settings model, serialised whole as JSON by the engine's JsonUtility
// (the member names below are the JSON names). One global instance lives in AppState and is kept
// in the preference store by SettingsStore; every TakeRecord keeps a snapshot of the settings it
// was recorded with. Fields are in declaration order; the README's alias table gives the names
// other parts of the studio use for them (HandDataEnabled = PoseModeEnabled, MirrorPose =
// SwapPairs, RefinePose = ChainStepEnabled, ...). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <tuple>

#include "platform/engine/base/JsonField.h"
#include "platform/engine/base/JsonMathFields.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/math/Vector4.h"

namespace appweave {

// How a frame's pose is applied when PoseModeEnabled (also the hand source kind).
enum class ReportedModeKind : std::int32_t {
  Body = 1,            // body only
  Gloves = 2,          // data gloves (Windows)
  LiveStudio = 3,      // the live-studio bridge (Windows)
  HandDatagrams = 4,   // hand datagrams over UDP
};
// The finger preset applied when PoseModeEnabled is false.
enum class PoseOptionKind : std::int32_t { Neutral = 0, PresetOne = 1, PresetTwo = 2 };

namespace SettingsEnums {
bool IsDefinedPoseMode(std::int32_t value);
bool IsDefinedPoseOption(std::int32_t value);
// The member name ("HandDatagrams"), or the number as text.
std::string PoseModeName(std::int32_t value);
}  // namespace SettingsEnums

// The export options record (field 23), also read by the export pages: format, key-root-scale
// switch, three scales, the export range as fractions of the take and two key thresholds.
struct SettingsDataSubsection {
  std::int32_t Format = 0;
  bool KeyRootScale = true;
  float RootScale = 1.0f;
  float UnitScale = 1.0f;
  float TranslationScale = 1.0f;
  float RangeStart = 0.0f;
  float RangeEnd = 1.0f;
  float RotationKeyThreshold = 0.05f;
  float PositionKeyThreshold = 0.001f;

  static constexpr auto JsonFields() {
    using S = SettingsDataSubsection;
    return std::tuple{engine::JsonField("Format", &S::Format),
                      engine::JsonField("KeyRootScale", &S::KeyRootScale),
                      engine::JsonField("RootScale", &S::RootScale),
                      engine::JsonField("UnitScale", &S::UnitScale),
                      engine::JsonField("TranslationScale", &S::TranslationScale),
                      engine::JsonField("RangeStart", &S::RangeStart),
                      engine::JsonField("RangeEnd", &S::RangeEnd),
                      engine::JsonField("RotationKeyThreshold", &S::RotationKeyThreshold),
                      engine::JsonField("PositionKeyThreshold", &S::PositionKeyThreshold)};
  }
  bool operator==(const SettingsDataSubsection&) const = default;
};
using ChainStepSettings = SettingsDataSubsection;

class AppSettings {
 public:
  bool PoseModeEnabled = false;                                   // 1
  std::int32_t PoseMode = static_cast<std::int32_t>(ReportedModeKind::Body);  // 2
  std::int32_t PoseOption = 0;                                    // 3
  bool StreamFingers = false;                                     // 4  finger bones streamed too
  bool SecondPortEnabled = false;                                 // 5
  float AvatarOpacity = 0.5f;                                     // 6
  bool SwapPairs = false;                                         // 7  pose mirrored left/right
  bool OverlayTargets = false;                                    // 8
  bool ShowContactMarkers = false;                                // 9
  bool LockRootInPlace = false;                                   // 10
  float LeftGloveYaw = 0.0f;                                      // 11 degrees
  float RightGloveYaw = 0.0f;                                     // 12 degrees
  bool ChainStepEnabled = false;                                  // 13 set true at every load
  std::int32_t OscOutputFormat = 0;                               // 14 OutputFormat
  std::string OscHost;                                            // 15
  std::int32_t OscPort = 11235;                                   // 16
  std::int32_t SecondPort = 11234;                                // 17
  float PositionScale = 1.0f;                                     // 18
  float RootScale = 1.0f;                                         // 19
  float MarkedBoneScale = 1.0f;                                   // 20
  engine::Vector3 RotationOffset{0.0f, -90.0f, -90.0f};           // 21 degrees
  engine::Vector4 ViewQuad{0.0f, 0.0f, 0.0f, 0.0f};               // 22
  SettingsDataSubsection ChainSettings;                           // 23 export options
  bool ShowTrackingHint = true;                                   // 24
  float OrbitSpeed = 100.0f;                                      // 25
  float ZoomSpeed = 1.0f;                                         // 26
  float PanSpeed = 10.0f;                                         // 27
  bool ShowFrameLines = true;                                     // 28
  bool PlaybackActive = false;                                    // 29
  bool PlaybackPaused = false;                                    // 30
  float PlaybackPosition = 0.0f;                                  // 31 fraction 0..1
  std::string SelectedItemIdA;                                    // 32 selected TakeDetails
  std::string SelectedItemIdB;                                    // 33 selected avatar
  std::string PlaybackKey;                                        // 34
  float LayoutSize0 = -1.0f;                                      // 35 negative: not set
  float LayoutSize1 = -1.0f;                                      // 36
  float LayoutSize2 = -1.0f;                                      // 37
  bool MirrorViewport = false;                                    // 38 camera picture copied mirrored
  // Export file names: a first and a second name suffix (off; not stored).
  bool NameFlagA = false;
  bool NameFlagB = false;

  // The defaults above; OscHost is the default host text.
  AppSettings();

  // Three values the user interface offers as known hosts' ports (constant data).
  static constexpr std::array<std::int32_t, 3> kKnownPorts{11235, 11234, 39580};
  static bool IsKnownPort(std::int32_t value);

  static constexpr auto JsonFields() {
    using S = AppSettings;
    using engine::JsonField;
    return std::tuple{
        JsonField("PoseModeEnabled", &S::PoseModeEnabled), JsonField("PoseMode", &S::PoseMode),
        JsonField("PoseOption", &S::PoseOption), JsonField("StreamFingers", &S::StreamFingers),
        JsonField("SecondPortEnabled", &S::SecondPortEnabled), JsonField("AvatarOpacity", &S::AvatarOpacity),
        JsonField("SwapPairs", &S::SwapPairs), JsonField("OverlayTargets", &S::OverlayTargets),
        JsonField("ShowContactMarkers", &S::ShowContactMarkers), JsonField("LockRootInPlace", &S::LockRootInPlace),
        JsonField("LeftGloveYaw", &S::LeftGloveYaw), JsonField("RightGloveYaw", &S::RightGloveYaw),
        JsonField("ChainStepEnabled", &S::ChainStepEnabled), JsonField("OscOutputFormat", &S::OscOutputFormat),
        JsonField("OscHost", &S::OscHost), JsonField("OscPort", &S::OscPort),
        JsonField("SecondPort", &S::SecondPort), JsonField("PositionScale", &S::PositionScale),
        JsonField("RootScale", &S::RootScale), JsonField("MarkedBoneScale", &S::MarkedBoneScale),
        JsonField("RotationOffset", &S::RotationOffset), JsonField("ViewQuad", &S::ViewQuad),
        JsonField("ChainSettings", &S::ChainSettings), JsonField("ShowTrackingHint", &S::ShowTrackingHint),
        JsonField("OrbitSpeed", &S::OrbitSpeed), JsonField("ZoomSpeed", &S::ZoomSpeed),
        JsonField("PanSpeed", &S::PanSpeed), JsonField("ShowFrameLines", &S::ShowFrameLines),
        JsonField("PlaybackActive", &S::PlaybackActive), JsonField("PlaybackPaused", &S::PlaybackPaused),
        JsonField("PlaybackPosition", &S::PlaybackPosition), JsonField("SelectedItemIdA", &S::SelectedItemIdA),
        JsonField("SelectedItemIdB", &S::SelectedItemIdB), JsonField("PlaybackKey", &S::PlaybackKey),
        JsonField("LayoutSize0", &S::LayoutSize0), JsonField("LayoutSize1", &S::LayoutSize1),
        JsonField("LayoutSize2", &S::LayoutSize2), JsonField("MirrorViewport", &S::MirrorViewport)};
  }
};

namespace PlatformInfo {
// True for every format but 11; 11 only on Windows (Application::platform).
bool IsSupportedFeature(std::int32_t format);
}  // namespace PlatformInfo

}  // namespace appweave
