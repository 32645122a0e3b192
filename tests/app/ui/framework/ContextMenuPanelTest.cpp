/*
 * Checks where context menus open, how large their list may grow and how a button bound to a list
 * of choices behaves. Input goes into the engine's input source, a frame is run so that it takes
 * effect, and the outcome is read from the shown element's style, its layout or
 * MenuView::Current(). Inline styles can be read as soon as a menu opens, but layout widths need
 * one more frame. The fixture's TearDown dismisses an open menu before it destroys the page.
 */
#include "app/ui/framework/ContextMenuPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/framework/CustomFieldElement.h"
#include "app/ui/framework/FrameworkElements.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/UIDocument.h"
#include "platform/menukit/MenuKitNames.h"
#include "platform/menukit/MenuView.h"
#include "tests/app/ui/framework/ContextMenuTestSupport.h"

namespace appweave {
namespace {

using engine::PlayerLoop;
using engine::Vector2;
using menukit::MenuView;

class ContextMenuPanelTest : public test_support::ContextMenuPageTest {};

TEST_F(ContextMenuPanelTest, MenusGoIntoThePageFramesOverlayPart) {
  // Compares addresses: the host has to be the overlay element itself, since menus are added to it
  // as children.
  EXPECT_EQ(&ContextMenuPanel::GetMenuHost(*panel_), frame_->FrameExtra());
  ASSERT_NE(panel_->Presenter(), nullptr);
  EXPECT_EQ(panel_->Presenter()->host(), frame_->FrameExtra());
  // A component whose document has no page frame cannot host menus: named, not undefined.
  engine::Ref<engine::GameObject> other = engine::GameObject::Create("bare");
  // The bare object never gets a UIDocument; its transform merely serves as the component from
  // which the search starts.
  EXPECT_THROW(ContextMenuPanel::GetMenuHost(*other->transform()), engine::NullReferenceException);
  engine::Object::DestroyImmediate(other);
}

TEST_F(ContextMenuPanelTest, AtTheMouseTheScreenQuadrantChoosesTheAnchor) {
  engine::DropdownMenu menu;
  menu.AppendAction("One", [] {});
  // 1920 x 1080, mouse y up. Exactly on the centre lines counts as the right and the lower half.
  struct Case {
    float x, y;
    int anchor;
  };
  // Anchors 0 and 1 pin the left edge, 2 and 3 the right; even ones pin the top, odd ones the
  // bottom. For {100, 1000} the mouse is near the top left, so Left is 100 and Top is 1080 - 1000
  // = 80. {959, 541} lies one pixel left of and above the centre and flips both choices.
  const Case cases[] = {{100, 1000, 0}, {100, 100, 1}, {1800, 1000, 2}, {1800, 100, 3}, {960, 540, 3}, {959, 541, 0}};
  for (const Case& c : cases) {
    MoveMouse(Vector2(c.x, c.y));
    engine::VisualElement* shown = panel_->OpenAtMouse(menu);
    ASSERT_NE(shown, nullptr);
    const bool left = c.anchor < 2, up = c.anchor == 1 || c.anchor == 3;
    const auto& s = shown->style();
    // Host-local position of the screen point: x, 1080 - y (the overlay fills the screen).
    EXPECT_FLOAT_EQ(s.Get(left ? engine::StyleProperty::Left : engine::StyleProperty::Right).length.value,
                    left ? c.x : 1920 - c.x)
        << c.x << "," << c.y;
    // Bottom needs no flip, because it and the mouse's y both count upwards from the lower edge.
    EXPECT_FLOAT_EQ(s.Get(up ? engine::StyleProperty::Bottom : engine::StyleProperty::Top).length.value,
                    up ? c.y : 1080 - c.y)
        << c.x << "," << c.y;
  }
}

TEST_F(ContextMenuPanelTest, BelowAnElementTheListIsAsWideAsItAndFitsTheRoomBelow) {
  engine::DropdownMenu menu;
  menu.AppendAction("One", [] {});
  menu.AppendSeparator();  // dropped: nothing follows it
  engine::VisualElement* anchor = page_->Q("choice");
  engine::VisualElement* shown = panel_->OpenMenuBelow(menu, *anchor);
  engine::VisualElement* list = shown->Q({}, menukit::kMenuListClass);
  // The list has no computed width until a frame has run the layout.
  PlayerLoop::RunFrame(0.05);
  constexpr float kLayoutTol = 0.01f;
  EXPECT_NEAR(list->layout().width, anchor->layout().width, kLayoutTol);
  const float below = anchor->worldBound().yMax();
  // Panel y runs down, so yMax is the button's lower edge and the rest of the 1080 pixels is the
  // room left.
  EXPECT_FLOAT_EQ(list->style().Get(engine::StyleProperty::MaxHeight).length.value, 1080 - below);
  EXPECT_EQ(MenuView::Current()->entries().size(), 1u);
  // An anchor at the bottom edge: no room, a maximum of 0 rather than a negative one.
  engine::VisualElement* low = page_->Q("bottom");
  shown = panel_->OpenMenuBelow(menu, *low);
  EXPECT_EQ(shown->Q({}, menukit::kMenuListClass)->style().Get(engine::StyleProperty::MaxHeight).length.value, 0.0f);
  // An entry wider than the element widens the list to the entry's whole row: its text is not cut.
  engine::DropdownMenu wide;
  wide.AppendAction("Skeleton packet, every bone with its parent and rest pose", [] {});
  shown = panel_->OpenMenuBelow(wide, *anchor);
  PlayerLoop::RunFrame(0.05);
  // Looked up again, since the old pointer belongs to the menu opened before this one.
  list = shown->Q({}, menukit::kMenuListClass);
  engine::VisualElement& row = *MenuView::Current()->entries()[0].row;
  // The button is styled 180 pixels wide, so the row must exceed 230. This shows that the text
  // really outgrows the button; otherwise the checks below would prove nothing about widening.
  EXPECT_GT(row.layout().width, anchor->layout().width + 50.0f);
  EXPECT_NEAR(list->contentRect().width, row.layout().width, kLayoutTol);
  auto* label = row.Q<engine::Label>();
  ASSERT_NE(label, nullptr);
  // With both modes Undefined the text is measured without a limit, which gives its full unwrapped
  // width. The tolerance absorbs layout rounding.
  EXPECT_GE(label->contentRect().width + kLayoutTol,
            label->MeasureTextSize(label->text(), 0.0f, engine::MeasureMode::Undefined, 0.0f,
                                                                engine::MeasureMode::Undefined).x);
}

TEST_F(ContextMenuPanelTest, ChoiceListShowsTheChoiceAndTheThirdEntryCallsTheSetterWithTwo) {
  int value = 0;
  std::vector<int> set;
  auto* button = page_->Q<engine::Button>("choice");
  // The getter is polled once per frame and the setter runs only on a choice. Both lambdas hold
  // references to locals, so the binding is undone before the test ends.
  const auto undo = panel_->BindChoiceList(*button, "Quality: {0}", {"Low", "Medium", "High"}, [&] { return value; },
                                           [&](int i) {
                                             set.push_back(i);
                                             value = i;
                                           });
  EXPECT_EQ(button->text(), "Quality: Low");  // at once
  // The getter's value is unchanged: the text is not set again.
  button->SetText("changed elsewhere");
  PlayerLoop::RunFrame(0.05);
  EXPECT_EQ(button->text(), "changed elsewhere");

  ClickAt(button->worldBound().center());
  MenuView* view = MenuView::Current();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->entries().size(), 3u);
  ClickAt(view->entries()[2].row->worldBound().center());
  // Comparing the whole vector also proves that the setter ran exactly once.
  EXPECT_EQ(set, (std::vector<int>{2}));
  // Another frame lets the poll see the value 2, whatever its order against the click within the
  // earlier frame.
  PlayerLoop::RunFrame(0.05);
  EXPECT_EQ(button->text(), "Quality: High");

