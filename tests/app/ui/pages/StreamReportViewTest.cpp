// The stream control section's report view: the report's parts into their labels, hidden where
// the report lacks them, colour markers resolved from the labels' sheet, and an empty report that
// leaves the labels (the notice included) as they were.
#include <gtest/gtest.h>

#include <string>

#include "app/core/AppState.h"
#include "app/foundation/Errors.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/pages/PageTexts.h"
#include "app/ui/pages/StreamReportView.h"
#include "platform/engine/ui/Foldout.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave::ui {
namespace {

// An empty component, there only so that MakePanel has a type to create on the document.
class ReportHost : public engine::MonoBehaviour {};

// The row and word labels carry the same names in every group, so they can only be told apart
// through their parent, which is what In does. Row 3 has no second label. The notice foldout sits
// beside stream-report and not inside it, so hiding the report leaves the notice visible.
constexpr std::string_view kSection = R"(<Document>
  <VisualElement name="stream-report">
    <VisualElement name="stream-report__area">
      <Label name="stream-report__header" class="report-text"/>
      <Label name="stream-report__header-detail"/>
      <Label name="stream-report__summary-name"/>
      <Label name="stream-report__summary-value" class="report-text"/>
      <Label name="stream-report__further" class="report-text"/>
      <VisualElement name="stream-report__words">
        <VisualElement name="stream-report__row-1"><Label name="stream-report__row-main"/><Label name="stream-report__row-second"/></VisualElement>
        <VisualElement name="stream-report__row-2"><Label name="stream-report__row-main"/><Label name="stream-report__row-second"/></VisualElement>
        <VisualElement name="stream-report__row-3"><Label name="stream-report__row-main"/></VisualElement>
        <VisualElement name="stream-report__word-group-1"><VisualElement name="stream-report__word-row"><Label name="stream-report__word-name"/><Label name="stream-report__word-value"/></VisualElement></VisualElement>
        <VisualElement name="stream-report__word-group-2"><VisualElement name="stream-report__word-row"><Label name="stream-report__word-name"/><Label name="stream-report__word-value"/></VisualElement></VisualElement>
        <VisualElement name="stream-report__word-group-3"><VisualElement name="stream-report__word-row"><Label name="stream-report__word-name"/><Label name="stream-report__word-value"/></VisualElement></VisualElement>
      </VisualElement>
    </VisualElement>
  </VisualElement>
  <Foldout name="stream-report__notice"><Label name="stream-report__notice-text"/></Foldout>
</Document>)";

// Defines only the good and bad colours, and only for labels of class report-text. Any other key,
// or any label without the class, has no colour to resolve. The bad colour has its own alpha of
// 80, the good one has none.
constexpr std::string_view kSheet = ".report-text { --report-good-color: #00FF00; --report-bad-color: #FF000080; }";

class StreamReportViewTest : public test_support::FrameworkTest {
 protected:
  // The document has to exist before a test creates its StreamReportView, because the view's
  // constructor already looks up the labels and throws when one is missing.
  void SetUp() override {
    FrameworkTest::SetUp();
    MakePanel<ReportHost>(kSection, kSheet);
    Frames(2);
  }
  // Both status strings are shared by all tests, so a report left behind would reach the next one;
  // the notice test, for instance, relies on starting without a report.
  void TearDown() override {
    AppState::StreamingStatus.clear();
    AppState::StreamingStatusText.clear();
    FrameworkTest::TearDown();
  }
  engine::TextElement& Text(std::string_view name) { return Find<engine::TextElement>(name); }
  // Searches below the named parent only. The result is dereferenced without a check, so the label
  // must exist there.
  engine::TextElement& In(std::string_view parent, std::string_view name) {
    return *Find(parent).Q<engine::TextElement>(name);
  }
  test_support::AppStateScope scope;
};

