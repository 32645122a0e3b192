// The fixed texts of the studio's controls in the UI framework (playback bar, skeleton options
// view, range graph): element names, style classes, label and tooltip texts and telemetry keys.
// The framework's studio-controls document uses the same names; the README lists them.
#pragma once

#include <array>
#include <string_view>

namespace appweave::ui::StudioControlTexts {

// ---- Playback bar ----
inline constexpr std::string_view kPlaybackBar = "playback-bar";
inline constexpr std::string_view kPauseButton = "playback-pause";
inline constexpr std::string_view kPlayButton = "playback-play";
inline constexpr std::string_view kPositionSlider = "playback-position";

// ---- Skeleton options view ----
inline constexpr std::string_view kOptionsGroupA = "options-legs";
inline constexpr std::string_view kOptionsGroupB = "options-arms";
inline constexpr std::string_view kOptionsGroupC = "options-hands";
inline constexpr std::string_view kOptionsPlaceholder = "options-placeholder";
inline constexpr std::string_view kOptionsBody = "options-body";
// The one slider name every group shares (its main angle).
inline constexpr std::string_view kOptionsMainSlider = "options-angle";
inline constexpr std::string_view kOptionsHandForward = "options-hand-forward";
inline constexpr std::string_view kOptionsHandUp = "options-hand-up";
inline constexpr std::string_view kOptionsFingerJoints = "options-finger-joints";
inline constexpr std::string_view kOptionsThumbAngle = "options-thumb-angle";
inline constexpr std::string_view kOptionsThumbWeight = "options-thumb-weight";
inline constexpr std::string_view kOptionsThumbTwist = "options-thumb-twist";
// Given to the label of every control's number field or toggle that carries a tooltip.
inline constexpr std::string_view kOptionsTooltipClass = "options-tooltip";

inline constexpr std::string_view kLegAngleLabel = "Leg turn";
inline constexpr std::string_view kLegAngleTooltip = "Turns both legs about the vertical axis, in degrees";
inline constexpr std::string_view kArmAngleLabel = "Arm turn";
inline constexpr std::string_view kArmAngleTooltip = "Turns both arms about the side axis, in degrees";
inline constexpr std::string_view kHandUpLabel = "Hand turn";
inline constexpr std::string_view kHandUpTooltip = "Turns both hands about the vertical axis, in degrees";
inline constexpr std::string_view kHandForwardLabel = "Hand roll";
inline constexpr std::string_view kHandForwardTooltip = "Turns both hands about the forward axis, in degrees";
inline constexpr std::string_view kHandRightLabel = "Hand pitch";
inline constexpr std::string_view kHandRightTooltip = "Turns both hands about the side axis, in degrees";
inline constexpr std::string_view kFingerJointsTooltip = "Aligns every finger joint, not only the finger roots";
inline constexpr std::string_view kThumbAngleLabel = "Thumb turn";
inline constexpr std::string_view kThumbAngleTooltip = "Turns the thumb roots about the side axis, in degrees";
inline constexpr std::string_view kThumbWeightLabel = "Thumb align";
inline constexpr std::string_view kThumbWeightTooltip = "How much of the thumb root alignment is applied";
inline constexpr std::string_view kThumbTwistLabel = "Thumb twist";
inline constexpr std::string_view kThumbTwistTooltip = "Scale of the thumb joints' twists, in degrees";

// Usage event (16, 1) of an options change: which part, which control, old and new value.
inline constexpr int kOptionsEventCategory = 16;
inline constexpr int kOptionsEventKind = 1;
inline constexpr std::string_view kOptionsEventKeyPart = "part";
inline constexpr std::string_view kOptionsEventKeyControl = "control";
inline constexpr std::string_view kOptionsEventKeyOld = "old";
inline constexpr std::string_view kOptionsEventKeyNew = "new";
inline constexpr std::string_view kOptionsEventPartHands = "hand-options";
inline constexpr std::string_view kOptionsEventPartBody = "body-options";
inline constexpr std::string_view kOptionsEventSeparator = "/";

// ---- Range graph ----
inline constexpr std::string_view kRangeGraphCanvas = "range-graph-canvas";
inline constexpr std::string_view kRangeGraphCanvasClass = "range-graph";
inline constexpr std::string_view kRangeGraphLabelClass = "range-graph-label";
inline constexpr std::string_view kRangeGraphModeLabelClass = "range-graph-label--mode";
inline constexpr std::string_view kRangeGraphHorizontalClass = "range-graph--horizontal";
inline constexpr std::string_view kRangeGraphVerticalClass = "range-graph--vertical";
inline constexpr std::string_view kRangeGraphFreeClass = "range-graph--free";
// One label per action, in action order.
inline constexpr std::array<std::string_view, 7> kRangeGraphActionLabels{"Hips", "Waist", "Chest", "Shoulders",
                                                                         "Neck",  "Head",  "Seat"};

}  // namespace appweave::ui::StudioControlTexts
