/*
 * Checks how profiler markers count samples and add up their time. A hand-moved clock replaces the
 * real one, so each duration is exactly what the test adds to g_now between Begin and End.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/engine/runtime/ProfilerMarker.h"

namespace engine {
namespace {

// A clock the test moves by hand.
int64_t g_now = 0;
int64_t FakeNow() { return g_now; }

class ProfilerMarkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 1000;
    ProfilerMarker::SetClock(&FakeNow);
    // Counters belong to a name, not to a marker object, so they would otherwise carry over
    // between tests.
    ProfilerMarker::ResetCounters();
  }
  void TearDown() override { ProfilerMarker::SetClock(nullptr); }
};

TEST_F(ProfilerMarkerTest, SamplesCountAndAddTheirTimeAcrossMarkersOfOneName) {
  const ProfilerMarker a("Test.Shared");
  const ProfilerMarker b("Test.Shared");
  const ProfilerMarker other("Test.Other");
  a.Begin();
  g_now += 150;
  a.End();
  {
    // The sample lasts as long as this named object; the block closes it before the counters are
    // read.
    const auto scope = b.Auto();
    g_now += 40;
  }
  other.Begin();
  g_now += 7;
  other.End();
  EXPECT_EQ(a.sampleCount(), 2);
  EXPECT_EQ(a.elapsedNanoseconds(), 190);
  EXPECT_EQ(b.sampleCount(), 2);  // the same counters
  EXPECT_EQ(ProfilerMarker::SampleCount("Test.Shared"), 2);
  EXPECT_EQ(ProfilerMarker::ElapsedNanoseconds("Test.Other"), 7);
  EXPECT_EQ(ProfilerMarker::SampleCount("Test.NoSuchMarker"), 0);
  EXPECT_EQ(a.name(), "Test.Shared");
}

TEST_F(ProfilerMarkerTest, NestedSamplesEachCountAndAStrayEndIsIgnored) {
  const ProfilerMarker outer("Test.Outer");
  const ProfilerMarker inner("Test.Inner");
  outer.End();  // nothing open
  outer.Begin();
  g_now += 10;
  outer.Begin();  // the same marker nested: the inner End closes this one
  inner.Begin();
  g_now += 5;
  inner.End();
  g_now += 1;
  outer.End();
  g_now += 100;
  outer.End();
  EXPECT_EQ(inner.sampleCount(), 1);
  EXPECT_EQ(inner.elapsedNanoseconds(), 5);
  EXPECT_EQ(outer.sampleCount(), 2);
  // The second Begin is at 1010 and its End at 1016, giving 6; the first runs from 1000 to 1116,
  // giving 116. Nested time counts in both.
  EXPECT_EQ(outer.elapsedNanoseconds(), 6 + 116);
  ProfilerMarker::ResetCounters();
  EXPECT_EQ(outer.sampleCount(), 0);
  EXPECT_EQ(outer.elapsedNanoseconds(), 0);
}

}  // namespace
}  // namespace engine
