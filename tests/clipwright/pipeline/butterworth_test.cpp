#include "clipwright/pipeline/butterworth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace clipwright {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kRate = 20.0;  // rows per second of the raw stream

ButterworthCoefficients lowpass(double cutoff_hz) {
  ButterworthCoefficients c;
  design_butterworth_lowpass(c, cutoff_hz / (kRate / 2.0));
  return c;
}

TEST(Butterworth, DesignHasUnitGainAtZeroFrequencyAndNoneAtNyquist) {
  for (double wn : {0.05, 0.2, 0.4, 0.8}) {
    ButterworthCoefficients c;
    design_butterworth_lowpass(c, wn);
    const double dc = (c.b0 + c.b1 + c.b2) / (1.0 + c.a1 + c.a2);
    const double nyquist = (c.b0 - c.b1 + c.b2) / (1.0 - c.a1 + c.a2);
    EXPECT_NEAR(dc, 1.0, 1e-12) << "wn " << wn;
    EXPECT_NEAR(nyquist, 0.0, 1e-12) << "wn " << wn;
  }
  ButterworthCoefficients c;
  design_butterworth_lowpass(c, 0.4);
  const double k = std::tan(0.2 * kPi);
  EXPECT_NEAR(c.b0, k * k / (k * std::sqrt(2.0) + 1.0 + k * k), 1e-15);
}

TEST(Butterworth, ShortColumnsAreLeftBitForBitAndNeverRead) {
  const auto c = lowpass(4.0);
  filtfilt(c, nullptr, 0, 1);
  std::vector<float> one{3.25f, 99.0f};
  filtfilt(c, one.data(), 1, 1);
  EXPECT_EQ(one[0], 3.25f);
  EXPECT_EQ(one[1], 99.0f);
}

TEST(Butterworth, ConstantColumnsComeBackUnchangedForEveryExtensionLength) {
  const auto c = lowpass(4.0);
  for (std::size_t n : {2u, 3u, 5u, 10u, 11u, 200u}) {
    std::vector<float> col(n, 1.75f);
    filtfilt(c, col.data(), n, 1);
    for (float v : col) {
      EXPECT_NEAR(v, 1.75f, 1e-5f) << "n " << n;
    }
  }
}

TEST(Butterworth, StridedColumnEqualsContiguousAndLeavesNeighboursAlone) {
  const auto c = lowpass(4.0);
  constexpr std::size_t kRows = 40;
  constexpr std::size_t kCols = 75;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> table(kRows * kCols);
  for (float& v : table) v = u(rng);
  const std::vector<float> before = table;

  std::vector<float> column(kRows);
  for (std::size_t r = 0; r < kRows; ++r) column[r] = table[r * kCols + 5];
  filtfilt(c, column.data(), kRows, 1);
  filtfilt(c, table.data() + 5, kRows, kCols);

  for (std::size_t r = 0; r < kRows; ++r) {
    for (std::size_t k = 0; k < kCols; ++k) {
      if (k == 5) {
        EXPECT_EQ(table[r * kCols + k], column[r]);
      } else {
        EXPECT_EQ(table[r * kCols + k], before[r * kCols + k]);
      }
    }
  }
}

// Against scipy.signal.filtfilt(b, a, x, padtype="odd", padlen=min(n - 1, 9)) with
// b, a = scipy.signal.butter(2, 0.4) (tests/clipwright/reference_values.py): a column long enough
// for the full nine-value extension and one of four values (extension three).
TEST(Butterworth, FiltfiltMatchesTheReferenceFilter) {
  constexpr float kTol = 1e-6f;  // the column is float32; the filter runs in double
  const auto c = lowpass(4.0);
  EXPECT_NEAR(c.b0, 0.20657208382614792, 1e-15);
  EXPECT_NEAR(c.a1, -0.3695273773512414, 1e-15);
  EXPECT_NEAR(c.a2, 0.19581571265583306, 1e-15);
  struct Case {
    std::vector<float> in;
    std::vector<float> out;
  };
  const Case cases[] = {
      {{0.0f, 1.0f, 0.5f, -0.25f, 0.75f, 2.0f, 1.5f, 1.0f, -0.5f, 0.0f, 0.25f, 1.25f},
       {7.947149712458912e-05f, 0.39222524564353894f, 0.39811651388395447f, 0.4084774256377302f,
        0.8890788851527726f, 1.478129430089354f, 1.466723762448725f, 0.7787024893054268f,
        0.034233531447803334f, -0.14818409297134114f, 0.35000965603847706f,
        1.2499018659493917f}},
      {{0.0f, 1.0f, -1.0f, 0.5f},
       {-0.031312526670344225f, 0.01437014655728025f, 0.12651494705995361f,
        0.5073360066827147f}},
  };
  for (const Case& k : cases) {
    std::vector<float> column = k.in;
    filtfilt(c, column.data(), column.size(), 1);
    for (std::size_t i = 0; i < column.size(); ++i) {
      EXPECT_NEAR(column[i], k.out[i], kTol) << "n " << column.size() << " value " << i;
    }
  }
}

// A slow motion with fast jitter on top: the filter must strip the jitter without delaying
// the motion (a causal filter of this order would lag by about two rows).
TEST(Butterworth, RemovesJitterWithoutShiftingTheSignal) {
  const auto c = lowpass(4.0);
  constexpr std::size_t kN = 200;
  std::mt19937 rng(11);
  std::normal_distribution<float> noise(0.0f, 0.02f);
  std::vector<float> clean(kN), noisy(kN);
  for (std::size_t i = 0; i < kN; ++i) {
    clean[i] = static_cast<float>(0.3 * std::sin(2.0 * kPi * 0.5 * static_cast<double>(i) / kRate));
    noisy[i] = clean[i] + noise(rng);
  }
  std::vector<float> out = noisy;
  filtfilt(c, out.data(), kN, 1);

  double err_in = 0.0, err_out = 0.0;
  for (std::size_t i = 10; i + 10 < kN; ++i) {
    err_in += std::pow(noisy[i] - clean[i], 2.0);
    err_out += std::pow(out[i] - clean[i], 2.0);
  }
  // White jitter spreads up to 10 Hz; a 4 Hz cutoff keeps well under half of its power.
  EXPECT_LT(err_out, 0.5 * err_in);

  // Zero phase: the best-matching shift between output and clean signal is zero.
  int best_shift = 99;
  double best = 1e30;
  for (int s = -3; s <= 3; ++s) {
    double e = 0.0;
    for (std::size_t i = 10; i + 10 < kN; ++i) {
      e += std::pow(out[i] - clean[static_cast<std::size_t>(static_cast<int>(i) + s)], 2.0);
    }
    if (e < best) {
      best = e;
      best_shift = s;
    }
  }
  EXPECT_EQ(best_shift, 0);
}

}  // namespace
}  // namespace clipwright
