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
}  // namespace rig_issue_codes_b

}  // namespace appweave
