/*
 * Exercises the TweenUtilUi helpers and the WaitForAnyClick object: drawn buttons, screen and
 * canvas geometry, click listeners, in-place text editing, hiding on an outside click, toggle
 * binding and sibling visibility. The fixture gives every test a fresh player loop and GUI plus a
 * host component that runs the coroutines under test. A coroutine takes its first step inside
 * StartCoroutine and later steps when a test runs a frame. The tests therefore write input or
 * model state, run a frame and then check, and that order matters.
 */
#include "app/foundation/TweenUtilUi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/foundation/WaitForAnyClick.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/gui/EventSystem.h"
#include "platform/engine/gui/GUI.h"
#include "platform/engine/gui/Graphic.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/base/Screen.h"

namespace appweave {
namespace {

using engine::canvas::Button;
using engine::Color;
using engine::GameObject;
using engine::Ref;

// Empty component that exists so that StartCoroutine has an object to run on.
class Host : public engine::MonoBehaviour {};

constexpr double kFrame = 1.0 / 60.0;

class TweenUtilUiTest : public ::testing::Test {
 protected:
  // The resets come first and the host is created after them, so that it belongs to the loop the
  // test will run. TearDown repeats the resets to keep queued clicks, drawn commands and
  // coroutines from reaching a later test.
  void SetUp() override {
    engine::PlayerLoop::Reset();
    engine::GUI::Reset();
    host = GameObject::Create("host")->AddComponent<Host>();
  }
  void TearDown() override {
    engine::PlayerLoop::Reset();
    engine::GUI::Reset();
  }

  static void Frame() { engine::PlayerLoop::RunFrame(kFrame); }
  // One frame in which mouse button 0 goes down at (x, y), then one in which it goes up.
  static void ClickAt(float x, float y) {
    // Position and button are both written before the frame runs, so the frame that sees the press
    // also sees where it happened.
    engine::Input::Source().SetMousePosition({x, y, 0});
    engine::Input::Source().SetMouseButton(0, true);
    Frame();
    engine::Input::Source().SetMouseButton(0, false);
  }
  // Builds a rectangle that pointer tests can hit, the Graphic being what UI raycasts look for.
  // The parent is attached first, without keeping the world position, so the rect set afterwards
  // is read in the parent's space.
  static Ref<GameObject> Element(const std::string& name, engine::Rect r,
                                 const Ref<GameObject>& parent = Ref<GameObject>()) {
    auto go = GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent->transform(), false);
    go->AddComponent<engine::RectTransform>()->SetRect(r);
    go->AddComponent<engine::Graphic>();
    return go;
  }
  // These buttons have no rect or graphic: tests fire them with Press() and never through the
  // pointer.
  static Ref<Button> MakeButton(const std::string& name) {
    return GameObject::Create(name)->AddComponent<Button>();
  }

  Ref<Host> host;
};

TEST_F(TweenUtilUiTest, ColoredButtonDrawsInItsColoursAndLeavesWhite) {
  // Blue is set beforehand to show that ColoredButton leaves white behind instead of restoring the
  // colour it found.
  engine::GUI::SetBackgroundColor(Color::blue);
  // One click is queued for the label "Go", so the first button returns true and "Stop", which has
  // none, returns false.
  engine::GUI::QueueClick("Go");
  EXPECT_TRUE(TweenUtilUi::ColoredButton("Go", Color::red, Color::yellow, 120, 30));
  EXPECT_EQ(engine::GUI::backgroundColor(), Color::white);
  TweenUtilUi::SetGuiBackground(Color::green);
  EXPECT_FALSE(TweenUtilUi::ColoredButton("Stop", Color::black, Color::white));
  EXPECT_EQ(engine::GUI::backgroundColor(), Color::white);

  // Each command keeps the background in force when it was drawn, so the first still reads red
  // although the GUI colour has gone back to white.
  const auto& cmds = engine::GUI::Commands();
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[0].backgroundColor, Color::red);
  EXPECT_EQ(cmds[0].style.normal.textColor, Color::yellow);
  EXPECT_EQ(cmds[0].style.alignment, engine::TextAnchor::MiddleCenter);
  EXPECT_EQ(cmds[0].style.name, "button");
  // The size arguments 120 and 30 become a fixed width and a fixed height, in that order. The
  // second call passed no size and so must carry no layout options at all.
  ASSERT_EQ(cmds[0].options.size(), 2u);
  EXPECT_EQ(cmds[0].options[0].kind, engine::GUILayoutOption::Kind::FixedWidth);
  EXPECT_EQ(cmds[0].options[0].value, 120);
  EXPECT_EQ(cmds[0].options[1].kind, engine::GUILayoutOption::Kind::FixedHeight);
  EXPECT_TRUE(cmds[1].options.empty());
  // The skin's own style is not changed by the coloured copy.
  EXPECT_NE(engine::GUI::skin().GetStyle("button").normal.textColor, Color::white);

