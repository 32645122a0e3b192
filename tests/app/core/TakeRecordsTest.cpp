/*
 * Checks the plain records behind a take: body proportions, the take's own state, and the recorded
 * clip with its sampling, cloning and read-only view. Independence is a common theme, since
 * changing one TakeDetails or one cloned clip must leave the defaults and the source as they were.
 * The clip test encodes the frame number in its data, so a sampled pose tells which frames it came
 * from.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/core/RecordedClip.h"
#include "app/core/TakeDetails.h"
#include "app/core/TakeRecord.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Scene.h"
#include "platform/engine/core/Transform.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;

TEST(TakeRecordsTest, DefaultProportionsMeasureAsStandingAndCopiesAreIndependent) {
  TakeDetails details;
  EXPECT_NEAR(details.MeasureHeight(), 1.8133f, 1e-4f);
  EXPECT_NEAR(details.MeasureLegLength(), 0.9206f, 1e-4f);
  EXPECT_NEAR(details.MeasureArmSpan(), 1.8282f, 1e-4f);
  const auto points = details.GetPointList();
  // Point 0 is the origin and Offsets[0] yields point 1, so offset indexes lie one below point
  // indexes.
  ASSERT_EQ(points.size(), 55u);
  EXPECT_EQ(points[0], Vector3::zero);
  EXPECT_EQ(points[1], Vector3(0, 0.9087f, 0));
  EXPECT_EQ(points[10], Vector3(0.1647f, 0, 0));  // x negated
  details.Offsets[0].y = 2.0f;
  EXPECT_EQ(TakeDetails().Offsets[0].y, 0.9087f);
  EXPECT_EQ(TakeDetails::DefaultOffsets()[0].y, 0.9087f);
  EXPECT_NE(TakeDetails().Id, TakeDetails().Id);

  details.Offsets.resize(10);  // a short list measures with zeros, it does not read past the end
  EXPECT_TRUE(std::isfinite(details.MeasureHeight()));
  EXPECT_EQ(details.GetPointList().size(), 55u);
}

TEST(TakeRecordsTest, TakesArePostprocessedOnceTheyHaveAPipelineVersion) {
  TakeRecord take;
  EXPECT_FALSE(take.IsPostprocessed());
  EXPECT_TRUE(take.IsEmpty());
  EXPECT_NE(take.SettingsSnapshot, nullptr);
  take.PipelineVersion = "2.1";
  EXPECT_TRUE(take.IsPostprocessed());
  ClipInfoRecord info;
  info.FrameCount = 90;
  // 90 frames last 1.5 seconds, which is 60 frames to the second.
  EXPECT_FLOAT_EQ(info.Duration(), 1.5f);
}

class RecordedClipTest : public ::testing::Test {
 protected:
  void TearDown() override { engine::Scene::Clear(); }
};

TEST_F(RecordedClipTest, FramesSampleBetweenThemselvesAndClonesShareNothing) {
  std::vector<engine::Ref<engine::Transform>> bones;
  for (int i = 0; i < 2; ++i) bones.push_back(engine::GameObject::Create("b")->transform());
  RecordedClip clip;
  for (std::uint32_t f = 0; f < 90; ++f) {
    // Frame f puts bone 0 at x = f, turns bone 1 by f degrees and stores the value (f, 1); the
    // flag is set on even frames.
    bones[0]->SetLocalPosition(Vector3(static_cast<float>(f), 0, 0));
    bones[1]->SetLocalRotation(Quaternion::Euler(0, static_cast<float>(f), 0));
    clip.AddFrame(f, bones, f % 2 == 0, engine::Vector2(static_cast<float>(f), 1));
  }
  EXPECT_EQ(clip.FrameCount(), 90);
  EXPECT_FLOAT_EQ(clip.Duration(), 1.5f);
  // With the same frame at all four control points the blend must return that frame for any t.
  for (const float t : {0.0f, 0.3f, 1.0f}) {
    const auto [positions, rotations, value] = clip.Sample(7, 7, 7, 7, t);
    EXPECT_EQ(positions[0], Vector3(7, 0, 0));
    EXPECT_TRUE(rotations[1] == Quaternion::Euler(0, 7, 0));
    EXPECT_EQ(value, engine::Vector2(7, 1));
  }
  // Positions are blended between the second and third frame, 10 and 11, giving 10.5. The value is
  // not blended: it stays that of frame 10.
  const auto [mid, turns, value] = clip.Sample(9, 10, 11, 12, 0.5f);
  EXPECT_NEAR(mid[0].x, 10.5f, 1e-5f);  // evenly spaced points: the spline is linear
  EXPECT_EQ(value, engine::Vector2(10, 1));

  clip.Rotations[3][1] = Quaternion(0, 0, 0, 0);  // a zero rotation samples as the identity
  EXPECT_TRUE(std::get<1>(clip.Sample(3, 3, 3, 3, 0.5f))[1] == Quaternion::identity);

  const auto copy = clip.Clone();
  copy->Positions[0][0] = Vector3(99, 0, 0);
  EXPECT_EQ(clip.Positions[0][0], Vector3(0, 0, 0));

  RecordedClipView view(copy);
  EXPECT_EQ(view.FrameId(5), 5);
  EXPECT_FALSE(view.Flag(5));
  // The last valid index is 89, so 90 is the first one refused.
  EXPECT_THROW(view.Positions(90), IndexError);
}

}  // namespace
}  // namespace appweave