TEST_F(StreamReportViewTest, TheReportsPartsFillTheirLabelsWithTheSheetsColours) {
  StreamReportView view(Root());
  // Mixes both line endings on purpose of covering them together, and leaves out the rate line so
  // that row 2 has nothing to show. The view already exists at this point; it reads the text in
  // Refresh.
  AppState::StreamingStatus =
      "STREAM: <color=good>Live</color>\r\n"
      "Sending: <color=bad>60</color> fps <color=bad>!</color>\r\n"
      "Target: 127.0.0.1:14043 | second port off\n"
      "Format: format 1\n"
      "Bones: <color=info>55</color>\n"
      "Devices: gloveL left01234\n";
  AppState::StreamingStatusText = "Receiver <color=good>found</color>";
  view.Refresh();

  EXPECT_TRUE(UiPanelBase::IsShown(Find("stream-report")));
  // The STREAM key is dropped and the marker's name is replaced by the sheet's colour, with full
  // alpha added: #00FF00 becomes #00FF00FF.
  EXPECT_EQ(Text("stream-report__header").text(), "<color=#00FF00FF>Live</color>");
  EXPECT_FALSE(UiPanelBase::IsShown(Text("stream-report__header-detail")));  // no separator
  EXPECT_EQ(Text("stream-report__summary-name").text(), "Sending");
  // Both markers in the one text are resolved, and the alpha written in the sheet is kept as 80.
  EXPECT_EQ(Text("stream-report__summary-value").text(), "<color=#FF000080>60</color> fps <color=#FF000080>!</color>");
  // A key the label's sheet does not define gives transparent black.
  EXPECT_EQ(Text("stream-report__further").text(), "Bones: <color=#00000000>55</color>");
  EXPECT_TRUE(UiPanelBase::IsShown(Find("stream-report__row-1")));
  // A row shows only what follows its key, split at the bar into the main and second label. The
  // Bones line above belongs to no row, so it keeps its key.
  EXPECT_EQ(In("stream-report__row-1", "stream-report__row-main").text(), "127.0.0.1:14043");
  EXPECT_EQ(In("stream-report__row-1", "stream-report__row-second").text(), "second port off");
  EXPECT_FALSE(UiPanelBase::IsShown(Find("stream-report__row-2")));  // no rate line
  EXPECT_EQ(In("stream-report__row-3", "stream-report__row-main").text(), "format 1");
  EXPECT_TRUE(Find("stream-report__words").ClassListContains(PageTexts::kReportWordsListedClass));
  // A group is shown when its row or its word exists. Group 1 has both, group 2 has neither, and
  // group 3 has the format row alone.
  EXPECT_TRUE(UiPanelBase::IsShown(Find("stream-report__word-group-1")));
  EXPECT_EQ(In("stream-report__word-group-1", "stream-report__word-name").text(), "gloveL");
  // The value left01234 loses its last four characters, which leaves left0.
  EXPECT_EQ(In("stream-report__word-group-1", "stream-report__word-value").text(), "left0");
  EXPECT_FALSE(UiPanelBase::IsShown(Find("stream-report__word-group-2")));  // no row 2, no word 2
  EXPECT_TRUE(UiPanelBase::IsShown(Find("stream-report__word-group-3")));   // row 3, no word 3
  // Group 3 is visible for its row, so the part for its missing word has to be hidden separately.
  EXPECT_FALSE(UiPanelBase::IsShown(*Find("stream-report__word-group-3").Q("stream-report__word-row")));
  EXPECT_TRUE(UiPanelBase::IsShown(Find("stream-report__notice")));
  // The good colour fails here although the sheet defines it, because the notice label does not
  // have the report-text class.
  EXPECT_EQ(Text("stream-report__notice-text").text(), "Receiver <color=#00000000>found</color>");
}

TEST_F(StreamReportViewTest, AnEmptyReportHidesThePanelAndKeepsTheNotice) {
  StreamReportView view(Root());
  // Two lines fill just the header and the summary, so this report has no rows, words or further
  // lines to show.
  AppState::StreamingStatus = "STREAM: Live | detail\nSending: 1\n";
  AppState::StreamingStatusText = "kept";
  view.Refresh();
  EXPECT_TRUE(UiPanelBase::IsShown(Text("stream-report__header-detail")));
  EXPECT_FALSE(UiPanelBase::IsShown(Find("stream-report__words")));  // no rows, no words
  EXPECT_FALSE(Find("stream-report__words").ClassListContains(PageTexts::kReportWordsListedClass));
  EXPECT_FALSE(UiPanelBase::IsShown(Text("stream-report__further")));

  // Line breaks alone count as an empty report, just like an empty string. The notice text is
  // emptied too, so the check for the kept text proves that Refresh did not write to the label.
  AppState::StreamingStatus = "\r\n\n";
  AppState::StreamingStatusText = "";
  view.Refresh();
  EXPECT_FALSE(UiPanelBase::IsShown(Find("stream-report")));
  EXPECT_EQ(Text("stream-report__notice-text").text(), "kept");
  EXPECT_TRUE(UiPanelBase::IsShown(Find("stream-report__notice")));
}

TEST_F(StreamReportViewTest, TheNoticeFoldoutStaysHiddenUntilThereIsANotice) {
  StreamReportView view(Root());
  // Nothing in the document hides the foldout, so it is the view's constructor that must do it,
  // before any Refresh.
  EXPECT_FALSE(UiPanelBase::IsShown(Find("stream-report__notice")));
  view.Refresh();  // no report yet: nothing changes
  EXPECT_FALSE(UiPanelBase::IsShown(Find("stream-report__notice")));
  // A notice is shown only along with a report, so both strings are set here.
  AppState::StreamingStatus = "STREAM: Live | detail\n";
  AppState::StreamingStatusText = "check the receiver";
  view.Refresh();
  EXPECT_TRUE(UiPanelBase::IsShown(Find("stream-report__notice")));
}

TEST_F(StreamReportViewTest, AMissingLabelIsNamed) {
  // Removed before the view is created, so the constructor's lookup fails. Nothing calls Refresh,
  // which means the error has to come from the construction itself.
  Find("stream-report__further").RemoveFromHierarchy();
  try {
    StreamReportView view(Root());
    FAIL() << "no error";
  } catch (const InvalidDataError& error) {
    // Only the label's name is looked for, so the rest of the message can be reworded freely.
    EXPECT_NE(std::string(error.what()).find("stream-report__further"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace appweave::ui
