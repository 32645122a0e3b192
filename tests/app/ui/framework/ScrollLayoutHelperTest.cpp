/*
 * Drives the inline text edit and the rename logic of the scroll layout helper inside a small
 * laid-out page. The fixture builds page, frame and edit overlay first and the helper last,
 * because the helper's constructor needs the overlay in the tree. Tests open an edit over a named
 * element, feed it typed text, clicks and wheel turns, and run frames so that focus and layout
 * catch up. Delivered texts land in a shared list, which shows both how often and in which order
 * edits close. The rename tests work on plain named items, first through the static functions and
 * then through the coroutine that scrolls to a flagged row.
 */
#include "app/ui/framework/ScrollLayoutHelper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/foundation/Errors.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/TextField.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave::ui {
namespace {

using engine::VisualElement;
using test_support::FrameworkTest;

constexpr float kTolPx = 1e-3f;

// The fixed sizes feed the expected numbers below. The slot is 800 px wide, so offsets from its
// right edge can be computed, and the labels differ in top and width, which tells their overlays
// apart. The list is 200 px high with 20 px rows, so about 10 rows fit and row 40 starts outside
// the view.
constexpr std::string_view kFrame = R"(<Document>
  <VisualElement name="FrameBody" style="position: absolute; left: 0; top: 0; right: 0; bottom: 0">
    <VisualElement name="BodySlot" style="position: absolute; left: 0; top: 0; width: 800px; height: 600px">
      <Label name="first" text="first" style="position: absolute; left: 40px; top: 100px; width: 200px; height: 20px"/>
      <Label name="second" text="second" style="position: absolute; left: 40px; top: 140px; width: 300px; height: 20px"/>
      <ListView name="list" fixed-item-height="20" style="position: absolute; left: 400px; top: 0; width: 300px; height: 200px"/>
    </VisualElement>
    <VisualElement name="BodyGroup"/>
    <VisualElement name="BodyGroupSlot"/>
  </VisualElement>
</Document>)";

// Carries what the rename code needs of an item: a name it can rewrite and a flag the routine
// reaches through an accessor passed by the test.
struct Named {
  std::string Name;
  bool RenamePending = false;
};

class EditPage : public UiPagePanel {};

class ScrollLayoutHelperTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    AppState::CurrentWorkspace.reset();
    page = MakePanel<EditPage>("<Document/>");
    Root().Add(test_support::StandInPageFrame::Make(kFrame));
    engine::VisualTreeAsset::Load(UiTexts::kEditOverlayDocument)->CloneTree(Find("BodySlot"));
    Frames(2);
    // Comes last: the constructor throws InvalidDataError when the overlay is not in the tree yet.
    helper = std::make_unique<ScrollLayoutHelper>(*page);
  }
  engine::TextField& Field() { return *Find("edit-overlay").Q<engine::TextField>(); }
  VisualElement& Overlay() { return Find("edit-overlay"); }
  // Opens an edit and lets the field take the focus.
  void Begin(std::string_view target, std::string_view text, ScrollLayoutHelper::Filter filter = nullptr) {
    // The commit callback appends to commits, so a text delivered twice or in the wrong order
    // shows up as a different vector.
    helper->BeginInlineEditCore(Find(target), true, text, [this](const std::string& t) { commits.push_back(t); },
                                std::move(filter));
    Frames(2);
  }

  engine::Ref<EditPage> page;
  std::unique_ptr<ScrollLayoutHelper> helper;
  std::vector<std::string> commits;
};

