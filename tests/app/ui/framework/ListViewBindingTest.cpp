#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/framework/ContextMenuPanel.h"
#include "app/ui/framework/FrameworkElements.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/menukit/MenuView.h"
#include "tests/app/ui/framework/ContextMenuTestSupport.h"

namespace appweave {
namespace {

using engine::PlayerLoop;

struct TakeItem {
  std::string name;
  bool on = false;
  std::string DisplayName() const { return name; }
  bool Flag() const { return on; }
};

using Takes = std::vector<std::shared_ptr<TakeItem>>;

class ListViewBindingTest : public test_support::ContextMenuPageTest {
 protected:
  void SetUp() override {
    ContextMenuPageTest::SetUp();
    for (const char* name : {"walk", "run", "jump"}) takes_->push_back(std::make_shared<TakeItem>(TakeItem{name, false}));
    list_ = page_->Q<engine::ListView>("list");
    binding_->ItemToggled = [this](engine::VisualElement&, TakeItem& take) {
      toggled_.push_back(take.name);
      take.on = !take.on;
    };
    binding_->ItemEditRequested = [this](engine::VisualElement&, TakeItem& take) { edits_.push_back(take.name); };
    panel_->BindListView<TakeItem>(LoadUiDocument(std::string(UiTexts::kListRowTemplatePath)), *list_, takes_, binding_);
    PlayerLoop::RunFrame(kFrame);
  }
  engine::VisualElement& Row(int i) { return *list_->GetRootElementForIndex(i); }
  engine::Toggle& ToggleOf(int i) { return *Row(i).Q<engine::Toggle>(UiTexts::kListRowToggleName); }
  engine::Vector2 NameOf(int i) { return Row(i).Q<engine::Label>()->worldBound().center(); }
  // Clicks a row's name; then lets time pass so that the next click is no double click.
  void ClickRow(int i) { ClickAt(NameOf(i)); }
  void Wait(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kFrame) PlayerLoop::RunFrame(kFrame);
  }

