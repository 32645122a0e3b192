#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "app/ui/framework/StudioControlTexts.h"
#include "app/ui/framework/seams/RecordingStudioControlsHost.h"
#include "tests/app/ui/framework/RangeGraphTestSupport.h"

namespace appweave::ui {
namespace {

using engine::Vector2;
using test_support::ExactProfile;
using test_support::RangeGraphTest;

constexpr float kTolUnits = 1e-5f;
constexpr float kTolPx = 1e-3f;

TEST_F(RangeGraphTest, LayoutCentresBothViewsAtOneScale) {
  EXPECT_NEAR(graph->Scale(), 128.0f, kTolPx);
  EXPECT_NEAR(Front().origin.x, 137.0f, kTolPx);
  EXPECT_NEAR(Front().origin.y, 288.0f, kTolPx);
  EXPECT_NEAR(Side().origin.x, 137.0f, kTolPx);
  EXPECT_NEAR(Side().origin.y, 288.0f, kTolPx);
}

TEST_F(RangeGraphTest, HeightsAboveOneAreDrawnCompressedByTheUpperRatio) {
  // r = 0.5: the end level at 1.6 is drawn at 1.3, i.e. 288 - 1.3 × 128 = 121.6 px.
  EXPECT_NEAR(graph->WarpHeight(1.6f), 1.3f, kTolUnits);
  EXPECT_NEAR(graph->UnwarpHeight(1.3f), 1.6f, kTolUnits);
  EXPECT_NEAR(graph->WarpHeight(0.75f), 0.75f, kTolUnits);
  const auto& handles = graph->BuildHandles(RangeGraphView::Front);
  ASSERT_EQ(handles.size(), 15u);
  EXPECT_EQ(handles[8].action, RangeGraphAction::LevelEnd);
  EXPECT_NEAR(handles[8].value.y, 1.3f, kTolUnits);
  EXPECT_NEAR(graph->ToPixel(Front(), handles[8].value).y, 121.6f, kTolPx);

  // Dragging the end level's line back to drawn height 1.3 stores 1.6.
  ASSERT_TRUE(graph->PointerDown(RangeGraphView::Front, {137.0f, 121.6f}, 0, 1));
  graph->DragStep({137.0f, 100.0f});
  graph->DragStep({137.0f, 121.6f});
  EXPECT_NEAR(source.curves.TopKey, 1.6f, 1e-4f);
}

TEST_F(RangeGraphTest, HandlesWithinNinePixelsWinOverLinesWithinSix) {
  struct Case {
    Vector2 pointer;
    bool hit;
    RangeGraphAction action;
    RangeGraphHandleKind kind;
  };
  const std::vector<Case> cases{
      // Level2's right end is at (201, 224); its line runs left to (73, 224).
      {{192.0f, 224.0f}, true, RangeGraphAction::Level2, RangeGraphHandleKind::Positive},
      {{191.99f, 224.0f}, true, RangeGraphAction::Level2, RangeGraphHandleKind::Height},
      {{150.0f, 218.0f}, true, RangeGraphAction::Level2, RangeGraphHandleKind::Height},
      // The cap top at (137, 32): 9 px above is a hit, 9.01 px nothing (no line near).
      {{137.0f, 23.0f}, true, RangeGraphAction::Cap, RangeGraphHandleKind::Extent},
      {{137.0f, 22.99f}, false, {}, {}},
      {{150.0f, 217.99f}, false, {}, {}},
      // Level0 has no line to grab.
      {{150.0f, 288.0f}, false, {}, {}},
      {{137.0f, 320.0f}, true, RangeGraphAction::Base, RangeGraphHandleKind::Centre},
  };
  for (const Case& c : cases) {
    const auto hit = graph->HitTest(Front(), c.pointer);
    ASSERT_EQ(hit.has_value(), c.hit) << c.pointer.x << ", " << c.pointer.y;
    if (!c.hit) continue;
    EXPECT_EQ(hit->action, c.action) << c.pointer.x << ", " << c.pointer.y;
    EXPECT_EQ(hit->kind, c.kind) << c.pointer.x << ", " << c.pointer.y;
  }
}

TEST_F(RangeGraphTest, OfTwoHandlesOnOnePixelTheLaterInListOrderIsHit) {
  // A cap of zero half-width has its centre and both ends on one pixel; the right end comes last.
  source.curves.HeadRadiusSide = 0.0f;
  const auto hit = graph->HitTest(Front(), {137.0f, 64.0f});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->action, RangeGraphAction::Cap);
  EXPECT_EQ(hit->kind, RangeGraphHandleKind::Positive);
}

TEST_F(RangeGraphTest, APressMovingLessThanFourPixelsChangesNothingButTheMode) {
  RecordingStudioControlsHost host;
  const auto disconnect = ConnectStudioControls(host, nullptr, nullptr, graph.get());
  ASSERT_TRUE(graph->PointerDown(RangeGraphView::Side, {150.0f, 256.0f}, 0, 1));  // Level1's line
  graph->DragStep({150.0f, 252.1f});
  graph->DragStep({153.9f, 256.0f});
  graph->EndDrag(1);
  const ProfileCurveSet untouched = ExactProfile();
  EXPECT_FALSE(source.curves.Differs(&untouched));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"mode 1", "point 1"}));
  EXPECT_EQ(graph->Mode(), RangeGraphAction::Level1);

  // Four pixels start the drag: the grab offset keeps the line where it was taken.
  ASSERT_TRUE(graph->PointerDown(RangeGraphView::Side, {150.0f, 256.0f}, 0, 1));
  graph->DragStep({150.0f, 252.0f});
  EXPECT_NEAR(source.curves.Row1.Key, 36.0f / 128.0f, kTolUnits);
  EXPECT_EQ(host.calls.back(), "graph");
  disconnect();
}

