/*
 * Checks how a track of timed poses is sampled at a position from 0 to 1, which maps onto the time
 * span, or onto the entry index when all times are equal. Each pose repeats one rotation for every
 * bone, so a single element or the whole vector shows the result. Entries added out of order are
 * sorted before they are searched or sampled.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/bridges/PoseTrack.h"

namespace appweave {
namespace {

using engine::Quaternion;

std::vector<Quaternion> Filled(Quaternion q) { return std::vector<Quaternion>(PoseTrack::kBoneCount, q); }

Quaternion AboutY(float degrees) { return Quaternion::Euler(0.0f, degrees, 0.0f); }

// q and -q are the same rotation, so the absolute dot product is compared with 1.
void ExpectNear(const Quaternion& a, const Quaternion& b) {
  EXPECT_NEAR(std::fabs(Quaternion::Dot(a, b)), 1.0f, 1e-5f) << a.x << " " << a.y << " " << a.z << " " << a.w;
}

TEST(PoseTrack, EmptyAndOneEntryTracksAtAnyPosition) {
  const PoseTrack none;
  const std::shared_ptr<PoseTrack> identity = PoseTrack::CreateEmpty();
  ASSERT_EQ(identity->Count(), 1);
  for (float x : {-1.0f, 0.0f, 0.5f, 2.0f}) {
    EXPECT_EQ(none.Sample(x), Filled(Quaternion{0, 0, 0, 1}));
    EXPECT_EQ(identity->Sample(x), Filled(Quaternion{0, 0, 0, 1}));
  }
  PoseTrack one;
  one.Add(Filled(AboutY(30.0f)), 5.0);
  EXPECT_EQ(one.Sample(-3.0f), Filled(AboutY(30.0f)));
  EXPECT_EQ(one.Sample(7.0f), Filled(AboutY(30.0f)));
}

TEST(PoseTrack, SamplesBetweenTimesZeroOneTwo) {
  PoseTrack track;
  track.Add(Filled(AboutY(80.0f)), 2.0);
  track.Add(Filled(AboutY(0.0f)), 0.0);
  track.Add(Filled(AboutY(40.0f)), 1.0);
  track.Sort();
  // The result is the index of the first entry later than the given time, so an equal time is
  // passed over.
  EXPECT_EQ(track.UpperBound(1.0), 2);
  EXPECT_EQ(track.UpperBound(-1.0), 0);
  EXPECT_EQ(track.UpperBound(9.0), 3);

  // Position 0.25 of the span 0 to 2 is time 0.5.
  ExpectNear(track.Sample(0.25f)[0], AboutY(20.0f));  // halfway between entries 0 and 1
  EXPECT_EQ(track.Sample(0.5f), Filled(AboutY(40.0f)));  // target 1.0: entry 1 exactly
  EXPECT_EQ(track.Sample(1.0f), Filled(AboutY(80.0f)));
  EXPECT_EQ(track.Sample(0.0f), Filled(AboutY(0.0f)));

  // The caller owns the result.
  auto sample = track.Sample(0.5f);
  sample[0] = Quaternion{1, 0, 0, 0};
  EXPECT_EQ(track.Sample(0.5f), Filled(AboutY(40.0f)));
}

TEST(PoseTrack, EqualTimesPickTheNearestIndexRoundingToEven) {
  PoseTrack track;
  for (float degrees : {0.0f, 10.0f, 20.0f}) track.Add(Filled(AboutY(degrees)), 1.0);
  // k = x * 2: 1.0 -> 1, 0.5 -> 0, 1.5 -> 2.
  EXPECT_EQ(track.Sample(0.5f), Filled(AboutY(10.0f)));
  EXPECT_EQ(track.Sample(0.25f), Filled(AboutY(0.0f)));
  EXPECT_EQ(track.Sample(0.75f), Filled(AboutY(20.0f)));
}

TEST(PoseTrack, SortPutsNaNFirst) {
  PoseTrack track;
  track.Add(Filled(AboutY(1.0f)), 3.0);
  track.Add(Filled(AboutY(2.0f)), std::numeric_limits<double>::quiet_NaN());
  track.Add(Filled(AboutY(3.0f)), -1.0);
  track.Sort();
  // NaN compares false with every number, so the sort needs a fixed place for it.
  EXPECT_TRUE(std::isnan(track.Entries()[0].Time));
  EXPECT_EQ(track.Entries()[1].Time, -1.0);
  EXPECT_EQ(track.Entries()[2].Time, 3.0);
}

}  // namespace
}  // namespace appweave
