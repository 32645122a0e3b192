// The stream status report on the stream section's document: each part in its label, missing
// parts hidden, palette markers resolved per label, the notice kept while the report is empty, and
// a repeating refresh that survives a failing one.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "app/core/AppState.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/pages/StreamReportView.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave::ui {
namespace {

class HostPanel : public engine::MonoBehaviour {};

class StreamReportViewTest : public test_support::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    host = MakePanelFromFile<HostPanel>("UI/Pages/StreamSection.xml");
    Frames(1);
    view = std::make_shared<StreamReportView>(Root());
  }
  engine::Label& LabelIn(std::string_view scope, std::string_view name) {
    return *Find(scope).Q<engine::Label>(name);
  }
  bool Shown(std::string_view name) { return UiPanelBase::IsShown(Find(name)); }

  test_support::AppStateScope state;
  engine::Ref<HostPanel> host;
  std::shared_ptr<StreamReportView> view;
};

TEST_F(StreamReportViewTest, EveryPartGoesToItsLabelWithItsColoursAndMissingPartsHide) {
  view->Refresh(
      "STREAM: <palette=positive>Live | port 14043\r\n"
      "Sending: <palette=accent>60</palette> fps\r\n"
      "Target: 127.0.0.1:14043 | second port off\n"
      "Format: format 1\n"
      "Bones: 55\n"
      "Devices: gloveL left01234\n",
      "<palette=warning>Check the receiver");
  EXPECT_TRUE(Shown("stream-report"));
  EXPECT_EQ(Find<engine::Label>("report-header").text(), "<color=#5CCB7AFF>Live");
  EXPECT_EQ(Find<engine::Label>("report-header-detail").text(), "port 14043");
  EXPECT_TRUE(Shown("report-header-detail"));
  EXPECT_EQ(Find<engine::Label>("report-summary-name").text(), "Sending");
  EXPECT_EQ(Find<engine::Label>("report-summary-value").text(), "<color=#FFC857FF>60</palette> fps");
  EXPECT_TRUE(Shown("report-row-1"));
  EXPECT_EQ(LabelIn("report-row-1", "report-row-main").text(), "127.0.0.1:14043");
  EXPECT_EQ(LabelIn("report-row-1", "report-row-second").text(), "second port off");
  EXPECT_FALSE(Shown("report-row-2"));  // no rate line
  EXPECT_TRUE(Shown("report-row-3"));
  EXPECT_EQ(LabelIn("report-row-3", "report-row-main").text(), "format 1");
  EXPECT_EQ(Find<engine::Label>("report-further").text(), "Bones: 55");
  EXPECT_TRUE(Find("report-words").ClassListContains("report-words--listed"));
  // Group 1 holds a word; group 2 has neither word nor row; group 3 has row 3 but no word.
  EXPECT_TRUE(Shown("report-word-1"));
  EXPECT_EQ(LabelIn("report-word-1", "report-word-name").text(), "gloveL");
  EXPECT_EQ(LabelIn("report-word-1", "report-word-value").text(), "left0");
  EXPECT_FALSE(Shown("report-word-2"));
  EXPECT_TRUE(Shown("report-word-3"));
  EXPECT_FALSE(UiPanelBase::IsShown(*Find("report-word-3").Q("report-word-row")));
  EXPECT_EQ(Find<engine::Label>("stream-notice-label").text(), "<color=#F2A541FF>Check the receiver");
  EXPECT_TRUE(Shown("stream-notice"));

  // A header without detail, a report without keyed lines or words, and no notice.
  view->Refresh("STREAM: Idle\nSending: off\n", "");
  EXPECT_EQ(Find<engine::Label>("report-header").text(), "Idle");
  EXPECT_FALSE(Shown("report-header-detail"));
  EXPECT_FALSE(Shown("report-words"));
  EXPECT_FALSE(Find("report-words").ClassListContains("report-words--listed"));
  EXPECT_FALSE(Shown("report-further"));
  EXPECT_FALSE(Shown("stream-notice"));
}

TEST_F(StreamReportViewTest, AnEmptyReportHidesThePanelAndLeavesTheNoticeAsItWas) {
  view->Refresh("STREAM: Live\nSending: 60 fps\n", "first");
  view->Refresh("\r\n\n", "second");
  EXPECT_FALSE(Shown("stream-report"));
  EXPECT_EQ(Find<engine::Label>("stream-notice-label").text(), "first");
  EXPECT_TRUE(Shown("stream-notice"));
  // One line only: the summary and every row are empty rather than an error.
  view->Refresh("STREAM: Live", "");
  EXPECT_TRUE(Shown("stream-report"));
  EXPECT_EQ(Find<engine::Label>("report-summary-name").text(), "");
  EXPECT_FALSE(Shown("report-words"));
}

TEST_F(StreamReportViewTest, TheRepeatingRefreshReadsTheStateTwiceASecondAndSurvivesAFailingRefresh) {
  AppState::StreamingStatus = "STREAM: Live\nSending: 60 fps\n";
  int calls = 0;
  StreamReportView::RunRefresh(host, [&] {
    ++calls;
    if (calls == 1) throw std::runtime_error("bad report");
    view->RefreshStatusReport();
  }, 0.5f);
  EXPECT_EQ(calls, 1);  // the first refresh runs at once, and throws
  Frames(33);           // 0.55 s
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(Find<engine::Label>("report-summary-value").text(), "60 fps");
  AppState::StreamingStatus = "STREAM: Live\nSending: 30 fps\n";
  Frames(30);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(Find<engine::Label>("report-summary-value").text(), "30 fps");
}

}  // namespace
}  // namespace appweave::ui
