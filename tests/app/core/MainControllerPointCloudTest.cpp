// The point-cloud step (gathered from every object of the current frame, shown and streamed) and
// the streaming status loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/AppState.h"
#include "app/core/MainController.h"
#include "app/core/StreamingStatusLoop.h"
#include "app/core/ViewSceneParts.h"
#include "app/tracking/ServiceHost.h"
#include "platform/engine/base/LogCapture.h"
#include "tests/app/core/RecordingPointCloudRenderer.h"
#include "tests/app/core/SceneReactionSupport.h"

namespace appweave {
namespace {

using test_support::MakeFrame;
using test_support::ObjectSpec;
using test_support::RecordingPointCloudRenderer;

// n points (i, 10 + i, 20 + i) in the service frame, each with an unused fourth value.
std::vector<float> Points(int n, float base) {
  std::vector<float> v;
  for (int i = 0; i < n; ++i) {
    const float p = base + static_cast<float>(i);
    // One point is four floats, 16 bytes, the record size that PointCountOf counts. With base 100,
    // i = 2 gives 102, 112, 122, -1.
    v.insert(v.end(), {p, 10 + p, 20 + p, -1});
  }
  return v;
}

// The byte length is divided by 16 and the rest dropped: 40 bytes hold two records and 8 spare
// bytes, and 15 bytes hold none.
TEST(PointCountOf, CountsWholeSixteenByteRecords) {
  const std::vector<std::pair<std::size_t, std::int32_t>> cases = {{0, 0}, {15, 0}, {16, 1}, {40, 2}, {64, 4}};
  for (const auto& [bytes, points] : cases) {
    link::ObjEntry entry;
    entry.set_points(std::string(bytes, '\1'));
    EXPECT_EQ(MainController::PointCountOf(entry), points) << bytes << " bytes";
  }
}

class PointCloudTest : public test_support::SceneReactionTest {
 protected:
  // Both flags are needed: the port setting without a running activity sends nothing, as a test
  // below shows.
  void StreamOn() {
    AppState::Settings->SecondPortEnabled = true;
    AppState::ActivityRunning = true;
  }
  void TearDown() override {
    // The flag is global and would otherwise still be set when the next test starts.
    AppState::ActivityRunning = false;
    SceneReactionTest::TearDown();
  }
};

TEST_F(PointCloudTest, GathersEveryObjectsPointsInOrderIntoTheShownRenderer) {
  // The second area value becomes the z of the renderer's position, checked as 0.75 at the end.
  Host().Area().Values = {0.0f, 0.75f};
  // 3 points, then 5 points and 8 trailing bytes that make no point.
  std::vector<float> second = Points(5, 100);
  second.insert(second.end(), {7, 7});
  File(MakeFrame({ObjectSpec{3, true, {}, 0, {}, Points(3, 0)}, ObjectSpec{3, false, {}, 0, {}, second}}));
  controller->UpdatePointCloud();

  const RecordingPointCloudRenderer& cloud = *engine::DynamicRefCast<RecordingPointCloudRenderer>(controller->AuxObject);
  ASSERT_EQ(cloud.Points.size(), 8u);
  // On the way out of the service frame x changes sign while y and z stay: (2, 12, 22) becomes
  // (-2, 12, 22). Index 3 is the first point of the second object, which shows that the objects
  // follow each other in frame order.
  EXPECT_EQ(cloud.Points[0], engine::Vector3(-0.0f, 10, 20));
  EXPECT_EQ(cloud.Points[2], engine::Vector3(-2, 12, 22));
  EXPECT_EQ(cloud.Points[3], engine::Vector3(-100, 110, 120));
  EXPECT_EQ(cloud.Points[7], engine::Vector3(-104, 114, 124));
  EXPECT_EQ(controller->AuxObject->transform()->position(), engine::Vector3(0, 0, 0.75f));
  EXPECT_TRUE(Streamer().clouds.empty()) << "streaming is off";
}

TEST_F(PointCloudTest, StreamsWhileTheRendererIsHiddenAndCountsEveryCloud) {
  controller->AuxObject->gameObject()->SetActive(false);
  StreamOn();
  // Starting at 41 shows that the count rises before it is used: the first cloud carries 42, and
  // the empty one brings the count to 43.
  AppState::SentFrameCount = 41;
  File(MakeFrame({ObjectSpec{3, true, {}, 0, {}, Points(2, 0)}}));
  controller->UpdatePointCloud();
  ASSERT_EQ(Streamer().clouds.size(), 1u);
  EXPECT_EQ(Streamer().clouds[0].Points.size(), 2u);
  EXPECT_EQ(Streamer().clouds[0].Identifier, 42);
  EXPECT_EQ(engine::DynamicRefCast<RecordingPointCloudRenderer>(controller->AuxObject)->UploadCount, 0)
      << "nothing is placed while hidden";

  // No current frame: an empty cloud, still counted.
  ClearSlots();
  controller->UpdatePointCloud();
  ASSERT_EQ(Streamer().clouds.size(), 2u);
  EXPECT_TRUE(Streamer().clouds[1].Points.empty());
  EXPECT_EQ(AppState::SentFrameCount, 43);
}

TEST_F(PointCloudTest, DoesNothingWhenNeitherShownNorStreamedAndSurvivesAFailedSend) {
  controller->AuxObject->gameObject()->SetActive(false);
  AppState::Settings->SecondPortEnabled = true;  // the second client alone does not stream
  File(MakeFrame({ObjectSpec{3, true, {}, 0, {}, Points(2, 0)}}));
  controller->UpdatePointCloud();
  EXPECT_TRUE(Streamer().clouds.empty());
  EXPECT_EQ(AppState::SentFrameCount, 0);

  StreamOn();
  Streamer().failSends = true;
  engine::LogCapture log;
  // A failed send must end in one logged error; an exception would break the frame that runs this
  // step.
  EXPECT_NO_THROW(controller->UpdatePointCloud());
  EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
  Streamer().failSends = false;
  // The failure leaves streaming on, so the next update sends again, and the failed cloud is not
  // among those received.
  controller->UpdatePointCloud();
  EXPECT_EQ(Streamer().clouds.size(), 1u);
}

TEST_F(PointCloudTest, StatusLoopWritesTheStatusTextsEveryHalfSecond) {
  controller->SetUpStreamingLoop();
  EXPECT_EQ(AppState::StreamingStatus, "short") << "the first tick runs at once";
  EXPECT_EQ(AppState::StreamingStatusText, "line one\n");
  // The new text must wait for the next tick, so the old one is still expected after 20 steps.
  Streamer().statusLines = "line two\n";
  Step(20);  // 0.33 s
  EXPECT_EQ(AppState::StreamingStatusText, "line one\n");
  // 40 steps make about 0.67 s, which is past the half-second tick.
  Step(20);
  EXPECT_EQ(AppState::StreamingStatusText, "line two\n") << "the builder is cleared before every tick";
}

}  // namespace
}  // namespace appweave