TEST_F(ScrollLayoutHelperTest, RejectedCharactersNeverAppearAndTheCaretKeepsItsPlace) {
  Begin("first", "ab/c", [](char32_t c) { return c != '/'; });
  EXPECT_EQ(Field().value(), "abc");  // the initial text is filtered too
  EXPECT_EQ(PanelOf().focusedElement(), &Field());
  // An empty selection at 1 puts the caret between a and b, where a rejected character must
  // neither appear nor move it.
  Field().SelectRange(1, 1);
  engine::UiScriptDriver::Type("/");
  Frame();
  EXPECT_EQ(Field().value(), "abc");
  EXPECT_EQ(Field().edit().cursorIndex, 1u);
  // Several characters with two rejected among them: the caret moves by the accepted ones only.
  engine::UiScriptDriver::Type("x/y/");
  Frame();
  EXPECT_EQ(Field().value(), "axybc");
  // Caret 1 plus the two accepted characters x and y gives 3.
  EXPECT_EQ(Field().edit().cursorIndex, 3u);
}

TEST_F(ScrollLayoutHelperTest, TheOverlaySpansItsTargetAndFollowsIt) {
  Begin("first", "first");
  EXPECT_TRUE(UiPanelBase::IsShown(Overlay()));
  const auto length = [this](engine::StyleProperty p) { return Overlay().style().Get(p).length.value; };
  EXPECT_NEAR(length(engine::StyleProperty::Left), 40.0f, kTolPx);
  EXPECT_NEAR(length(engine::StyleProperty::Top), 100.0f, kTolPx);
  EXPECT_NEAR(length(engine::StyleProperty::Height), 20.0f, kTolPx);
  // Right is the distance from the parent's right edge: the target ends at 40 + 200 = 240, which
  // leaves 800 - 240 = 560.
  EXPECT_NEAR(length(engine::StyleProperty::Right), 800.0f - 240.0f, kTolPx);  // the parent's width
  EXPECT_NEAR(Field().style().Get(engine::StyleProperty::MinWidth).length.value, 200.0f, kTolPx);
  // The target moves while the edit is open, so the new top proves that the overlay is positioned
  // again in later frames and not just once at the start.
  Find("first").style().SetLength(engine::StyleProperty::Top, engine::Length::Pixels(300.0f));
  Frames(2);
  EXPECT_NEAR(length(engine::StyleProperty::Top), 300.0f, kTolPx);
}

TEST_F(ScrollLayoutHelperTest, FocusOutOrAWheelTurnDeliversTheTextOnce) {
  Begin("first", "one");
  Click(Find("second"));  // the focus leaves the field
  EXPECT_EQ(commits, std::vector<std::string>{"one"});
  EXPECT_FALSE(UiPanelBase::IsShown(Overlay()));
  // The edit is already closed here, so this wheel turn must not deliver "one" a second time.
  engine::Input::Source().AddScroll({0.0f, 1.0f});
  Frames(2);
  EXPECT_EQ(commits.size(), 1u);

  Begin("second", "two");
  engine::UiScriptDriver::Type("!");
  Frame();
  // This time the edit is still open and the wheel turn itself closes it, including the character
  // typed after opening.
  engine::Input::Source().AddScroll({0.0f, -1.0f});
  Frames(2);
  EXPECT_EQ(commits, (std::vector<std::string>{"one", "two!"}));
  EXPECT_FALSE(helper->IsEditing());
}

TEST_F(ScrollLayoutHelperTest, ASecondEditDeliversTheOpenOneFirstAndTracksOnlyItsOwnTarget) {
  Begin("first", "one");
  Begin("second", "two");
  EXPECT_EQ(commits, std::vector<std::string>{"one"});
  EXPECT_NEAR(Overlay().style().Get(engine::StyleProperty::Top).length.value, 140.0f, kTolPx);
  // More frames give leftover tracking of the first label a chance to pull the overlay back to
  // 100; it has to stay at 140.
  Frames(3);
  EXPECT_NEAR(Overlay().style().Get(engine::StyleProperty::Top).length.value, 140.0f, kTolPx);
  helper->CommitOpenEdit();
  EXPECT_EQ(commits, (std::vector<std::string>{"one", "two"}));
}

