// Input across panels: the page panel below with a switch, a panel above it with an overlay
// (a header over the switch, or a cover over the whole window). A press reaches only the panel on
// top under the pointer; keys reach only the focused element, wherever its panel lies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/input/Input.h"
#include "tests/platform/engine/ui/UiTestSupport.h"

namespace engine {
namespace {

using test_support::Make;

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// Screen pixels are counted up from the bottom edge; the tests speak in panel points (y down).
Vector3 Screen(float x, float y) { return Vector3(x, static_cast<float>(kHeight) - y, 0); }

InputChange Move(float x, float y) {
  InputChange change;
  change.kind = InputChange::Kind::MouseMove;
  change.position = Screen(x, y);
  return change;
}

InputChange Button(float x, float y, bool down, int button = 0) {
  InputChange change;
  change.kind = InputChange::Kind::Key;
  change.key = static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
  change.down = down;
  change.position = Screen(x, y);
  return change;
}

InputChange Wheel(float x, float y, float notches) {
  InputChange change;
  change.kind = InputChange::Kind::Scroll;
  change.scroll = Vector2(0, notches);
  change.position = Screen(x, y);
  return change;
}

InputChange Text(char32_t character) {
  InputChange change;
  change.kind = InputChange::Kind::Text;
  change.character = character;
  return change;
}

class PanelInputRoutingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerLoop::Reset();
    for (Panel* panel : {&page_, &overlay_}) panel->SetScreenSize(kWidth, kHeight);
    page_.sortingOrder = 0;
    overlay_.sortingOrder = 10;
    // The page: a switch at 20,20 80x40 and a text field at 20,200 120x30.
    pageSwitch_ = Record(Make("switch", "position: absolute; left: 20px; top: 20px; width: 80px; height: 40px;"));
    pageField_ = Record(Make("host", "position: absolute; left: 20px; top: 200px; width: 120px; height: 30px;"));
    pageField_->focusable = true;
    page_.visualTree().Add(pageSwitch_);
    page_.visualTree().Add(pageField_);
    // The overlay: a header lying over the switch (0,0 200x50) with a weight field at 250,20.
    header_ = Record(Make("header", "position: absolute; left: 0px; top: 0px; width: 200px; height: 50px;"));
    weight_ = Record(Make("weight", "position: absolute; left: 250px; top: 20px; width: 100px; height: 30px;"));
    weight_->focusable = true;
    overlay_.visualTree().Add(header_);
    overlay_.visualTree().Add(weight_);
  }
  void TearDown() override { PlayerLoop::Reset(); }

  // Every pointer and key event an element hears, as "name:event" in order.
  std::shared_ptr<VisualElement> Record(std::shared_ptr<VisualElement> e) {
    VisualElement* raw = e.get();
    e->RegisterCallback<PointerDownEvent>([this, raw](PointerDownEvent&) { Note(raw, "down"); });
    e->RegisterCallback<PointerUpEvent>([this, raw](PointerUpEvent&) { Note(raw, "up"); });
    e->RegisterCallback<PointerMoveEvent>([this, raw](PointerMoveEvent&) { Note(raw, "move"); });
    e->RegisterCallback<ClickEvent>([this, raw](ClickEvent&) { Note(raw, "click"); });
    e->RegisterCallback<WheelEvent>([this, raw](WheelEvent&) { Note(raw, "wheel"); });
    e->RegisterCallback<PointerEnterEvent>([this, raw](PointerEnterEvent&) { Note(raw, "enter"); });
    e->RegisterCallback<PointerLeaveEvent>([this, raw](PointerLeaveEvent&) { Note(raw, "leave"); });
    e->RegisterCallback<KeyDownEvent>([this, raw](KeyDownEvent& key) {
      if (key.character != 0) Note(raw, std::string("text ") + static_cast<char>(key.character));
    });
    e->RegisterCallback<FocusOutEvent>([this, raw](FocusOutEvent&) { Note(raw, "focus-out"); });
    e->RegisterCallback<FocusInEvent>([this, raw](FocusInEvent&) { Note(raw, "focus-in"); });
    return e;
  }
  void Note(VisualElement* e, const std::string& what) {
    // Only an element's own events: bubbling from a child would say the same twice.
    heard_.push_back(e->name() + ":" + what);
  }
  std::vector<std::string> Route(std::vector<InputChange> changes) {
    heard_.clear();
    Panel::RouteInput(changes);
    return heard_;
  }

