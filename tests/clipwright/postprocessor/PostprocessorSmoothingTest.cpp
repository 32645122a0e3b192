#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "clipwright/postprocessor/postprocessor.h"
#include "PoseFixtures.h"

namespace clipwright {
namespace {

// Standing pose whose root jitters by +-1 cm along x and whose right knee
// rotation jitters by +-4 degrees from frame to frame.
std::vector<float> jittery_row(int frame) {
  auto p = test::standing_local_positions();
  const float sign = frame % 2 == 0 ? 1.0f : -1.0f;
  p[0].x = 0.01f * sign;
  std::vector<Quat> r(test::kJoints, kQuatIdentity);
  r[48] = quat_axis_angle({1, 0, 0}, sign * 4.0f * 0.017453292f);
  return test::compact_row(p, r);
}

struct Jitter {
  float root = 0.0f;  // mean |change| of root x between consecutive frames, metres
  float knee = 0.0f;  // mean rotation change of the knee, radians
};

Jitter measure(std::uint8_t spring, std::uint8_t euro) {
  Postprocessor p(2, spring, euro, 0, 0);
  std::vector<float> out(test::kOutputSize);
  Jitter j;
  float last_x = 0.0f;
  Quat last_knee = kQuatIdentity;
  int samples = 0;
  for (int k = 0; k < 40; ++k) {
    const auto row = jittery_row(k);
    EXPECT_TRUE(p.run_compact(k, row.data(), test::kCompactSize, nullptr, 0, out.data(),
                              test::kOutputSize));
    const auto d = test::decode_row(out.data() + 2 * test::kOutputRow);
    if (k >= 20) {
      j.root += std::fabs(d.positions[0].x - last_x);
      j.knee += test::rotation_angle(d.rotations[48], last_knee);
      ++samples;
    }
    last_x = d.positions[0].x;
    last_knee = d.rotations[48];
    for (float v : out) EXPECT_TRUE(std::isfinite(v));
  }
  j.root /= static_cast<float>(samples);
  j.knee /= static_cast<float>(samples);
  return j;
}

TEST(PostprocessorSmoothing, EnabledFiltersReduceFrameToFrameJitter) {
  const Jitter raw = measure(0, 0);
  EXPECT_NEAR(raw.root, 0.02f, 1e-5f);
  struct Case {
    const char* what;
    std::uint8_t spring, euro;
  };
  for (const Case c : {Case{"one euro", 0, 1}, Case{"spring", 1, 0}, Case{"both", 1, 1}}) {
    const Jitter smooth = measure(c.spring, c.euro);
    EXPECT_LT(smooth.root, 0.5f * raw.root) << c.what;
    EXPECT_LT(smooth.knee, 0.5f * raw.knee) << c.what;
  }
}

}  // namespace
}  // namespace clipwright