TEST_F(RangeGraphTest, ALevelDraggedPastItsNeighboursStopsOneHundredthShort) {
  ASSERT_TRUE(graph->PointerDown(RangeGraphView::Front, {150.0f, 224.0f}, 0, 1));  // Level2's line
  graph->DragStep({150.0f, 100.0f});
  EXPECT_NEAR(source.curves.Row2.Key, 0.74f, kTolUnits);  // Level3 at 0.75
  graph->DragStep({150.0f, 300.0f});
  EXPECT_NEAR(source.curves.Row2.Key, 0.26f, kTolUnits);  // Level1 at 0.25
  graph->EndDrag(1);
  EXPECT_FALSE(graph->Dragging());

  ASSERT_TRUE(graph->PointerDown(RangeGraphView::Front, {137.0f, 121.6f}, 0, 2));  // the end level's line
  graph->DragStep({137.0f, 0.0f});
  EXPECT_NEAR(source.curves.TopKey, 2.0f, kTolUnits);
}

TEST(RangeGraphKeys, SetValueForKeyKeepsTheLevelsRising) {
  struct Case {
    float row3;
    RangeGraphAction level;
    float height;
    float expected;
  };
  const std::vector<Case> cases{
      {0.75f, RangeGraphAction::Level2, 0.6f, 0.6f},
      {0.75f, RangeGraphAction::Level2, 0.9f, 0.74f},
      {0.75f, RangeGraphAction::Level2, 0.1f, 0.26f},
      {0.75f, RangeGraphAction::LevelEnd, 2.5f, 2.0f},
      {0.75f, RangeGraphAction::LevelEnd, 0.2f, 0.76f},
      {1.995f, RangeGraphAction::LevelEnd, 2.5f, 2.005f},  // the lower bound wins above 1.99
      {1.995f, RangeGraphAction::LevelEnd, 1.0f, 2.005f},
      {0.255f, RangeGraphAction::Level2, 0.9f, 0.26f},  // neighbours closer than 0.02
  };
  for (const Case& c : cases) {
    ProfileCurveSet p = ExactProfile();
    p.Row3.Key = c.row3;
    RangeGraphControl::SetValueForKey(p, c.level, c.height);
    const float stored = c.level == RangeGraphAction::LevelEnd ? p.TopKey : p.Row2.Key;
    EXPECT_NEAR(stored, c.expected, 1e-5f) << static_cast<int>(c.level) << " " << c.height;
  }
  ProfileCurveSet p = ExactProfile();
  EXPECT_THROW(RangeGraphControl::SetValueForKey(p, RangeGraphAction::Level0, 0.1f), std::invalid_argument);
  EXPECT_THROW(RangeGraphControl::RowOf(p, RangeGraphAction::Cap), std::invalid_argument);
  EXPECT_THROW(RangeGraphControl::ActionLabel(static_cast<RangeGraphAction>(7)), std::invalid_argument);

  p.Row1.Key = -1.0f;
  p.Row2.Key = 0.0f;
  p.Row3.Key = 0.0f;
  p.TopKey = 0.0f;
  RangeGraphControl::ClampThresholds(p);
  EXPECT_NEAR(p.Row1.Key, 0.01f, 1e-6f);
  EXPECT_NEAR(p.Row2.Key, 0.02f, 1e-6f);
  EXPECT_NEAR(p.Row3.Key, 0.03f, 1e-6f);
  EXPECT_NEAR(p.TopKey, 0.04f, 1e-6f);
}

