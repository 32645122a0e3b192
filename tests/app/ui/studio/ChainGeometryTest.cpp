// The chain geometry the studio's overlays use: arc-length midpoints (ties to the first), the end
// marker's direction in the end sample's frame, reference samples, and the degenerate chains.
#include "app/ui/studio/ChainGeometry.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/foundation/Errors.h"

namespace appweave {
namespace {

using namespace ChainGeometry;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

constexpr float kTol = 1e-4f;

Matrix4x4 At(Vector3 p, Quaternion r = Quaternion::identity) { return Matrix4x4::TRS(p, r, Vector3{1, 1, 1}); }

class ChainGeometryTest : public testing::Test {
 protected:
  // Keypoints 24, 13, 17, 19 lie on the x axis at 0, 1, 3 and 4 (samples in reverse order); the
  // last is turned 90 degrees about y.
  std::vector<Matrix4x4> m{At({4, 0, 0}, Quaternion::AngleAxis(90.0f, Vector3{0, 1, 0})), At({3, 0, 0}),
                           At({1, 0, 0}), At({0, 0, 0})};
  std::vector<KeypointSample> list{{3, 24}, {2, 13}, {1, 17}, {0, 19}};
};

TEST_F(ChainGeometryTest, MidpointByArcLengthTakesTheFirstOnATie) {
  // Cumulative 0, 1, 3, 4: half is 2, and 1 and 3 are equally near it.
  EXPECT_EQ(ChainMidpointSample(m, 24, 19, list), 2);
  EXPECT_EQ(ChainMidpointSample(m, 13, 19, list), 1);  // 0, 2, 3: half 1.5, nearest 2
  EXPECT_EQ(ChainMidpointSample(m, 17, 17, list), 1);
  EXPECT_NEAR(KeypointDistance(m, 24, 19, list), 4.0f, kTol);
  EXPECT_THROW(ChainMidpointSample(m, 19, 24, list), IndexError);
}

TEST_F(ChainGeometryTest, MarkerRecordPointsFromTheMidpointToTheEndInTheEndFrame) {
  const std::vector<KeypointSample> reference3{{7, 1}, {8, 3}, {9, 5}};
  const ChainMarkerRecord r = BuildMarkerRecord(m, 24, 19, list, reference3);
  EXPECT_EQ(r.endSample, 0);
  // Midpoint (1,0,0) to end (4,0,0) is +x; the end is turned 90 degrees about y, which takes +z
  // to +x, so +x in its frame is +z.
  EXPECT_NEAR(r.localDirection.x, 0.0f, kTol);
  EXPECT_NEAR(r.localDirection.y, 0.0f, kTol);
  EXPECT_NEAR(r.localDirection.z, 1.0f, kTol);
  EXPECT_NEAR(r.span, 4.0f, kTol);
  EXPECT_EQ(r.referenceSampleA, 8);
  EXPECT_EQ(r.referenceSampleB, 9);

  const std::vector<KeypointSample> reference2{{7, 1}, {8, 3}};
  const ChainMarkerRecord single = BuildMarkerRecord(m, 17, 17, list, reference2);
  EXPECT_EQ(single.endSample, 1);
  EXPECT_NEAR(single.localDirection.magnitude(), 0.0f, kTol);
  EXPECT_NEAR(single.span, 0.0f, kTol);
  EXPECT_EQ(single.referenceSampleA, 7);
  EXPECT_EQ(single.referenceSampleB, 8);
  const ChainMarkerRecord none = BuildMarkerRecord(m, 17, 17, list, {});
  EXPECT_EQ(none.referenceSampleA, -1);
  EXPECT_EQ(none.referenceSampleB, -1);
}

TEST_F(ChainGeometryTest, OrderEndsAndPathLength) {
  EXPECT_TRUE(IsChainOrdered(24, 17, list));
  EXPECT_FALSE(IsChainOrdered(17, 24, list));
  EXPECT_FALSE(IsChainOrdered(24, 5, list));  // b missing
  EXPECT_FALSE(IsChainOrdered(5, 24, list));  // a missing
  EXPECT_EQ(ChainEndSamples(17, list), (std::pair<std::int32_t, std::int32_t>{1, 1}));
  std::vector<KeypointSample> withElbow = list;
  withElbow.push_back({6, 4});
  EXPECT_EQ(ChainEndSamples(17, withElbow), (std::pair<std::int32_t, std::int32_t>{1, 6}));

  const std::vector<Vector3> points{{0, 0, 0}, {3, 4, 0}, {3, 4, 12}};
  EXPECT_NEAR(PathLength(points, 0, 2), 17.0f, kTol);
  EXPECT_NEAR(PathLength(points, 1, 2), 12.0f, kTol);
  EXPECT_NEAR(PathLength(points, 2, 1), 0.0f, kTol);
}

}  // namespace
}  // namespace appweave
