#include "clipwright/postprocessor/foot_lock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "clipwright/postprocessor/postprocessor.h"
#include "PoseFixtures.h"

namespace clipwright {
namespace {

constexpr float kPlantTol = 0.005f;  // metres: how far a planted toe may drift
constexpr std::int32_t kLeftToe = 54;

// Standing pose slid along x by dx (root velocity vx m/s), raised by dy.
std::vector<float> slid_row(float dx, float vx, float dy) {
  auto p = test::standing_local_positions();
  p[0].x += dx;
  p[0].y += dy;
  auto row = test::compact_row(p, std::vector<Quat>(test::kJoints, kQuatIdentity));
  row[9 * test::kJoints] = vx;
  return row;
}

struct SlideResult {
  bool locked = false;
  float max_drift = 0.0f;       // corrected toe vs lock point after locking, metres
  float raw_travel = 0.0f;      // raw toe travel after locking, metres
  float min_toe_y = 1.0f;
};

SlideResult slide(float dy, int frames) {
  Postprocessor p(2, 0, 0, 0, 1);
  const float step = 0.004f;  // metres per input frame: 8 cm/s
  std::vector<float> out(test::kOutputSize);
  SlideResult r;
  Vec3 point{};
  float raw_at_lock = 0.0f;
  for (int k = 0; k < frames; ++k) {
    const auto row = slid_row(step * static_cast<float>(k), step * 20.0f, dy);
    EXPECT_TRUE(p.run_compact(k, row.data(), test::kCompactSize, nullptr, 0, out.data(),
                              test::kOutputSize));
    const bool locked_now = p.foot_lock().locked(0);
    if (locked_now && !r.locked) {
      point = p.foot_lock().lock_point(0);
      raw_at_lock = step * static_cast<float>(k);
      r.locked = true;
      continue;  // the lock acts from the next sub-frame on
    }
    if (!r.locked) continue;
    for (int s = 0; s < 3; ++s) {
      const auto decoded = test::decode_row(out.data() + s * test::kOutputRow);
      const Vec3 toe = test::world_of(decoded, kLeftToe);
      r.max_drift = std::max(r.max_drift, std::hypot(toe.x - point.x, toe.z - point.z));
      r.min_toe_y = std::min(r.min_toe_y, toe.y);
    }
    r.raw_travel = step * static_cast<float>(k) - raw_at_lock;
  }
  return r;
}

TEST(ClipwrightFootLock, PlantedFootStaysPutWhileTheBodySlides) {
  const SlideResult r = slide(0.0f, 14);
  ASSERT_TRUE(r.locked);
  EXPECT_GT(r.raw_travel, 0.03f);           // the raw foot slid several centimetres...
  EXPECT_LT(r.max_drift, kPlantTol);        // ...the corrected one stayed on its lock point
  EXPECT_GE(r.min_toe_y, 0.04f - 1e-3f);    // and never below the floor height
}

TEST(ClipwrightFootLock, AFootHighAboveTheFloorNeverLocks) {
  // Contact values say "on the ground", but the toes are 0.33 m up.
  const SlideResult r = slide(0.3f, 10);
  EXPECT_FALSE(r.locked);
}

TEST(ClipwrightFootLock, ContactNeedsFourQualifyingSubFramesToLock) {
  Postprocessor p(2, 0, 0, 0, 1);
  std::vector<float> out(test::kOutputSize);
  const auto row = test::standing_compact_row();
  ASSERT_TRUE(p.run_compact(0, row.data(), test::kCompactSize, nullptr, 0, out.data(),
                            test::kOutputSize));
  ASSERT_TRUE(p.run_compact(1, row.data(), test::kCompactSize, nullptr, 0, out.data(),
                            test::kOutputSize));
  EXPECT_FALSE(p.foot_lock().contact_state(0));  // three sub-frames so far
  ASSERT_TRUE(p.run_compact(2, row.data(), test::kCompactSize, nullptr, 0, out.data(),
                            test::kOutputSize));
  EXPECT_TRUE(p.foot_lock().contact_state(0));
  EXPECT_TRUE(p.foot_lock().locked(1));
  EXPECT_NEAR(p.foot_lock().lock_point(1).y, 0.04f, 1e-6f);  // on the floor, not at the toe
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ClipwrightFootLock, TraceIsWrittenOnlyWhenTheVariableNamesAFile) {
  const std::string path = ::testing::TempDir() + "foot_lock_trace.csv";
  std::remove(path.c_str());
  std::vector<float> out(test::kOutputSize);
  const auto row = test::standing_compact_row();
  auto run_three = [&] {
    Postprocessor p(2, 0, 0, 0, 1);
    for (int k = 0; k < 3; ++k) {
      ASSERT_TRUE(p.run_compact(k, row.data(), test::kCompactSize, nullptr, 0, out.data(),
                                test::kOutputSize));
    }
  };

  ::setenv("KESTA_IK_TRACE", "", 1);
  run_three();
  ::unsetenv("KESTA_IK_TRACE");
  run_three();
  EXPECT_FALSE(std::ifstream(path).good());

  ::setenv("KESTA_IK_TRACE", path.c_str(), 1);
  run_three();
  ::unsetenv("KESTA_IK_TRACE");
  const std::string text = read_file(path);
  ASSERT_GE(text.size(), 194u);
  EXPECT_EQ(std::string(kFootLockTraceHeader).size(), 194u);
  EXPECT_EQ(text.substr(0, 194), kFootLockTraceHeader);
  // Two steady frames x three sub-frames x two feet.
  std::istringstream lines(text.substr(194));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    int commas = 0;
    for (const char c : line) commas += c == ',' ? 1 : 0;
    EXPECT_EQ(commas, 21) << line;
    EXPECT_EQ(line.substr(0, line.find(',')), std::to_string((count - 1) / 2));
  }
  EXPECT_EQ(count, 12);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace clipwright
