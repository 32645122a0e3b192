/*
 * Checks how events travel through a small tree, both sent straight to an element and raised from
 * mouse and keyboard input. The fixture nests inner in middle in outer, all from the panel's
 * top-left corner, and lays them out so that a pointer position finds an element. A click goes
 * down from outer to its target and then back up, and the order in which callbacks append to a
 * string shows the path. Tests that use the shared input source fill it first and then run a
 * frame.
 */
#include "platform/engine/ui/EventDispatcher.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/base/LogCapture.h"
#include "platform/engine/input/Input.h"
#include "tests/platform/engine/ui/UiTestSupport.h"

namespace engine {
namespace {

using test_support::Make;

class EventDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerLoop::Reset();
    // The height of 100 is what turns screen y into panel y in these tests: panel y = 100 - screen
    // y.
    panel.SetScreenSize(200, 100);
    outer = Make("outer", "width: 100px; height: 100px");
    middle = Make("middle", "width: 80px; height: 80px");
    inner = Make("inner", "width: 40px; height: 40px");
    middle->Add(inner);
    outer->Add(middle);
    panel.visualTree().Add(outer);
    panel.UpdateStylesAndLayout();
  }
  void TearDown() override { PlayerLoop::Reset(); }

  // Records "<name>:<phase>" for ClickEvent on the three levels, both registrations.
  void Record() {
    for (auto* e : {outer.get(), middle.get(), inner.get()}) {
      e->RegisterCallback<ClickEvent>([this, e](ClickEvent&) { log += e->name() + ":trickle "; }, TrickleDown::TrickleDown);
      e->RegisterCallback<ClickEvent>([this, e](ClickEvent&) { log += e->name() + ":bubble "; });
    }
  }

  Panel panel;
  std::shared_ptr<VisualElement> outer, middle, inner;
  std::string log;
};

TEST_F(EventDispatchTest, TrickleTargetBubbleOrderAndStops) {
  Record();
  auto click = ClickEvent::GetPooled();
  inner->SendEvent(*click);
  EXPECT_EQ(log, "outer:trickle middle:trickle inner:trickle inner:bubble middle:bubble outer:bubble ");

  log.clear();
  middle->RegisterCallback<ClickEvent>([](ClickEvent& e) { e.StopPropagation(); });
  inner->SendEvent(*click);
  // StopPropagation finishes the current element's callbacks, then stops.
  EXPECT_EQ(log, "outer:trickle middle:trickle inner:trickle inner:bubble middle:bubble ");

  log.clear();
  // Registered after the recording callback, so "inner:trickle" is still logged. Unlike
  // StopPropagation it also cuts off the rest of the target itself: "inner:bubble" is missing.
  auto id = inner->RegisterCallback<ClickEvent>([](ClickEvent& e) { e.StopImmediatePropagation(); }, TrickleDown::TrickleDown);
  // The event was stopped in the previous send and still trickles from outer again, so a stop does
  // not outlast its send.
  inner->SendEvent(*click);
  EXPECT_EQ(log, "outer:trickle middle:trickle inner:trickle ");
  inner->UnregisterCallback(id);
}

TEST_F(EventDispatchTest, RemovalDuringDispatchAndThrowingCallbacks) {
  LogCapture capture;
  int laterCalls = 0, onceCalls = 0, outerBubble = 0;
  // Captured by reference, since the id is known only after the callback that uses it has been
  // registered.
  CallbackId later = 0;
  inner->RegisterCallback<ClickEvent>([&](ClickEvent&) {
    // The unregistering comes before the throw, so one callback checks both that removal takes
    // effect at once and that an exception does not end the dispatch.
    inner->UnregisterCallback(later);
    throw std::runtime_error("boom");
  });
  later = inner->RegisterCallback<ClickEvent>([&](ClickEvent&) { ++laterCalls; });
  inner->RegisterCallbackOnce<ClickEvent>([&](ClickEvent&) { ++onceCalls; });
  outer->RegisterCallback<ClickEvent>([&](ClickEvent&) { ++outerBubble; });
  auto click = ClickEvent::GetPooled();
  inner->SendEvent(*click);
  EXPECT_EQ(laterCalls, 0);  // removed before its turn
  EXPECT_EQ(onceCalls, 1);
  EXPECT_EQ(outerBubble, 1);  // the throw was logged and dispatch went on
  EXPECT_TRUE(capture.Contains(LogType::Exception, "boom"));
  inner->SendEvent(*click);
  EXPECT_EQ(onceCalls, 1);

  // Removing middle while the event trickles: middle and inner get no more of it.
  int middleCalls = 0, innerCalls = 0;
  // Runs on the way down, before either element below has had its turn. The fixture's own pointers
  // keep middle and inner alive after the removal.
  outer->RegisterCallback<PointerDownEvent>([&](PointerDownEvent&) { middle->RemoveFromHierarchy(); },
                                            TrickleDown::TrickleDown);
  middle->RegisterCallback<PointerDownEvent>([&](PointerDownEvent&) { ++middleCalls; }, TrickleDown::TrickleDown);
  inner->RegisterCallback<PointerDownEvent>([&](PointerDownEvent&) { ++innerCalls; });
  auto down = PointerDownEvent::GetPooled();
  inner->SendEvent(*down);
  EXPECT_EQ(middleCalls, 0);
  EXPECT_EQ(innerCalls, 0);
}

