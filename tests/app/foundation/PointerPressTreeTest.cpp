/*
 * Builds a small menu of objects, lets one frame run so that each PointerPressTree can collect its
 * children, then feeds press and engage events to the nodes by hand. Held is checked against the
 * simulated mouse button in Input::Source while frames of the player loop pass, whereas the
 * Engaged flags are checked straight after the calls that change them. The last test covers
 * PointerFlag in the same way.
 */
#include "app/foundation/PointerPressTree.h"

#include <gtest/gtest.h>

#include <string>

#include "app/foundation/PointerFlag.h"
#include "platform/engine/gui/Button.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace appweave {
namespace {

using engine::GameObject;
using engine::PointerEventData;
using engine::Ref;

constexpr double kFrame = 1.0 / 60.0;

PointerEventData Press(PointerEventData::InputButton button) {
  PointerEventData data;
  data.button = button;
  return data;
}

// menu (tree)
//   itemA (button + tree)
//   itemB (button + tree)
//   label (no selectable)
//   bare  (button, no tree: skipped)
class PointerPressTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The player loop is static and outlives a test, so it is reset on both sides to keep objects
    // and routines of one test out of the next.
    engine::PlayerLoop::Reset();
    menu = GameObject::Create("menu")->AddComponent<PointerPressTree>();
    itemA = Item("itemA", true);
    itemB = Item("itemB", true);
    Item("label", false);
    auto bare = GameObject::Create("bare");
    bare->transform()->SetParent(menu->transform(), false);
    bare->AddComponent<engine::canvas::Button>();
    engine::PlayerLoop::RunFrame(kFrame);  // Start collects the children
  }
  void TearDown() override { engine::PlayerLoop::Reset(); }

  // Every item gets a tree, but a button only on request. The label has the tree without the
  // button and bare the reverse, so the two requirements for being collected are tested apart.
  Ref<PointerPressTree> Item(const std::string& name, bool selectable) {
    auto go = GameObject::Create(name);
    go->transform()->SetParent(menu->transform(), false);
    if (selectable) go->AddComponent<engine::canvas::Button>();
    return go->AddComponent<PointerPressTree>();
  }

  Ref<PointerPressTree> menu, itemA, itemB;
};

TEST_F(PointerPressTreeTest, CollectsTheTreesOfSelectableChildren) {
  ASSERT_EQ(menu->Children.size(), 2u);
  EXPECT_EQ(menu->Children[0], itemA);
  EXPECT_EQ(menu->Children[1], itemB);
  EXPECT_TRUE(itemA->Children.empty());
}

TEST_F(PointerPressTreeTest, HeldLastsUntilThePrimaryButtonIsReleased) {
  itemA->OnPress(Press(PointerEventData::InputButton::Right));
  EXPECT_FALSE(itemA->Held);
  EXPECT_FALSE(menu->AnyHeld());

  engine::Input::Source().SetMouseButton(0, true);
  engine::PlayerLoop::RunFrame(kFrame);
  itemA->OnPress(Press(PointerEventData::InputButton::Left));
  EXPECT_TRUE(itemA->Held);
  EXPECT_TRUE(menu->AnyHeld());
  // AnyHeld looks through the children as well, whereas the menu's own flag stays untouched by a
  // press on an item.
  EXPECT_FALSE(menu->Held);
  engine::PlayerLoop::RunFrames(3, kFrame);  // still down (the pointer may have left the node)
  EXPECT_TRUE(itemA->Held);
  engine::Input::Source().SetMouseButton(0, false);
  engine::PlayerLoop::RunFrame(kFrame);
  EXPECT_FALSE(itemA->Held);
  EXPECT_FALSE(menu->AnyHeld());

  // Two presses before one release: both routines end at that release.
  engine::Input::Source().SetMouseButton(0, true);
  engine::PlayerLoop::RunFrame(kFrame);
  itemB->OnPress(Press(PointerEventData::InputButton::Left));
  engine::PlayerLoop::RunFrame(kFrame);
  // The first press's routine is still waiting here; were it to outlive the release, it could
  // clear the third press below.
  itemB->OnPress(Press(PointerEventData::InputButton::Left));
  engine::PlayerLoop::RunFrame(kFrame);
  EXPECT_TRUE(itemB->Held);
  engine::Input::Source().SetMouseButton(0, false);
  engine::PlayerLoop::RunFrame(kFrame);
  EXPECT_FALSE(itemB->Held);
  engine::Input::Source().SetMouseButton(0, true);
  engine::PlayerLoop::RunFrame(kFrame);
  itemB->OnPress(Press(PointerEventData::InputButton::Left));
  engine::PlayerLoop::RunFrames(2, kFrame);
  EXPECT_TRUE(itemB->Held);  // no stale routine clears a new press early
}

TEST_F(PointerPressTreeTest, EngagedAggregatesOverTheTree) {
  EXPECT_FALSE(menu->AnyEngaged());
  itemB->OnEngage(PointerEventData());
  EXPECT_TRUE(menu->AnyEngaged());
  EXPECT_TRUE(itemB->AnyEngaged());
  EXPECT_FALSE(itemA->AnyEngaged());  // a node without children answers for itself only
  itemB->OnDisengage(PointerEventData());
  EXPECT_FALSE(menu->AnyEngaged());
  // With both items disengaged, the answer now rests on the menu's own flag alone.
  menu->OnEngage(PointerEventData());
  EXPECT_TRUE(menu->AnyEngaged());

  auto flag = GameObject::Create("flag")->AddComponent<PointerFlag>();
  EXPECT_FALSE(flag->Engaged);
  flag->OnEngage(PointerEventData());
  EXPECT_TRUE(flag->Engaged);
  flag->OnDisengage(PointerEventData());
  EXPECT_FALSE(flag->Engaged);
}

}  // namespace
}  // namespace appweave
