/*
 * Holds fixed message text as compile-time constants, with no code that runs. Many entries are
 * fragments rather than sentences: a leading space, a trailing space or an open bracket marks
 * where other text is to be joined on, so the spacing is part of the value. Being inline, each
 * constant is one object shared by the whole program, and the views and pointers refer to
 * literals, so they can be kept without copying.
 */
#pragma once
// The fixed texts of this library's first-generation limb set-up, joint set-up and solver debug
// tool: log warnings, rig issues, set-up messages, and the probe bone names and report formats of
// the debug behaviour. One place, so wording stays consistent and tests can name them.

#include <array>
#include <string_view>

namespace appweave::pose_texts {

// ---- limb records and limb states (warnings and rig issues; the joint type follows) ----
inline constexpr std::string_view kChainDepthsDoNotFit =
    "Limb chain depths do not fit the source chain; the limb is not transferred, joint type ";
inline constexpr std::string_view kFingerNotThreeBones =
    "Finger chain is not three bones long; its shaping is skipped, joint type ";
inline constexpr std::string_view kLimbSuffix = ", joint type ";
// These four are plain C strings, each complete as it stands; the views around them do not promise
// a terminating zero by their type.
inline constexpr const char* kSourceChainIncomplete = "Source limb has no chain start or end";
inline constexpr const char* kSourceLimbZero = "Source limb has no length; its proportions are not scaled";
inline constexpr const char* kSourceFootZero = "Source foot has no length; the stance push is off";
inline constexpr const char* kSourceRootZero = "Source root is at height 0; root heights are not scaled";

// ---- joint set-up messages ----
inline constexpr std::string_view kNodeOutOfRange = "Node index out of range for keypoint ";
inline constexpr std::string_view kNoPelvis = "Pelvis has no node: the trunk cannot be built";
inline constexpr std::string_view kShouldersMissing = "Trunk needs both shoulders; missing: ";
inline constexpr std::string_view kShouldersNoCommonAncestor = "The shoulders have no common ancestor";
inline constexpr std::string_view kShoulderIsAncestor = "One shoulder lies above the other";
inline constexpr std::string_view kPelvisNotAboveChest = "The pelvis is not above the shoulders' common ancestor";
// Opens a bracket that kTrunkSearchFailedEnd closes, so the two must be edited together.
inline constexpr std::string_view kTrunkSearchFailed = "Trunk path not found (";
inline constexpr std::string_view kTrunkSearchFailedEnd = "); the trunk is the pelvis alone";
inline constexpr std::string_view kHeadKeypointsMissing = "Head chain needs: ";
inline constexpr std::string_view kHeadNoTrunkEnd = "Head chain needs the trunk's end";
inline constexpr std::string_view kHeadEmptyPath = "Head chain is empty between the trunk and the head";
inline constexpr std::string_view kHeadNotBelowTrunk = "The head is not below the trunk's end";
// Starts with a space because a name goes first and the missing part follows, as in "X needs Y".
inline constexpr std::string_view kLimbKeypointsMissing = " needs ";
inline constexpr std::string_view kLimbNotBelow = " is not below ";
// Begins a hint that one of the next two finishes: "Assign the X (the toe) once the leg's hip and
// ankle are set".
inline constexpr std::string_view kLimbHintPrefix = "Assign the ";
inline constexpr std::string_view kLimbHintLeg = " (the toe) once the leg's hip and ankle are set";
inline constexpr std::string_view kLimbHintArm = " (the clavicle) once the arm's shoulder and wrist are set";
// Same text as kLimbNotBelow and kFingerNotBelowArm but a separate constant, so rewording one
// leaves the other two as they are.
inline constexpr std::string_view kToeNotBelowAnkle = " is not below ";
inline constexpr std::string_view kClavicleNoTrunk = ": there is no trunk to hang the clavicle on";
inline constexpr std::string_view kClavicleNotAbove = ": the clavicle is not above the shoulder";
inline constexpr std::string_view kClavicleInTrunk = ": the clavicle is part of the trunk";
inline constexpr std::string_view kBodyChainShared = " shares a node with an earlier chain and was dropped";
inline constexpr std::string_view kFingerNoStart = " has no node for ";
inline constexpr std::string_view kFingerNoRoot = " needs the pelvis";
inline constexpr std::string_view kFingerNoArm = " needs a chain for ";
inline constexpr std::string_view kFingerNotBelowArm = " is not below ";
inline constexpr std::string_view kFingerNotBelowRoot = " is not below the pelvis";
inline constexpr std::string_view kFingerStopsAt = " stops at ";
inline constexpr std::string_view kFingerBranchAt = " branches at ";
// Together with kJoinLast this suits lists such as "a, b and c".
inline constexpr std::string_view kJoinSeparator = ", ";
inline constexpr std::string_view kJoinLast = " and ";
inline constexpr std::string_view kNodePrefix = "node ";

// ---- solver debug behaviour ----
// The probed bones of side A and, at the same positions, side B (names of the rest-pose
// component's bones); each has a parent and a grandparent.
inline constexpr std::array<std::string_view, 5> kProbeBonesA = {"LeftHand", "LeftFoot", "LeftToeBase",
                                                                 "LeftHandIndex3", "LeftHandThumb3"};
// Entry i must be the counterpart of kProbeBonesA[i]: LeftFoot and RightFoot are both at 1. Adding
// a bone means changing both arrays and their sizes.
inline constexpr std::array<std::string_view, 5> kProbeBonesB = {"RightHand", "RightFoot", "RightToeBase",
                                                                 "RightHandIndex3", "RightHandThumb3"};
inline constexpr std::string_view kMarkerSuffix = "_probe";
// Ordered down the chain from grandparent to bone, with the target last.
inline constexpr std::string_view kProbeRecordNames[4] = {"grandparent", "parent", "bone", "target"};
inline constexpr std::string_view kRestPoseChild = "Armature";
inline constexpr std::string_view kReportHeadingAsIs = "Probe chains, local rotations:";
inline constexpr std::string_view kReportHeadingMirrored = "Probe chains, local rotations mirrored to side B:";
inline constexpr std::string_view kReportSeparator = "\n";
// Brings its own brace and line break, and kProbeClosing ends the block in the same way.
inline constexpr std::string_view kProbeHeading = "probe {\n";
inline constexpr std::string_view kProbeClosing = "}\n";

}  // namespace appweave::pose_texts