  // Red goes in first so that the white read afterwards can only come from the reset.
  TweenUtilUi::SetGuiBackground(Color::red);
  TweenUtilUi::ResetGuiBackground();
  EXPECT_EQ(engine::GUI::backgroundColor(), Color::white);
  const engine::GUIStyle style = TweenUtilUi::CreateTextStyle(Color::cyan);
  EXPECT_EQ(style.normal.textColor, Color::cyan);
  EXPECT_EQ(style.hover.textColor, Color::cyan);
}

TEST_F(TweenUtilUiTest, ScreenAndCanvasGeometry) {
  engine::Screen::SetResolution(800, 600);
  EXPECT_EQ(TweenUtilUi::NormalizedToScreenRect(0, 0, 1, 1), engine::Rect(0, 0, 800, 600));
  // Fractions scale by the 800 by 600 screen: x 0.5 * 800 = 400, y 0.25 * 600 = 150, width 0.25 *
  // 800 = 200, height 0.5 * 600 = 300.
  EXPECT_EQ(TweenUtilUi::NormalizedToScreenRect(0.5f, 0.25f, 0.25f, 0.5f),
            engine::Rect(400, 150, 200, 300));

  engine::LogCapture capture;
  // A missing rect transform yields an empty list and one logged error, not an exception.
  EXPECT_TRUE(TweenUtilUi::GetWorldCornersChecked(Ref<engine::RectTransform>()).empty());
  EXPECT_EQ(capture.Count(engine::LogType::Error), 1u);

  // The canvas rect spans -50 to 50 and -20 to 20 around its own origin, which is then moved to
  // (400, 300). The expected values below are offsets from that point.
  auto canvas = Element("canvas", engine::Rect(-50, -20, 100, 40));
  canvas->transform()->SetPosition({400, 300, 0});
  auto panel = Element("panel", engine::Rect(0, 0, 10, 10), canvas);
  const auto corners = TweenUtilUi::GetWorldCorners(panel->GetComponent<engine::RectTransform>());
  ASSERT_EQ(corners.size(), 4u);
  // Corner 2 is the one at maximum x and y: the panel's (10, 10) plus the canvas origin (400,
  // 300).
  EXPECT_EQ(corners[2], engine::Vector3(410, 310, 0));

  // The screen point becomes an offset from the canvas origin: 420 - 400 = 20 and 290 - 300 = -10.
  TweenUtilUi::PlaceAtScreenPoint(panel->GetComponent<engine::RectTransform>(), {420, 290});
  EXPECT_EQ(panel->GetComponent<engine::RectTransform>()->anchoredPosition(),
            engine::Vector2(20, -10));
  // The parent's maximum corner is (-50 + 100, -20 + 40) = (50, 20) in its own space.
  TweenUtilUi::AnchorToParentMax(panel->GetComponent<engine::RectTransform>());
  EXPECT_EQ(panel->GetComponent<engine::RectTransform>()->anchoredPosition(),
            engine::Vector2(50, 20));
}

