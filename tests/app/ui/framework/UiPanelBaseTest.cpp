/*
 * Exercises the base panel's life cycle and its static element helpers against small documents. A
 * new panel waits a frame after it starts, replaces the palette tokens in its texts with colours
 * from the root's styles, and then calls OnDocumentReady, where panels bind their elements.
 * Enabling it again or calling Reinitialize repeats that preparation, and Reinitialize also builds
 * a new tree. The helper tests mostly need only a document and act on its elements directly,
 * several of them checking that a second registration replaces the first.
 */
#include "app/ui/framework/UiPanelBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/foundation/Errors.h"
#include "app/ui/framework/seams/PageServiceFakes.h"
#include "app/ui/framework/seams/UiEventHooks.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/TextElement.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave::ui {
namespace {

using engine::VisualElement;
using test_support::FrameworkTest;

class ReadyPanel : public UiPanelBase {
 public:
  int readyCalls = 0;

 protected:
  void OnDocumentReady() override { ++readyCalls; }
};

// There is deliberately no --text-warning here, as one label asks for it to show what an undefined
// colour gives. The two entries use different notations, percentages and hex with alpha, and both
// must come out as eight hex digits.
constexpr std::string_view kPalette = R"(
.document-root { --text-accent: rgb(100%, 50%, 0%); --text-negative: #00FF0080; }
)";

class UiPanelBaseTest : public FrameworkTest {};

TEST_F(UiPanelBaseTest, DocumentTextsGetTheRootsColoursAfterOneFrameThenThePanelBinds) {
  auto hooks = std::make_shared<FakeUiEventHooks>();
  // The fake hooks are in place before the panel exists, because its preparation registers with
  // them.
  const appweave::test_support::ScopedSeam<IUiEventHooks> hooksSeam(hooks);
  auto panel = MakePanel<ReadyPanel>(
      R"(<Document>
           <Label name="a" text="x&lt;palette=accent&gt;y&lt;/color&gt;"/>
           <Button name="b" text="&lt;palette=negative&gt;&lt;palette=accent&gt;&lt;palette=negative&gt;"/>
           <Label name="c" text="&lt;palette=warning&gt;plain"/>
           <Label name="d" text="no token"/>
         </Document>)",
      kPalette);
  EXPECT_EQ(panel->readyCalls, 0);
  Frame();  // Start: the routine waits one frame
  EXPECT_EQ(panel->readyCalls, 0);
  Frame();
  EXPECT_EQ(panel->readyCalls, 1);
  // (1, 0.5, 0, 1): 127.5 rounds to the even 128.
  EXPECT_EQ(Find<engine::Label>("a").text(), "x<color=#FF8000FF>y</color>");
  // Entry 0 and entry 3, each token replaced wherever it stands.
  EXPECT_EQ(Find<engine::Button>("b").text(), "<color=#00FF0080><color=#FF8000FF><color=#00FF0080>");
  // A property the sheets do not define reads as transparent.
  EXPECT_EQ(Find<engine::Label>("c").text(), "<color=#00000000>plain");
  EXPECT_EQ(Find<engine::Label>("d").text(), "no token");
  EXPECT_TRUE(Root().ClassListContains(UiEventHooks::kMarkerClass));
  EXPECT_EQ(hooks->Registrations, 1);

  // Re-enabling prepares again; the hooks stay installed once on the same root.
  panel->SetEnabled(false);
  panel->SetEnabled(true);
  // One frame is enough this time. The first preparation took two because the panel's Start itself
  // had to run in the first of them.
  Frame();
  EXPECT_EQ(panel->readyCalls, 2);
  EXPECT_EQ(hooks->Registrations, 1);
  panel->Reinitialize();
  Frame();
  EXPECT_EQ(panel->readyCalls, 3);
}

// Binds a click counter in every preparation, as panels bind their elements.
class CountingPanel : public UiPanelBase {
 public:
  int clicks = 0;

 protected:
  void OnDocumentReady() override {
    // RegisterCallback adds to what is there instead of replacing it as OnClick does. Preparing
    // the same elements twice would therefore count one click twice.
    GetRootElement(*this).Q("go")->RegisterCallback<engine::ClickEvent>([this](engine::ClickEvent&) { ++clicks; });
  }
};

TEST_F(UiPanelBaseTest, ReinitializeRebuildsTheTreeSoBindingsNeverDouble) {
  auto panel = MakePanel<CountingPanel>(R"(<Document><Button name="go" style="height: 40px"/></Document>)");
  Frames(2);
  // A weak pointer, so that the test does not itself keep the old tree alive. It expires only if
  // nothing else, such as a leftover callback, still holds the button.
  const std::weak_ptr<VisualElement> first = Find("go").weak_from_this();
  panel->Reinitialize();
  // Two calls with no frame in between must still leave a single binding on the final tree.
  panel->Reinitialize();
  Frame();
  EXPECT_TRUE(first.expired());
  Click(Find("go"));
  EXPECT_EQ(panel->clicks, 1);
}

