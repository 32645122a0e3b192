// Gaussian weights, Gaussian-weighted averages and Gaussian smoothing of arrays.
//
// Part of the `ArrayMath` utility family. For a window of n elements the centre is
// c = (n - 1) * 0.5 and the width term d = (c * 0.5)²; element i weighs exp(-(i - c)² / d),
// raised to the power p when p is not exactly 1. Float and integer inputs compute in 32-bit
// floats, double inputs in 64-bit floats. The weights are not normalised.
#pragma once

#include <cstdint>
#include <vector>

namespace appweave::ArrayMath {

// The n unnormalised weights. n = 1 gives one NaN weight (0 / 0), n = 0 an empty array.
std::vector<float> GaussianKernel(int32_t n);

// Σ w[i]·x[i] / Σ w[i] over the elements that take part: all, or with a mask only those whose
// entry is true. n = 0 gives 0; n = 1 gives the element whatever the mask says; a mask that
// excludes everything gives NaN. Precondition: a mask, when given, is at least as long as the
// values (IndexError otherwise).
float GaussianAverage(const std::vector<int32_t>& values, float power);
float GaussianAverage(const std::vector<int32_t>& values, const std::vector<bool>* mask,
                      float power = 1.0f);
float GaussianAverage(const std::vector<float>& values, const std::vector<bool>* mask = nullptr,
                      float power = 1.0f);
double GaussianAverage(const std::vector<double>& values, const std::vector<bool>* mask = nullptr,
                       double power = 1.0);

// In-place smoothing: values[i] becomes the unmasked Gaussian average of Window(copy, i, radius),
// always read from a copy of the input so written results do not feed later elements. The
// weights are centred on the middle of the clipped window, not on element i.
void GaussianSmooth(std::vector<float>& values, int32_t radius);

}  // namespace appweave::ArrayMath