TEST_F(EventDispatchTest, PointerInputClicksEnterLeaveAndCapture) {
  std::string seen;
  for (auto* e : {outer.get(), middle.get(), inner.get()}) {
    e->RegisterCallback<PointerEnterEvent>([&seen, e](PointerEnterEvent&) { seen += "enter:" + e->name() + " "; });
    e->RegisterCallback<PointerLeaveEvent>([&seen, e](PointerLeaveEvent&) { seen += "leave:" + e->name() + " "; });
  }
  int clickCount = 0, clicks = 0;
  inner->RegisterCallback<ClickEvent>([&](ClickEvent& e) {
    ++clicks;
    clickCount = e.clickCount;
  });
  InputSource& source = Input::Source();
  // Screen y is up: panel (10, 10) is screen (10, 90).
  source.SetMousePosition(Vector3(10, 90, 0));
  // Two presses and releases go in before a single frame, so both clicks fall inside the
  // double-click time and the second arrives with a count of 2.
  source.SetMouseButton(0, true);
  source.SetMouseButton(0, false);
  source.SetMouseButton(0, true);
  source.SetMouseButton(0, false);
  PlayerLoop::RunFrame(0.016);
  EXPECT_EQ(seen, "enter:outer enter:middle enter:inner ");
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(clickCount, 2);
  EXPECT_EQ(Input::mousePosition(), Vector3(10, 90, 0));

  // Drag from inner, captured: moves outside still reach it; the release sends capture-out.
  seen.clear();
  Vector3 lastMove;
  int moves = 0, captureOut = 0;
  inner->RegisterCallback<PointerDownEvent>([&](PointerDownEvent& e) { inner->CapturePointer(e.pointerId); });
  inner->RegisterCallback<PointerMoveEvent>([&](PointerMoveEvent& e) {
    ++moves;
    lastMove = e.position;
  });
  inner->RegisterCallback<PointerCaptureOutEvent>([&](PointerCaptureOutEvent&) { ++captureOut; });
  PlayerLoop::RunFrame(1.0);  // past the double-click window
  source.SetMouseButton(0, true);
  // Panel (150, 80), to the right of outer's 100px, so only the capture can bring the move to
  // inner.
  source.SetMousePosition(Vector3(150, 20, 0));
  PlayerLoop::RunFrame(0.016);
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(lastMove, Vector3(150, 80, 0));
  EXPECT_TRUE(inner->HasPointerCapture(0));
  EXPECT_EQ(seen, "");  // still hovering the captor
  source.SetMouseButton(0, false);
  PlayerLoop::RunFrame(0.016);
  EXPECT_EQ(captureOut, 1);
  EXPECT_FALSE(inner->HasPointerCapture(0));
  EXPECT_EQ(clicks, 3 - 1);  // released outside: no click
}

