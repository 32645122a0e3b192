// The area box: its twelve edge copies in three groups, their positions for four corners and a
// height, hiding on an empty corner list, colours and group visibility, and the refused corner
// counts.
#include "app/viewport/scene/AreaBoxView.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/viewport/scene/ViewSceneAssets.h"
#include "app/viewport/scene/ViewSceneValues.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace appweave {
namespace {

using engine::Color;
using engine::Ref;
using engine::Vector3;
using Edges = std::array<Ref<engine::LineRenderer>, 4>;

class AreaBoxViewTest : public ::testing::Test {
 protected:
  // No frame runs here, so the box has not started when a test begins. Tests that call SetPoints
  // or SetColors straight away rely on those calls to build the edges.
  void SetUp() override {
    engine::RenderPipeline::SetCameraRenderingEnabled(false);
    box = engine::GameObject::Create("Box")->AddComponent<AreaBoxView>();
    box->lineTemplate = ViewSceneAssets::MakeAreaLineTemplate();
    box->height = 2.0f;
  }
  // Reads each edge's own active flag, so hiding a parent group object would not count. Shown and
  // Hidden are not opposites: a group with mixed edges fails both.
  static bool Shown(const Edges& edges) {
    for (const auto& edge : edges) {
      if (!edge->gameObject()->activeSelf()) return false;
    }
    return true;
  }
  static bool Hidden(const Edges& edges) {
    for (const auto& edge : edges) {
      if (edge->gameObject()->activeSelf()) return false;
    }
    return true;
  }

  // Declared before box, so it is constructed first and outlives the handle, since members are
  // destroyed in reverse order.
  engine::test_support::RenderScope scope_;
  Ref<AreaBoxView> box;
};

TEST_F(AreaBoxViewTest, StartBuildsTwelveEdgesInThreeGroupsOnce) {
  engine::PlayerLoop::RunFrame(0.02);
  ASSERT_EQ(box->transform()->childCount(), 3);
  // The child order is bottom, vertical, top, which differs from the argument order of
  // SetGroupsVisible.
  EXPECT_EQ(box->transform()->GetChild(0)->name(), ViewSceneValues::kAreaBottomGroupName);
  EXPECT_EQ(box->transform()->GetChild(1)->name(), ViewSceneValues::kAreaVerticalGroupName);
  EXPECT_EQ(box->transform()->GetChild(2)->name(), ViewSceneValues::kAreaTopGroupName);
  for (const Edges* edges : {&box->BottomEdges(), &box->TopEdges(), &box->VerticalEdges()}) {
    for (const auto& edge : *edges) {
      ASSERT_TRUE(edge);
      EXPECT_EQ(edge->transform()->localPosition(), Vector3::zero);
      EXPECT_NE(edge, box->lineTemplate);
    }
  }
  EXPECT_EQ(box->BottomEdges()[0]->transform()->parent(), box->transform()->GetChild(0));
  EXPECT_FALSE(box->lineTemplate->gameObject()->activeSelf()) << "the template is hidden again";
  // A second build could replace the edges and still leave three groups, so the handle of an edge
  // is compared as well as the child count.
  const Ref<engine::LineRenderer> first = box->BottomEdges()[0];
  box->RefreshAll();
  EXPECT_EQ(box->BottomEdges()[0], first);
  EXPECT_EQ(box->transform()->childCount(), 3);
}

TEST_F(AreaBoxViewTest, EdgesJoinTheCornersAtOneCentimetreAndAtTheHeight) {
  const std::vector<Vector3> corners = {{-1, 0, -2}, {-1, 0, 2}, {3, 0, 2}, {3, 0, -2}};
  box->SetPoints(corners);
  // The height changes after the points were set, so the edges already placed have to move to it:
  // the top from 2.0 to 2.5.
  box->SetHeight(2.5f);
  EXPECT_EQ(box->GetPoints(), corners);
  EXPECT_FLOAT_EQ(box->GetHeight(), 2.5f);
  for (std::size_t i = 0; i < 4; ++i) {
    const Vector3 a = corners[i];
    // The corners run round the outline and the last edge closes it: for i = 3 the index wraps to
    // 0, joining (3, 0, -2) to (-1, 0, -2).
    const Vector3 b = corners[(i + 1) % 4];
    const auto bottom = box->BottomEdges()[i]->positions();
    const auto top = box->TopEdges()[i]->positions();
    const auto vertical = box->VerticalEdges()[i]->positions();
    ASSERT_EQ(bottom.size(), 2u);
    EXPECT_EQ(bottom[0], Vector3(a.x, 0.01f, a.z)) << i;
    EXPECT_EQ(bottom[1], Vector3(b.x, 0.01f, b.z)) << i;
    EXPECT_EQ(top[0], Vector3(a.x, 2.5f, a.z)) << i;
    EXPECT_EQ(top[1], Vector3(b.x, 2.5f, b.z)) << i;
    // The vertical edge i stands on corner i alone and spans from the bottom edges' 0.01 up to the
    // height, so it meets both outlines.
    EXPECT_EQ(vertical[0], Vector3(a.x, 0.01f, a.z)) << i;
    EXPECT_EQ(vertical[1], Vector3(a.x, 2.5f, a.z)) << i;
  }
}

TEST_F(AreaBoxViewTest, AnEmptyCornerListHidesTheBoxAndFourCornersShowItAgain) {
  const std::vector<Vector3> square = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}};
  // Showing the box first makes the hiding below a real change, and the second SetPoints then has
  // to bring back edges that were switched off.
  box->SetPoints(square);
  box->SetPoints({});
  EXPECT_TRUE(Hidden(box->BottomEdges()));
  EXPECT_TRUE(Hidden(box->TopEdges()));
  EXPECT_TRUE(Hidden(box->VerticalEdges()));
  EXPECT_TRUE(box->GetPoints().empty());
  box->SetPoints(square);
  EXPECT_TRUE(Shown(box->BottomEdges()));
  EXPECT_TRUE(Shown(box->TopEdges()));
  EXPECT_TRUE(Shown(box->VerticalEdges()));
}

