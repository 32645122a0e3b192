/*
 * Runs menus on an 800 x 600 panel through real frames, with mouse, wheel and keys fed into the
 * input source. A menu is shown inside a host element, laid out by the next frame, and then closed
 * by choosing an entry, by a press outside, by the wheel or by Escape. The dropdown test opens its
 * menu by clicking a field, and the last test checks how a secondary press collects entries from
 * the elements under it. Input is set first and takes effect in the frame that follows, so the
 * order of these calls matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/input/Input.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/DropdownField.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/UiEvents.h"
#include "platform/menukit/ContextMenuManipulator.h"
#include "platform/menukit/DropdownFieldMenu.h"
#include "platform/menukit/MenuKitNames.h"
#include "platform/menukit/MenuView.h"

namespace menukit {
namespace {

using engine::DropdownMenu;
using engine::PlayerLoop;
using engine::Vector2;
using Status = engine::DropdownMenu::Status;

constexpr double kFrame = 0.05;

// Sets up a panel with a host that covers all of it, so that panel coordinates and host
// coordinates are the same numbers in the tests.
class MenuKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerLoop::Reset();
    panel_ = std::make_unique<engine::Panel>();
    panel_->SetScreenSize(800, 600);
    host_ = std::make_shared<engine::VisualElement>();
    host_->SetName("host");
    host_->style().Set(engine::StyleProperty::Position, engine::StyleData::FromEnum(engine::Position::Absolute));
    // Zero insets on all four sides stretch the absolutely placed host over the panel.
    for (auto p : {engine::StyleProperty::Left, engine::StyleProperty::Top, engine::StyleProperty::Right,
                   engine::StyleProperty::Bottom}) {
      host_->style().Set(p, engine::StyleData::FromLength(engine::Length::Pixels(0)));
    }
    // The host covers everything, so it must not be a target for presses itself.
    host_->pickingMode = engine::PickingMode::Ignore;
    panel_->visualTree().Add(host_);
    // Lays the host out, so that its size is known before a test places a menu in it.
    PlayerLoop::RunFrame(kFrame);
  }
  void TearDown() override {
    // The current menu goes first, while its host and panel still exist. Input and loop are reset
    // last, so no pressed key or pointer position reaches the next test.
    MenuView::DismissCurrent();
    host_.reset();
    panel_.reset();
    engine::Input::Source().Reset();
    PlayerLoop::Reset();
  }
  void PressAt(Vector2 p, int button = 0) {
    // The input source works in screen coordinates, while tests think in panel coordinates.
    const Vector2 s = panel_->PanelToScreen(p);
    engine::Input::Source().SetMousePosition(engine::Vector3(s.x, s.y, 0));
    // Press and release are both set before the single frame, which therefore handles a full
    // click.
    engine::Input::Source().SetMouseButton(button, true);
    engine::Input::Source().SetMouseButton(button, false);
    PlayerLoop::RunFrame(kFrame);
  }
  // The menu is taken by value, so a test can show the same one several times. The request holds a
  // bare pointer to the host, which must outlive the view.
  std::shared_ptr<MenuView> Show(DropdownMenu menu, Vector2 at, int anchor) {
    MenuRequest request;
    request.menu = std::move(menu);
    request.position = at;
    request.host = host_.get();
    request.anchor = anchor;
    return MenuView::Show(std::move(request));
  }
  static float Inset(engine::VisualElement& e, engine::StyleProperty p) { return e.style().Get(p).length.value; }
  // Tells a side that was given a length from one left unset; Inset alone would not show the
  // difference.
  static bool Has(engine::VisualElement& e, engine::StyleProperty p) { return e.style().Get(p).kind == engine::StyleData::Kind::Length; }

  std::unique_ptr<engine::Panel> panel_;
  std::shared_ptr<engine::VisualElement> host_;
};

TEST_F(MenuKitTest, AnchorDecidesWhichWayTheMenuUnfoldsFromThePoint) {
  DropdownMenu menu;
  menu.AppendAction("One", [] {});
  // Host 800 x 600; point (300, 200).
  struct Case {
    // Insets count from the named side: from the right 800 - 300 = 500, from the bottom 600 - 200
    // = 400. In this table anchors 2 and 3 use the right side, 1 and 3 the bottom.
    int anchor;
    engine::StyleProperty horizontal, vertical;
    float x, y;
  };
  const Case cases[] = {
      {0, engine::StyleProperty::Left, engine::StyleProperty::Top, 300, 200},
      {1, engine::StyleProperty::Left, engine::StyleProperty::Bottom, 300, 400},
      {2, engine::StyleProperty::Right, engine::StyleProperty::Top, 500, 200},
      {3, engine::StyleProperty::Right, engine::StyleProperty::Bottom, 500, 400},
  };
  for (const Case& c : cases) {
    const auto view = Show(menu, Vector2(300, 200), c.anchor);
    EXPECT_FLOAT_EQ(Inset(*view, c.horizontal), c.x) << "anchor " << c.anchor;
    EXPECT_FLOAT_EQ(Inset(*view, c.vertical), c.y) << "anchor " << c.anchor;
    // The opposite side must stay unset, or the two insets together would fix the menu's width
    // instead of letting its content decide.
    EXPECT_FALSE(Has(*view, c.horizontal == engine::StyleProperty::Left ? engine::StyleProperty::Right
                                                                          : engine::StyleProperty::Left));
    PlayerLoop::RunFrame(kFrame);
    // Laid out, the menu's corner sits on the point.
    const engine::Rect box = view->worldBound();
    // With a right inset it is the menu's right edge that meets x = 300, and with a bottom inset
    // its lower edge that meets y = 200.
    EXPECT_NEAR(c.horizontal == engine::StyleProperty::Left ? box.x : box.xMax(), 300.0f, 1e-3f);
    EXPECT_NEAR(c.vertical == engine::StyleProperty::Top ? box.y : box.yMax(), 200.0f, 1e-3f);
  }
  // One menu at a time: the last one is the only one in the host.
  EXPECT_EQ(host_->childCount(), 1);
}

// Of seven items three remain. The leading and trailing separators have no group on one side, the
// two in the middle merge into one, and the hidden entry leaves no row.
TEST_F(MenuKitTest, EntriesShowTheirStatesAndSeparatorsOnlyBetweenGroups) {
  DropdownMenu menu;
  menu.AppendSeparator();
  menu.AppendAction("Open", [] {}, Status::Checked);
  menu.AppendSeparator();
  menu.AppendSeparator();
  menu.AppendAction("Secret", [] {}, Status::Hidden);
  menu.AppendAction("Locked", [] {}, Status::Disabled);
  menu.AppendSeparator();
  const auto view = Show(menu, Vector2(10, 10), 0);
  engine::VisualElement* list = view->Q({}, kMenuListClass);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(view->entries().size(), 3u);  // Open, a separator, Locked
  EXPECT_EQ(list->childCount(), 3);
  EXPECT_EQ(view->entries()[0].row->name(), std::string(kItemNamePrefix) + "Open");
  EXPECT_TRUE(view->entries()[0].row->ClassListContains(kItemCheckedClass));
  EXPECT_TRUE(view->entries()[1].row->ClassListContains(kSeparatorClass));
  EXPECT_TRUE(view->entries()[2].row->ClassListContains(kItemDisabledClass));
  // Index 2 counts the rows that remained, not the items appended. Choosing a disabled entry is
  // refused and leaves the menu open.
  EXPECT_FALSE(view->Choose(2));  // disabled
  EXPECT_TRUE(view->open());
}

TEST_F(MenuKitTest, DropdownFieldMenuIsReadAndAnEntryChosenByClicking) {
  auto field = std::make_shared<engine::DropdownField>();
  field->choices = {"Low", "Medium", "High"};
  // Index 1 is Medium, which is why only the second entry is ticked below.
  field->SetIndex(1);
  field->style().SetLength(engine::StyleProperty::Width, engine::Length::Pixels(160));
  field->style().SetLength(engine::StyleProperty::Height, engine::Length::Pixels(24));
  panel_->visualTree().Add(field);
  AttachDropdownField(*field, *host_);
  // The field needs a layout before its centre can be clicked.
  PlayerLoop::RunFrame(kFrame);
  PressAt(field->worldBound().center());
  MenuView* view = MenuView::Current();
  ASSERT_NE(view, nullptr);
  // The entries and their ticks, below the field and as wide as it.
  std::vector<std::string> names;
  std::vector<bool> ticked;
  for (const auto& e : view->entries()) {
    names.push_back(e.item.name);
    ticked.push_back(e.row->ClassListContains(kItemCheckedClass));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Low", "Medium", "High"}));
  EXPECT_EQ(ticked, (std::vector<bool>{false, true, false}));
  EXPECT_NEAR(view->worldBound().y, field->worldBound().yMax(), 1e-3f);
  // The entry list takes the 160 pixels set as the field's width.
  EXPECT_FLOAT_EQ(view->list().layout().width, 160.0f);
  // A click on "High" chooses it and closes the menu.
  PressAt(view->Q(std::string(kItemNamePrefix) + "High")->worldBound().center());
  EXPECT_EQ(field->value(), "High");
  EXPECT_EQ(MenuView::Current(), nullptr);
  // Closing also removes the view from the host, so no element stays behind.
  EXPECT_EQ(host_->childCount(), 0);
}

TEST_F(MenuKitTest, PressOutsideWheelAndEscapeCloseWithoutChoosing) {
  int chosen = 0;
  DropdownMenu menu;
  menu.AppendAction("Go", [&] { ++chosen; });
  Show(menu, Vector2(100, 100), 0);
  // Lays the menu out first, so that the press at (700, 500) can be judged to lie outside it.
  PlayerLoop::RunFrame(kFrame);
  PressAt(Vector2(700, 500));
  EXPECT_EQ(MenuView::Current(), nullptr);

  Show(menu, Vector2(100, 100), 0);
  // The pointer is moved away from the menu, so the wheel turns outside it.
  engine::Input::Source().SetMousePosition(engine::Vector3(700, 100, 0));
  engine::Input::Source().AddScroll(Vector2(0, 1));
  PlayerLoop::RunFrame(kFrame);
  EXPECT_EQ(MenuView::Current(), nullptr);

  Show(menu, Vector2(100, 100), 0);
  engine::Input::Source().PressKey(engine::KeyCode::Escape);
  engine::Input::Source().ReleaseKey(engine::KeyCode::Escape);
  PlayerLoop::RunFrame(kFrame);
  EXPECT_EQ(MenuView::Current(), nullptr);
  // One count covers all three ways of closing: none of them may run the entry's action.
  EXPECT_EQ(chosen, 0);
}

// Records what the manipulator hands over.
class RecordingPresenter : public MenuPresenterBase {
 public:
  void DisplayMenu(DropdownMenu& menu, Vector2 panelPosition) override {
    std::vector<std::string> names;
    // Names are copied out during the call because the menu is only lent by reference; a separator
    // is noted as a dash.
    for (const auto& item : menu.MenuItems()) names.push_back(item.isSeparator ? "-" : item.name);
    shown.push_back(names);
    positions.push_back(panelPosition);
  }
  std::vector<std::vector<std::string>> shown;
  std::vector<Vector2> positions;
};

TEST_F(MenuKitTest, SecondaryPressFillsAMenuFromTheElementsUnderItAndHandsItOver) {
  auto outer = std::make_shared<engine::VisualElement>();
  outer->style().SetLength(engine::StyleProperty::Width, engine::Length::Pixels(200));
  outer->style().SetLength(engine::StyleProperty::Height, engine::Length::Pixels(200));
  auto inner = std::make_shared<engine::VisualElement>();
  // The inner element covers the top 50 of the outer one's 200 pixels, so y = 20 hits both and y =
  // 120 only the outer.
  inner->style().SetLength(engine::StyleProperty::Height, engine::Length::Pixels(50));
  outer->Add(inner);
  panel_->visualTree().Add(outer);
  inner->RegisterCallback<engine::ContextualMenuPopulateEvent>(
      [](engine::ContextualMenuPopulateEvent& e) { e.menu->AppendAction("Inner", [] {}); });
  outer->RegisterCallback<engine::ContextualMenuPopulateEvent>(
      [](engine::ContextualMenuPopulateEvent& e) { e.menu->AppendAction("Outer", [] {}); });
  auto presenter = std::make_shared<RecordingPresenter>();
  ContextMenuManipulator manipulator(presenter);
  // Attached at the root of the tree, so that presses on elements anywhere below can reach the
  // manipulator.
  manipulator.Attach(panel_->visualTree());
  PlayerLoop::RunFrame(kFrame);
  PressAt(Vector2(20, 20), 1);   // inner, then outer as the event bubbles
  PressAt(Vector2(20, 120), 1);  // outer only
  PressAt(Vector2(20, 120), 0);  // a primary press opens nothing
  // Three presses but two menus, since the primary press must not call the presenter.
  ASSERT_EQ(presenter->shown.size(), 2u);
  EXPECT_EQ(presenter->shown[0], (std::vector<std::string>{"Inner", "Outer"}));
  EXPECT_EQ(presenter->shown[1], (std::vector<std::string>{"Outer"}));
  EXPECT_EQ(presenter->positions[1], Vector2(20, 120));
  manipulator.Detach();
  PressAt(Vector2(20, 20), 1);
  // The count is unchanged after Detach, although the same press opened a menu before.
  EXPECT_EQ(presenter->shown.size(), 2u);
}

}  // namespace
}  // namespace menukit
