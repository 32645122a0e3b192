// Element-wise arithmetic, reductions and statistics over int32, float and double arrays.
//
// Part of the `ArrayMath` utility family (include "app/foundation/ArrayMath.h"). Every operation
// is stateless and thread-agnostic: it reads its inputs and returns a new array or a value.
// Sums, products and floating-point means accumulate strictly in index order so that results are
// reproducible bit for bit. Integer sums and products wrap on overflow (two's complement).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace appweave::ArrayMath {

// --- element-wise arithmetic (float and double) ------------------------------------------------

// a[i] + b[i]. Length mismatch: one information-level log line and std::nullopt.
std::optional<std::vector<float>> Add(const std::vector<float>& a, const std::vector<float>& b);
std::optional<std::vector<double>> Add(const std::vector<double>& a, const std::vector<double>& b);
// a[i] - b[i]. Length mismatch: one information-level log line and std::nullopt.
std::optional<std::vector<float>> Subtract(const std::vector<float>& a,
                                           const std::vector<float>& b);
std::optional<std::vector<double>> Subtract(const std::vector<double>& a,
                                            const std::vector<double>& b);
// a[i] + x and a[i] - x; an empty input gives an empty result.
std::vector<float> AddScalar(const std::vector<float>& a, float x);
std::vector<double> AddScalar(const std::vector<double>& a, double x);
std::vector<float> SubtractScalar(const std::vector<float>& a, float x);
std::vector<double> SubtractScalar(const std::vector<double>& a, double x);
// Finite differences: result[i - 1] = (v[i] - v[i - 1]) / step, n - 1 elements. A zero step is not
// guarded (infinities / NaN). An empty input throws std::bad_array_new_length (a negative
// result length).
std::vector<float> Differences(const std::vector<float>& v, float step);
// Widening / narrowing copies.
std::vector<double> ToDoubles(const std::vector<float>& values);
std::vector<float> ToFloats(const std::vector<double>& values);

// --- reductions (int32, float, double) -----------------------------------------------------------

// Σ x in the element type; 0 for an empty array.
int32_t Sum(const std::vector<int32_t>& x);
float Sum(const std::vector<float>& x);
double Sum(const std::vector<double>& x);
// Σ |x|; 0 for an empty array.
int32_t SumAbs(const std::vector<int32_t>& x);
float SumAbs(const std::vector<float>& x);
double SumAbs(const std::vector<double>& x);
// Π x starting from 1; 1 for an empty array.
int32_t Product(const std::vector<int32_t>& x);
float Product(const std::vector<float>& x);
double Product(const std::vector<double>& x);
// Smallest element, folding acc = (acc < x ? acc : x) from the type's largest value. The double
// form propagates NaN (one NaN element makes the result NaN). 0 for an empty array.
int32_t Min(const std::vector<int32_t>& x);
float Min(const std::vector<float>& x);
double Min(const std::vector<double>& x);
// Largest element, folding acc = (acc > x ? acc : x) from the type's lowest value; the double
// form propagates NaN. 0 for an empty array.
int32_t Max(const std::vector<int32_t>& x);
float Max(const std::vector<float>& x);
double Max(const std::vector<double>& x);
// Largest |x| (fold from 0 as Max); 0 for an empty array.
int32_t MaxAbs(const std::vector<int32_t>& x);
float MaxAbs(const std::vector<float>& x);
double MaxAbs(const std::vector<double>& x);
// Index of the first maximum (ties keep the earlier index); -1 for an empty array.
int32_t ArgMax(const std::vector<int32_t>& x);
int32_t ArgMax(const std::vector<float>& x);
int32_t ArgMax(const std::vector<double>& x);
// Index of the first minimum; -1 for an empty array.
int32_t ArgMin(const std::vector<int32_t>& x);
int32_t ArgMin(const std::vector<float>& x);
int32_t ArgMin(const std::vector<double>& x);
// Σ x / n; integers are summed as floats. 0 for an empty array.
float Mean(const std::vector<int32_t>& x);
float Mean(const std::vector<float>& x);
double Mean(const std::vector<double>& x);
// Σ v[i]·w[i] / Σ w[i] over the values' length; 0 for empty values.
// Precondition: weights.size() >= values.size(), otherwise IndexError.
float WeightedMean(const std::vector<float>& values, const std::vector<float>& weights);
// Population variance (two passes: mean, then Σ (x - mean)² / n); integers in floats. 0 if empty.
float Variance(const std::vector<int32_t>& x);
float Variance(const std::vector<float>& x);
double Variance(const std::vector<double>& x);
// Square root of Variance; 0 if empty.
float StdDev(const std::vector<int32_t>& x);
float StdDev(const std::vector<float>& x);
double StdDev(const std::vector<double>& x);
// Σ (b[i] - a[i])² / n. Length mismatch: one information-level log line and 0. Empty: NaN.
float MeanSquaredError(const std::vector<float>& a, const std::vector<float>& b);
double MeanSquaredError(const std::vector<double>& a, const std::vector<double>& b);
// Square root of MeanSquaredError. Length mismatch: one log line and 0. Empty: NaN.
float RootMeanSquaredError(const std::vector<float>& a, const std::vector<float>& b);
double RootMeanSquaredError(const std::vector<double>& a, const std::vector<double>& b);

// --- in-place and generating operations -----------------------------------------------------------

// Sets every element to 0.
void ZeroFill(std::vector<float>& x);
// x[i] = exp(x[i]) / Σ exp(x); no shift by the maximum, so large inputs overflow to NaN. When the
// sum is exactly 0 the array is left unchanged. Allocates one scratch array.
void SoftmaxInPlace(std::vector<float>& x);
// count values drawn with the engine's Random.Range(min, max + 1): max is included. Main thread.
std::vector<int32_t> RandomInts(int32_t count, int32_t min, int32_t max);
// count values drawn with the engine's float Random.Range(min, max). Main thread.
std::vector<float> RandomFloats(int32_t count, float min, float max);

}  // namespace appweave::ArrayMath
