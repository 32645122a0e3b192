// The messages of the second-generation body solver and its host: set-up issues and log lines.
// Compile-time constants; any thread.
#pragma once

#include <string_view>

namespace appweave::solver_texts_b {

// ---- limb solve state set-up (issues; the limb type follows the prefix) ----
inline constexpr std::string_view kLimbPrefix = "Limb of joint type ";
inline constexpr std::string_view kZeroSourceLimb =
    ": the source limb has no length at rest; the limb is not solved.";
inline constexpr std::string_view kSourceChainMissing =
    ": the source chain lacks its first bone, the bone after it or its end; the limb is not solved.";
inline constexpr std::string_view kZeroSourceHeight =
    ": the source pelvis rests at height 0; height ratios use 1.";

// ---- body solver set-up ----
inline constexpr std::string_view kNoIkHelpers =
    "Body solver: no IK helpers are installed (root stage, limb-pair pass, trunk solver); not initialised.";

// ---- write-back (logged once per solver) ----
inline constexpr std::string_view kNonFiniteBone =
    "Body solver: a solved bone was not finite and keeps its rest pose: ";

// ---- limb state records (logged at each repair) ----
inline constexpr std::string_view kLimbEndsRepaired =
    "LimbStateB: the limb end offsets were not four records; replaced by zero offsets.";
inline constexpr std::string_view kClaviclesRepaired =
    "LimbStateB: the clavicle offsets were not two records; replaced by zero offsets.";
inline constexpr std::string_view kUpperLegsRepaired =
    "LimbStateB: the upper-leg offsets were not two records; replaced by zero offsets.";

// ---- limb solver re-fit: record names (distinct from each other and from every bone key) ----
inline constexpr std::string_view kRefitBonePrefix = "refit bone ";
inline constexpr std::string_view kRefitEffectorA = "refit effector A";
inline constexpr std::string_view kRefitEffectorB = "refit effector B";
inline constexpr std::string_view kRefitShoulderGroup = "refit shoulder group";

}  // namespace appweave::solver_texts_b