  static constexpr double kFrame = 0.05;
  std::shared_ptr<Takes> takes_ = std::make_shared<Takes>();
  std::shared_ptr<ListBinding<TakeItem>> binding_ = std::make_shared<ListBinding<TakeItem>>();
  engine::ListView* list_ = nullptr;
  std::vector<std::string> toggled_;
  std::vector<std::string> edits_;
};

TEST_F(ListViewBindingTest, RowsShowTheirRecordsAndFollowChangesMadeInCode) {
  ASSERT_EQ(list_->itemCount(), 3);
  EXPECT_EQ(Row(1).Q<engine::Label>()->text(), "run");
  EXPECT_FALSE(ToggleOf(1).value());
  (*takes_)[1]->on = true;
  (*takes_)[2]->name = "leap";
  PlayerLoop::RunFrame(kFrame);
  EXPECT_TRUE(ToggleOf(1).value());
  EXPECT_TRUE(Row(1).Q({}, UiTexts::kListRowFlagTargetClass)->ClassListContains(UiTexts::kListRowFlagOnClass));
  EXPECT_EQ(Row(2).Q<engine::Label>()->text(), "leap");
  // The last records deleted: no rows and no selection.
  list_->SetSelection(0);
  takes_->clear();
  PlayerLoop::RunFrame(kFrame);
  EXPECT_EQ(list_->itemCount(), 0);
  EXPECT_EQ(list_->selectedIndex(), -1);
}

TEST_F(ListViewBindingTest, TheSelectionFollowsItsRecordsWhenOthersComeOrGo) {
  list_->selectionType = engine::SelectionType::Multiple;
  takes_->push_back(std::make_shared<TakeItem>(TakeItem{"crawl", false}));
  PlayerLoop::RunFrame(kFrame);
  list_->SetSelection(std::vector<int>{0, 2});  // walk, jump
  PlayerLoop::RunFrame(kFrame);
  // "run" goes: walk and jump are now rows 0 and 1, and they stay the selected ones.
  takes_->erase(takes_->begin() + 1);
  PlayerLoop::RunFrame(kFrame);
  EXPECT_EQ(list_->selectedIndices(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(Row(1).ClassListContains("list-view__item--selected"));
  EXPECT_FALSE(Row(2).ClassListContains("list-view__item--selected"));
  // A record put in front moves the selection down with its records.
  takes_->insert(takes_->begin(), std::make_shared<TakeItem>(TakeItem{"sit", false}));
  PlayerLoop::RunFrame(kFrame);
  EXPECT_EQ(list_->selectedIndices(), (std::vector<int>{1, 2}));
  // A selected record that goes leaves the selection; nothing else is picked in its place.
  takes_->erase(takes_->begin() + 1);  // walk
  PlayerLoop::RunFrame(kFrame);
  EXPECT_EQ(list_->selectedIndices(), (std::vector<int>{1}));
  EXPECT_EQ(Row(1).Q<engine::Label>()->text(), "jump");
  // A selection made among today's records stays as it was made.
  list_->SetSelection(std::vector<int>{0, 2});
  takes_->push_back(std::make_shared<TakeItem>(TakeItem{"roll", false}));
  PlayerLoop::RunFrame(kFrame);
  EXPECT_EQ(list_->selectedIndices(), (std::vector<int>{0, 2}));
}

TEST_F(ListViewBindingTest, DoubleClickOnARowTogglesOnceAndNoEditFollows) {
  // The row is selected and was clicked before, so the double click's first click would start
  // a slow-click edit: the second click cancels it (here both clicks reach the UI in one frame,
  // at one engine time).
  ClickRow(0);
  Wait(0.5);
  ASSERT_EQ(list_->selectedIndex(), 0);
  engine::Input::Source().SetMousePosition(engine::Vector3(NameOf(0).x, 1080 - NameOf(0).y, 0));
  for (int click = 0; click < 2; ++click) {
    engine::Input::Source().SetMouseButton(0, true);
    engine::Input::Source().SetMouseButton(0, false);
  }
  PlayerLoop::RunFrame(kFrame);
  EXPECT_EQ(toggled_, (std::vector<std::string>{"walk"}));
  Wait(1.0);
  EXPECT_TRUE(edits_.empty());
  EXPECT_TRUE(ToggleOf(0).value());  // the record changed, the row follows
}

TEST_F(ListViewBindingTest, SlowSecondClickOnTheSelectedRowEditsItUnlessTheRowWentAway) {
  ClickRow(1);
  Wait(0.5);
  ClickRow(1);  // selected, clicked 0.5 s before: an edit 0.3 s later
  Wait(0.2);
  EXPECT_TRUE(edits_.empty());
  Wait(0.2);
  EXPECT_EQ(edits_, (std::vector<std::string>{"run"}));
  // The same, but the list hides the row meanwhile: no edit.
  Wait(0.5);
  ClickRow(1);
  Row(1).style().SetDisplay(engine::DisplayStyle::None);
  Wait(0.5);
  EXPECT_EQ(edits_.size(), 1u);
  Row(1).style().SetDisplay(engine::DisplayStyle::Flex);
  // A toggle click and then the name within 0.3 s: the toggle cleared the last clicked row.
  Wait(0.5);
  ClickAt(ToggleOf(1).worldBound().center());
  Wait(0.1);
  ClickRow(1);
  Wait(0.5);
  EXPECT_EQ(edits_.size(), 1u);
}

TEST_F(ListViewBindingTest, OnlyThePrimaryButtonSelectsTogglesOrEditsARow) {
  const auto pressTwice = [this](int row, int button) {
    engine::Input::Source().SetMousePosition(engine::Vector3(NameOf(row).x, 1080 - NameOf(row).y, 0));
    for (int click = 0; click < 2; ++click) {
      engine::Input::Source().SetMouseButton(button, true);
      engine::Input::Source().SetMouseButton(button, false);
    }
    PlayerLoop::RunFrame(kFrame);
    menukit::MenuView::DismissCurrent();
  };
  // Row 1 selected and clicked before: a second primary click would start an edit.
  ClickRow(1);
  Wait(0.5);
  for (int button : {1, 2}) {
    ClickAt(NameOf(1), button);  // as a slow second primary click would edit row 1
    menukit::MenuView::DismissCurrent();
    Wait(0.5);
    pressTwice(0, button);  // as a primary double click would select and toggle row 0
    Wait(0.5);
    EXPECT_EQ(list_->selectedIndex(), 1) << "button " << button;
    EXPECT_TRUE(toggled_.empty()) << "button " << button;
    EXPECT_TRUE(edits_.empty()) << "button " << button;
  }
  pressTwice(0, 0);
  EXPECT_EQ(list_->selectedIndex(), 0);
  EXPECT_EQ(toggled_, (std::vector<std::string>{"walk"}));
}

TEST_F(ListViewBindingTest, ToggleChangesGoThroughTheBindingAndTheRecordDecidesTheToggle) {
  ClickAt(ToggleOf(2).worldBound().center());
  EXPECT_EQ(toggled_, (std::vector<std::string>{"jump"}));
  EXPECT_TRUE(ToggleOf(2).value());
  EXPECT_EQ(list_->selectedIndex(), -1);  // a toggle click is not a row click
  // A binding that keeps the record as it is: the toggle snaps back.
  binding_->ItemToggled = [](engine::VisualElement&, TakeItem&) {};
  Wait(0.5);
  ClickAt(ToggleOf(0).worldBound().center());
  EXPECT_FALSE(ToggleOf(0).value());
}

TEST_F(ListViewBindingTest, RowMenuHasTheExtensionsThenEditAndTheSelectionCommand) {
  int commands = 0;
  binding_->MenuExtender = [](engine::DropdownMenu& menu) { menu.AppendAction("Export", [] {}); };
  binding_->SelectionCommand = [&] { ++commands; };
  binding_->SelectionCommandApplies = [](const TakeItem& take) { return take.name != "run"; };
  auto entries = [] {
    std::vector<std::string> names;
    for (const auto& e : menukit::MenuView::Current()->entries()) names.push_back(e.item.isSeparator ? "-" : e.item.name);
    return names;
  };
  ClickRow(0);
  Wait(0.5);
  ClickAt(NameOf(0), 1);
  ASSERT_NE(menukit::MenuView::Current(), nullptr);
  EXPECT_EQ(entries(), (std::vector<std::string>{"Export", "-", std::string(UiTexts::kListMenuEdit),
                                                 std::string(UiTexts::kListMenuSelectionCommand)}));
  ClickAt(menukit::MenuView::Current()->entries()[3].row->worldBound().center());
  EXPECT_EQ(commands, 1);
  // With "run" selected the command does not apply; without a selection there is no edit.
  ClickRow(1);
  Wait(0.5);
  ClickAt(NameOf(1), 1);
  EXPECT_EQ(entries(), (std::vector<std::string>{"Export", "-", std::string(UiTexts::kListMenuEdit)}));
  menukit::MenuView::DismissCurrent();
  list_->SetSelection(-1);
  ClickAt(NameOf(2), 1);
  EXPECT_EQ(entries(), (std::vector<std::string>{"Export"}));
}

// Trailing entries follow the built-in ones under a separator of their own, so Rename and the
// selection command keep their places; a trailer that adds nothing leaves the menu as it was.
TEST_F(ListViewBindingTest, TrailingEntriesFollowTheBuiltInOnes) {
  int trailed = 0;
  bool offer = true;
  binding_->MenuExtender = [](engine::DropdownMenu& menu) { menu.AppendAction("Export", [] {}); };
  binding_->MenuTrailer = [&](engine::DropdownMenu& menu) {
    if (offer) menu.AppendAction("Open elsewhere", [&] { ++trailed; });
  };
  auto entries = [] {
    std::vector<std::string> names;
    for (const auto& e : menukit::MenuView::Current()->entries()) names.push_back(e.item.isSeparator ? "-" : e.item.name);
    return names;
  };
  ClickRow(0);
  Wait(0.5);
  ClickAt(NameOf(0), 1);
  ASSERT_NE(menukit::MenuView::Current(), nullptr);
  EXPECT_EQ(entries(), (std::vector<std::string>{"Export", "-", std::string(UiTexts::kListMenuEdit),
                                                 std::string(UiTexts::kListMenuSelectionCommand), "-",
                                                 "Open elsewhere"}));
  ClickAt(menukit::MenuView::Current()->entries()[5].row->worldBound().center());
  EXPECT_EQ(trailed, 1);
  offer = false;
  ClickAt(NameOf(0), 1);
  ASSERT_NE(menukit::MenuView::Current(), nullptr);
  EXPECT_EQ(entries(), (std::vector<std::string>{"Export", "-", std::string(UiTexts::kListMenuEdit),
                                                 std::string(UiTexts::kListMenuSelectionCommand)}));
}

}  // namespace
}  // namespace appweave