TEST_F(RangeGraphTest, HandlesWriteTheirFieldsClampedToTheirRanges) {
  struct Case {
    RangeGraphView view;
    Vector2 press;   // on the handle
    Vector2 target;  // where it is dragged
    float ProfileCurveSet::*scalar;
    float ProfileKey::*rowField;
    float expected;
  };
  const std::vector<Case> cases{
      // Front: Level2's left end dragged to x = +0.3 gives width 0.3 (the absolute value).
      {RangeGraphView::Front, {73.0f, 224.0f}, {137.0f + 0.3f * 128.0f, 224.0f}, nullptr, &ProfileKey::HalfWidth, 0.3f},
      // Side: Level2's back end (-0.375) out to -2 is held at 1.5.
      {RangeGraphView::Side, {89.0f, 224.0f}, {137.0f - 2.0f * 128.0f, 224.0f}, nullptr, &ProfileKey::BackDepth, 1.5f},
      // The base point down to -0.5.
      {RangeGraphView::Front, {137.0f, 320.0f}, {137.0f, 352.0f}, &ProfileCurveSet::BottomCapRadius, nullptr, 0.5f},
      // The cap top up by 16 px: radius 0.25 + 0.125.
      {RangeGraphView::Front, {137.0f, 32.0f}, {137.0f, 16.0f}, &ProfileCurveSet::HeadRadiusForward, nullptr, 0.375f},
      // Side view cap centre 32 px left: the backward offset becomes 0.25.
      {RangeGraphView::Side, {137.0f, 64.0f}, {105.0f, 64.0f}, &ProfileCurveSet::HeadOffsetForward, nullptr, 0.25f},
      // Side view cap front end 64 px right of the centre.
      {RangeGraphView::Side, {169.0f, 64.0f}, {201.0f, 64.0f}, &ProfileCurveSet::HeadRadiusDown, nullptr, 0.5f},
      // Side view cap back end (at -0.25) dragged 32 px further back: the back extent is 0.5.
      {RangeGraphView::Side, {105.0f, 64.0f}, {73.0f, 64.0f}, &ProfileCurveSet::HeadRadiusUp, nullptr, 0.5f},
      // The end level's right end in the front view, below its range's minimum.
      {RangeGraphView::Front, {153.0f, 121.6f}, {137.0f, 121.6f}, &ProfileCurveSet::TopHalfWidth, nullptr, 0.03f},
  };
  for (const Case& c : cases) {
    source.curves = ExactProfile();
    graph->Redraw();  // the last drag's end laid the graph out for the changed profile
    ASSERT_TRUE(graph->PointerDown(c.view, c.press, 0, 1)) << c.press.x << ", " << c.press.y;
    graph->DragStep(c.target);
    graph->EndDrag(1);
    const float value = c.scalar ? source.curves.*c.scalar : source.curves.Row2.*c.rowField;
    EXPECT_NEAR(value, c.expected, kTolUnits) << c.press.x << ", " << c.press.y;
  }
}

TEST_F(RangeGraphTest, OnlyTheLeftButtonOnAHandleStartsADrag) {
  EXPECT_FALSE(graph->PointerDown(RangeGraphView::Front, {192.0f, 224.0f}, 1, 1));
  EXPECT_FALSE(graph->Dragging());
  EXPECT_FALSE(graph->PointerDown(RangeGraphView::Front, {10.0f, 10.0f}, 0, 1));
  EXPECT_FALSE(graph->Dragging());
  EXPECT_EQ(graph->Mode(), RangeGraphAction::Level2);
  graph->SetSource(nullptr);
  EXPECT_FALSE(graph->HitTest(Front(), {192.0f, 224.0f}).has_value());
}

}  // namespace
}  // namespace appweave::ui