TEST_F(EventDispatchTest, FocusKeysAndNavigation) {
  inner->focusable = true;
  std::string seen;
  inner->RegisterCallback<FocusInEvent>([&](FocusInEvent&) { seen += "focusin "; });
  inner->RegisterCallback<KeyDownEvent>([&](KeyDownEvent& e) {
    // Typed text arrives with a character and Return without one, which is why the log reads "h i
    // key".
    seen += e.character != 0 ? std::string(1, static_cast<char>(e.character)) + " " : "key ";
  });
  outer->RegisterCallback<NavigationSubmitEvent>([&](NavigationSubmitEvent&) { seen += "submit "; });
  inner->RegisterCallback<FocusOutEvent>([&](FocusOutEvent&) { seen += "focusout "; });
  InputSource& source = Input::Source();
  source.SetMousePosition(Vector3(5, 95, 0));
  source.SetMouseButton(0, true);
  source.SetMouseButton(0, false);
  source.AddText("hi");
  source.PressKey(KeyCode::Return);
  source.ReleaseKey(KeyCode::Return);
  // Panel (150, 5) is outside outer, so pressing there takes the focus from inner. All of this is
  // queued for one frame and has to be handled in the order given.
  source.SetMousePosition(Vector3(150, 95, 0));
  source.SetMouseButton(0, true);
  PlayerLoop::RunFrame(0.016);
  EXPECT_EQ(seen, "focusin h i key submit focusout ");
  EXPECT_EQ(panel.focusedElement(), nullptr);

  // Tab walks the focusable elements in tree order, skipping hidden ones; Shift+Tab goes back.
  source.SetMouseButton(0, false);
  middle->focusable = true;
  auto hidden = test_support::Make("hidden", "display: none");
  hidden->focusable = true;
  outer->Add(hidden);
  auto last = test_support::Make("last");
  last->focusable = true;
  outer->Add(last);
  std::vector<std::string> order;
  // Three elements can take the focus, so the fourth Tab wraps round from last to middle.
  for (int i = 0; i < 4; ++i) {
    source.PressKey(KeyCode::Tab);
    source.ReleaseKey(KeyCode::Tab);
    PlayerLoop::RunFrame(0.016);
    order.push_back(panel.focusedElement()->name());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"middle", "inner", "last", "middle"}));
  // Shift gets a frame of its own before Tab. Going back from middle, the first in order, wraps to
  // last.
  source.PressKey(KeyCode::LeftShift);
  PlayerLoop::RunFrame(0.016);
  source.PressKey(KeyCode::Tab);
  source.ReleaseKey(KeyCode::Tab);
  PlayerLoop::RunFrame(0.016);
  EXPECT_EQ(panel.focusedElement()->name(), "last");
}

TEST_F(EventDispatchTest, OnlyThePrimaryButtonClicksAndTheSecondaryOpensTheContextMenuUpThePath) {
  inner->RegisterCallback<ContextualMenuPopulateEvent>([](ContextualMenuPopulateEvent& e) { e.menu->AppendAction("Copy", [] {}); });
  // The event passes inner before outer and both add to the same menu, so Copy comes before Paste.
  outer->RegisterCallback<ContextualMenuPopulateEvent>([](ContextualMenuPopulateEvent& e) { e.menu->AppendAction("Paste", [] {}); });
  Record();
  std::vector<std::string> shown;
  Vector2 at;
  panel.onContextMenu = [&](DropdownMenu& menu, Vector2 p) {
    for (const auto& item : menu.MenuItems()) shown.push_back(item.name);
    at = p;
  };
  const std::string clicked = "outer:trickle middle:trickle inner:trickle inner:bubble middle:bubble outer:bubble ";
  struct Case {
    int button;
    std::string clicks;
    std::vector<std::string> menu;
  };
  // Button 0 gives clicks and no menu, button 1 a menu and no clicks, button 2 neither.
  const Case cases[] = {
      {0, clicked, {}},
      {1, "", {"Copy", "Paste"}},
      {2, "", {}},
  };
  for (const Case& c : cases) {
    log.clear();
    shown.clear();
    // A place where no menu opens here, so finding it unchanged shows that the handler was not
    // called.
    at = Vector2(-1, -1);
    Input::Source().SetMousePosition(Vector3(5, 95, 0));
    Input::Source().SetMouseButton(c.button, true);
    Input::Source().SetMouseButton(c.button, false);
    PlayerLoop::RunFrame(0.016);
    EXPECT_EQ(log, c.clicks) << "button " << c.button;
    EXPECT_EQ(shown, c.menu) << "button " << c.button;
    EXPECT_EQ(at, c.menu.empty() ? Vector2(-1, -1) : Vector2(5, 5)) << "button " << c.button;
  }
}

TEST_F(EventDispatchTest, WheelGoesToThePickedElement) {
  Vector3 delta;
  // Listens on middle although the pointer is over inner, so the wheel event has to come up from
  // there.
  middle->RegisterCallback<WheelEvent>([&](WheelEvent& e) { delta = e.delta; });
  Input::Source().SetMousePosition(Vector3(5, 95, 0));
  Input::Source().AddScroll(Vector2(0, 2));
  PlayerLoop::RunFrame(0.016);
  // A scroll of +2 arrives as -2, since panel y runs the other way.
  EXPECT_EQ(delta, Vector3(0, -2, 0));
}

}  // namespace
}  // namespace engine
