/*
 * Weights array elements with a bell curve centred on the middle of the array, and uses the
 * weights for averages and smoothing. The public averages forward to one template that asks Weight
 * for each factor; smoothing runs the same average over a window cut around each element.
 */
#include "app/foundation/ArrayMathGaussian.h"

#include <cmath>
#include <cstddef>
#include <new>

#include "app/foundation/ArrayMathGeneric.h"

namespace appweave::ArrayMath {
namespace {

// The end elements lie c from the centre and d is c² / 4, so before the power is applied they
// weigh exp(-4), about 0.018, for any n above 1. With n = 5, c = 2 and d = 1, which gives exp(-4),
// exp(-1), 1, exp(-1), exp(-4).
template <class R>
R Weight(std::size_t i, std::size_t n, R power) {
  const R c = static_cast<R>(n - 1) * static_cast<R>(0.5);
  const R half = c * static_cast<R>(0.5);
  const R d = half * half;
  const R offset = static_cast<R>(i) - c;
  const R w = std::exp(-(offset * offset) / d);
  return power == static_cast<R>(1) ? w : std::pow(w, power);
}

// R is the computing type; T the element type.
template <class R, class T>
R Average(const std::vector<T>& values, const std::vector<bool>* mask, R power) {
  const std::size_t n = values.size();
  if (n == 0) return 0;
  if (n == 1) return static_cast<R>(values[0]);  // the formula would give 0 / 0 here
  // Testing the last index once covers the whole loop, whose mask reads are unchecked.
  if (mask != nullptr) internal::CheckIndex(n - 1, mask->size());
  R sum = 0;
  R total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (mask != nullptr && !(*mask)[i]) continue;
    const R w = Weight<R>(i, n, power);
    sum += w * static_cast<R>(values[i]);
    total += w;
  }
  return sum / total;  // every element masked out: 0 / 0 = NaN, by design
}

}  // namespace

std::vector<float> GaussianKernel(int32_t n) {
  if (n < 0) throw std::bad_array_new_length();
  std::vector<float> w(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = Weight<float>(i, w.size(), 1.0f);
  return w;
}

float GaussianAverage(const std::vector<int32_t>& values, float power) {
  return Average<float>(values, nullptr, power);
}
float GaussianAverage(const std::vector<int32_t>& values, const std::vector<bool>* mask,
                      float power) {
  return Average<float>(values, mask, power);
}
float GaussianAverage(const std::vector<float>& values, const std::vector<bool>* mask,
                      float power) {
  return Average<float>(values, mask, power);
}
double GaussianAverage(const std::vector<double>& values, const std::vector<bool>* mask,
                       double power) {
  return Average<double>(values, mask, power);
}

// With radius 1 the first window holds two equally weighted elements, so the result is their plain
// mean. A negative radius makes Window throw before anything is written.
void GaussianSmooth(std::vector<float>& values, int32_t radius) {
  const std::vector<float> copy = Clone(values);
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = GaussianAverage(Window(copy, static_cast<int32_t>(i), radius));
  }
}

}  // namespace appweave::ArrayMath
