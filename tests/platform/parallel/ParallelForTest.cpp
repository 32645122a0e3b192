#include "platform/parallel/ParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

// A float workload whose result depends on every rounding step, so any difference in the order of
// operations or the floating-point environment between threads shows up in the bits.
float Workload(std::uint32_t seed, int steps) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-2.0f, 2.0f);
  float acc = 1e-38f;  // near the denormal range: flush-to-zero would change the result
  for (int s = 0; s < steps; ++s) {
    const float a = dist(rng);
    acc = acc * 0.5f + a * a * 1e-39f + std::sqrt(std::fabs(a)) * 1e-3f;
    acc = std::fma(acc, 0.999f, -1e-4f);
  }
  return acc;
}

std::uint32_t Bits(float f) {
  std::uint32_t u = 0;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

TEST(ParallelForTest, RandomWorkloadsMatchTheSerialRunBitForBit) {
  std::mt19937 rng(20240611);
  for (int workload = 0; workload < 1000; ++workload) {
    const int count = 1 + static_cast<int>(rng() % 24);
    std::vector<std::uint32_t> seeds(static_cast<size_t>(count));
    std::vector<int> steps(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      seeds[static_cast<size_t>(i)] = rng();
      steps[static_cast<size_t>(i)] = 1 + static_cast<int>(rng() % 200);
    }
    std::vector<float> serial(static_cast<size_t>(count)), pooled(static_cast<size_t>(count));
    std::vector<int> calls(static_cast<size_t>(count), 0);
    auto run = [&](std::vector<float>& out) {
      return [&](int i) {
        out[static_cast<size_t>(i)] =
            Workload(seeds[static_cast<size_t>(i)], steps[static_cast<size_t>(i)]);
      };
    };
    ParallelFor(count, run(serial), ParallelMode::Serial);
    ParallelFor(count, [&](int i) {
      run(pooled)(i);
      ++calls[static_cast<size_t>(i)];  // disjoint slots: no two calls share an index
    });
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(Bits(pooled[static_cast<size_t>(i)]), Bits(serial[static_cast<size_t>(i)]))
          << "workload " << workload << " index " << i;
      ASSERT_EQ(calls[static_cast<size_t>(i)], 1);
    }
  }
}

TEST(ParallelForTest, FirstExceptionReachesTheCallerAfterTheJoin) {
  std::atomic<int> running{0};
  std::atomic<int> finished{0};
  try {
    ParallelFor(64, [&](int i) {
      ++running;
      if (i == 17) throw std::runtime_error("index 17 failed");
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      ++finished;
      --running;
    });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "index 17 failed");
  }
  // Joined: nothing is still running once the exception is on the caller.
  EXPECT_EQ(running.load(), 1);  // only the failed call never decremented
  EXPECT_LE(finished.load(), 63);

  // Serial mode stops at the failing index.
  std::vector<int> seen;
  EXPECT_THROW(ParallelFor(
                   10,
                   [&](int i) {
                     seen.push_back(i);
                     if (i == 3) throw std::logic_error("stop");
                   },
                   ParallelMode::Serial),
               std::logic_error);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
}

TEST(ParallelForTest, WorkersKeepTheCallersRoundingModeAndDenormals) {
  const int previous = std::fegetround();
  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
  std::vector<int> modes(32, -1);
  std::vector<float> tiny(32, 0.0f);
  volatile float small = 1e-38f;
  ParallelFor(32, [&](int i) {
    modes[static_cast<size_t>(i)] = std::fegetround();
    tiny[static_cast<size_t>(i)] = small * 1e-3f;  // a denormal result unless flushed to zero
  });
  std::fesetround(previous);
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(modes[static_cast<size_t>(i)], FE_UPWARD) << i;
    EXPECT_NE(tiny[static_cast<size_t>(i)], 0.0f) << i;
  }
}

TEST(ParallelForTest, NothingRunsForAnEmptyOrNegativeCount) {
  int calls = 0;
  ParallelFor(0, [&](int) { ++calls; });
  ParallelFor(-3, [&](int) { ++calls; });
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace engine
