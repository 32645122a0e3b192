// The capture-area outline: its rectangle, the edge lines the controller draws, the redraw on a
// settings change and the leave watch that drives the solve gate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/AppState.h"
#include "app/core/CaptureAreaOutline.h"
#include "app/core/MainController.h"
#include "app/foundation/Errors.h"
#include "app/foundation/NamedColorTable.h"
#include "app/tracking/ServiceHost.h"
#include "platform/engine/core/GameObject.h"
#include "tests/app/core/SceneReactionSupport.h"
#include "tests/app/core/StudioTestSupport.h"

namespace appweave {
namespace {

using test_support::MakeFrame;
using test_support::ObjectSpec;
using test_support::Spec;
using test_support::Tracked;

constexpr float kTolerance = 1e-5f;  // metres

struct RectangleCase {
  const char* name;
  std::vector<float> centre;  // service frame: x, z
  float halfSize;
  std::vector<engine::Vector3> points;  // engine frame
  float padding;
  float minX, maxX, minZ, maxZ;
};

TEST(CaptureAreaOutlineRectangle, ContainsTheSquareAndGrowsTowardsFarPoints) {
  const std::vector<RectangleCase> cases = {
      {"outline beyond on one side", {0, 0}, 2, {{-3, 0, 0}, {1.5f, 0, 0}}, 0.3f, -2.7f, 2.0f, -2.0f, 2.0f},
      {"centre x negated into the engine frame", {1, 0.5f}, 1, {}, 0.3f, -2.0f, 0.0f, -0.5f, 1.5f},
      {"point beyond by less than the padding", {0, 0}, 2, {{2.2f, 0, 2.2f}}, 0.3f, -2.0f, 2.0f, -2.0f, 2.0f},
      {"z grows towards the points", {0, 0}, 1, {{0, 0, -4}, {0, 0, 3}}, 0.5f, -1.0f, 1.0f, -3.5f, 2.5f},
      {"missing centre values count as 0", {}, 1, {}, 0.3f, -1.0f, 1.0f, -1.0f, 1.0f},
  };
  for (const RectangleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = CaptureAreaOutline::ComputeRectangle(c.centre, c.halfSize, c.points, c.padding);
    EXPECT_NEAR(r.X.Minimum, c.minX, kTolerance);
    EXPECT_NEAR(r.X.Maximum, c.maxX, kTolerance);
    EXPECT_NEAR(r.Z.Minimum, c.minZ, kTolerance);
    EXPECT_NEAR(r.Z.Maximum, c.maxZ, kTolerance);
  }
}

class CaptureAreaTest : public test_support::SceneReactionTest {
 protected:
  std::vector<engine::Ref<engine::LineRenderer>> Edges() const {
    const auto container = controller->transform()->Find(CaptureAreaOutline::kContainerName);
    if (!container) return {};
    return container->gameObject()->GetComponentsInChildren<engine::LineRenderer>(true);
  }
};

TEST_F(CaptureAreaTest, SetUpDrawsFourHiddenEdgesAndRedrawsOnSettingsChange) {
  // Default area: corners at +-1.5, half size 2.5, centre (0, 0); padding 0.3.
  controller->SetUpCaptureAreaOutline();
  const auto edges = Edges();
  ASSERT_EQ(edges.size(), 4u);
  const engine::Color colour = NamedColorTable::Colors()[CaptureAreaOutline::kEdgeColourIndex];
  for (const auto& edge : edges) {
    EXPECT_EQ(edge->startColor(), colour);
    EXPECT_EQ(edge->endColor(), colour);
    EXPECT_FALSE(edge->gameObject()->activeSelf());
    EXPECT_EQ(edge->positionCount(), 2);
  }
  EXPECT_FALSE(lineTemplate->gameObject()->activeSelf());
  // Edge 0 runs from (min x, min z) to (max x, min z); edge 3 closes the loop.
  EXPECT_NEAR(edges[0]->GetPosition(0).x, -2.5f, kTolerance);
  EXPECT_NEAR(edges[0]->GetPosition(1).x, 2.5f, kTolerance);
  EXPECT_NEAR(edges[0]->GetPosition(1).z, -2.5f, kTolerance);
  EXPECT_EQ(edges[3]->GetPosition(1), edges[0]->GetPosition(0));

  // A new outline alone changes nothing: the outline keeps the points it was made with.
  Host().Area().Corners = {{-9, -9}, {9, 9}};
  Step(2);
  EXPECT_NEAR(edges[0]->GetPosition(0).x, -2.5f, kTolerance);

  // A negative padding pushes the edges past the outline points (+-1.5 + 2).
  CaptureAreaOutline::ShowAreaOutline = true;
  AppState::AreaOutlinePadding = -2.0f;
  Step(2);
  for (const auto& edge : edges) EXPECT_TRUE(edge->gameObject()->activeSelf());
  EXPECT_NEAR(edges[0]->GetPosition(0).x, -3.5f, kTolerance);
  EXPECT_NEAR(edges[0]->GetPosition(0).z, -3.5f, kTolerance);
}

TEST_F(CaptureAreaTest, SetUpWithoutALineTemplateFails) {
  engine::Object::DestroyImmediate(lineTemplate);
  EXPECT_THROW(controller->SetUpCaptureAreaOutline(), ArgumentMissingError);
}

TEST_F(CaptureAreaTest, LeaveWatchRaisesTheGateWhileOutsideWithDroppedQuality) {
  // Area around centre z 1: X [-1.2, 1.2], Z [-1.2, 2]; the root is shifted by +1 in z.
  Host().Area().Values = {0.0f, 1.0f};
  Host().Area().Size = 1.0f;
  controller->SetUpCaptureAreaOutline();
  const auto outline = controller->AreaOutline();
  ASSERT_NE(outline, nullptr);

  const auto at = [&](engine::Vector3 root, std::uint32_t quality) {
    File(MakeFrame({Tracked(root, quality)}));
    Step(2);
  };
  // Before anything is tracked both tests are false and the gate stays down.
  Step(2);
  EXPECT_FALSE(outline->IsSubjectInside());
  EXPECT_FALSE(outline->IsSubjectOutside());
  EXPECT_FALSE(controller->SolveGate);

  at({0, 0, 0}, 40);
  EXPECT_TRUE(outline->IsSubjectInside());
  at({0, 0, 1.5f}, 40);  // z 2.5 after the shift: outside, entry quality 40
  EXPECT_TRUE(outline->IsSubjectOutside());
  EXPECT_FALSE(controller->SolveGate);
  at({0, 0, 1.5f}, 20);  // 40 x 0.5 is not above 20
  EXPECT_FALSE(controller->SolveGate);
  at({0, 0, 1.5f}, 19);
  EXPECT_TRUE(controller->SolveGate);
  at({0, 0, 0}, 19);  // back inside
  EXPECT_FALSE(controller->SolveGate);

  at({5, 0, 0}, 30);  // outside in x, entry quality 30
  at({5, 0, 0}, 10);
  EXPECT_TRUE(controller->SolveGate);
  ClearSlots();  // tracking lost while outside
  Step(2);
  EXPECT_FALSE(controller->SolveGate);

  // A flagged object whose motion could not be decoded gives no position: neither test holds.
  link::ObjsFrame undecodable;
  test_support::AddEntry(undecodable, 3, true, test_support::SolvedMotion({5, 0, 0}, {0, 0}, {1, 0, 0}, {0, 1, 0}, 988));
  File(undecodable);
  EXPECT_FALSE(outline->IsSubjectInside());
  EXPECT_FALSE(outline->IsSubjectOutside());
}

}  // namespace
}  // namespace appweave