TEST_F(UiPanelBaseTest, ColourHexRoundsHalvesToEvenAndClamps) {
  EXPECT_EQ(UiPanelBase::FormatColorHex(engine::Color(1.0f, 0.5f, 0.0f, 1.0f)), "FF8000FF");
  // Channels outside 0 to 1 are clamped, so 2 gives FF and -1 gives 00. 0.25 x 255 is 63.75,
  // rounded to 64, which is 40 in hex.
  EXPECT_EQ(UiPanelBase::FormatColorHex(engine::Color(2.0f, -1.0f, 0.25f, 0.0f)), "FF004000");  // 63.75 -> 64
}

TEST_F(UiPanelBaseTest, ShowHideAndExclusiveWorkOnTheInlineDisplay) {
  MakePanel<ReadyPanel>(R"(<Document><VisualElement name="p">
      <VisualElement name="a"/><VisualElement name="b"/><VisualElement name="c"/><VisualElement name="d"/>
    </VisualElement></Document>)");
  VisualElement& a = Find("a");
  VisualElement& b = Find("b");
  UiPanelBase::SetShown(false, a);
  EXPECT_FALSE(UiPanelBase::IsShown(a));  // read back within the same call
  UiPanelBase::Hide({&a, &b});
  UiPanelBase::ShowExclusive(Find("c"));
  // Nothing hid d before, so its being hidden shows that ShowExclusive acts on the siblings of the
  // element it shows.
  for (const char* name : {"a", "b", "d"}) EXPECT_FALSE(UiPanelBase::IsShown(Find(name))) << name;
  EXPECT_TRUE(UiPanelBase::IsShown(Find("c")));
  // A null element in a list is refused before any element is touched.
  EXPECT_THROW(UiPanelBase::Show({&a, nullptr}), ArgumentMissingError);
  // a stood before the null in the list, so had the elements been handled one by one, it would be
  // visible now.
  EXPECT_FALSE(UiPanelBase::IsShown(a));
  // The root of the tree has no parent and so no siblings to hide, which is refused as an error.
  EXPECT_THROW(UiPanelBase::ShowExclusive(PanelOf().visualTree()), ArgumentMissingError);
}

TEST_F(UiPanelBaseTest, ASecondOnClickReplacesTheFirstOnButtonsAndPlainElements) {
  MakePanel<ReadyPanel>(R"(<Document>
      <Button name="button" style="height: 40px"/>
      <VisualElement name="plain" style="height: 40px"/>
      <VisualElement name="once" style="height: 40px"/>
    </Document>)");
  // Buttons and plain elements both have to behave this way, so the same steps run on each.
  for (const char* name : {"button", "plain"}) {
    std::vector<int> runs;
    VisualElement& element = Find(name);
    UiPanelBase::OnClick(element, [&runs] { runs.push_back(1); });
    UiPanelBase::OnClick(element, [&runs] { runs.push_back(2); });
    Click(element);
    EXPECT_EQ(runs, std::vector<int>{2}) << name;
    Click(element, 1);  // other buttons do not click
    EXPECT_EQ(runs, std::vector<int>{2}) << name;
  }
  int onceRuns = 0;
  UiPanelBase::OnClickOnce(Find("once"), [&onceRuns] { ++onceRuns; });
  Click(Find("once"));
  // The second click finds no handler, since OnClickOnce lets its action run a single time.
  Click(Find("once"));
  EXPECT_EQ(onceRuns, 1);
}

TEST_F(UiPanelBaseTest, WaitForChoiceCompletesOnceWithTheFirstClicked) {
  MakePanel<ReadyPanel>(R"(<Document>
      <Button name="yes" style="height: 40px"/><Button name="no" style="height: 40px"/>
    </Document>)");
  // The call returns at once with a handle that is not done yet. The first click on one of the
  // listed elements completes it with a pointer to that element.
  auto choice = UiPanelBase::WaitForChoice({&Find("yes"), &Find("no")});
  EXPECT_FALSE(choice->IsDone());
  Click(Find("no"));
  ASSERT_TRUE(choice->IsDone());
  EXPECT_EQ(choice->Value(), &Find("no"));
  Click(Find("yes"));
  EXPECT_EQ(choice->Value(), &Find("no"));
  // Completion removes the click handlers from the elements that were not chosen too, so they can
  // be used for another choice.
  EXPECT_FALSE(Find("yes").HasCallbacks(engine::ClickEvent::TypeId()));
}

TEST_F(UiPanelBaseTest, NumberedClassesCycleEveryFifthOfASecond) {
  MakePanel<ReadyPanel>(R"(<Document><VisualElement name="dots"/></Document>)");
  VisualElement& dots = Find("dots");
  const auto enabled = [&dots] {
    std::string out;
    // One digit for each class, pulse-0 first, so "001" means that only pulse-2 is set.
    for (int i = 0; i < 3; ++i) out += dots.ClassListContains("pulse-" + std::to_string(i)) ? '1' : '0';
    return out;
  };
  Frame(0.5);  // floor(0.5 / 0.2) = 2
  UiPanelBase::CycleNumberedClasses(dots, true);
  EXPECT_EQ(enabled(), "001");
  // The phase is the number of 0.2 s steps since the clock began, modulo 3, so step 3 starts over
  // at class 0. Both times lie in the middle of a step, where float error cannot tip them into the
  // next one.
  Frame(0.2);  // 0.7 s: floor(3.5) = 3, phase 0
  UiPanelBase::CycleNumberedClasses(dots, true);
  EXPECT_EQ(enabled(), "100");
  // Passing false takes away whichever class was set, whatever the clock says.
  UiPanelBase::CycleNumberedClasses(dots, false);
  EXPECT_EQ(enabled(), "000");
}

