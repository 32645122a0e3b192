// The fixed texts and open values of the solver helpers (hand pose fit, root stage, limb-pair pass,
// spline chain, hand placement): messages of the errors they raise and of the rig issue they
// report, and the display-only fractions of the torso outline. Kept together so that wording and
// values change in one place (documented in the README, section "Solver helpers").
#pragma once

#include <array>
#include <string_view>

namespace appweave::solver_helper_literals {

// Hand chain model.
inline constexpr std::string_view kFingerBoneOutOfRange =
    "hand chain model: a finger bone number lies outside the rest pose's bones: ";
inline constexpr std::string_view kRestListsDiffer =
    "hand chain model: the rest position list is shorter than the rest rotation list";
inline constexpr std::string_view kModelBoneOutOfRange = "hand chain model: no bone ";
// Hand pose fit: a chain bone of the model outside the caller's rotation arrays.
inline constexpr std::string_view kPoseArrayTooShort =
    "hand pose fit: a chain bone lies outside the incoming or output rotations: ";

// Root stage: the code-1 issue of a target rig without a root bone.
inline constexpr std::string_view kTargetWithoutRoot =
    "root stage: the target rig has no root bone, so its root cannot be placed";
// Generation-2 helpers: a profile or joint slot they need is missing.
inline constexpr std::string_view kNoProfile = "solver helper: no rig profile has been given";
inline constexpr std::string_view kLimbSlotTooShort =
    "limb-pair pass: a joint slot of type 1 or 2 needs three bones (its mirror slot one)";
inline constexpr std::string_view kNoSplineSettings =
    "spline chain solver: ApplySettings has not run, so there are no chain-solve settings";

// Body chain path.
inline constexpr std::string_view kChainTooShort = "body chain: it needs at least two joints";
inline constexpr std::string_view kSplitOutOfRange = "body chain: the split index lies outside the joints";
inline constexpr std::string_view kRotationsTooShort = "body chain: fewer joint rotations than joints";
inline constexpr std::string_view kJointOutOfRange = "body chain: a chain point's joint lies outside the lists";

// Torso outline: the heights of the three bottom cap rings, as fractions of the cap depth (the
// rings only serve display).
inline constexpr std::array<float, 3> kCapRingFractions{0.25f, 0.5f, 0.75f};

}  // namespace appweave::solver_helper_literals
