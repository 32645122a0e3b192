// The performer the fake service publishes: what the studio's readiness checks and clipwright
// need of every message.
#include "tools/fake_tracking_service/PerformerFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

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

// The studio reads contours and keypoints in the pixels of the picture it received and hand
// boxes in the 1440 x 1080 reference image's, so with 160 x 120 pictures the figure's points are
// its reference points divided by 9 while its hand boxes stay as they are.
TEST(PerformerTakeTest, ObservationsAreInTheSentPicturesPixelsAndHandBoxesInReferencePixels) {
  constexpr float kTolPixel = 1e-3f;
  const PerformerTake take(true, 5.0, 160, 120);
  for (const std::uint64_t index : {std::uint64_t{0}, std::uint64_t{157}}) {
    SCOPED_TRACE(index);
    const link::ObjEntry entry = take.Frame(index, 3, 0).objs(0);
    const float cx = FloatAt(entry.contour().bbox(), 0) + 120.0f;  // the figure's centre line
    ASSERT_EQ(entry.contour().point_count(), 42u);
    ASSERT_EQ(entry.contour().contour_points().size(), 42u * 8u);
    EXPECT_NEAR(FloatAt(entry.contour().contour_points(), 0), cx / 9.0f, kTolPixel);  // top of the head
    EXPECT_NEAR(FloatAt(entry.contour().contour_points(), 1), 220.0f / 9.0f, kTolPixel);
    // Point 10, the outside of the right hand at (cx + 108, 585), and its mirror image, point 32.
    EXPECT_NEAR(FloatAt(entry.contour().contour_points(), 20), (cx + 108.0f) / 9.0f, kTolPixel);
    EXPECT_NEAR(FloatAt(entry.contour().contour_points(), 64), (cx - 108.0f) / 9.0f, kTolPixel);
    EXPECT_NEAR(FloatAt(entry.contour().contour_points(), 65), 585.0f / 9.0f, kTolPixel);
    const std::string& keypoints = entry.image_keypoints().keypoints();
    ASSERT_EQ(keypoints.size(), 17u * 12u);
    EXPECT_NEAR(FloatAt(keypoints, 0), cx / 9.0f, kTolPixel);  // the nose
    EXPECT_NEAR(FloatAt(keypoints, 1), 30.0f, kTolPixel);
    EXPECT_NEAR(FloatAt(keypoints, 16 * 3), (cx - 50.0f) / 9.0f, kTolPixel);  // the right ankle
    EXPECT_NEAR(FloatAt(keypoints, 16 * 3 + 1), 845.0f / 9.0f, kTolPixel);
    EXPECT_FLOAT_EQ(FloatAt(keypoints, 16 * 3 + 2), 0.9f);
    // The right hand's box (group a) on the right wrist at (cx - 90, 580), the left's on the left.
    EXPECT_EQ(entry.group_a().quality(), 0u);
    EXPECT_NEAR(entry.group_a().anchor_x(), cx - 90.0f, kTolPixel);
    EXPECT_NEAR(entry.group_a().anchor_y(), 580.0f, kTolPixel);
    EXPECT_NEAR(entry.group_a().anchor_z(), kHandBoxSide, kTolPixel);
    EXPECT_NEAR(entry.group_b().anchor_x(), cx + 90.0f, kTolPixel);
  }
  EXPECT_THROW(PerformerTake(true, 5.0, 0, 120), std::invalid_argument);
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
