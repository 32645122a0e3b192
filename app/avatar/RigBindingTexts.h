// The fixed texts of the rig binding: display names of joint types, entry kinds and fingers, the
// joint-slot check's message parts, the rig validation's issue and log texts and the solver
// host's warning. Kept together so that wording changes happen in one place.
#pragma once

#include <array>
#include <string_view>

namespace appweave::rig_texts {

// Default display text of an entry kind or finger outside the known values.
inline constexpr std::string_view kUnknown = "unknown";

// Entry kinds 0 to 5.
inline constexpr std::array<std::string_view, 6> kEntryKindNames = {
    "unclassified", "trunk root", "limb root", "limb end", "toe", "clavicle"};

// Joint types 7 to 16.
inline constexpr std::array<std::string_view, 10> kFingerNames = {
    "thumb A",  "index finger A", "middle finger A", "ring finger A", "little finger A",
    "thumb B",  "index finger B", "middle finger B", "ring finger B", "little finger B"};

// Joint types 1 to 16, as the joint-slot check names them.
inline constexpr std::array<std::string_view, 16> kJointTypeNames = {
    "leg A",     "leg B",     "trunk",     "arm A",     "arm B",     "head",
    "finger A1", "finger A2", "finger A3", "finger A4", "finger A5", "finger B1",
    "finger B2", "finger B3", "finger B4", "finger B5"};

// Parts of the joint-slot check's messages (see RigProfileBase::ValidateJointSlots).
inline constexpr std::string_view kChainPrefix = "Chain ";                     // T1
inline constexpr std::string_view kTypeSeparator = ": ";                       // T2
inline constexpr std::string_view kChainMiddle = " does not lie above ";       // T3
inline constexpr std::string_view kChainSuffix = ".";                          // T4
inline constexpr std::string_view kRepeatPrefix = "Slot ";                     // T5
inline constexpr std::string_view kRepeatSuffix = " occurs more than once.";  // T6
inline constexpr std::string_view kEmptyTrunk = "The trunk slot has no entries.";  // T7
inline constexpr std::string_view kOrderPrefix = "Slot ";                                // T8
inline constexpr std::string_view kOrderMiddle = " has its entry kinds out of order; expected ";  // T9
inline constexpr std::string_view kOrderSeparator = ", ";             // T10
inline constexpr std::string_view kOrderSuffix = ", in that order.";  // T11
inline constexpr std::string_view kNoHandPrefix = "Finger ";  // T12
inline constexpr std::string_view kNoHandA = " has no hand: the arm A slot is empty.";  // T13
inline constexpr std::string_view kNoHandB = " has no hand: the arm B slot is empty.";  // T14
inline constexpr std::string_view kHandAPrefix = "Hand A bone ";  // T15
inline constexpr std::string_view kHandBPrefix = "Hand B bone ";  // T16
inline constexpr std::string_view kHandMiddle = " does not lie above ";  // T17
inline constexpr std::string_view kHandSuffix = ".";                     // T18
// An entry naming a bone the rig component does not have (a definition made for another rig).
inline constexpr std::string_view kBadBoneIdPrefix = "Slot ";
inline constexpr std::string_view kBadBoneIdSuffix = " names a bone the rig does not have.";

// Binding: a definition made over another rig (matrix count, then the rig's bone count).
inline constexpr std::string_view kMatrixCountPrefix = "The avatar's skeleton definition holds ";
inline constexpr std::string_view kMatrixCountMiddle = " bone matrices but its rig has ";
inline constexpr std::string_view kMatrixCountSuffix =
    " bones: it was made for another rig, so the avatar is not driven. Import the avatar again.";

// Rig validation.
inline constexpr std::string_view kRigStructureNotRecognised =
    "The rig's structure was not recognised: it needs two arms below a chest and at least one "
    "leg below the hips.";
inline constexpr std::string_view kClavicleNotFirstLink =
    "Arm mapping: the clavicle link is not the arm's first link; the links before it are ignored.";
inline constexpr std::string_view kLegRootNotFirstLink =
    "Leg mapping: the root link is not the leg's first link; the links before it are ignored.";

// Solver host: the warning of a definition built over a rig that failed validation.
inline constexpr std::string_view kValidationWarningPrefix = "Rig validation failed: ";
inline constexpr std::string_view kValidationWarningSeparator = "; ";

// Tables profile binding: the base binding refused the definition it built.
inline constexpr std::string_view kTablesBaseBindFailed =
    "The rig's chains do not form a valid skeleton; the tables profile was not bound.";

}  // namespace appweave::rig_texts