  undo();
  ClickAt(button->worldBound().center());
  // Null here needs two things: the choice above closed its menu, and the unbound button opens no
  // new one.
  EXPECT_EQ(MenuView::Current(), nullptr);
  // An empty format shows the bare label.
  auto* plain = page_->Q<engine::Button>("bottom");
  // The text is set during the call, from the getter's index 1, without running a frame.
  panel_->BindChoiceList(*plain, "", {"A", "B"}, [] { return 1; }, [](int) {});
  EXPECT_EQ(plain->text(), "B");
}

TEST_F(ContextMenuPanelTest, RightClickShowsTheFilledMenuAtThePressAndAnEmptyOneNotAtAll) {
  engine::VisualElement* target = page_->Q("target");
  int chosen = 0;
  target->RegisterCallback<engine::ContextualMenuPopulateEvent>(
      [&](engine::ContextualMenuPopulateEvent& e) { e.menu->AppendAction("Reset", [&] { ++chosen; }); });
  const Vector2 at = target->worldBound().center();
  // Button 1 is the right button; the press raises the populate event on the element under it.
  ClickAt(at, 1);
  MenuView* view = MenuView::Current();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->parent(), frame_->FrameExtra());
  // The click point is already in panel coordinates with y down, so it is compared without a flip.
  EXPECT_FLOAT_EQ(view->style().Get(engine::StyleProperty::Left).length.value, at.x);
  EXPECT_FLOAT_EQ(view->style().Get(engine::StyleProperty::Top).length.value, at.y);
  ClickAt(view->entries()[0].row->worldBound().center());
  EXPECT_EQ(chosen, 1);
  ClickAt(page_->Q("bottom")->worldBound().center(), 1);  // nothing fills a menu there
  // Holds only if choosing "Reset" closed the first menu and the press on the button opened none.
  EXPECT_EQ(MenuView::Current(), nullptr);
}

}  // namespace
}  // namespace appweave
