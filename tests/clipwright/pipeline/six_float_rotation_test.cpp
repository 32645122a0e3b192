// The batched six-float conversions give bit for bit what the one-at-a-time forms give, for every
// count (the batches of four or two and the rest), and for awkward input: unnormalised, zero,
// negative zero, tiny, huge, infinite and NaN values, and each of the four branches of the
// matrix-to-quaternion conversion.

#include "clipwright/pipeline/six_float_rotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "clipwright/pipeline/twist_repair.h"

namespace clipwright {
namespace {

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Rotations as they come from the solver, with every kind of awkward value mixed in.
std::vector<float> awkward_rotations(size_t count) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const float specials[] = {0.0f, -0.0f, 1e-30f, 1e30f, 1e-40f,
                            std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(), 1.0f, -1.0f};
  std::vector<float> six(6 * count);
  for (size_t i = 0; i < count; ++i) {
    float* r = six.data() + 6 * i;
    // Random rotations (through quaternions) cover all four branches; a few get scaled, and
    // every seventh has one special value in one slot.
    const Quat q = quat_normalize_eps({unit(rng), unit(rng), unit(rng), unit(rng)});
    quat_to_six(q, r);
    if (i % 3 == 1)
      for (int k = 0; k < 6; ++k) r[k] *= 1.0f + 0.01f * static_cast<float>(i % 11);
    if (i % 7 == 3) r[i % 6] = specials[(i / 7) % (sizeof specials / sizeof specials[0])];
  }
  return six;
}

TEST(SixFloatRotation, BatchesGiveTheOneAtATimeBits) {
  const std::vector<float> input = awkward_rotations(203);
  for (const int count : {0, 1, 3, 4, 5, 8, 9, 55, 203}) {
    SCOPED_TRACE(count);
    std::vector<float> batch(input.begin(), input.begin() + 6 * count);
    std::vector<float> single = batch;
    reencode_six_rotations(batch.data(), count);
    for (int i = 0; i < count; ++i) quat_to_six(quat_from_six(single.data() + 6 * i), single.data() + 6 * i);
    for (size_t k = 0; k < batch.size(); ++k) ASSERT_TRUE(same_bits(batch[k], single[k])) << k;

    std::vector<Quat> quats(static_cast<size_t>(count));
    quats_from_six(input.data(), count, quats.data());
    for (int i = 0; i < count; ++i) {
      const Quat q = quat_from_six(input.data() + 6 * i);
      const Quat& b = quats[static_cast<size_t>(i)];
      ASSERT_TRUE(same_bits(b.w, q.w) && same_bits(b.x, q.x) && same_bits(b.y, q.y) &&
                  same_bits(b.z, q.z))
          << i;
    }

    std::vector<RotationMatrix> matrices(static_cast<size_t>(count));
    matrices_from_six(input.data(), count, matrices.data());
    for (int i = 0; i < count; ++i) {
      const RotationMatrix m = matrix_from_six(input.data() + 6 * i);
      for (size_t e = 0; e < 9; ++e)
        ASSERT_TRUE(same_bits(matrices[static_cast<size_t>(i)][e], m[e])) << i << " " << e;
    }
  }
}

}  // namespace
}  // namespace clipwright
