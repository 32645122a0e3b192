/*
 * Computes element-wise arithmetic, reductions, statistics, softmax and random fills over vectors
 * of int32, float and double. Many public overloads only pick the element and computing type and
 * forward to a template in the anonymous namespace. The types differ in their edge cases: int32
 * sums and products wrap around, double minima and maxima carry NaN through, and float ones use
 * plain comparisons. Operations that need two arrays of equal length compare the lengths first,
 * and on a difference log one line and return an empty optional or 0.
 */
#include "app/foundation/ArrayMathNumeric.h"

#include <cmath>
#include <limits>
#include <new>

#include "app/foundation/ArrayMathGeneric.h"
#include "platform/engine/base/Random.h"

namespace appweave::ArrayMath {
namespace {

// Logs the one information-level line of a two-array operation whose lengths differ.
void ReportMismatch(const char* operation, std::size_t a, std::size_t b) {
  internal::LogInfo(std::string("ArrayMath.") + operation + ": array lengths differ (" +
                    std::to_string(a) + " vs " + std::to_string(b) + ")");
}

// Two's complement wrap-around arithmetic without signed-overflow undefined behaviour.
int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
// Multiplying as unsigned keeps the low 32 bits: 65536 * 65536 is 2^32, which becomes 0.
int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// INT32_MIN has no positive counterpart in 32 bits and comes back unchanged, so the result can be
// negative for that one input.
int32_t WrapAbs(int32_t a) { return a < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a; }

// Minimum / maximum of two doubles that yield NaN when either operand is NaN; -0 orders below +0.
double NanMin(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
  // -0 and +0 compare equal, so the < below cannot separate them; the sign bit does.
  if (a == b) return std::signbit(a) ? a : b;
  return a < b ? a : b;
}
double NanMax(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
  if (a == b) return std::signbit(a) ? b : a;
  return a > b ? a : b;
}

// Applies op to the elements at the same index. Two empty arrays count as a match and give an
// empty vector, which a caller can tell apart from the nullopt of a length mismatch.
template <class T, class Op>
std::optional<std::vector<T>> Pairwise(const char* name, const std::vector<T>& a,
                                       const std::vector<T>& b, Op op) {
  if (a.size() != b.size()) {
    ReportMismatch(name, a.size(), b.size());
    return std::nullopt;
  }
  std::vector<T> out(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) out[i] = op(a[i], b[i]);
  return out;
}

// The running total is rounded to T after each addition, so the order affects the result: as
// floats, 1e8, 1, -1e8 sum to 0, because the 1 is lost next to 1e8.
template <class T>
T SumOf(const std::vector<T>& x) {
  T acc = 0;
  for (T v : x) acc += v;  // strictly in index order
  return acc;
}

// Used for float and double only; int32 goes through WrapAbs, since std::abs of INT32_MIN is
// undefined.
template <class T>
T SumAbsOf(const std::vector<T>& x) {
  T acc = 0;
  for (T v : x) acc += std::abs(v);
  return acc;
}

template <class T>
T ProductOf(const std::vector<T>& x) {
  T acc = 1;
  for (T v : x) acc *= v;
  return acc;
}

// A comparison with NaN is false, which selects v. A NaN element therefore replaces the result so
// far, and the element after it replaces the NaN: 1, NaN, 3 gives 3, while 1, NaN gives NaN.
// FoldMax behaves the same way.
template <class T>
T FoldMin(const std::vector<T>& x) {
  if (x.empty()) return 0;
  T acc = std::numeric_limits<T>::max();
  for (T v : x) acc = acc < v ? acc : v;
  return acc;
}

template <class T>
T FoldMax(const std::vector<T>& x) {
  if (x.empty()) return 0;
  T acc = std::numeric_limits<T>::lowest();
  for (T v : x) acc = acc > v ? acc : v;
  return acc;
}

// The strict comparison keeps the first of equal maxima: 2, 7, 7 gives 1. A NaN at index 0 is
// never displaced, and a NaN further on is never chosen.
template <class T>
int32_t ArgMaxOf(const std::vector<T>& x) {
  if (x.empty()) return -1;
  std::size_t cur = 0;
  for (std::size_t i = 1; i < x.size(); ++i)
    if (x[i] > x[cur]) cur = i;
  return static_cast<int32_t>(cur);
}

template <class T>
int32_t ArgMinOf(const std::vector<T>& x) {
  if (x.empty()) return -1;
  std::size_t cur = 0;
  for (std::size_t i = 1; i < x.size(); ++i)
    if (x[cur] > x[i]) cur = i;
  return static_cast<int32_t>(cur);
}

// R is the arithmetic type of the statistic (float for int32 and float input, double for double).
template <class R, class T>
R MeanOf(const std::vector<T>& x) {
  if (x.empty()) return 0;
  R acc = 0;
  // Converting before adding keeps an int32 total from wrapping as it does in Sum, at the price of
  // float rounding for large values.
  for (T v : x) acc += static_cast<R>(v);
  return acc / static_cast<R>(x.size());
}

// Population variance in two passes: the mean first, then the squared deviations divided by n, not
// n - 1. For 2, 4, 4, 4, 5, 5, 7, 9 the mean is 5, the squares add up to 32 and the result is 4.
template <class R, class T>
R VarianceOf(const std::vector<T>& x) {
  if (x.empty()) return 0;
  const R mean = MeanOf<R>(x);
  R acc = 0;
  for (T v : x) {
    const R d = static_cast<R>(v) - mean;
    acc += d * d;
  }
  return acc / static_cast<R>(x.size());
}

// A length mismatch yields 0, the same value as for two identical arrays, so only the log line
// tells them apart. The name is the public operation's, for that line.
template <class T>
T MseOf(const char* name, const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) {
    ReportMismatch(name, a.size(), b.size());
    return 0;
  }
  T acc = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const T d = b[i] - a[i];
    acc += d * d;
  }
  return acc / static_cast<T>(a.size());  // 0 / 0 = NaN for empty input, not guarded
}

}  // namespace

