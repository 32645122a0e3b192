// `ArrayMath`: stateless operations on one-dimensional (and a few jagged and two-dimensional)
// arrays: element-wise arithmetic, reductions and statistics, Gaussian weighting and smoothing,
// and generic copying, slicing, searching, growing and text output for any element type.
#pragma once

#include "app/foundation/ArrayMathGaussian.h"
#include "app/foundation/ArrayMathGeneric.h"
#include "app/foundation/ArrayMathNumeric.h"
#include "app/foundation/ArrayMathQuery.h"
