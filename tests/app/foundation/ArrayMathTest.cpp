/*
 * Pins the results of the array helpers on small inputs worked out by hand, with much of the
 * weight on edge cases. Empty input, unequal lengths, bad indices and NaN do not share one
 * convention: depending on the helper they give a default, a logged fallback, an exception or NaN,
 * and callers may depend on which. Helpers that change their argument are checked through the
 * vector afterwards, so the order of statements matters in those tests. Log output is observed
 * through a capture that must be alive before the call.
 */
#include "app/foundation/ArrayMath.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/foundation/Errors.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/base/Random.h"

namespace appweave {
namespace {

using engine::LogCapture;
using engine::LogType;
namespace AM = ArrayMath;

constexpr float kFloatTol = 1e-6f;  // relative float rounding of a handful of operations

TEST(ArrayMathTest, ReductionsAgreeAcrossElementTypes) {
  // The same table for int32, float and double: {values, sum, product, variance, min, max}.
  struct Row {
    // Small integers convert exactly to float and double, so one expected value serves the three
    // element types and sums and products can be compared without a tolerance.
    std::vector<int32_t> values;
    double sum, product, variance, min, max;
    int32_t argMax, argMin;
  };
  // The empty row fixes the defaults: sum 0, product 1, minimum and maximum 0, and index -1. Ties
  // go to the first position, so {1, 5, 5} has argMax 1. Variance divides by the count: {2, 3} has
  // mean 2.5 and squared deviations 0.25 and 0.25, giving 0.5 / 2 = 0.25.
  const Row rows[] = {
      {{}, 0, 1, 0, 0, 0, -1, -1},
      {{2, 3}, 5, 6, 0.25, 2, 3, 1, 0},
      {{1, 2, 3, 4}, 10, 24, 1.25, 1, 4, 3, 0},
      {{1, 5, 5}, 11, 25, 32.0 / 9.0, 1, 5, 1, 0},
      {{-3, 7, -3}, 1, 63, 200.0 / 9.0, -3, 7, 1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(AM::ToText(r.values));
    const std::vector<float> f(r.values.begin(), r.values.end());
    const std::vector<double> d(r.values.begin(), r.values.end());
    EXPECT_EQ(AM::Sum(r.values), r.sum);
    EXPECT_EQ(AM::Sum(f), r.sum);
    EXPECT_EQ(AM::Sum(d), r.sum);
    EXPECT_EQ(AM::Product(r.values), r.product);
    EXPECT_EQ(AM::Product(f), r.product);
    EXPECT_EQ(AM::Product(d), r.product);
    // The tolerance scales with the expected value, so the empty row, whose variance is 0, must
    // match exactly.
    EXPECT_NEAR(AM::Variance(r.values), r.variance, r.variance * kFloatTol);
    EXPECT_NEAR(AM::Variance(f), r.variance, r.variance * kFloatTol);
    EXPECT_NEAR(AM::Variance(d), r.variance, 1e-12);
    EXPECT_NEAR(AM::StdDev(d), std::sqrt(r.variance), 1e-12);
    EXPECT_EQ(AM::Min(r.values), r.min);
    EXPECT_EQ(AM::Min(f), r.min);
    EXPECT_EQ(AM::Min(d), r.min);
    EXPECT_EQ(AM::Max(r.values), r.max);
    EXPECT_EQ(AM::Max(f), r.max);
    EXPECT_EQ(AM::Max(d), r.max);
    EXPECT_EQ(AM::ArgMax(r.values), r.argMax);
    EXPECT_EQ(AM::ArgMax(d), r.argMax);
    EXPECT_EQ(AM::ArgMin(f), r.argMin);
  }
}

TEST(ArrayMathTest, NaNHandlingDiffersBetweenFloatAndDoubleFolds) {
  const float fnan = std::numeric_limits<float>::quiet_NaN();
  const double dnan = std::numeric_limits<double>::quiet_NaN();
  // Doubles propagate NaN; the float fold (acc < x ? acc : x) lets a later element replace it.
  EXPECT_TRUE(std::isnan(AM::Min(std::vector<double>{1, dnan, 0.5})));
  EXPECT_TRUE(std::isnan(AM::Max(std::vector<double>{1, dnan, 0.5})));
  // Traced: 1 < NaN is false, so the NaN is taken; NaN < 0.5 is false too, so 0.5 replaces it. A
  // NaN in the last position would therefore remain.
  EXPECT_EQ(AM::Min(std::vector<float>{1, fnan, 0.5f}), 0.5f);
  // A NaN is never chosen by ArgMax unless it is element 0.
  EXPECT_EQ(AM::ArgMax(std::vector<float>{1, fnan, 3}), 2);
  // Comparisons with NaN are false, so nothing that follows can displace a NaN that starts as the
  // best element.
  EXPECT_EQ(AM::ArgMax(std::vector<float>{fnan, 2, 3}), 0);
  // Integer sums wrap instead of overflowing.
  EXPECT_EQ(AM::Sum(std::vector<int32_t>{std::numeric_limits<int32_t>::max(), 1}),
            std::numeric_limits<int32_t>::min());
  EXPECT_EQ(AM::MaxAbs(std::vector<float>{-7, 3}), 7.0f);
  EXPECT_EQ(AM::SumAbs(std::vector<int32_t>{-7, 3}), 10);
}

TEST(ArrayMathTest, LengthMismatchLogsOnceAndReturnsFallback) {
  const std::vector<float> a2{1, 2}, a3{1, 2, 3};
  const std::vector<double> d2{1, 2}, d3{1, 2, 3};
  struct Case {
    const char* name;
    // Returns true when the call gave its mismatch result: no value for the array operations, 0
    // for the error measures.
    std::function<bool()> fallback;
  };
  // An error of 0 is also what two identical arrays give, so only the log entry tells a mismatch
  // from a perfect match.
  const Case cases[] = {
      {"Add float", [&] { return !AM::Add(a2, a3).has_value(); }},
      {"Add double", [&] { return !AM::Add(d2, d3).has_value(); }},
      {"Subtract float", [&] { return !AM::Subtract(a3, a2).has_value(); }},
      {"MSE float", [&] { return AM::MeanSquaredError(a2, a3) == 0.0f; }},
      {"MSE double", [&] { return AM::MeanSquaredError(d2, d3) == 0.0; }},
      {"RMSE float", [&] { return AM::RootMeanSquaredError(a2, a3) == 0.0f; }},
      {"RMSE double", [&] { return AM::RootMeanSquaredError(d3, d2) == 0.0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture capture;
    EXPECT_TRUE(c.fallback());
    EXPECT_EQ(capture.Count(LogType::Log), 1u);
    // Together with the count above, this rules out a further entry of another type.
    EXPECT_EQ(capture.Entries().size(), 1u);
  }
  // Matching lengths compute and log nothing.
  LogCapture capture;
  EXPECT_EQ(*AM::Add(a2, a2), (std::vector<float>{2, 4}));
  EXPECT_EQ(*AM::Subtract(d3, d3), (std::vector<double>{0, 0, 0}));
  // (3² + 4²) / 2 = 12.5.
  EXPECT_FLOAT_EQ(AM::MeanSquaredError(std::vector<float>{0, 0}, std::vector<float>{3, 4}), 12.5f);
  EXPECT_FLOAT_EQ(AM::RootMeanSquaredError(std::vector<float>{0}, std::vector<float>{3}), 3.0f);
  // Two empty arrays match in length, so this is no fallback: the mean over zero elements is NaN
  // and nothing is logged.
  EXPECT_TRUE(std::isnan(AM::MeanSquaredError(std::vector<float>{}, std::vector<float>{})));
  EXPECT_EQ(capture.Entries().size(), 0u);
}

TEST(ArrayMathTest, ElementWiseAndMeans) {
  EXPECT_EQ(AM::AddScalar(std::vector<float>{1, 2}, 0.5f), (std::vector<float>{1.5f, 2.5f}));
  EXPECT_EQ(AM::SubtractScalar(std::vector<double>{}, 1.0), std::vector<double>{});
  // Each step is divided by the second argument: (3 - 1) / 2 = 1 and (7 - 3) / 2 = 2. The result
  // is one shorter than the input.
  EXPECT_EQ(AM::Differences(std::vector<float>{1, 3, 7}, 2.0f), (std::vector<float>{1, 2}));
  EXPECT_EQ(AM::Differences(std::vector<float>{1}, 2.0f), std::vector<float>{});
  // One fewer than zero elements would be a negative length, hence this exception type instead of
  // an empty result.
  EXPECT_THROW(AM::Differences(std::vector<float>{}, 1.0f), std::bad_array_new_length);
  EXPECT_FLOAT_EQ(AM::Mean(std::vector<int32_t>{1, 2}), 1.5f);
  // Unlike the mean squared error, the mean of nothing is 0, not NaN.
  EXPECT_EQ(AM::Mean(std::vector<int32_t>{}), 0.0f);
  // (1·3 + 3·1) / (3 + 1) = 1.5. The surplus weight 99 plays no part, but too few weights throw.
  EXPECT_FLOAT_EQ(AM::WeightedMean(std::vector<float>{1, 3}, std::vector<float>{3, 1, 99}), 1.5f);
  EXPECT_THROW(AM::WeightedMean(std::vector<float>{1, 3}, std::vector<float>{1}), IndexError);
}

TEST(ArrayMathTest, SoftmaxAndZeroFill) {
  std::vector<float> x{0, 0};
  AM::SoftmaxInPlace(x);
  EXPECT_EQ(x, (std::vector<float>{0.5f, 0.5f}));
  std::vector<float> big{100, 200};  // exp overflows to infinity: inf / inf is NaN, no max shift
  AM::SoftmaxInPlace(big);
  EXPECT_TRUE(std::isnan(big[1]));
  std::vector<float> tiny{-1000, -1000};  // every exponential is 0: left unchanged
  AM::SoftmaxInPlace(tiny);
  EXPECT_EQ(tiny, (std::vector<float>{-1000, -1000}));
  AM::ZeroFill(tiny);
  EXPECT_EQ(tiny, (std::vector<float>{0, 0}));
}

TEST(ArrayMathTest, GaussianWeightsAveragesAndSmoothing) {
  // n = 5: c = 2, d = 1, so w = exp(-(i - 2)²).
  const std::vector<float> k = AM::GaussianKernel(5);
  ASSERT_EQ(k.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(k[i], std::exp(-float((i - 2) * (i - 2))));
  // A kernel of length 1 is NaN, so code that averages a single value cannot rely on it.
  EXPECT_TRUE(std::isnan(AM::GaussianKernel(1)[0]));

  EXPECT_EQ(AM::GaussianAverage(std::vector<float>{}), 0.0f);
  const std::vector<bool> off{false};
  // A single value comes back as it is, even though its mask entry is false.
  EXPECT_EQ(AM::GaussianAverage(std::vector<float>{7}, &off), 7.0f);
  // Two values lie equally far from the centre and so weigh the same. The result is the plain
  // mean, and the power of 3 below does not change that.
  EXPECT_FLOAT_EQ(AM::GaussianAverage(std::vector<float>{2, 6}), 4.0f);
  EXPECT_DOUBLE_EQ(AM::GaussianAverage(std::vector<double>{2, 6}), 4.0);
  EXPECT_FLOAT_EQ(AM::GaussianAverage(std::vector<int32_t>{2, 6}, 3.0f), 4.0f);
  const std::vector<bool> none{false, false, false};
  // With every entry masked out there is no weight to divide by, so the result is NaN. Only the
  // single-value case ignores the mask.
  EXPECT_TRUE(std::isnan(AM::GaussianAverage(std::vector<float>{1, 2, 3}, &none)));
  // The outer two weights are equal and the 100 is left out, so the result is (1 + 3) / 2 = 2.
  const std::vector<bool> edges{true, false, true};
  EXPECT_FLOAT_EQ(AM::GaussianAverage(std::vector<float>{1, 100, 3}, &edges), 2.0f);
  const std::vector<bool> shortMask{true};
  EXPECT_THROW(AM::GaussianAverage(std::vector<float>{1, 2}, &shortMask), IndexError);
  // Power p: weights w^p, so a power of 2 on n = 5 equals exp(-2 (i - 2)²).
  const std::vector<float> v{0, 0, 0, 0, 10};
  // The last element is two steps from the centre: exp(-2 · 2²) = exp(-8). It is the only nonzero
  // value, so the average is 10 times its share of the total weight.
  const float w4 = std::exp(-8.0f);
  const float total = 1 + 2 * std::exp(-2.0f) + 2 * w4;
  EXPECT_NEAR(AM::GaussianAverage(v, nullptr, 2.0f), 10 * w4 / total, 1e-7f);

  // Smoothing reads from a copy and centres weights on the clipped window.
  std::vector<float> s{0, 0, 9, 0, 0};
  // The copy matters here: working in place, s[3] would read the already smoothed s[2], and s[4]
  // would pick up a nonzero s[3]. Radius 1 gives three-element windows inside the array and
  // two-element ones at its ends.
  AM::GaussianSmooth(s, 1);
  // With three elements the neighbours weigh exp(-4), about 0.018, so the 9 contributes about
  // 0.159 to each side and keeps about 8.68 in the middle.
  const float side = 9 * std::exp(-4.0f) / (1 + 2 * std::exp(-4.0f));  // window [0 9 0]-style
  EXPECT_FLOAT_EQ(s[0], 0.0f);                                       // window {0, 0}
  EXPECT_FLOAT_EQ(s[1], side);                                       // window {0, 0, 9}
  EXPECT_FLOAT_EQ(s[2], 9 / (1 + 2 * std::exp(-4.0f)));              // window {0, 9, 0}
  EXPECT_FLOAT_EQ(s[3], side);
  EXPECT_FLOAT_EQ(s[4], 0.0f);
}

TEST(ArrayMathTest, WindowsAndSlices) {
  const std::vector<int32_t> ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  struct Row {
    int32_t centre, radius;
    std::vector<int32_t> window, full;
  };
  // Window clips at the ends, while FullWindow shifts inwards to keep 2 · radius + 1 elements. For
  // centre 1 and radius 2 the span is -1 to 3: clipped it is {0, 1, 2, 3}, shifted it is {0, 1, 2,
  // 3, 4}. Radius 20 asks for more than the array has, so both return all of it.
  const Row rows[] = {
      {0, 2, {0, 1, 2}, {0, 1, 2, 3, 4}},
      {9, 2, {7, 8, 9}, {5, 6, 7, 8, 9}},
      {5, 2, {3, 4, 5, 6, 7}, {3, 4, 5, 6, 7}},
      {1, 2, {0, 1, 2, 3}, {0, 1, 2, 3, 4}},
      {4, 20, ten, ten},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.centre);
    EXPECT_EQ(AM::Window(ten, r.centre, r.radius), r.window);
    EXPECT_EQ(AM::FullWindow(ten, r.centre, r.radius), r.full);
  }
  // Slice takes a start and a count, SliceRange a first and a last index with the last included.
  // The same arguments 2 and 3 therefore give three elements here and two below.
  EXPECT_EQ(AM::Slice(ten, 2, 3), (std::vector<int32_t>{2, 3, 4}));
  EXPECT_EQ(AM::SliceRange(ten, 2, 3), (std::vector<int32_t>{2, 3}));
  // Pick follows the order of the indices and allows repeats.
  EXPECT_EQ(AM::Pick(ten, {9, 0, 9}), (std::vector<int32_t>{9, 0, 9}));
  EXPECT_THROW(AM::Slice(ten, 8, 3), IndexError);
  // A negative count is reported as a bad length, not as an index error.
  EXPECT_THROW(AM::Slice(ten, 0, -1), std::bad_array_new_length);
  // A wrong count fails on the range before anything is reserved for it.
  EXPECT_THROW(AM::Slice(std::vector<std::array<double, 4096>>(2), 0, 0x7fffffff), IndexError);
  EXPECT_THROW(AM::Pick(ten, {10}), IndexError);
  EXPECT_THROW(AM::Pick(ten, {-1}), IndexError);
}

TEST(ArrayMathTest, JaggedAndTwoDimensionalArrays) {
  // The first row sets the width. The 7 in the longer second row is dropped by Transpose and
  // Flatten, and only ConcatAll keeps it.
  const std::vector<std::vector<int32_t>> m{{1, 2, 3}, {4, 5, 6, 7}};
  EXPECT_EQ(AM::Transpose(m), (std::vector<std::vector<int32_t>>{{1, 4}, {2, 5}, {3, 6}}));
  EXPECT_EQ(AM::Flatten(m), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(AM::Transpose(std::vector<std::vector<int32_t>>{}).empty());
  EXPECT_TRUE(AM::Flatten(std::vector<std::vector<int32_t>>{}).empty());
  // A later row shorter than the first cannot fill the width, so both calls throw instead of
  // padding.
  const std::vector<std::vector<int32_t>> ragged{{1, 2}, {3}};
  EXPECT_THROW(AM::Transpose(ragged), IndexError);
  EXPECT_THROW(AM::Flatten(ragged), IndexError);
  const std::vector<int32_t> grid{1, 2, 3, 4, 5, 6};  // 3 rows of 2
  EXPECT_EQ(AM::FirstRow(grid, 2), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(AM::LastRow(grid, 2), (std::vector<int32_t>{5, 6}));
  EXPECT_EQ(AM::ConcatAll(m), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(ArrayMathTest, GrowingAndShrinkingByReference) {
  std::vector<std::string> a{"a", "b"};
  EXPECT_EQ(AM::Append(a, std::string("c")), "c");
  EXPECT_EQ(a, (std::vector<std::string>{"a", "b", "c"}));
  // Insert accepts only positions of existing elements; any other index leaves the array unchanged
  // without an exception.
  AM::Insert(a, std::string("x"), 3);  // index == length does not append
  EXPECT_EQ(a.size(), 3u);
  AM::Insert(a, std::string("x"), -1);
  EXPECT_EQ(a.size(), 3u);
  AM::Insert(a, std::string("x"), 1);
  EXPECT_EQ(a, (std::vector<std::string>{"a", "x", "b", "c"}));
  EXPECT_FALSE(AM::RemoveAt(a, -1));
  // The array has four elements at this point, so 4 is just past the end.
  EXPECT_FALSE(AM::RemoveAt(a, 4));
  EXPECT_TRUE(AM::RemoveAt(a, 0));
  EXPECT_TRUE(AM::Remove(a, std::string("b")));
  EXPECT_FALSE(AM::Remove(a, std::string("zz")));
  EXPECT_EQ(a, (std::vector<std::string>{"x", "c"}));
  AM::RemoveLast(a);
  // Grow adds one default element, here an empty string after the remaining "x".
  AM::Grow(a);
  EXPECT_EQ(a, (std::vector<std::string>{"x", ""}));
  AM::Resize(a, 3);
  EXPECT_EQ(a.size(), 3u);
  AM::Clear(a);
  // Removing from an array that is already empty does nothing.
  AM::RemoveLast(a);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(AM::FirstOrDefault(a), "");
  EXPECT_EQ(AM::LastOrDefault(std::vector<int32_t>{4, 5}), 5);
  EXPECT_EQ(AM::Prepend(1, std::vector<int32_t>{2}), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(AM::AppendCopy(std::vector<int32_t>{2}, 1), (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(AM::EnsureLength(std::vector<int32_t>{1, 2}, 2), (std::vector<int32_t>{1, 2}));
  // When the length differs, the result is a new array of defaults; the old contents 1 and 2 are
  // not carried over.
  EXPECT_EQ(AM::EnsureLength(std::vector<int32_t>{1, 2}, 3), (std::vector<int32_t>{0, 0, 0}));
  const std::vector<int32_t>* missing = nullptr;
  EXPECT_FALSE(AM::HasItems(missing));
  // A missing array does not count as one of length 0.
  EXPECT_FALSE(AM::HasLength(missing, 0));
}

TEST(ArrayMathTest, SearchSkipsMissingElements) {
  auto a = std::make_shared<int>(1), b = std::make_shared<int>(2);
  const std::vector<std::shared_ptr<int>> items{nullptr, a, nullptr, b};
  // Missing elements are skipped in the comparison but still take up a position, so b is at 3.
  EXPECT_EQ(AM::IndexOf(items, b), 3);
  EXPECT_EQ(AM::IndexOf(items, std::shared_ptr<int>()), -1);  // missing never matches
  EXPECT_EQ(AM::Find(items, a), a);
  EXPECT_EQ(AM::Find(items, std::make_shared<int>(1)), nullptr);  // pointer identity
}

TEST(ArrayMathTest, EqualityQueries) {
  using V = std::vector<int32_t>;
  EXPECT_EQ(AM::CountEqual(V{1, 2, 1}, 1), 2);
  EXPECT_FLOAT_EQ(AM::FractionEqual(V{1, 2, 1, 1}, 1), 0.75f);
  EXPECT_TRUE(AM::AllEqual(V{}, 1));
  // Empty input is true for AllEqual but false for AllSame, which has no first element to compare
  // with.
  EXPECT_FALSE(AM::AllSame(V{}));
  EXPECT_TRUE(AM::AllSame(V{4}));
  EXPECT_FALSE(AM::AllSame(V{4, 5}));
  EXPECT_TRUE(AM::SequenceEqual(V{}, V{}));
  EXPECT_FALSE(AM::SequenceEqual(V{1}, V{1, 2}));
  EXPECT_EQ(AM::EqualsEach(V{1, 2}, V{1, 3}), (std::vector<bool>{true, false}));
  // Unequal lengths give an empty result, not a comparison of the shared part.
  EXPECT_TRUE(AM::EqualsEach(V{1}, V{1, 3}).empty());
  // 1 of 4 differs: 0.25 <= 1 - 0.75 holds, 0.25 > 1 - 0.8 fails.
  EXPECT_TRUE(AM::MostlyEqual(V{1, 1, 2, 1}, 1, 0.75f));
  EXPECT_FALSE(AM::MostlyEqual(V{1, 1, 2, 1}, 1, 0.8f));
  EXPECT_TRUE(AM::MostlyEqual(V{}, 1, 1.0f));
  EXPECT_TRUE(AM::MostlyRepeated(V{1, 1, 1, 2}, 0.5f));  // 2 of 3 pairs equal
  EXPECT_FALSE(AM::MostlyRepeated(V{1, 2, 3, 4}, 0.5f));
  // A single element forms no neighbouring pair, so the result is false, whereas MostlyEqual
  // accepts an empty array.
  EXPECT_FALSE(AM::MostlyRepeated(V{1}, 1.0f));
  // The runs of 1 have lengths 2, 1 and 3, so the mean is 6 / 3 = 2. With no run at all the result
  // is 0, as the next check shows.
  EXPECT_FLOAT_EQ(AM::MeanRunLength(V{1, 1, 0, 1, 0, 1, 1, 1}, 1), 2.0f);
  EXPECT_EQ(AM::MeanRunLength(V{0, 0}, 1), 0.0f);
  V f{1, 2, 1};
  AM::Replace(f, 1, 7);
  EXPECT_EQ(f, (V{7, 2, 7}));
  AM::Fill(f, 3);
  EXPECT_EQ(f, (V{3, 3, 3}));
}

// The virtual destructor makes the type polymorphic, which finding a Cat or Dog behind an Animal
// pointer at run time requires.
struct Animal {
  virtual ~Animal() = default;
};
struct Cat : Animal {};
struct Dog : Animal {};

TEST(ArrayMathTest, TypeQueries) {
  Cat cat;
  Dog dog1, dog2;
  const std::vector<Animal*> zoo{&dog1, &cat, &dog2};
  EXPECT_TRUE(AM::AnyOfType<Cat>(zoo));
  EXPECT_EQ(AM::FirstOfType<Dog>(zoo), &dog1);
  EXPECT_EQ(AM::AllOfType<Dog>(zoo), (std::vector<Dog*>{&dog1, &dog2}));
  EXPECT_FALSE(AM::AnyOfType<Cat>(std::vector<Animal*>{&dog1}));
}

TEST(ArrayMathTest, RandomPicksStayInRange) {
  // The fixed seed makes the draws repeatable. If 3, 4 and 5 are equally likely, 200 draws all
  // missing 5 has a chance of (2/3)^200, which is negligible.
  engine::Random::InitState(1234);
  const std::vector<int32_t> ints = AM::RandomInts(200, 3, 5);
  bool sawMax = false;
  for (int32_t v : ints) {
    EXPECT_GE(v, 3);
    EXPECT_LE(v, 5);
    sawMax |= v == 5;
  }
  EXPECT_TRUE(sawMax);  // the maximum is included
  for (float v : AM::RandomFloats(50, -1.0f, 1.0f)) {
    EXPECT_GE(v, -1.0f);
    EXPECT_LE(v, 1.0f);
  }
  // An empty array gives the default value instead of an exception.
  EXPECT_EQ(AM::RandomElement(std::vector<int32_t>{}), 0);
  EXPECT_EQ(AM::RandomElement(std::vector<int32_t>{8}), 8);
  const std::vector<int32_t> three{10, 20, 30};
  EXPECT_EQ(AM::WeightedRandomElement(three, {0, 0, 0}), 30);  // all weights 0: the last
  // An element with weight 0 must not be picked while another has weight, so repeated draws keep
  // returning 20.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(AM::WeightedRandomElement(three, {0, 1, 0}), 20);
}

TEST(ArrayMathTest, TextOutput) {
  EXPECT_EQ(AM::ToText(std::vector<int32_t>{}), "[]");
  // Whole floats print without a decimal part, and the bool below prints with a capital letter.
  EXPECT_EQ(AM::ToText(std::vector<float>{1.5f, -2}), "[1.5, -2]");
  EXPECT_EQ(AM::ToText(std::vector<bool>{true}), "[True]");
  LogCapture capture;
  AM::LogRows(std::vector<std::vector<int32_t>>{{1, 2}, {3}});
  const auto entries = capture.Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].type, LogType::Log);
  // Each row is one log entry, and the separator also follows the last element, unlike in ToText.
  EXPECT_EQ(entries[0].message, "1, 2, ");
  EXPECT_EQ(entries[1].message, "3, ");
}

}  // namespace
}  // namespace appweave
