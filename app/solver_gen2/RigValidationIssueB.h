// `RigValidationIssueB`: one finding of a second-generation rig check or set-up step, collected
// in the solver host's issue list: {code, subject, message}. It is the rig binding's issue record
// (RigValidationIssue), which has exactly that shape; the codes the second generation writes are
// named here.
#pragma once

#include <cstdint>

#include "app/avatar/RigValidationIssue.h"

namespace appweave {

using RigValidationIssueB = RigValidationIssue;

namespace rig_issue_codes_b {
// The rig's structure was not recognised (chain building found no torso).
inline constexpr int32_t kStructureNotRecognised = RigValidationIssue::kStructureNotRecognised;
// The tables profile's chains do not form a valid skeleton (its first binding stopped).
inline constexpr int32_t kTablesNotBound = 110;
// A check bone of the rig is not a bone of its skeleton component (rig checks).
inline constexpr int32_t kCheckBoneMissing = 120;
// A source limb of zero rest length: the limb is not solved (limb solve state set-up).
inline constexpr int32_t kZeroSourceLimb = 130;
// The source pelvis rests at height 0: height ratios fall back to 1 (limb solve state set-up).
inline constexpr int32_t kZeroSourceHeight = 131;
// No IK helpers are installed: the body solver cannot be initialised.
inline constexpr int32_t kNoIkHelpers = 132;
// A source limb chain without its first bone, the bone after it or its end: the limb is not solved.
inline constexpr int32_t kSourceChainMissing = 133;
}  // namespace rig_issue_codes_b

}  // namespace appweave
