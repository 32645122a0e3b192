// Finishing a recorded take: the generated-name mark and the capture-area snapshot the take keeps.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/core/AppState.h"
#include "app/core/TakeRecord.h"
#include "app/core/TakeSideRecords.h"
#include "app/core/Workspace.h"
#include "app/tracking/ServiceHost.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/core/StudioTestSupport.h"

namespace appweave {
namespace {

using test_support::Frame;
using test_support::StudioTest;

class FinishTakeTest : public StudioTest {
 protected:
  // Records one take of two frames under name (empty: the system makes one) and returns it.
  std::shared_ptr<TakeRecord> RecordTake(const std::string& name) {
    controller->TakeName = name;
    controller->RequestRecord = true;
    EXPECT_TRUE(RunUntil([&] { return controller->Mode == 4; }, 0.5));
    for (int i = 0; i < 2; ++i) {
      Feed(Frame(nextFrameId++, 3));
      engine::PlayerLoop::RunFrame(0.1, 0.1);
    }
    const std::size_t before = AppState::CurrentWorkspace->Takes.size();
    controller->RequestStopRecording = true;
    EXPECT_TRUE(RunUntil([&] { return controller->Mode == 1; }, 0.5));
    const auto& takes = AppState::CurrentWorkspace->Takes;
    return takes.size() == before + 1 ? takes.back() : nullptr;
  }
};

TEST_F(FinishTakeTest, OnlyATakeWhoseNameTheSystemMadeIsMarkedGenerated) {
  ReachReady();
  const auto named = RecordTake("demo");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->Name, "demo");
  EXPECT_FALSE(named->IsNew);

  const auto generated = RecordTake("");
  ASSERT_NE(generated, nullptr);
  EXPECT_EQ(generated->Name.rfind("Ann_", 0), 0u) << generated->Name;
  EXPECT_TRUE(generated->IsNew);
}

TEST_F(FinishTakeTest, TheCaptureAreaSnapshotKeepsOutlineValuesCentreAndHalfSize) {
  // Values a float keeps exactly, so every field is compared for equality.
  constexpr float kExact = 0.0f;
  ReachReady();
  AreaEndpoint& area = Host().Area();
  area.Corners = {{-2.0f, 1.5f}, {-2.0f, -1.0f}, {1.75f, -1.0f}, {1.75f, 1.5f}};
  area.Number = 3;
  area.Size = 2.25f;
  area.Values = {0.5f, -1.25f, 9.0f};  // a third value is not part of the centre

  const auto take = RecordTake("area");
  ASSERT_NE(take, nullptr);
  ASSERT_NE(take->RecordC, nullptr);
  const TakePointSeries& snapshot = *take->RecordC;
  // The outline points alone, in the service's order.
  ASSERT_EQ(snapshot.Points.size(), 4u);
  const engine::Vector2 corners[] = {{-2.0f, 1.5f}, {-2.0f, -1.0f}, {1.75f, -1.0f}, {1.75f, 1.5f}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(snapshot.Points[i].x, corners[i].x, kExact) << i;
    EXPECT_NEAR(snapshot.Points[i].y, corners[i].y, kExact) << i;
  }
  // The area's two values, the second of them the outline width; then the centre (x, z) and the
  // half size, which this service reports in the same value as the outline width.
  EXPECT_NEAR(snapshot.AreaValue, 3.0f, kExact);
  EXPECT_NEAR(snapshot.OutlineWidth, 2.25f, kExact);
  EXPECT_NEAR(snapshot.Centre.x, 0.5f, kExact);
  EXPECT_NEAR(snapshot.Centre.y, -1.25f, kExact);
  EXPECT_NEAR(snapshot.HalfSize, 2.25f, kExact);

  // The workspace index keeps them.
  const auto reloaded = Workspace::Load(AppState::CurrentWorkspace->Root);
  ASSERT_NE(reloaded, nullptr);
  ASSERT_EQ(reloaded->Takes.size(), 1u);
  const auto& stored = reloaded->Takes[0]->RecordC;
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->Points.size(), 4u);
  EXPECT_NEAR(stored->OutlineWidth, 2.25f, kExact);
  EXPECT_NEAR(stored->Centre.y, -1.25f, kExact);
  EXPECT_NEAR(stored->HalfSize, 2.25f, kExact);
}

}  // namespace
}  // namespace appweave