std::optional<std::vector<float>> Add(const std::vector<float>& a, const std::vector<float>& b) {
  return Pairwise("Add", a, b, [](float x, float y) { return x + y; });
}
std::optional<std::vector<double>> Add(const std::vector<double>& a,
                                       const std::vector<double>& b) {
  return Pairwise("Add", a, b, [](double x, double y) { return x + y; });
}
std::optional<std::vector<float>> Subtract(const std::vector<float>& a,
                                           const std::vector<float>& b) {
  return Pairwise("Subtract", a, b, [](float x, float y) { return x - y; });
}
std::optional<std::vector<double>> Subtract(const std::vector<double>& a,
                                            const std::vector<double>& b) {
  return Pairwise("Subtract", a, b, [](double x, double y) { return x - y; });
}

std::vector<float> AddScalar(const std::vector<float>& a, float x) {
  std::vector<float> out(a);
  for (float& v : out) v += x;
  return out;
}
std::vector<double> AddScalar(const std::vector<double>& a, double x) {
  std::vector<double> out(a);
  for (double& v : out) v += x;
  return out;
}
std::vector<float> SubtractScalar(const std::vector<float>& a, float x) {
  std::vector<float> out(a);
  for (float& v : out) v -= x;
  return out;
}
std::vector<double> SubtractScalar(const std::vector<double>& a, double x) {
  std::vector<double> out(a);
  for (double& v : out) v -= x;
  return out;
}

// One result per neighbouring pair: 1, 4, 9 with step 2 gives 1.5, 2.5, and a single element gives
// an empty array. Empty input has to be refused first, because size() - 1 is unsigned and would
// wrap to a huge length.
std::vector<float> Differences(const std::vector<float>& v, float step) {
  if (v.empty()) throw std::bad_array_new_length();
  std::vector<float> out(v.size() - 1);
  for (std::size_t i = 1; i < v.size(); ++i) out[i - 1] = (v[i] - v[i - 1]) / step;
  return out;
}

std::vector<double> ToDoubles(const std::vector<float>& values) {
  return std::vector<double>(values.begin(), values.end());
}
std::vector<float> ToFloats(const std::vector<double>& values) {
  std::vector<float> out(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) out[i] = static_cast<float>(values[i]);
  return out;
}

// Wraps on overflow: INT32_MAX plus 1 gives INT32_MIN.
int32_t Sum(const std::vector<int32_t>& x) {
  int32_t acc = 0;
  for (int32_t v : x) acc = WrapAdd(acc, v);
  return acc;
}
float Sum(const std::vector<float>& x) { return SumOf(x); }
double Sum(const std::vector<double>& x) { return SumOf(x); }

int32_t SumAbs(const std::vector<int32_t>& x) {
  int32_t acc = 0;
  for (int32_t v : x) acc = WrapAdd(acc, WrapAbs(v));
  return acc;
}
float SumAbs(const std::vector<float>& x) { return SumAbsOf(x); }
double SumAbs(const std::vector<double>& x) { return SumAbsOf(x); }

// Starts from 1, so an empty array gives 1 rather than 0.
int32_t Product(const std::vector<int32_t>& x) {
  int32_t acc = 1;
  for (int32_t v : x) acc = WrapMul(acc, v);
  return acc;
}
float Product(const std::vector<float>& x) { return ProductOf(x); }
double Product(const std::vector<double>& x) { return ProductOf(x); }

int32_t Min(const std::vector<int32_t>& x) { return FoldMin(x); }
float Min(const std::vector<float>& x) { return FoldMin(x); }
// Once a NaN is met, NanMin returns NaN for every later step, so a single NaN anywhere decides the
// result, unlike in the float overload.
double Min(const std::vector<double>& x) {
  if (x.empty()) return 0;
  double acc = std::numeric_limits<double>::max();
  for (double v : x) acc = NanMin(acc, v);
  return acc;
}

int32_t Max(const std::vector<int32_t>& x) { return FoldMax(x); }
float Max(const std::vector<float>& x) { return FoldMax(x); }
double Max(const std::vector<double>& x) {
  if (x.empty()) return 0;
  double acc = std::numeric_limits<double>::lowest();
  for (double v : x) acc = NanMax(acc, v);
  return acc;
}