TEST_F(TweenUtilUiTest, ListenersOnceAndOnly) {
  const Ref<Button> button = MakeButton("ok");
  int first = 0, second = 0;
  // The second call must drop the listener of the first, so one press counts for `second` alone.
  TweenUtilUi::SetOnlyListener(button->onClick(), [&] { ++first; });
  TweenUtilUi::SetOnlyListener(button->onClick(), [&] { ++second; });
  button->Press();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(button->onClick().GetListenerCount(), 1u);

  // ListenOnce adds its listener beside the existing one and hands back a shared cell that turns
  // true at the click.
  const auto cell = TweenUtilUi::ListenOnce(button);
  EXPECT_FALSE(cell->Value);
  EXPECT_EQ(button->onClick().GetListenerCount(), 2u);
  button->Press();
  EXPECT_TRUE(cell->Value);
  EXPECT_EQ(button->onClick().GetListenerCount(), 1u);  // it removed itself
  button->Press();
  // The permanent listener has heard all three presses, the one-shot listener just the middle one.
  EXPECT_EQ(second, 3);

  auto toggle = GameObject::Create("t")->AddComponent<engine::canvas::Toggle>();
  bool seen = false;
  TweenUtilUi::SetOnlyListener(toggle->onValueChanged(), [&](bool v) { seen = v; });
  toggle->SetIsOn(true);
  EXPECT_TRUE(seen);
}

TEST_F(TweenUtilUiTest, WaitingForClicks) {
  const Ref<Button> a = MakeButton("a"), b = MakeButton("b"), c = MakeButton("c");
  b->Press();  // a click before the routine listens does not count
  // The routine subscribes during its start, so the press further down counts. Its end is checked
  // after a frame, when it has had a chance to resume.
  const engine::Coroutine wait = host->StartCoroutine(TweenUtilUi::WaitForClick(b));
  Frame();
  EXPECT_FALSE(wait.IsFinished());
  b->Press();
  Frame();
  EXPECT_TRUE(wait.IsFinished());

  // This object listens from construction and is polled directly, with no coroutine or frame in
  // between.
  WaitForAnyClick any({a, b, c});
  EXPECT_TRUE(any.keepWaiting());
  EXPECT_FALSE(any.Clicked().first);
  c->Press();
  b->Press();
  EXPECT_FALSE(any.keepWaiting());
  EXPECT_EQ(any.Clicked().first, b);  // first in the given order, not first clicked
  // The same button given twice and a missing button are both refused by the constructor, each
  // with its own exception type.
  EXPECT_THROW(WaitForAnyClick({a, a}), engine::ArgumentException);
  EXPECT_THROW(WaitForAnyClick({Ref<Button>()}), engine::NullReferenceException);
}

TEST_F(TweenUtilUiTest, ClickToEditSwapsButtonAndField) {
  const Ref<Button> button = MakeButton("name");
  const auto field = GameObject::Create("field")->AddComponent<engine::TMP_InputField>();
  std::vector<std::string> commits;
  // Set-up alone must show the button and hide the field; from then on exactly one of the two is
  // active.
  TweenUtilUi::ClickToEdit(button, field, "Take 1", [&](const std::string& s) { commits.push_back(s); });
  EXPECT_TRUE(button->gameObject()->activeSelf());
  EXPECT_FALSE(field->gameObject()->activeSelf());

  button->Press();
  EXPECT_FALSE(button->gameObject()->activeSelf());
  EXPECT_TRUE(field->gameObject()->activeSelf());
  EXPECT_EQ(field->text(), "Take 1");
  EXPECT_TRUE(field->isFocused());
  EXPECT_TRUE(field->IsSelected());

  field->SetText("Warm-up");
  field->EndEdit();
  // A single entry shows that SetText does not commit by itself and that EndEdit commits once.
  EXPECT_EQ(commits, (std::vector<std::string>{"Warm-up"}));
  EXPECT_TRUE(button->gameObject()->activeSelf());
  EXPECT_FALSE(field->gameObject()->activeSelf());
  button->Press();  // editing starts again from the text given at set-up
  EXPECT_EQ(field->text(), "Take 1");
}

