/*
 * Checks a chain of joints turned into a curve with one parameter: 0 to 1 over the first part up
 * to a split joint, 1 to 2 over the extension after it. Build picks which joints become curve
 * points and stores a frame for each. ApplyRotations later moves those frames with the joints,
 * while the choice of points and their parameters stays from Build. Evaluate goes from parameter
 * to position, and Locate goes back from a point in space to a parameter and local coordinates.
 */
#include <gtest/gtest.h>

#include <random>

#include "app/foundation/Errors.h"
#include "app/ik/ChainPassSet.h"
#include "tests/app/ik/PlacementTestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using test_support::HumanoidTrunkJoints;
using test_support::kBodySide;
using test_support::kTrunkSplit;
using test_support::Near;
using test_support::SameRotation;

// Identity joint rotations make this the rest pose, against which later rotations are measured.
ChainPassData RestChain() {
  const auto joints = HumanoidTrunkJoints();
  return ChainPassSet::Build(joints, std::vector<Quaternion>(joints.size(), Quaternion::identity), kTrunkSplit,
                             kBodySide);
}

TEST(ChainPassSet, BuildKeepsSpreadJointsAndParameterisesBothParts) {
  const ChainPassData chain = RestChain();
  EXPECT_EQ(chain.PointJoints(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_NEAR(chain.Length(), 0.4f, 1e-6f);
  EXPECT_NEAR(chain.ExtensionLength(), 0.22f, 1e-6f);
  // Each part is scaled by its own length. The joint 0.1 m above the split gets 1 + 0.1 / 0.22,
  // about 1.45, while 0.1 m in the first part is a step of 0.25.
  const std::vector<float> expected{0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f + 0.1f / 0.22f, 1.0f + 0.16f / 0.22f, 2.0f};
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(chain.Params()[k], expected[k], 1e-5f) << k;
  // The rest frames are the facing frame: forward +z, up +y.
  for (const Quaternion& r : chain.Rotations()) EXPECT_TRUE(SameRotation(r, Quaternion::identity));
  EXPECT_TRUE(Near(chain.Tangents()[0], {0.0f, 1.0f, 0.0f}));
}

TEST(ChainPassSet, CloseJointsAreDroppedButTheEndsAndSplitStay) {
  // Joints 1, 2 and 5 lie within 15 % of their part of a neighbour.
  const std::vector<Vector3> joints{{0, 1.0f, 0}, {0, 1.01f, 0}, {0, 1.39f, 0}, {0, 1.2f, 0},
                                    {0, 1.4f, 0}, {0, 1.41f, 0}, {0, 1.6f, 0}};
  const ChainPassData chain =
      ChainPassSet::Build(joints, std::vector<Quaternion>(joints.size(), Quaternion::identity), 4, kBodySide);
  // The limit is 0.06 m in the first part and 0.03 m in the second. Joint 2 is 0.39 m from the
  // start but only 0.01 m from the split joint, so the distance to a kept joint further on counts
  // too.
  EXPECT_EQ(chain.PointJoints(), (std::vector<int32_t>{0, 3, 4, 6}));
  EXPECT_EQ(chain.Params().front(), 0.0f);
  // Params is indexed by kept point, not by joint: entry 2 is joint 4, the split.
  EXPECT_FLOAT_EQ(chain.Params()[2], 1.0f);
  EXPECT_FLOAT_EQ(chain.Params().back(), 2.0f);

  // Only the always-kept joints.
  const std::vector<Vector3> three{{0, 1.0f, 0}, {0, 1.4f, 0}, {0, 1.6f, 0}};
  EXPECT_EQ(ChainPassSet::Build(three, std::vector<Quaternion>(3, Quaternion::identity), 1, kBodySide).PointCount(), 3);
}

TEST(ChainPassSet, BadListsAreIndexErrorsAndACollapsedPartGetsFiniteParameters) {
  const std::vector<Vector3> one{{0, 1, 0}};
  const std::vector<Quaternion> rotations(8, Quaternion::identity);
  EXPECT_THROW(ChainPassSet::Build(one, rotations, 0, kBodySide), IndexError);
  const auto joints = HumanoidTrunkJoints();
  EXPECT_THROW(ChainPassSet::Build(joints, rotations, 8, kBodySide), IndexError);
  EXPECT_THROW(ChainPassSet::Build(joints, std::span(rotations).first(5), 4, kBodySide), IndexError);

  ChainPassData chain = RestChain();
  // Sizes are checked before the first write, so a failed call leaves the chain in its previous
  // pose and not half updated.
  EXPECT_THROW(ChainPassSet::ApplyRotations(chain, std::span(joints).first(3), rotations), IndexError);
  EXPECT_TRUE(Near(chain.Positions()[7], joints[7], 0.0f)) << "nothing changed";

  // The first part has zero length, so plain division by it would give NaN parameters, which would
  // then spread into Locate.
  const std::vector<Vector3> collapsed{{0, 1, 0}, {0, 1, 0}, {0, 1.2f, 0}};
  const ChainPassData flat = ChainPassSet::Build(collapsed, rotations, 1, kBodySide);
  for (const float t : flat.Params()) EXPECT_TRUE(std::isfinite(t));
  Vector3 local;
  EXPECT_TRUE(std::isfinite(flat.Locate({0.1f, 1.1f, 0.0f}, local)));
}

TEST(ChainPassSet, ApplyRotationsTurnsTheFramesWithTheirJoints) {
  ChainPassData chain = RestChain();
  auto joints = HumanoidTrunkJoints();
  std::vector<Quaternion> rotations(joints.size(), Quaternion::identity);
  const Quaternion turn = Quaternion::Euler(0.0f, 90.0f, 0.0f);
  rotations[4] = turn;
  joints[4].z += 0.05f;
  ChainPassSet::ApplyRotations(chain, joints, rotations);
  // The rest frame is the identity, so the turned frame equals the joint's rotation itself. Joint
  // 3 keeps its frame, since each point follows its own joint and not its neighbours.
  EXPECT_TRUE(SameRotation(chain.Rotations()[4], turn));
  EXPECT_TRUE(Near(chain.Positions()[4], joints[4], 0.0f));
  EXPECT_TRUE(SameRotation(chain.Rotations()[3], Quaternion::identity));
  // The rest rotations give the rest frames back.
  ChainPassSet::ApplyRotations(chain, HumanoidTrunkJoints(), std::vector<Quaternion>(joints.size(), Quaternion::identity));
  // Frames are worked out from the rest pose each time, not from the previous call, so repeated
  // updates do not build up.
  EXPECT_TRUE(SameRotation(chain.Rotations()[4], Quaternion::identity));
}

TEST(ChainPassData, EvaluateInterpolatesWithinItsSegment) {
  const ChainPassData chain = RestChain();
  EXPECT_EQ(chain.FindSegment(-1.0f), 0);
  // The parameter 0.6 lies between points 2 and 3, at 0.5 and 0.75. Eight points make segments 0
  // to 6, so a segment always has a following point to blend with.
  EXPECT_EQ(chain.FindSegment(0.6f), 2);
  EXPECT_EQ(chain.FindSegment(2.0f), 6) << "never the last point";
  EXPECT_TRUE(Near(chain.Evaluate(0.5f).GetPosition(), {0.0f, 1.2f, 0.0f}));
  // Halfway from 0.5 to 0.75 gives the middle of the heights 1.2 and 1.3.
  EXPECT_TRUE(Near(chain.Evaluate(0.625f).GetPosition(), {0.0f, 1.25f, 0.0f}));
  EXPECT_TRUE(Near(chain.Evaluate(3.0f).GetPosition(), {0.0f, 1.62f, 0.0f})) << "beyond the end: the last point";
  EXPECT_TRUE(Near(chain.Evaluate(-1.0f).GetPosition(), {0.0f, 1.0f, 0.0f}));
}

TEST(ChainPassData, LocateFindsParametersAndLocalCoordinates) {
  const ChainPassData chain = RestChain();
  Vector3 local;
  // On the plane of the second spine joint, in front of the body.
  EXPECT_NEAR(chain.Locate({0.0f, 1.2f, 0.1f}, local), 0.5f, 1e-4f);
  EXPECT_TRUE(Near(local, {0.0f, 0.0f, 0.1f}, 1e-4f));
  // Between joints, to the side.
  EXPECT_NEAR(chain.Locate({0.12f, 1.15f, 0.0f}, local), 0.375f, 1e-3f);
  // The sideways offset comes back as local x, while the height of 1.15 went into the parameter,
  // halfway between 0.25 and 0.5.
  EXPECT_NEAR(local.x, 0.12f, 1e-4f);

  std::mt19937 random(3);
  std::uniform_real_distribution<float> coordinate(-0.6f, 0.6f);
  for (int i = 0; i < 200; ++i) {
    // Heights run from 0.1 to 2.5, past both ends of a chain that spans 1.0 to 1.62, so clamping
    // at the ends is exercised as well.
    const Vector3 p(coordinate(random), 1.3f + 2.0f * coordinate(random), coordinate(random));
    const float t = chain.Locate(p, local);
    EXPECT_GE(t, chain.Params().front());
    EXPECT_LE(t, chain.Params().back());
  }
}

}  // namespace
}  // namespace appweave
