// The preview avatar's overlays: the chain table, layers and marker pair made from the joint
// set-up, and the exact points the bone runs, markers and layers draw for a small figure.
#include <gtest/gtest.h>

#include <vector>

#include "app/ui/studio/StudioController.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using Lines = std::vector<StudioController::AvatarPolyline>;

constexpr float kTol = 1e-5f;
// 0.37 x 0.3
constexpr float kStroke = 0.111f;

Matrix4x4 At(Vector3 p, Quaternion r = Quaternion::identity) { return Matrix4x4::TRS(p, r, Vector3{1, 1, 1}); }

void ExpectPoint(const Vector3& got, Vector3 want) {
  EXPECT_NEAR(got.x, want.x, kTol);
  EXPECT_NEAR(got.y, want.y, kTol);
  EXPECT_NEAR(got.z, want.z, kTol);
}

// The first count lines of got are want.
void ExpectLines(std::size_t count, const Lines& got, const std::vector<std::vector<Vector3>>& want) {
  ASSERT_EQ(count, want.size());
  ASSERT_GE(got.size(), count);
  for (std::size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(got[i].size(), want[i].size()) << "line " << i;
    for (std::size_t k = 0; k < want[i].size(); ++k) ExpectPoint(got[i][k], want[i][k]);
  }
}

class StudioAvatarOverlaysTest : public testing::Test {
 protected:
  StudioAvatarOverlaysTest() {
    // Chain of joint type 1: bones 0, 1, 2 on the x axis at 0, 1, 2 (keypoints 10-12); chain of
    // type 2: bones 3, 4 at y 1 and 3 (keypoints 20, 21). Bone 5 is in no chain.
    c.jointChains[1] = {{0, 10}, {1, 11}, {2, 12}};
    c.jointChains[2] = {{3, 20}, {4, 21}};
    c.jointChains[3] = {};
    c.setupValid = true;
  }
  StudioController c;
  std::vector<Matrix4x4> world{At({0, 0, 0}), At({1, 0, 0}), At({2, 0, 0}),
                               At({0, 1, 0}), At({0, 3, 0}), At({5, 5, 5})};
  // The root stands at z = -1: every drawn point is one unit further along z.
  Matrix4x4 rootInverse = Matrix4x4::Translate(Vector3{0, 0, 1});
};

TEST_F(StudioAvatarOverlaysTest, TheSetUpGivesTheChainTableLayersAndMarkerPair) {
  c.BuildAvatarOverlays(world);
  ASSERT_EQ(c.avatarChainTable.size(), 2u);  // the empty chain is left out
  EXPECT_EQ(c.avatarChainTable[1][1].sample, 4);
  EXPECT_EQ(c.avatarChainTable[1][1].keypointId, 21);
  EXPECT_EQ(c.avatarChains, (std::vector<std::vector<std::int32_t>>{{0, 1, 2}, {3, 4}}));
  EXPECT_EQ(c.avatarLayerA, (std::vector<std::int32_t>{0, 3}));
  EXPECT_EQ(c.avatarLayerB, (std::vector<std::int32_t>{2, 4}));
  ASSERT_TRUE(c.avatarMarkerPair.has_value());
  const ChainMarkerRecord& a = (*c.avatarMarkerPair)[0];
  const ChainMarkerRecord& b = (*c.avatarMarkerPair)[1];
  // Three records: reference A is the middle one; two: the first.
  EXPECT_EQ(a.endSample, 2);
  EXPECT_EQ(a.referenceSampleA, 1);
  EXPECT_EQ(a.referenceSampleB, 2);
  EXPECT_NEAR(a.span, 2.0f, kTol);
  ExpectPoint(a.localDirection, {1, 0, 0});
  EXPECT_EQ(b.endSample, 4);
  EXPECT_EQ(b.referenceSampleA, 3);
  EXPECT_EQ(b.referenceSampleB, 4);
  ExpectPoint(b.localDirection, {0, 1, 0});

  // An invalid set-up leaves nothing to draw.
  c.setupValid = false;
  c.BuildAvatarOverlays(world);
  EXPECT_TRUE(c.avatarChainTable.empty());
  EXPECT_TRUE(c.avatarChains.empty());
  EXPECT_TRUE(c.avatarLayerA.empty());
  EXPECT_FALSE(c.avatarMarkerPair.has_value());
}

TEST_F(StudioAvatarOverlaysTest, MarkersFollowTheEndBoneTurnUntilThePairIsUpdated) {
  c.BuildAvatarOverlays(world);
  // Bone 2 turns 90 degrees about z: the held record's direction turns with it.
  world[2] = At({2, 0, 0}, Quaternion::AngleAxis(90.0f, Vector3{0, 0, 1}));
  Lines lines;
  std::size_t n = 0;
  n = StudioController::DrawJointMarkers(lines, world, rootInverse, *c.avatarMarkerPair,
                                         StudioController::kMarkerLength);
  ExpectLines(n, lines, {{{2, 0, 1}, {2, kStroke, 1}}, {{0, 3, 1}, {0, 3 + kStroke, 1}}});

  // Updated from the turned pose, the direction is along the chain again.
  c.UpdateMarkerPair(world);
  n = StudioController::DrawJointMarkers(lines, world, rootInverse, *c.avatarMarkerPair, 1.0f);
  ExpectLines(n, lines, {{{2, 0, 1}, {2.3f, 0, 1}}, {{0, 3, 1}, {0, 3.3f, 1}}});
}

TEST_F(StudioAvatarOverlaysTest, ChainsAndLayersDrawThroughTheirBonesInTheRootSpace) {
  c.BuildAvatarOverlays(world);
  Lines lines;
  std::size_t n = 0;
  n = StudioController::DrawChains(lines, world, rootInverse, c.avatarChains);
  ExpectLines(n, lines, {{{0, 0, 1}, {1, 0, 1}, {2, 0, 1}}, {{0, 1, 1}, {0, 3, 1}}});
  n = StudioController::DrawLayerA(lines, world, rootInverse, c.avatarLayerA);
  ExpectLines(n, lines, {{{0, 0, 1}, {0, 1, 1}}});
  // A bone outside the pose is skipped.
  const std::vector<std::int32_t> layerB{2, 9, 4};
  n = StudioController::DrawLayerB(lines, world, rootInverse, layerB);
  ExpectLines(n, lines, {{{2, 0, 1}, {0, 3, 1}}});
  n = StudioController::DrawLayerC(lines, world, rootInverse, c.avatarChains);
  ExpectLines(n, lines, {{{0, 0, 1}, {2, 0, 1}}, {{0, 1, 1}, {0, 3, 1}}});
  // A single bone draws nothing.
  const std::vector<std::int32_t> lone{5};
  n = StudioController::DrawLayerA(lines, world, rootInverse, lone);
  EXPECT_EQ(n, 0u);
}

TEST_F(StudioAvatarOverlaysTest, AMarkerPairNeedsTwoChainsWithinThePose) {
  const std::vector<std::vector<KeypointSample>> one{{{0, 10}, {1, 11}}};
  EXPECT_FALSE(StudioController::MakeMarkerPair(world, one).has_value());
  const std::vector<std::vector<KeypointSample>> outside{{{0, 10}, {1, 11}}, {{3, 20}, {7, 21}}};
  EXPECT_FALSE(StudioController::MakeMarkerPair(world, outside).has_value());
}

}  // namespace
}  // namespace appweave
