// The fixed texts of the IK rig: the resource path of the body-shape settings, log messages and
// the texts of the errors it raises. Kept together so that wording changes happen in one place
// (documented in the README, section "IK body shapes").
#pragma once

#include <string_view>

namespace appweave::ik_texts {

// Resource path of the body-shape settings asset (engine::Resources, without extension).
inline constexpr std::string_view kBodyShapeResourcePath = "IK/BodyShapeSettings";

// Body-shape settings.
inline constexpr std::string_view kBodyShapeMissing =
    "IK body shapes: the settings asset \"IK/BodyShapeSettings\" is missing from the resources folder";
inline constexpr std::string_view kBodyShapeInvalidPrefix = "IK body shapes: ";

// Ellipsoid axis arguments (parameter name and message of the argument error).
inline constexpr std::string_view kAxisParameter = "axis";
inline constexpr std::string_view kAxisMessage = "The axis must be 0 (x), 1 (y) or 2 (z).";

// Arm clearance: the pelvis crossing lies at or before the start of the clearance path.
inline constexpr std::string_view kPelvisCrossingNotPositive =
    "Arm clearance: the pelvis crossing parameter is not positive; the hand target goes to the path start";
// Appended to a rate-limited log line: the number of lines left out since the last one.
inline constexpr std::string_view kSuppressedPrefix = " (";
inline constexpr std::string_view kSuppressedSuffix = " similar lines suppressed)";

// Arm clearance set-up.
inline constexpr std::string_view kReachNotEllipsoid = "Arm clearance: the reach field is not an ellipsoid";
inline constexpr std::string_view kNullField = "Arm clearance: a body or reach field is missing";

// Spine curve model.
inline constexpr std::string_view kChainTooShort = "spine curve model: the chain needs at least two matrices";
inline constexpr std::string_view kForeignState = "spine curve model: the state is not a curve frame";

// Limb IK core.
inline constexpr std::string_view kLimbChainTooShort = "limb IK: the chain needs at least 3 matrices (4 with a tip)";

// Point fields.
inline constexpr std::string_view kNullFieldPart = "point field: a child field or parameter record is missing";

// IK rig.
inline constexpr std::string_view kRigNotBuilt = "IK rig: BuildFromObject has not run";
inline constexpr std::string_view kNoOptions = "IK rig: the builder has no options (Rebuild has not run)";
inline constexpr std::string_view kNoBuilder = "IK rig: the game object has no IkRigBuilder";
inline constexpr std::string_view kNoBuilderBones = "IK rig builder: SetBones has not run";
inline constexpr std::string_view kPoseTooShort = "IK rig: a pose needs 55 positions, 55 rotations and 55 bone records";
inline constexpr std::string_view kMissingBone = "IK rig: the pose has no transform for skeleton bone ";
inline constexpr std::string_view kParentTableTooShort =
    "IK rig: the rig mapping's parent list does not cover the 55 skeleton bones";
inline constexpr std::string_view kParentOutsideRig =
    "IK rig: the parent of a rig bone is not a rig bone before it: bone ";
inline constexpr std::string_view kRigIndexRange = "IK rig: a rig index must lie in 0..24";
inline constexpr std::string_view kAvatarInputCount = "IK avatar pass: the input needs exactly 25 local matrices";

}  // namespace appweave::ik_texts
