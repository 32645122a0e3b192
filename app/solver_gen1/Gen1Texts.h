#pragma once
// The fixed data of the first-generation body solver that is ours to choose: every log, issue and
// set-up message text, the mirrored set-up stage's limb and finger names and its thumb twist
// weights, and the names the upper-body reach gives its pose-table records. One place, documented.

#include <array>
#include <string_view>
#include <utility>

namespace appweave::gen1_texts {

// ---- body solver ----
inline constexpr std::string_view kNoStageKinematics =
    "Solver stages need the IK library's stage kinematics, which is not installed; no stage is created";
inline constexpr std::string_view kNonFiniteBone =
    "Solved pose had a non-finite bone; it keeps its rest pose (reported once per solver)";
inline constexpr std::string_view kSnapshotWithoutFlags =
    "Input pose is not a rig snapshot; the floor contacts keep their previous values";

// ---- root aligner and trunk curve (rig issues) ----
inline constexpr std::string_view kTargetWithoutRoot = "Target rig has no root bone; the root cannot be aligned";
inline constexpr std::string_view kRootHeightZero = "Rig root is at height 0; root heights are not scaled";
inline constexpr std::string_view kLegLengthZero = "Rig leg has no length; the leg ratio is 1";
inline constexpr std::string_view kTrunkLengthZero = "Trunk chain has no length; the trunk curve is off";

// ---- limb solver offsets (errors of the repairing getters) ----
inline constexpr std::string_view kLimbTargetsRepaired = "Limb target offsets were not four; reset to zero";
inline constexpr std::string_view kArmParentsRepaired = "Arm parent offsets were not two; reset to zero";
inline constexpr std::string_view kLegStartsRepaired = "Leg start offsets were not two; reset to zero";

// ---- upper-body reach: record names from bone indices, the two arm targets, the shoulder link ----
inline constexpr std::string_view kReachRecordPrefix = "bone#";
inline constexpr std::string_view kReachTargetA = "reach target A";
inline constexpr std::string_view kReachTargetB = "reach target B";
inline constexpr std::string_view kReachShoulderLink = "shoulder span";

// ---- skeleton definition ----
inline constexpr std::string_view kImportMismatch = "Import data does not fit the rig; rig rest matrices used for ";
inline constexpr std::string_view kImportReordered = "Rest matrices rebuilt from import data in another order for ";

// ---- mirrored set-up stage ----
// Limb display names, one per limb and step.
inline constexpr std::string_view kLegAName = "Leg A";
inline constexpr std::string_view kLegBName = "Leg B";
inline constexpr std::string_view kArmAName = "Arm A";
inline constexpr std::string_view kArmBName = "Arm B";
inline constexpr std::string_view kHandAName = "Hand A";
inline constexpr std::string_view kHandBName = "Hand B";
// (display name, joint type) of each hand's fingers, first finger first.
inline constexpr std::array<std::pair<std::string_view, int>, 5> kFingerNamesA = {
    {{"Thumb A", 7}, {"Index A", 8}, {"Middle A", 9}, {"Ring A", 10}, {"Little A", 11}}};
inline constexpr std::array<std::pair<std::string_view, int>, 5> kFingerNamesB = {
    {{"Thumb B", 12}, {"Index B", 13}, {"Middle B", 14}, {"Ring B", 15}, {"Little B", 16}}};
// Reason texts (the limb name goes first).
inline constexpr std::string_view kTooFewEntries = ": too few joints to align";
inline constexpr std::string_view kMissingBone = ": a joint has no bone in the rig";
inline constexpr std::string_view kMissingWrist = ": no arm chain to find the wrist";
inline constexpr std::string_view kShortFinger = ": finger has fewer than two joints";
inline constexpr std::string_view kShortSegment = ": segment too short to align";
inline constexpr std::string_view kReversedSegment = ": segment points the opposite way; turned 180 degrees";
inline constexpr std::string_view kDegenerateParent = ": parent frame is sheared or degenerate";
inline constexpr std::string_view kBentChain = ": chain is not straight";
inline constexpr std::string_view kWrongSide = ": lies on the other side of the body";
inline constexpr std::string_view kShortFoot = ": foot too short to orient";
inline constexpr std::string_view kBackwardFoot = ": foot points backwards";
inline constexpr std::string_view kUnequalLegs = ": legs dropped by different heights";
inline constexpr std::string_view kDegenerateRoot = ": root parent frame is degenerate";
// How much of the thumb twist scale each thumb joint takes, root first.
inline constexpr std::array<float, 3> kThumbTwistWeights = {0.5f, 0.3f, 0.2f};

}  // namespace appweave::gen1_texts