// Starting from 0 needs no test for an empty array, which gives 0.
int32_t MaxAbs(const std::vector<int32_t>& x) {
  int32_t acc = 0;
  for (int32_t v : x) {
    const int32_t a = WrapAbs(v);
    acc = acc > a ? acc : a;
  }
  return acc;
}
float MaxAbs(const std::vector<float>& x) {
  float acc = 0;
  for (float v : x) {
    const float a = std::abs(v);
    acc = acc > a ? acc : a;
  }
  return acc;
}
double MaxAbs(const std::vector<double>& x) {
  double acc = 0;
  for (double v : x) acc = NanMax(acc, std::abs(v));
  return acc;
}

int32_t ArgMax(const std::vector<int32_t>& x) { return ArgMaxOf(x); }
int32_t ArgMax(const std::vector<float>& x) { return ArgMaxOf(x); }
int32_t ArgMax(const std::vector<double>& x) { return ArgMaxOf(x); }
int32_t ArgMin(const std::vector<int32_t>& x) { return ArgMinOf(x); }
int32_t ArgMin(const std::vector<float>& x) { return ArgMinOf(x); }
int32_t ArgMin(const std::vector<double>& x) { return ArgMinOf(x); }

float Mean(const std::vector<int32_t>& x) { return MeanOf<float>(x); }
float Mean(const std::vector<float>& x) { return MeanOf<float>(x); }
double Mean(const std::vector<double>& x) { return MeanOf<double>(x); }

// Weights beyond the length of values are ignored, and too few throw IndexError before anything is
// summed. Values 1, 3 with weights 1, 3 give 10 / 4 = 2.5. The weights need not add up to 1, but a
// zero total is not guarded against in the division.
float WeightedMean(const std::vector<float>& values, const std::vector<float>& weights) {
  if (values.empty()) return 0;
  internal::CheckIndex(values.size() - 1, weights.size());
  float sum = 0;
  float total = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    sum += values[i] * weights[i];
    total += weights[i];
  }
  return sum / total;
}

float Variance(const std::vector<int32_t>& x) { return VarianceOf<float>(x); }
float Variance(const std::vector<float>& x) { return VarianceOf<float>(x); }
double Variance(const std::vector<double>& x) { return VarianceOf<double>(x); }
// The square root of the population variance, so an empty array gives 0.
float StdDev(const std::vector<int32_t>& x) { return std::sqrt(Variance(x)); }
float StdDev(const std::vector<float>& x) { return std::sqrt(Variance(x)); }
double StdDev(const std::vector<double>& x) { return std::sqrt(Variance(x)); }

float MeanSquaredError(const std::vector<float>& a, const std::vector<float>& b) {
  return MseOf("MeanSquaredError", a, b);
}
double MeanSquaredError(const std::vector<double>& a, const std::vector<double>& b) {
  return MseOf("MeanSquaredError", a, b);
}
// Once the lengths are known to be equal, the same check inside MseOf cannot fail, so a mismatch
// is logged once. The NaN that MseOf gives for two empty arrays passes through the square root.
float RootMeanSquaredError(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) {
    ReportMismatch("RootMeanSquaredError", a.size(), b.size());
    return 0;
  }
  return std::sqrt(MseOf("RootMeanSquaredError", a, b));
}
double RootMeanSquaredError(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) {
    ReportMismatch("RootMeanSquaredError", a.size(), b.size());
    return 0;
  }
  return std::sqrt(MseOf("RootMeanSquaredError", a, b));
}

void ZeroFill(std::vector<float>& x) {
  for (float& v : x) v = 0;
}

// Each element becomes its exponential divided by the sum of them all, so 0, 0 turns into 0.5,
// 0.5. The sum must be complete before the first division, hence the separate buffer and second
// loop.
void SoftmaxInPlace(std::vector<float>& x) {
  std::vector<float> e(x.size());
  float s = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    e[i] = std::exp(x[i]);
    s += e[i];
  }
  // The sum is 0 for an empty array or when every exponential underflows, as for -200, -200; x
  // then keeps its input values.
  if (s == 0) return;
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = e[i] / s;
}

// Both bounds can be drawn: min 1 and max 6 pass 7 as the upper bound and give values from 1 to 6.
// The count is tested before the cast, which would turn a negative one into a huge length.
std::vector<int32_t> RandomInts(int32_t count, int32_t min, int32_t max) {
  if (count < 0) throw std::bad_array_new_length();
  std::vector<int32_t> out(static_cast<std::size_t>(count));
  // max + 1 so that max itself can be drawn (the integer range excludes its upper bound).
  const int32_t upper = WrapAdd(max, 1);
  for (int32_t& v : out) v = engine::Random::Range(min, upper);
  return out;
}

// Unlike in RandomInts, max goes to the engine unchanged, since the integer range's excluded upper
// bound is what calls for the + 1 there.
std::vector<float> RandomFloats(int32_t count, float min, float max) {
  if (count < 0) throw std::bad_array_new_length();
  std::vector<float> out(static_cast<std::size_t>(count));
  for (float& v : out) v = engine::Random::Range(min, max);
  return out;
}

}  // namespace appweave::ArrayMath
