// The performer the fake service publishes: what the studio's readiness checks and clipwright
// need of every message.
#include "tools/fake_tracking_service/PerformerFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace appweave::fake_service {
namespace {

float FloatAt(const std::string& bytes, std::size_t index) {
  float value = 0.0f;
  std::memcpy(&value, bytes.data() + index * 4, 4);
  return value;
}

TEST(PerformerTakeTest, EveryMessageCarriesOneTrackedFlaggedPersonInsideTheWindow) {
  const PerformerTake take(true, 5.0);
  ASSERT_EQ(take.Size(), 300u);  // 20 frame ids per second, three messages each
  std::size_t withRaw = 0;
  for (std::uint64_t i = 0; i < take.Size(); ++i) {
    const link::ObjsFrame frame = take.Frame(i, 3, 1000);
    ASSERT_EQ(frame.objs_size(), 1);
    const link::ObjEntry& entry = frame.objs(0);
    EXPECT_EQ(entry.state(), link::TRACKING);
    EXPECT_TRUE(entry.has_motion());
    EXPECT_EQ(entry.obj_kind(), kPerformerQuality);
    ASSERT_EQ(entry.motion().size(), 989u * 4u);
    if (!entry.raw_motion().empty()) {
      EXPECT_EQ(entry.raw_motion().size(), 672u * 4u);
      ++withRaw;
    }
    // Marching in place keeps the root inside a 1.5 m half size.
    EXPECT_LT(std::hypot(FloatAt(entry.motion(), 0), FloatAt(entry.motion(), 2)), 1.5f);
    ASSERT_EQ(entry.contour().bbox().size(), 16u);
    const float x0 = FloatAt(entry.contour().bbox(), 0), y0 = FloatAt(entry.contour().bbox(), 1);
    const float x1 = FloatAt(entry.contour().bbox(), 2), y1 = FloatAt(entry.contour().bbox(), 3);
    EXPECT_TRUE(x0 >= 72.0f && x1 <= 1368.0f && y0 >= 54.0f && y1 <= 1026.0f);  // 90 % window
    EXPECT_FALSE(entry.points().empty());
  }
  EXPECT_GT(withRaw, take.Size() / 2);  // clipwright needs raw rows
}

TEST(PerformerTakeTest, CalibrationStatesAndLoopsShowInTheMessages) {
  const PerformerTake take(true, 5.0);
  EXPECT_EQ(take.Frame(0, 2, 0).objs(0).state(), link::CALIBRATING);
  EXPECT_EQ(take.Frame(0, 4, 0).objs(0).state(), link::RECALIBRATING);
  // Frame ids keep rising when the take starts over.
  const std::uint32_t last = take.Frame(take.Size() - 1, 3, 0).frame_id();
  const std::uint32_t next = take.Frame(take.Size(), 3, 0).frame_id();
  EXPECT_GT(next, last);
}

}  // namespace
}  // namespace appweave::fake_service
