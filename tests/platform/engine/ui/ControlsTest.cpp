/*
 * Checks the controls by acting on them as a user would and reading back their values, selection
 * and callbacks. The fixture owns one 400 by 300 panel, and tests add named elements to it because
 * UiScriptDriver finds its targets by name. Input goes in through UiScriptDriver or
 * Input::Source(), and a frame is run through PlayerLoop before its effect is checked. Tests that
 * read positions lay the panel out first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/DropdownMenu.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/NumberFields.h"
#include "platform/engine/ui/DropdownField.h"
#include "platform/engine/ui/Foldout.h"
#include "platform/engine/ui/ProgressBar.h"
#include "platform/engine/ui/RadioButtonGroup.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/TextField.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/engine/ui/UiScriptDriver.h"
#include "tests/platform/engine/ui/UiTestSupport.h"

namespace engine {
namespace {

class ControlsTest : public ::testing::Test {
 protected:
  // The player loop is reached through static calls, so it is reset before and after each test to
  // keep one test's state out of the next.
  void SetUp() override {
    PlayerLoop::Reset();
    panel.SetScreenSize(400, 300);
  }
  void TearDown() override { PlayerLoop::Reset(); }
  template <class T>
  T& Add(std::shared_ptr<T> e, const char* name, std::string_view css = {}) {
    // Name and style are set before the element joins the tree. The tree has to keep the element
    // alive: the caller's shared pointer is a temporary, and the returned reference is all the
    // test holds.
    e->SetName(name);
    if (!css.empty()) test_support::SetInline(*e, css);
    panel.visualTree().Add(e);
    return *e;
  }
  Panel panel;
};

TEST_F(ControlsTest, ButtonToggleAndScriptedClicks) {
  int clicks = 0;
  Add(std::make_shared<Button>([&] { ++clicks; }), "ok", "height: 20px").SetText("OK");
  auto& toggle = Add(std::make_shared<Toggle>("Loud"), "loud", "height: 20px");
  std::vector<bool> changes;
  toggle.RegisterValueChangedCallback([&](ChangeEvent<bool>& e) { changes.push_back(e.newValue); });
  ASSERT_TRUE(UiScriptDriver::Click("ok"));
  ASSERT_TRUE(UiScriptDriver::Click("loud"));
  EXPECT_FALSE(UiScriptDriver::Click("missing"));
  PlayerLoop::RunFrame(0.016);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(changes, std::vector<bool>{true});
  EXPECT_EQ(toggle.pseudoStates() & kPseudoChecked, kPseudoChecked);
  toggle.SetValueWithoutNotify(false);
  EXPECT_EQ(changes.size(), 1u);
  // Return on the focused button clicks it.
  panel.SetFocus(panel.visualTree().Q("ok"));
  UiScriptDriver::Key(KeyCode::Return);
  PlayerLoop::RunFrame(0.016);
  EXPECT_EQ(clicks, 2);
}

TEST_F(ControlsTest, SliderClampsAndFollowsADrag) {
  auto& slider = Add(std::make_shared<Slider>(0.0f, 10.0f), "s", "width: 100px; height: 20px");
  // Absolute, so it takes no room in the column beside the slider. Its left edge at 300px lies
  // well past the slider's 100px.
  Add(std::make_shared<VisualElement>(), "far", "position: absolute; left: 300px; top: 0; width: 10px; height: 10px");
  slider.SetValue(42);
  EXPECT_EQ(slider.value(), 10.0f);
  slider.SetValue(-1);
  EXPECT_EQ(slider.value(), 0.0f);
  slider.SetHighValue(-5);  // reversed range still clamps
  slider.SetValue(-9);
  EXPECT_EQ(slider.value(), -5.0f);
  slider.SetHighValue(10);
  // Starts at the middle so that the drag has to move the value to reach 10.
  slider.SetValue(5);
  ASSERT_TRUE(UiScriptDriver::Drag("s", "far"));  // dragged past the end: captured, clamped
  PlayerLoop::RunFrame(0.016);
  EXPECT_EQ(slider.value(), 10.0f);
}

TEST_F(ControlsTest, TextFieldsTypeEditMaskAndCommit) {
  auto& field = Add(std::make_shared<TextField>(), "name", "height: 20px");
  std::vector<std::string> values;
  field.RegisterValueChangedCallback([&](ChangeEvent<std::string>& e) { values.push_back(e.newValue); });
  UiScriptDriver::Click("name");
  UiScriptDriver::Type("héllo");
  // Typing left "héllo". Backspace takes the "o" and the arrow puts the caret between the two
  // "l"s, which is where the "X" lands: "hélXl".
  UiScriptDriver::Key(KeyCode::Backspace);
  UiScriptDriver::Key(KeyCode::LeftArrow);
  UiScriptDriver::Type("X");
  PlayerLoop::RunFrame(0.016);
  EXPECT_EQ(field.value(), "hélXl");
  // Five typed characters, one Backspace and the "X" make 7; moving the caret changes no text and
  // adds none.
  EXPECT_EQ(values.size(), 7u);  // one per edit
  // SelectRange takes byte offsets, so an end of 2 would fall inside the "é".
  field.SelectRange(0, 3);        // "hé" is three bytes
  EXPECT_EQ(field.edit().selectedText(), "hé");
  field.SetPasswordField(true);
  EXPECT_EQ(field.textInput().displayText(), "*****");
  field.SetMaxLength(5);
  UiScriptDriver::Type("Z");
  PlayerLoop::RunFrame(0.016);
  EXPECT_EQ(field.value(), "ZlXl");  // typing replaced the selection

  auto& number = Add(std::make_shared<FloatField>(), "num", "height: 20px");
  float committed = 0;
  number.RegisterValueChangedCallback([&](ChangeEvent<float>& e) { committed = e.newValue; });
  UiScriptDriver::Click("num");
  UiScriptDriver::Type("2.5");
  UiScriptDriver::Key(KeyCode::Return);
  PlayerLoop::RunFrame(0.016);
  EXPECT_EQ(committed, 2.5f);  // the field showed "0": "02.5" reads as 2.5
  EXPECT_EQ(number.value(), committed);
  // 1e999 is too large for a float. It goes straight into the edit, and the field is then given
  // its own value again, so 2.5 is still the number to return to below.
  number.edit().SetText("1e999");
  number.SetValueWithoutNotify(number.value());
  UiScriptDriver::Click("num");
  UiScriptDriver::Type("abc");
  UiScriptDriver::Key(KeyCode::Return);
  PlayerLoop::RunFrame(0.016);
  EXPECT_EQ(number.value(), committed);  // not a number: reverts
}

// Whoever listens for a number field's focus going away reads the number just typed, however
// the focus left: by Tab to the next field, or by a press on another field.
TEST_F(ControlsTest, ANumberFieldCommitsBeforeItsFocusOutListenersHearTheFocusGo) {
  auto& port = Add(std::make_shared<IntegerField>(), "port", "height: 20px");
  auto& scale = Add(std::make_shared<FloatField>(), "scale", "height: 20px");
  Add(std::make_shared<IntegerField>(), "next", "height: 20px");
  port.SetValueWithoutNotify(11235);
  scale.SetValueWithoutNotify(1.0f);
  int portSeen = 0;
  float scaleSeen = 0.0f;
  // The listener reads the value during the event itself, so the commit has to be done by then;
  // checking the field after the frame would not show the order.
  port.RegisterCallback<FocusOutEvent>([&](FocusOutEvent&) { portSeen = port.value(); });
  scale.RegisterCallback<FocusOutEvent>([&](FocusOutEvent&) { scaleSeen = scale.value(); });
  const struct {
    const char* name;
    bool byTab;
  } ways[] = {{"Tab", true}, {"a press on the next field", false}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    UiScriptDriver::Click("port");
    // With all the text selected, typing replaces the old number; otherwise 9000 would be added to
    // the digits of 11235.
    port.SelectAll();
    // Each pass types its own number, so what the Tab pass left behind, 9000, cannot satisfy the
    // second pass.
    UiScriptDriver::Type(way.byTab ? "9000" : "9100");
    if (way.byTab) UiScriptDriver::Key(KeyCode::Tab);
    else UiScriptDriver::Click("next");
    PlayerLoop::RunFrame(0.016);
    EXPECT_EQ(portSeen, way.byTab ? 9000 : 9100);
    EXPECT_EQ(port.value(), portSeen);

    UiScriptDriver::Click("scale");
    scale.SelectAll();
    UiScriptDriver::Type(way.byTab ? "2.5" : "0.75");
    if (way.byTab) UiScriptDriver::Key(KeyCode::Tab);
    else UiScriptDriver::Click("next");
    PlayerLoop::RunFrame(0.016);
    EXPECT_EQ(scaleSeen, way.byTab ? 2.5f : 0.75f);
  }
}

// Ctrl+A as the window delivers it on a fast and on a slow frame: Ctrl, A and both releases
// within one frame; Ctrl held over frames; and Ctrl going down in one frame with A, its release
// and Ctrl's release in the next (the input's held state then says Ctrl is up). Every way, the
// field selects its whole text, and what is typed next replaces it.
TEST_F(ControlsTest, CtrlASelectsTheWholeTextOfEveryFieldHoweverTheFramesSplitIt) {
  auto& text = Add(std::make_shared<TextField>(), "text", "height: 20px");
  auto& number = Add(std::make_shared<IntegerField>(), "number", "height: 20px");
  text.SetValueWithoutNotify("secret");
  text.SetPasswordField(true);
  number.SetValueWithoutNotify(11235);
  // The frame breaks after each change whose index is listed.
  const auto ctrlA = [](std::vector<int> breaks) {
    const std::pair<KeyCode, bool> changes[] = {
        {KeyCode::LeftControl, true}, {KeyCode::A, true}, {KeyCode::A, false}, {KeyCode::LeftControl, false}};
    for (int i = 0; i < 4; ++i) {
      Input::Source().SetKey(changes[i].first, changes[i].second);
      // An empty list puts all four changes into the last frame; {0, 1, 2} gives each its own; {0}
      // runs one frame with Ctrl alone and one with the other three.
      if (std::find(breaks.begin(), breaks.end(), i) != breaks.end()) PlayerLoop::RunFrame(0.016);
    }
    PlayerLoop::RunFrame(0.016);
  };
  const struct {
    const char* name;
    std::vector<int> breaks;
  } splits[] = {{"one frame", {}}, {"a frame each", {0, 1, 2}}, {"Ctrl, then the rest", {0}}};
  for (const auto& split : splits) {
    SCOPED_TRACE(split.name);
    UiScriptDriver::Click("text");
    PlayerLoop::RunFrame(0.016);
    // A bare caret at the end of the six bytes clears what the previous round selected, so each
    // split has to make the selection itself.
    text.SelectRange(6, 6);
    ctrlA(split.breaks);
    EXPECT_EQ(text.edit().selectedText(), "secret");
    UiScriptDriver::Click("number");
    PlayerLoop::RunFrame(0.016);
    number.SelectRange(5, 5);
    ctrlA(split.breaks);
    EXPECT_EQ(number.edit().selectedText(), "11235");
  }
  // The number field has the focus and its whole text selected from the last round, so "4"
  // replaces 11235 and does not make 112354.
  UiScriptDriver::Type("4");
  UiScriptDriver::Key(KeyCode::Return);
  PlayerLoop::RunFrame(0.016);
  EXPECT_EQ(number.value(), 4);
}

TEST_F(ControlsTest, ListViewRealisesOnlyItsWindow) {
  auto& list = Add(std::make_shared<ListView>(), "list", "height: 100px");
  int made = 0;
  list.makeItem = [&] {
    ++made;
    return std::make_shared<Label>();
  };
  list.bindItem = [](VisualElement& e, int i) { static_cast<Label&>(e).SetText("row " + std::to_string(i)); };
  list.SetFixedItemHeight(20);
  list.SetItemCount(10000);
  panel.UpdateStylesAndLayout();
  PlayerLoop::RunFrame(0.016);
  EXPECT_EQ(list.realisedCount(), 6);  // 100 / 20 + 1
  EXPECT_EQ(made, 6);
  ASSERT_NE(list.GetRootElementForIndex(0), nullptr);
  EXPECT_EQ(list.GetRootElementForIndex(500), nullptr);
  list.ScrollToItem(5000);
  panel.UpdateStylesAndLayout();
  VisualElement* row = list.GetRootElementForIndex(5000);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(static_cast<Label*>(row)->text(), "row 5000");
  // No new rows after the jump: the six existing ones were bound again to the new indices.
  EXPECT_EQ(made, 6);
  int selected = -1;
  list.selectionChanged = [&](int i) { selected = i; };
  const Rect b = row->worldBound();
  // worldBound measures y down from the top and the mouse measures it up from the bottom, hence
  // 300, the panel's height, minus y. The 5px step in from the corner lands inside the row.
  Input::Source().SetMousePosition(Vector3(b.x + 5, 300 - (b.y + 5), 0));
  Input::Source().SetMouseButton(0, true);
  Input::Source().SetMouseButton(0, false);
  PlayerLoop::RunFrame(0.016);
  EXPECT_EQ(selected, 5000);
}

TEST_F(ControlsTest, AMultipleListSelectsWithCtrlAndShiftClicksAndChoosesOnlyOnPlainDoubleClicks) {
  // 200px has room for ten 20px rows, so all eight exist and can be looked up without scrolling.
  auto& list = Add(std::make_shared<ListView>(), "list", "height: 200px");
  list.makeItem = [] { return std::make_shared<Label>(); };
  list.SetFixedItemHeight(20);
  list.SetItemCount(8);
  list.selectionType = SelectionType::Multiple;
  panel.UpdateStylesAndLayout();
  PlayerLoop::RunFrame(0.016);
  std::vector<int> reported;
  list.selectionChanged = [&](int i) { reported.push_back(i); };
  int chosen = -1;
  list.itemChosen = [&](int i) { chosen = i; };
  // A click on row i with the key held (None: no key), far enough apart to be no double click.
  const auto click = [&](int i, KeyCode key, int times = 1) {
    if (key != KeyCode::None) Input::Source().SetKey(key, true);
    // The key is down for a whole frame before the press, so the click sees it as held.
    PlayerLoop::RunFrame(0.016);
    const Rect b = list.GetRootElementForIndex(i)->worldBound();
    for (int k = 0; k < times; ++k) {
      Input::Source().SetMousePosition(Vector3(b.x + 5, 300 - (b.y + 5), 0));
      Input::Source().SetMouseButton(0, true);
      Input::Source().SetMouseButton(0, false);
      PlayerLoop::RunFrame(0.016);
    }
    if (key != KeyCode::None) Input::Source().SetKey(key, false);
    PlayerLoop::RunFrame(0.6);
  };
  click(2, KeyCode::None);
  click(5, KeyCode::LeftControl);
  EXPECT_EQ(list.selectedIndices(), (std::vector<int>{2, 5}));
  click(4, KeyCode::LeftShift);  // from the last Ctrl-clicked row, 5
  EXPECT_EQ(list.selectedIndices(), (std::vector<int>{4, 5}));
  // The anchor is still 5, not the row of the last Shift-click: the range runs from 5 to 7 and 4
  // drops out.
  click(7, KeyCode::LeftShift);
  EXPECT_EQ(list.selectedIndices(), (std::vector<int>{5, 6, 7}));
  click(6, KeyCode::LeftControl);  // removes a selected row
  EXPECT_EQ(list.selectedIndices(), (std::vector<int>{5, 7}));
  // Each change reports the lowest selected row: {2} gives 2, {2, 5} gives 2, {4, 5} gives 4, {5,
  // 6, 7} gives 5 and {5, 7} gives 5.
  EXPECT_EQ(reported, (std::vector<int>{2, 2, 4, 5, 5}));
  EXPECT_TRUE(list.GetRootElementForIndex(7)->ClassListContains("list-view__item--selected"));
  EXPECT_FALSE(list.GetRootElementForIndex(6)->ClassListContains("list-view__item--selected"));
  click(3, KeyCode::LeftControl, 2);
  EXPECT_EQ(chosen, -1);  // a modified double click only selects
  click(1, KeyCode::None, 2);
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(list.selectedIndices(), (std::vector<int>{1}));
  list.SetSelection(std::vector<int>{6, 3, 9, 3});
  EXPECT_EQ(list.selectedIndices(), (std::vector<int>{3, 6}));  // sorted, inside the rows, once each
  // Rows came or went: the indices no longer name the rows picked, so none stays selected (and
  // the change is reported); the same count keeps the selection.
  reported.clear();
  list.SetItemCount(8);
  EXPECT_EQ(list.selectedIndices(), (std::vector<int>{3, 6}));
  // Row 3 still exists among the five, but the whole selection goes, not just 6; -1 reports that
  // nothing is selected.
  list.SetItemCount(5);
  EXPECT_TRUE(list.selectedIndices().empty());
  EXPECT_EQ(reported, (std::vector<int>{-1}));
  EXPECT_FALSE(list.GetRootElementForIndex(3)->ClassListContains("list-view__item--selected"));
  list.SetSelection(std::vector<int>{1, 2});
  list.SetItemCount(9);
  EXPECT_TRUE(list.selectedIndices().empty());
  list.SetSelection(std::vector<int>{3});
  list.selectionType = SelectionType::Single;
  list.SetSelection(std::vector<int>{4, 2});
  EXPECT_EQ(list.selectedIndices(), (std::vector<int>{2}));
}

TEST_F(ControlsTest, DropdownsFoldoutsProgressAndRadioGroups) {
  DropdownMenu menu;
  int chosen = 0;
  menu.AppendAction("A", [&] { chosen = 1; }, DropdownMenu::Status::Checked);
  menu.AppendSeparator();
  menu.AppendAction("B", [&] { chosen = 2; }, DropdownMenu::Status::Disabled);
  // A disabled action does not run and Choose gives false, so chosen is still 0 when "A" sets it
  // to 1.
  EXPECT_FALSE(menu.Choose("B"));
  EXPECT_TRUE(menu.Choose("A"));
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(DropdownMenu::StatusOf(menu.MenuItems()[0]), DropdownMenu::Status::Checked);

  auto& drop = Add(std::make_shared<DropdownField>(), "drop");
  drop.choices = {"low", "high"};
  drop.SetIndex(1);
  EXPECT_EQ(drop.value(), "high");
  // The menu is built from the field's present state: index 1 is checked, and choosing "low" in it
  // writes index 0 back to the field.
  DropdownMenu built = drop.BuildMenu();
  EXPECT_EQ(DropdownMenu::StatusOf(built.MenuItems()[1]), DropdownMenu::Status::Checked);
  built.Choose("low");
  EXPECT_EQ(drop.index(), 0);

  auto& fold = Add(std::make_shared<Foldout>(), "fold");
  auto inside = std::make_shared<VisualElement>();
  fold.Add(inside);
  // Add on the foldout puts the child into the content container, which is what closing hides.
  EXPECT_EQ(inside->parent(), fold.contentContainer());
  fold.SetValue(false);
  EXPECT_EQ(fold.contentContainer()->resolvedStyle().display(), DisplayStyle::None);

  auto& radio = Add(std::make_shared<RadioButtonGroup>(), "radio");
  radio.SetChoices({"a", "b", "c"});
  radio.SetValue(2);
  EXPECT_EQ(radio.value(), 2);
  // Three choices allow 0 to 2; 7 is outside and leaves nothing chosen, -1.
  radio.SetValue(7);
  EXPECT_EQ(radio.value(), -1);

  auto& bar = Add(std::make_shared<ProgressBar>(), "bar", "width: 200px; height: 10px");
  bar.SetValue(25);
  panel.UpdateStylesAndLayout();
  // 25 fills a quarter of the 200px bar. The layout pass above must run first to give the fill its
  // width.
  EXPECT_NEAR(bar.progress().layout().width, 50.0f, 1e-3);
}

}  // namespace
}  // namespace engine