TEST_F(UiPanelBaseTest, TreePathsAndFocusScopes) {
  MakePanel<ReadyPanel>(R"(<Document>
      <VisualElement name="first"/>
      <VisualElement name="scope" class="focus-scope"><VisualElement/><Button name="inner"/></VisualElement>
      <Button name="outer"/>
    </Document>)");
  VisualElement& inner = Find("inner");
  // document root under the panel's root, then scope (1), then inner (1).
  EXPECT_EQ(UiPanelBase::GetElementPath(inner), (std::vector<std::int32_t>{0, 1, 1}));
  // A path lists child indices from the top down, so the panel's own root has an empty one.
  EXPECT_TRUE(UiPanelBase::GetElementPath(PanelOf().visualTree()).empty());
  EXPECT_TRUE(UiPanelBase::HasAncestorWithClass(inner));
  EXPECT_FALSE(UiPanelBase::HasAncestorWithClass(Find("outer")));
  // Nothing has focus yet, and that counts as being outside the class.
  EXPECT_FALSE(UiPanelBase::FocusInClass(Root()));
  PanelOf().SetFocus(&inner);
  EXPECT_TRUE(UiPanelBase::FocusInClass(Root()));
  PanelOf().SetFocus(&Find("outer"));
  EXPECT_FALSE(UiPanelBase::FocusInClass(Root()));
  UiPanelBase::BlurFocused(Root());
  EXPECT_EQ(PanelOf().focusedElement(), nullptr);
}

struct Item {
  std::string Name;
  // Lets the test compare whole vectors of items.
  bool operator==(const Item&) const = default;
};

TEST_F(UiPanelBaseTest, RemoveItemsRemovesWhatTheTargetHoldsAndReportsIt) {
  auto messages = std::make_shared<test_support::RecordingMessages>();
  const appweave::test_support::ScopedSeam<IMessageQueue> seam(messages);
  const auto nameOf = [](const Item& i) { return i.Name; };
  std::vector<Item> target{{"a"}, {"b"}, {"c"}};
  // "x" is not in the target. The result keeps the order of this list, c before a, and not the
  // target's order.
  const std::vector<Item> chosen{{"c"}, {"x"}, {"a"}};
  const std::vector<Item> removed = UiPanelBase::RemoveItems<Item>(chosen, target, "take", nameOf);
  EXPECT_EQ(removed, (std::vector<Item>{{"c"}, {"a"}}));
  EXPECT_EQ(target, (std::vector<Item>{{"b"}}));

  const std::vector<Item> one{{"<b>b</b>"}};
  target = one;
  UiPanelBase::RemoveItems<Item>(one, target, "take", nameOf);
  UiPanelBase::RemoveItems<Item>(std::vector<Item>{}, target, "take", nameOf);
  UiPanelBase::RemoveItems<Item>(one, target, "take", nameOf);  // not in the target: no message
  // Four calls leave three messages, because the last one chose an item the target no longer held.
  // The test stops here on a mismatch, as the lines below index into the list.
  ASSERT_EQ(messages->Messages.size(), 3u);
  EXPECT_EQ(messages->Messages[0].Text, "2 takes removed");
  EXPECT_EQ(messages->Messages[0].Kind, MessageKind::Success);
  // The name shows literally, set off in the highlight colour.
  EXPECT_EQ(messages->Messages[1].Text,
            TextUtil::Wrap("<b>b</b>") + std::string(UiTexts::kRemovedOneSuffix));
  EXPECT_EQ(messages->Messages[1].Kind, MessageKind::Success);
  // An empty choice is a warning, unlike a choice that merely matches nothing.
  EXPECT_EQ(messages->Messages[2].Text, UiTexts::kNothingSelected);
  EXPECT_EQ(messages->Messages[2].Kind, MessageKind::Warning);
}

TEST_F(UiPanelBaseTest, APanelWithoutADocumentIsAnErrorNamingItsObject) {
  auto object = engine::GameObject::Create("bare");
  auto panel = object->AddComponent<ReadyPanel>();
  try {
    // The object has no document, so there is no root to return. The error carries the object's
    // name, so that the message leads to the right one.
    UiPanelBase::GetRootElement(*panel);
    FAIL() << "no error";
  } catch (const ArgumentMissingError& e) {
    EXPECT_NE(std::string(e.what()).find("bare"), std::string::npos);
  }
}

}  // namespace
}  // namespace appweave::ui