TEST_F(TweenUtilUiTest, HideOnClickOutside) {
  // Hit-testing goes through an event system, so one has to exist before the first click. The
  // panel covers 0 to 100 on both axes, its child 10 to 30 within it, and the other element starts
  // at x = 200.
  GameObject::Create("events")->AddComponent<engine::EventSystem>();
  auto panel = Element("panel", engine::Rect(0, 0, 100, 100));
  auto child = Element("child", engine::Rect(10, 10, 20, 20), panel);
  auto other = Element("other", engine::Rect(200, 0, 50, 50));

  const engine::Coroutine watch = host->StartCoroutine(TweenUtilUi::HideOnClickOutside(panel->transform()));
  // Clicks on a descendant count as inside, so neither this one nor the next may hide the panel.
  ClickAt(15, 15);  // on the panel's child
  ClickAt(50, 50);  // on the panel itself
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_FALSE(watch.IsFinished());
  ClickAt(220, 20);  // on another element
  EXPECT_FALSE(panel->activeSelf());
  // The panel is already hidden in the frame of the click; one more frame runs before the routine
  // is expected to have finished.
  Frame();
  EXPECT_TRUE(watch.IsFinished());

  // Started in the frame of a click on empty space: hidden at the first step.
  panel->SetActive(true);
  // No element covers (500, 500), and button 1 is used to show that not just button 0 counts. The
  // frame runs before the routine starts, so its first step already finds the press.
  engine::Input::Source().SetMousePosition({500, 500, 0});
  engine::Input::Source().SetMouseButton(1, true);
  engine::PlayerLoop::RunFrame(kFrame);
  host->StartCoroutine(TweenUtilUi::HideOnClickOutside(panel->transform()));
  EXPECT_FALSE(panel->activeSelf());
  engine::Input::Source().SetMouseButton(1, false);
  (void)child;

  // No UI hit: the object under the pointer is missing.
  EXPECT_FALSE(TweenUtilUi::GetUiObjectUnderPointer());
  engine::Input::Source().SetMousePosition({220, 20, 0});
  // The pointer has only been moved in the input source; the frame lets the engine take up the new
  // position before the query.
  Frame();
  EXPECT_EQ(TweenUtilUi::GetUiObjectUnderPointer(), other);
}

TEST_F(TweenUtilUiTest, BindToggleFollowsTheGetter) {
  auto toggle = GameObject::Create("t")->AddComponent<engine::canvas::Toggle>();
  bool model = false;
  // Records every setter call in order, so an unwanted notification shows up as an extra entry.
  std::vector<bool> sets;
  host->StartCoroutine(TweenUtilUi::BindToggle(
      toggle, [&] { return model; }, [&](bool v) { sets.push_back(v); }));
  EXPECT_FALSE(toggle->isOn());
  EXPECT_TRUE(sets.empty());  // no change, no notification
  model = true;
  EXPECT_FALSE(toggle->isOn());  // not before the routine resumes
  Frame();
  EXPECT_TRUE(toggle->isOn());
  // A change that comes from the getter goes through the toggle's own event, so the setter hears
  // that too.
  EXPECT_EQ(sets, (std::vector<bool>{true}));
  toggle->SetIsOn(false);  // the user flips it: the setter hears
  EXPECT_EQ(sets, (std::vector<bool>{true, false}));
  // The getter still returns true while the toggle is off. No third entry may appear, because the
  // binding reacts to changes of the getter and not to a mere difference from it.
  Frame();
  Frame();
  EXPECT_EQ(sets.size(), 2u);
}

TEST_F(TweenUtilUiTest, ChildrenAndSiblings) {
  auto root = GameObject::Create("root");
  std::vector<Ref<engine::Transform>> kids;
  for (const char* name : {"a", "b", "c"}) {
    auto go = GameObject::Create(name);
    go->transform()->SetParent(root->transform(), false);
    kids.push_back(go->transform());
  }
  // Children are expected in sibling order, which here is the order of attachment.
  EXPECT_EQ(TweenUtilUi::GetChildren(root->transform()), kids);
  TweenUtilUi::ShowOnlyAmongSiblings(kids[1]);
  EXPECT_FALSE(kids[0]->gameObject()->activeSelf());
  EXPECT_TRUE(kids[1]->gameObject()->activeSelf());
  EXPECT_FALSE(kids[2]->gameObject()->activeSelf());

  auto lone = GameObject::Create("lone");
  auto only = GameObject::Create("only");
  only->transform()->SetParent(lone->transform(), false);
  // The only child starts inactive, so the helper has to switch it on even with no sibling to
  // hide, and must leave the parent active.
  only->SetActive(false);
  TweenUtilUi::ShowOnlyAmongSiblings(only->transform());
  EXPECT_TRUE(only->activeSelf());
  EXPECT_TRUE(lone->activeSelf());
  // An object without a parent has no siblings to go through, and the call throws.
  EXPECT_THROW(TweenUtilUi::ShowOnlyAmongSiblings(lone->transform()), engine::NullReferenceException);
}

}  // namespace
}  // namespace appweave
