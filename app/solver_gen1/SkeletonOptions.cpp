/*
 * Maps a switch number to one of the record's three alignment flags; the getter and setter must
 * list the same cases, and a number outside 0 to 2 throws before anything is changed.
 */
#include "app/solver_gen1/SkeletonOptions.h"

#include <string>

#include "app/foundation/Errors.h"

namespace appweave {

bool SkeletonOptions::SetupSwitch(int32_t which) const {
  switch (which) {
    case 0: return alignLegs;
    case 1: return alignArms;
    case 2: return alignHands;
    default: throw IndexError("SkeletonOptions: no set-up switch " + std::to_string(which));
  }
}

void SkeletonOptions::SetSetupSwitch(int32_t which, bool value) {
  switch (which) {
    case 0: alignLegs = value; break;
    case 1: alignArms = value; break;
    case 2: alignHands = value; break;
    default: throw IndexError("SkeletonOptions: no set-up switch " + std::to_string(which));
  }
}

}  // namespace appweave
