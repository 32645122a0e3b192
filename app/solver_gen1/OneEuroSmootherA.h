// `OneEuroSmootherA`: the root aligner's lift filter, the one One Euro filter of the body solvers
// (app/pose/OneEuroSmoother.h) under the first generation's name.
#pragma once

#include "app/pose/OneEuroSmoother.h"

namespace appweave {

using OneEuroSmootherA = OneEuroSmoother;

}  // namespace appweave
