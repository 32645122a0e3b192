/*
 * Checks how a hand is placed relative to a target body, from the table arithmetic up to the whole
 * solve. The table tests shape 25 sampled values into a rising table and invert it to find a
 * displacement. The fixture tests run SolveChains on two equal humanoid bodies, so an unaffected
 * hand should land where it started and any shift comes from the reach or the torso and head
 * passes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

#include "app/ik/EaseMath.h"
#include "app/ik/HandPlacement.h"
#include "tests/app/ik/PlacementTestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Vector3;
using Table = HandPlacement::Table;
using test_support::HumanoidBody;
using test_support::Near;
using test_support::RightArmInput;

Table Displacements(float arm) {
  Table delta{};
  // The samples run evenly from -0.75 to +0.75 arm lengths with 0 at index 12. For an arm of 0.6
  // that is -0.45 to 0.45 in steps of 0.0375.
  for (int i = 0; i < 25; ++i) delta[i] = 1.5f * arm * static_cast<float>(i) / 24.0f - 0.75f * arm;
  return delta;
}

TEST(HandPlacementTable, MovePointSwingsNearAndSlidesFar) {
  const Vector3 pivot{0.0f, 1.4f, 0.0f};
  const Vector3 p{0.3f, 1.4f, 0.0f};
  const Vector3 dir{0.0f, 0.0f, 1.0f};
  EXPECT_TRUE(Near(HandPlacement::MovePoint(p, dir, pivot, 0.3f, 0.0f), p));
  // Weight 1 is a pure straight slide, weight 0 below a pure swing about the pivot.
  EXPECT_TRUE(Near(HandPlacement::MovePoint(p, dir, pivot, 1.0f, 0.1f), p + dir * 0.1f));
  // The arc keeps the distance to the pivot.
  const Vector3 swung = HandPlacement::MovePoint(p, dir, pivot, 0.0f, 0.1f);
  EXPECT_NEAR((swung - pivot).magnitude(), 0.3f, 1e-5f);
  // An arc of 0.1 at radius 0.3 turns by about 0.333 rad, which gives z of about 0.098, a little
  // less than the straight slide.
  EXPECT_GT(swung.z, 0.09f);
  // Along the arm: no axis to swing about, only the line part moves.
  EXPECT_TRUE(Near(HandPlacement::MovePoint(p, {1.0f, 0.0f, 0.0f}, pivot, 0.5f, 0.1f), p + Vector3(0.05f, 0.0f, 0.0f)));
}

TEST(HandPlacementTable, AConstantTableShapesToSlopeOneHalf) {
  const Table delta = Displacements(0.6f);
  Table e{};
  e.fill(0.04f);
  const Table g = HandPlacement::ShapeTable(0.001f, e, delta);
  // Shaping must leave the middle entry, the one for zero displacement, exactly as it was. The
  // others move around it: at slope 0.5 each step of 0.0375 adds 0.01875, so g[13] is about
  // 0.05875.
  EXPECT_EQ(g[12], 0.04f);
  for (int i = 1; i < 25; ++i) EXPECT_NEAR((g[i] - g[i - 1]) / (delta[i] - delta[i - 1]), 0.5f, 1e-4f) << i;
}

TEST(HandPlacementTable, ADipIsFilledAndTheTableAlwaysRises) {
  const Table delta = Displacements(0.6f);
  Table e{};
  // One dip lies on each side of the middle. The plain slope adds only 0.00375 per step, so a drop
  // of 0.2 makes the raw table fall there.
  for (int i = 0; i < 25; ++i) e[i] = 0.1f * delta[i] + ((i == 16 || i == 7) ? -0.2f : 0.0f);
  const Table g = HandPlacement::ShapeTable(0.001f, e, delta);
  // A table that strictly rises gives one displacement for each value inside it, which is what
  // makes the inversion unambiguous.
  for (int i = 1; i < 25; ++i) EXPECT_GT(g[i] - g[i - 1], 0.3f * (delta[i] - delta[i - 1])) << i;
  EXPECT_EQ(g[12], e[12]);
}

TEST(HandPlacementTable, InversionHitsTheMiddleAndIsSoftlyLimited) {
  const Table delta = Displacements(0.6f);
  Table e{};
  // The sine's argument stays within 1.35 rad, below a quarter turn, so these values already rise
  // before shaping.
  for (int i = 0; i < 25; ++i) e[i] = std::sin(delta[i] * 3.0f) * 0.2f + 0.01f;
  const Table g = HandPlacement::ShapeTable(0.001f, e, delta);
  const HandPlacement::Inversion middle = HandPlacement::InvertTable(delta, g, g[12], 0.675f);
  EXPECT_NEAR(middle.Displacement, delta[12], 1e-5f);
  // Fraction tells where the wanted value lies between the table's first and last values, not
  // between the displacements.
  EXPECT_NEAR(middle.Fraction, (g[12] - g[0]) / (g[24] - g[0]), 1e-6f);
  EXPECT_GT(middle.Slope, 0.0f);

  // Up to 0.8 of the limit a displacement is unchanged; beyond, it never reaches the limit.
  const float limit = 0.3f;
  // Entry 14 stands for a displacement of 0.075, well under 0.8 * 0.3 = 0.24, so the limit must
  // not alter it.
  const HandPlacement::Inversion small = HandPlacement::InvertTable(delta, g, g[14], limit);
  EXPECT_NEAR(small.Displacement, delta[14], 1e-5f);
  // g[3] and g[22] lie inside the table but stand for -0.3375 and 0.375, already past the limit;
  // the other values lie outside the table, 1e30 extremely so.
  for (const float w : {g[0] - 10.0f, g[3], g[22], g[24] + 10.0f, 1e30f}) {
    const float d = HandPlacement::InvertTable(delta, g, w, limit).Displacement;
    EXPECT_LE(std::fabs(d), limit) << w;
  }
  // With a limit of 10 the softening starts only at 8, so this result shows the extrapolation past
  // the last entry alone.
  EXPECT_GT(HandPlacement::InvertTable(delta, g, g[24] + 0.01f, 10.0f).Displacement, delta[24]) << "linear beyond";
}

class Placement : public ::testing::Test {
 protected:
  test_support::TestBody source_ = HumanoidBody();
  test_support::TestBody target_ = HumanoidBody();
  // Members are initialized in declaration order, so both bodies must stay declared above record_,
  // which dereferences their volumes. GoogleTest builds a fresh fixture for each test, so changes
  // to input_ do not carry over.
  StageLimbVolumes record_{*source_.volume, *target_.volume};
  HandPlacementInput input_ = RightArmInput();
};

TEST_F(Placement, AHandFarFromTheBodyStaysWhereTheReachPutIt) {
  const Vector3 hand = input_.SourceLimbRoot + Vector3(0.45f, -0.2f, 0.2f);
  const HandPlacementResult r = HandPlacement::SolveChains(record_, hand, input_);
  EXPECT_TRUE(Near(r.ReachPoint, hand)) << "equal bodies, reach weight 0: the mapped hand";
  EXPECT_NEAR(r.TorsoPass.Release, 0.0f, 1e-6f);
  EXPECT_TRUE(Near(r.BlendedPoint, hand, 1e-3f));
  // The hand is about 0.5315 from the limb root; divided by the arm length 0.54 this is about
  // 0.984.
  EXPECT_NEAR(r.NormalizedDistance, (hand - input_.SourceLimbRoot).magnitude() / 0.54f, 1e-6f);
}

TEST_F(Placement, AHandOnTheSourceChestEndsJustOutsideTheTargetChest) {
  // A point where the source torso's clearance (margin included) is 0, in front of the chest.
  const ProfileRadii r = EaseMath::RadiiAt(*source_.volume, 0.75f);
  // The front radius at profile parameter 0.75 plus the margin gives the z of zero clearance. The
  // height 1.3 belongs to that same parameter, as the last check of this test confirms.
  const Vector3 hand{0.0f, 1.3f, r.Front + source_.volume->Get()};
  ASSERT_NEAR(source_.volume->DistanceTo(hand, VolumeMode::Torso), 0.0f, 1e-4f);
  const HandPlacementResult result = HandPlacement::SolveChains(record_, hand, input_);
  const PlacementPassResult& torso = result.TorsoPass;
  // The soft clamp does not return 0 at zero clearance: with a knee of 0.02 times the scale it
  // gives 0.005 times the scale.
  EXPECT_NEAR(torso.SoftSourceDistance, 0.005f * source_.volume->Scale(), 1e-5f) << "a quarter of the knee";
  EXPECT_GT(torso.Release, 0.99f);
  // With the release near 1 the pass aims for the source's own softened clearance.
  EXPECT_NEAR(torso.WantedClearance, torso.SoftSourceDistance, 1e-3f);
  EXPECT_NEAR(torso.FinalDistance, torso.WantedClearance, 2e-3f);
  // Measured again on the target volume, so the check does not rest on the distance the pass
  // reports.
  EXPECT_NEAR(target_.volume->DistanceTo(result.BlendedPoint, VolumeMode::Torso), torso.WantedClearance, 3e-3f);
  EXPECT_LT((result.BlendedPoint - hand).magnitude(), 0.02f) << "at the corresponding place";
  EXPECT_NEAR(result.SourceParameter, 0.75f, 0.01f);
}

TEST_F(Placement, AHandPushedIntoTheSourceChestIsMovedOutOfTheTarget) {
  const Vector3 hand{0.02f, 1.3f, 0.05f};
  // Guards the setup: the hand must start more than 0.05 deep in the target torso, or the
  // comparison below would prove little.
  ASSERT_LT(target_.volume->DistanceTo(hand, VolumeMode::Torso), -0.05f);
  const HandPlacementResult result = HandPlacement::SolveChains(record_, hand, input_);
  EXPECT_GT(target_.volume->DistanceTo(result.BlendedPoint, VolumeMode::Torso),
            target_.volume->DistanceTo(hand, VolumeMode::Torso));
  for (const PlacementPassResult* pass : {&result.TorsoPass, &result.HeadPass}) {
    // The displacement limit is 1.125 arm lengths, the same ratio as the 0.675 used for an arm of
    // 0.6 in the inversion test.
    EXPECT_LE(std::fabs(pass->Displacement), 1.125f * input_.TargetArmLength);
    EXPECT_EQ(pass->FinalDistanceWeight, 1.0f);
  }
}

TEST_F(Placement, ReachWeightAndReleaseBias) {
  input_.ReachTarget = input_.TargetLimbRoot + Vector3(0.5f, 0.0f, 0.0f);
  const Vector3 hand = input_.SourceLimbRoot + Vector3(0.3f, -0.2f, 0.1f);
  EXPECT_TRUE(Near(HandPlacement::SolveChains(record_, hand, input_).ReachPoint, hand)) << "weight 0: the mapped hand";
  input_.ReachWeight = 1.0f;
  const Vector3 reached = HandPlacement::SolveChains(record_, hand, input_).ReachPoint;
  EXPECT_GT(reached.x, hand.x);

  // Release bias 1 shortens the release distance to 30 %.
  input_.ReachWeight = 0.0f;
  // This point lies 0.02 beyond zero clearance, near enough for the release to fall strictly
  // between 0 and 1, so a change of release distance shows.
  const Vector3 near = {0.0f, 1.3f, EaseMath::RadiiAt(*source_.volume, 0.75f).Front + source_.volume->Get() + 0.02f};
  const float free = HandPlacement::SolveChains(record_, near, input_).TorsoPass.Release;
  input_.ReleaseBias = 1.0f;
  const float biased = HandPlacement::SolveChains(record_, near, input_).TorsoPass.Release;
  const float o = EaseMath::SoftClampZero(0.02f, 0.02f * source_.volume->Scale());
  // The release fades over 0.35 * 0.54 = 0.189 without bias and over 0.0567 with bias 1, so the
  // same clearance has let go further in the biased case.
  EXPECT_NEAR(free, 1.0f - EaseMath::SmootherStep(o / (0.35f * 0.54f)), 1e-3f);
  EXPECT_NEAR(biased, 1.0f - EaseMath::SmootherStep(o / (0.3f * 0.35f * 0.54f)), 1e-3f);
  EXPECT_LT(biased, free);
}

TEST_F(Placement, LimbsMaySolveOnSeveralThreads) {
  const Vector3 hands[4] = {{0.1f, 1.3f, 0.2f}, {0.3f, 1.5f, 0.1f}, {0.0f, 1.7f, 0.15f}, {0.5f, 1.0f, 0.0f}};
  HandPlacementResult serial[4];
  for (int i = 0; i < 4; ++i) serial[i] = HandPlacement::SolveChains(record_, hands[i], input_);
  HandPlacementResult parallel[4];
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] {
      // Each thread writes only its own result slot, while record_ and input_ are shared and must
      // not be changed by a solve. The repeats make it likelier that the solves overlap.
      for (int repeat = 0; repeat < 50; ++repeat) parallel[i] = HandPlacement::SolveChains(record_, hands[i], input_);
    });
  }
  // The results may be read only after every thread has been joined.
  for (auto& t : threads) t.join();
  for (int i = 0; i < 4; ++i) {
    // Comparing bytes demands identical bits, so even a difference in rounding or in the sign of
    // zero fails.
    EXPECT_EQ(std::memcmp(&serial[i].BlendedPoint, &parallel[i].BlendedPoint, sizeof(Vector3)), 0) << i;
    EXPECT_EQ(serial[i].HeadPass.Distances, parallel[i].HeadPass.Distances) << i;
  }
}

TEST_F(Placement, ALimbWithoutLengthStaysAtItsReach) {
  // The normalized distance is relative to the arm length, so a zero length must be handled apart
  // from the division.
  input_.SourceArmLength = 0.0f;
  const Vector3 hand = input_.SourceLimbRoot + Vector3(0.3f, -0.2f, 0.1f);
  const HandPlacementResult r = HandPlacement::SolveChains(record_, hand, input_);
  // A tolerance of 0 asks for the reach point itself, with no displacement from either pass.
  EXPECT_TRUE(Near(r.BlendedPoint, r.ReachPoint, 0.0f));
  EXPECT_TRUE(std::isfinite(r.BlendedPoint.x) && std::isfinite(r.NormalizedDistance));
}

}  // namespace
}  // namespace appweave
