// What the second-generation helpers read of a rig profile, with their failures made errors: the
// rest pose (ArgumentMissingError when the profile has none yet) and a bone's parent (IndexError
// outside the parent list). Main thread, like the profile.
#pragma once

#include <cstdint>
#include <string>

#include "app/foundation/Errors.h"
#include "app/ik/SolverHelperLiterals.h"
#include "app/pose/PoseHierarchy.h"
#include "app/solver_gen2/RigProfileBaseB.h"

namespace appweave::profile_reads {

inline const PoseHierarchy& RestPose(const RigProfileBaseB* profile) {
  if (profile == nullptr) throw ArgumentMissingError(std::string(solver_helper_literals::kNoProfile));
  if (!profile->RestPose()) throw ArgumentMissingError("rig profile: no rest pose (the profile is not set up)");
  return *profile->RestPose();
}

// -1 for a root.
inline int32_t ParentOf(const RigProfileBaseB& profile, int32_t bone) {
  const auto& parents = profile.Parents();
  if (bone < 0 || static_cast<size_t>(bone) >= parents.size()) {
    throw IndexError("rig profile: bone " + std::to_string(bone) + " is not in the parent list");
  }
  return parents[static_cast<size_t>(bone)];
}

}  // namespace appweave::profile_reads
