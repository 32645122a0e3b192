#include "app/ui/framework/RowItemElement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/framework/RowListController.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/ui/framework/ListsTestSupport.h"

namespace appweave {
namespace {

using engine::PlayerLoop;
using engine::Vector2;

constexpr double kFrame = 1.0 / 60.0;

// Three root rows in a row list, laid out and shown; their events recorded as text.
class RowItemElementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerLoop::Reset();
    panel_ = std::make_unique<engine::Panel>();
    panel_->SetScreenSize(400, 300);
    panel_->visualTree().AddStyleSheet(test_support::LoadSheet("RowList.sheet"));
    auto host = std::make_shared<engine::ScrollView>();
    host->style().SetLength(engine::StyleProperty::Height, engine::Length::Pixels(200));
    panel_->visualTree().Add(host);
    controller_ = std::make_unique<RowListController>(RowListStyle{24, 2, 12, engine::Color(1, 1, 1, 1)});
    controller_->Attach(*host);
    controller_->SetItems({"a", "b", "c"}, std::vector<int>{-1, 0, -1});
    for (const RowRecord& r : controller_->rows()) {
      RowItemElement& e = *r.element;
      e.ExpanderClicked.Add([this](int i) { events_.push_back("expander " + std::to_string(i)); });
      e.RowClicked.Add([this](int i) { events_.push_back("click " + std::to_string(i)); });
      e.RowDoubleClicked.Add([this](int i) { events_.push_back("double " + std::to_string(i)); });
      e.RowDroppedOn.Add([this](int a, int b) { events_.push_back("drop " + std::to_string(a) + " " + std::to_string(b)); });
    }
    PlayerLoop::RunFrames(4, kFrame);
  }
  void TearDown() override {
    controller_.reset();
    panel_.reset();
    engine::Input::Source().Reset();
    PlayerLoop::Reset();
  }
  RowItemElement& Row(int i) { return *controller_->rows()[static_cast<std::size_t>(i)].element; }
  Vector2 LabelPoint(int i) { return test_support::PointerScript::Centre(Row(i).label()); }
  Vector2 ExpanderPoint(int i) { return test_support::PointerScript::Centre(Row(i).expander()); }
  bool Lit(int i) { return Row(i).backdrop().ClassListContains(UiTexts::kRowHoverClass); }

  std::unique_ptr<engine::Panel> panel_;
  std::unique_ptr<RowListController> controller_;
  std::vector<std::string> events_;
};

TEST_F(RowItemElementTest, DragFromOneRowToAnotherLightsTheTargetAndDropsOnRelease) {
  std::vector<std::pair<int, int>> dropped;
  controller_->RowDropped.Add([&](std::pair<int, int> p) { dropped.push_back(p); });
  test_support::PointerScript pointer(*panel_);
  pointer.MoveTo(LabelPoint(0));
  pointer.Press();
  PlayerLoop::RunFrame(kFrame);
  EXPECT_TRUE(Lit(0));
  pointer.MoveTo(LabelPoint(2));
  PlayerLoop::RunFrame(kFrame);
  EXPECT_FALSE(Lit(0));
  EXPECT_TRUE(Lit(2));
  pointer.Release();
  PlayerLoop::RunFrame(kFrame);
  EXPECT_EQ(events_, (std::vector<std::string>{"drop 0 2"}));
  EXPECT_EQ(dropped, (std::vector<std::pair<int, int>>{{0, 2}}));
  EXPECT_FALSE(Lit(0) || Lit(1) || Lit(2));
  EXPECT_EQ(Row(0).pointerId(), -1);
}

TEST_F(RowItemElementTest, ExpanderClicksRowClicksAndDoubleClicks) {
  test_support::PointerScript pointer(*panel_);
  // Each gesture is processed in a frame of its own, then a second passes: no double clicks.
  auto settle = [] {
    PlayerLoop::RunFrame(kFrame);
    PlayerLoop::RunFrame(1.0);
  };
  // On the expander (row 2 has no children: toggling it changes nothing on screen).
  pointer.Click(ExpanderPoint(2));
  settle();
  // Press on the expander, wander onto the label and back: a row click.
  pointer.MoveTo(ExpanderPoint(2));
  pointer.Press();
  PlayerLoop::RunFrame(kFrame);
  pointer.MoveTo(LabelPoint(2));
  PlayerLoop::RunFrame(kFrame);
  pointer.MoveTo(ExpanderPoint(2));
  pointer.Release();
  settle();
  // Press and release on the same row's label: a row click, no drop.
  pointer.Click(LabelPoint(0));
  settle();
  // Two clicks close together: two row clicks and one double click.
  pointer.Click(LabelPoint(1));
  pointer.Click(LabelPoint(1));
  settle();
  // A secondary button is ignored.
  pointer.Click(LabelPoint(0), 1);
  settle();
  EXPECT_EQ(events_, (std::vector<std::string>{"expander 2", "click 2", "click 0", "click 1", "click 1", "double 1"}));
}

TEST_F(RowItemElementTest, LosingTheCaptureCancelsThePressWithoutAnEvent) {
  test_support::PointerScript pointer(*panel_);
  pointer.MoveTo(LabelPoint(0));
  pointer.Press();
  PlayerLoop::RunFrame(kFrame);
  pointer.MoveTo(LabelPoint(1));
  PlayerLoop::RunFrame(kFrame);
  ASSERT_TRUE(Lit(1));
  panel_->CapturePointer(0, &Row(2));  // someone else takes the pointer
  EXPECT_EQ(Row(0).pointerId(), -1);
  EXPECT_FALSE(Lit(1));
  EXPECT_EQ(Row(0).dropTarget(), &Row(1));  // the reference stays, only the highlight goes
  pointer.Release();
  PlayerLoop::RunFrame(kFrame);
  EXPECT_TRUE(events_.empty());
}

}  // namespace
}  // namespace appweave