  Panel page_;
  Panel overlay_;
  std::shared_ptr<VisualElement> pageSwitch_, pageField_, header_, weight_;
  std::vector<std::string> heard_;
};

using Heard = std::vector<std::string>;

TEST_F(PanelInputRoutingTest, AClickOnTheOverlayNeverReachesThePageBeneath) {
  // 50,30 lies on the header and on the page's switch below it: only the header hears the click.
  EXPECT_EQ(Route({Move(50, 30), Button(50, 30, true), Button(50, 30, false)}),
            (Heard{"header:enter", "header:move", "header:down", "header:up", "header:click"}));
  // 50,100 lies on no overlay element: the page hears it, and the header hears the pointer leave.
  EXPECT_EQ(Route({Move(50, 100)}), (Heard{"header:leave"}));
  EXPECT_EQ(Route({Move(90, 58), Button(90, 58, true), Button(90, 58, false)}),
            (Heard{"switch:enter", "switch:move", "switch:down", "switch:up", "switch:click"}));
  // The wheel over the header turns nothing on the page.
  EXPECT_EQ(Route({Wheel(50, 30, 2)}), (Heard{"switch:leave", "header:enter", "header:wheel"}));
  EXPECT_EQ(Panel::PanelAt(Vector2(50, kHeight - 30)), &overlay_);
  EXPECT_EQ(Panel::PanelAt(Vector2(90, kHeight - 58)), &page_);
  EXPECT_EQ(Panel::PanelAt(Vector2(300, kHeight - 150)), nullptr);  // over no element at all
}

TEST_F(PanelInputRoutingTest, OfTwoPanelsOfOneOrderTheLaterMadeIsOnTop) {
  // A panel opened over the page later (the set-up studio's) with the overlay's own order.
  Panel later;
  later.SetScreenSize(kWidth, kHeight);
  later.sortingOrder = 10;
  auto tab = Record(Make("tab", "position: absolute; left: 40px; top: 10px; width: 60px; height: 30px;"));
  later.visualTree().Add(tab);
  EXPECT_EQ(Route({Move(50, 30), Button(50, 30, true), Button(50, 30, false)}),
            (Heard{"tab:enter", "tab:move", "tab:down", "tab:up", "tab:click"}));
  // Beside the tab the header, one panel down, hears it.
  EXPECT_EQ(Panel::PanelAt(Vector2(150, kHeight - 30)), &overlay_);
}

TEST_F(PanelInputRoutingTest, ACoverOverTheWindowBlocksThePage) {
  // A dialog's dimming: one element over the whole overlay panel.
  auto cover = Record(Make("cover", "position: absolute; left: 0px; top: 0px; right: 0px; bottom: 0px;"));
  overlay_.visualTree().Add(cover);
  EXPECT_EQ(Route({Move(90, 58), Button(90, 58, true), Button(90, 58, false), Wheel(90, 58, 1)}),
            (Heard{"cover:enter", "cover:move", "cover:down", "cover:up", "cover:click", "cover:wheel"}));
  // Hidden, it blocks nothing.
  test_support::SetInline(*cover, "display: none;");
  EXPECT_EQ(Route({Move(90, 58), Button(90, 58, true), Button(90, 58, false)}),
            (Heard{"cover:leave", "switch:enter", "switch:move", "switch:down", "switch:up", "switch:click"}));
}