TEST_F(AreaBoxViewTest, OtherCornerCountsAreRefusedAndChangeNothing) {
  const std::vector<Vector3> square = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}};
  box->SetPoints(square);
  for (const std::size_t count : {1u, 3u, 5u}) {
    // The refused points lie at (9, 0, 9), away from the square, so a corner stored before the
    // throw would show in the checks below.
    EXPECT_THROW(box->SetPoints(std::vector<Vector3>(count, Vector3(9, 0, 9))), engine::ArgumentException) << count;
  }
  EXPECT_EQ(box->GetPoints(), square);
  // Top edge 3 starts at corner 3, (1, 0, -1), lifted to the height of 2 from SetUp, so the drawn
  // lines are unchanged as well as the stored list.
  EXPECT_EQ(box->TopEdges()[3]->positions()[0], Vector3(1, 2, -1));
}

TEST_F(AreaBoxViewTest, ColoursAndGroupVisibilityReachEveryEdge) {
  box->SetColors(Color(1, 0, 0, 1), Color(0, 0, 1, 1));
  for (const Edges* edges : {&box->BottomEdges(), &box->TopEdges(), &box->VerticalEdges()}) {
    for (const auto& edge : *edges) {
      EXPECT_EQ(edge->startColor(), Color(1, 0, 0, 1));
      EXPECT_EQ(edge->endColor(), Color(0, 0, 1, 1));
    }
  }
  // The arguments are bottom, top, vertical. Hiding the middle one tells this order from the child
  // order, in which the vertical group would have gone.
  box->SetGroupsVisible(true, false, true);
  EXPECT_TRUE(Shown(box->BottomEdges()));
  EXPECT_TRUE(Hidden(box->TopEdges()));
  EXPECT_TRUE(Shown(box->VerticalEdges()));
  // Has to undo the hidden group above; the other two were visible already, so the top edges are
  // the ones worth checking.
  box->ShowAll();
  EXPECT_TRUE(Shown(box->TopEdges()));
  EXPECT_EQ(box->LineTemplate(), box->lineTemplate);
}

}  // namespace
}  // namespace appweave