TEST_F(ScrollLayoutHelperTest, RenamedNamesAreFlattenedAndMadeUnique) {
  // Separators, colon and tab become one underscore each. A single dot stays, but in a run of dots
  // every dot is replaced: "../x" gives two underscores for the dots and one for the slash.
  const struct {
    const char* typed;
    const char* stored;
  } cases[] = {
      {"a/b", "a_b"}, {"a\\b:c", "a_b_c"}, {"../x", "___x"}, {"a.b", "a.b"}, {"tab\there", "tab_here"}, {"v1...2", "v1___2"},
  };
  for (const auto& c : cases) EXPECT_EQ(ScrollLayoutHelper::FlattenName(c.typed), c.stored) << c.typed;
  std::vector<std::shared_ptr<Named>> items{std::make_shared<Named>(Named{"a_b"}), std::make_shared<Named>(Named{"old"})};
  // Flattening comes before the uniqueness check: "a/b" turns into "a_b", which the first item
  // already holds, so the suffix " (1)" is added.
  ScrollLayoutHelper::ApplyRename(*items[1], items, "a/b");
  EXPECT_EQ(items[1]->Name, "a_b (1)");
  ScrollLayoutHelper::ApplyRename(*items[1], items, "fresh");
  EXPECT_EQ(items[1]->Name, "fresh");
}

TEST_F(ScrollLayoutHelperTest, TheRenameRoutineScrollsToThePendingRowAndStoresTheEditedName) {
  std::vector<std::shared_ptr<Named>> items;
  for (int i = 0; i < 50; ++i) items.push_back(std::make_shared<Named>(Named{"item " + std::to_string(i)}));
  auto& list = Find<engine::ListView>("list");
  list.makeItem = [] { return std::make_shared<engine::Label>(); };
  list.bindItem = [&items](VisualElement& row, int i) { static_cast<engine::Label&>(row).SetText(items[static_cast<std::size_t>(i)]->Name); };
  list.SetItemCount(50);
  Frames(2);
  // Returns a reference, since the routine clears the flag through it as well as reading it.
  const auto pending = [](Named& n) -> bool& { return n.RenamePending; };

  items[40]->RenamePending = true;
  items[45]->RenamePending = true;  // only the first pending item is renamed; every flag is cleared
  const auto routine = page->StartCoroutine(helper->CreateItemRoutine<Named>(list, items, true, pending));
  // The routine spans several frames: it has to scroll the row into view before the edit can open
  // over it.
  engine::PlayerLoop::RunFrames(10, 0.02);
  EXPECT_FALSE(items[45]->RenamePending);
  EXPECT_FALSE(items[40]->RenamePending);
  ASSERT_TRUE(helper->IsEditing());
  EXPECT_GT(list.scrollView().scrollOffset().y, 0.0f);  // the row below the view was scrolled up to
  // Typing replaces the selected old name. The slash is accepted by the field and becomes an
  // underscore when the name is stored.
  Field().SelectAll();
  engine::UiScriptDriver::Type("renamed/3");
  Frame();
  Click(Find("first"));
  EXPECT_EQ(items[40]->Name, "renamed_3");

  // A row above the view is scrolled to from above: the offset decreases.
  const float before = list.scrollView().scrollOffset().y;
  items[0]->RenamePending = true;
  page->StartCoroutine(helper->CreateItemRoutine<Named>(list, items, true, pending));
  engine::PlayerLoop::RunFrames(10, 0.02);
  EXPECT_LT(list.scrollView().scrollOffset().y, before);
  helper->CommitOpenEdit();
  // Committing the unchanged name adds no suffix, so an item does not count as a duplicate of
  // itself.
  EXPECT_EQ(items[0]->Name, "item 0");

  // Nothing pending: nothing opens.
  page->StartCoroutine(helper->CreateItemRoutine<Named>(list, items, true, pending));
  Frame();
  EXPECT_FALSE(helper->IsEditing());
}

TEST_F(ScrollLayoutHelperTest, AHeaderWithoutTheOverlayIsAnError) {
  Find("edit-overlay").RemoveFromHierarchy();
  EXPECT_THROW(ScrollLayoutHelper{*page}, InvalidDataError);
}

}  // namespace
}  // namespace appweave::ui