TEST_F(PanelInputRoutingTest, ADragStaysWithThePanelItStartedOnUntilTheRelease) {
  // The header holds the pointer from its press, as a slider's thumb does.
  header_->RegisterCallback<PointerDownEvent>([this](PointerDownEvent&) { overlay_.CapturePointer(0, header_.get()); });
  Route({Move(50, 30), Button(50, 30, true)});
  // Dragged off the header onto the page's switch: the header hears the drag, the switch nothing.
  EXPECT_EQ(Route({Move(90, 58), Button(90, 58, false)}), (Heard{"header:move", "header:up", "header:leave"}));
  // Released: the next move goes to what lies under the pointer.
  EXPECT_EQ(Route({Move(91, 58)}), (Heard{"switch:enter", "switch:move"}));
  // Without a capture the drag still stays with the overlay's panel: the switch hears nothing of
  // a press that began on the header, until its release.
  Route({Move(50, 30), Button(50, 30, true)});
  overlay_.ReleasePointer(0, header_.get());
  EXPECT_EQ(Route({Move(90, 58), Move(92, 58)}), (Heard{"header:leave"}));
  EXPECT_EQ(Route({Button(92, 58, false), Move(93, 58)}), (Heard{"switch:enter", "switch:move"}));
}

TEST_F(PanelInputRoutingTest, OneFocusForTheWindowAndTypedTextGoesOnlyToIt) {
  // The overlay's weight field takes the focus; the text goes to it alone, not to the page's field.
  Route({Move(300, 35), Button(300, 35, true), Button(300, 35, false)});
  EXPECT_EQ(overlay_.focusedElement(), weight_.get());
  EXPECT_EQ(Panel::FocusedPanel(), &overlay_);
  EXPECT_EQ(Route({Text('7')}), (Heard{"weight:text 7"}));
  // A press on the page's field moves the one focus there: the weight field hears it go.
  const Heard pressed = Route({Move(60, 215), Button(60, 215, true)});
  EXPECT_EQ(pressed,
            (Heard{"weight:leave", "host:enter", "host:move", "weight:focus-out", "host:focus-in", "host:down"}));
  EXPECT_EQ(overlay_.focusedElement(), nullptr);
  EXPECT_EQ(page_.focusedElement(), pageField_.get());
  EXPECT_EQ(Route({Button(60, 215, false), Text('x')}), (Heard{"host:up", "host:click", "host:text x"}));
  // A press over no element of any panel ends the focus.
  EXPECT_EQ(Route({Move(300, 150), Button(300, 150, true), Button(300, 150, false)}),
            (Heard{"host:leave", "host:focus-out"}));
  EXPECT_EQ(Panel::FocusedPanel(), nullptr);
}

TEST_F(PanelInputRoutingTest, RemovingTheFocusedFieldTellsItThatTheFocusEnded) {
  Route({Move(300, 35), Button(300, 35, true), Button(300, 35, false)});
  ASSERT_EQ(overlay_.focusedElement(), weight_.get());
  heard_.clear();
  weight_->RemoveFromHierarchy();
  EXPECT_EQ(heard_, (Heard{"weight:focus-out"}));
  EXPECT_EQ(overlay_.focusedElement(), nullptr);
  EXPECT_EQ(Panel::FocusedPanel(), nullptr);
  // With no focus, text goes to the topmost panel that shows anything: the overlay's root.
  EXPECT_EQ(Panel::KeyTarget(), &overlay_);
}

TEST_F(PanelInputRoutingTest, KeysWithoutAFocusSkipAPanelThatShowsNothing) {
  test_support::SetInline(*header_, "display: none;");
  test_support::SetInline(*weight_, "display: none;");
  EXPECT_EQ(Panel::KeyTarget(), &page_);
  EXPECT_EQ(Panel::PointerTarget(Vector2(300, kHeight - 150)), &page_);
}

}  // namespace
}  // namespace engine
