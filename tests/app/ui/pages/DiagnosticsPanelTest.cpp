// The diagnostics panel: the clean-up dialog's list and size, the outcome kinds of a deletion, one
// dialog for a double click, the log actions through the desktop opener, both log uploads, the
// flag button's text and the statistics' growth column.
#include "app/ui/pages/DiagnosticsPanel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/core/AppState.h"
#include "app/tracking/RuntimeStats.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/pages/PageTexts.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/ui/TextElement.h"
#include "tests/app/ui/pages/DiagnosticsTestSupport.h"

namespace appweave::ui {
namespace {

namespace fs = std::filesystem;
namespace texts = PageTexts;

// One byte is about 9.5e-7 MiB, so this tolerance forgives rounding but not a single byte missing
// from a sum.
constexpr double kTolMiB = 1e-9;

// The page frame with the panel's container in the page header.
constexpr std::string_view kFrameWithPanel = R"(<Document>
  <VisualElement name="FrameBody" style="position: absolute; left: 0; top: 0; right: 0; bottom: 0">
    <VisualElement name="BodyGroup" style="height: 400px"/>
    <VisualElement name="BodySlot">
      <VisualElement name="diagnostics">
        <Label name="diagnostics__info" text=""/>
        <Label name="diagnostics__stats" text=""/>
        <Button name="diagnostics__open-log" text="Open log"/>
        <Button name="diagnostics__fps-1" text="5"/>
        <Button name="diagnostics__fps-4" text="120"/>
        <Button name="diagnostics__flag" text=""/>
        <VisualElement name="diagnostics__clean-takes" style="height: 20px; width: 80px"/>
      </VisualElement>
    </VisualElement>
  </VisualElement>
  <VisualElement name="FrameExtra"/>
</Document>)";

// Builds a page on top of the temporary workspace, with the fake dialog and the real panel on one
// object. Addresses the panel opens are collected in urls_ instead of reaching the desktop. Tests
// either press the panel's buttons through Press or start the deletion routine directly through
// RunRequest.
class DiagnosticsPanelTest : public test_support::DiagnosticsWorkspaceTest {
 protected:
  void SetUp() override {
    DiagnosticsWorkspaceTest::SetUp();
    AppState::DiagnosticFlag = false;
    // SetUrlOpener hands back the opener it replaces, which is kept for TearDown. The recorder
    // answers true, so the panel sees each address as opened.
    previousOpener_ = engine::Application::SetUrlOpener([this](const std::string& url) {
      urls_.push_back(url);
      return true;
    });
    MakePage(texts::kDialogDocument, kFrameWithPanel);
    dialog = object_->AddComponent<FakeDialogPanel>();
    panel = object_->AddComponent<DiagnosticsPanel>();
    Frames(2);
  }
  void TearDown() override {
    // The recorder captures this fixture, so it has to be taken out before the fixture is
    // destroyed.
    engine::Application::SetUrlOpener(previousOpener_);
    // The flag is static and outlives the fixture; a test that switched it on would otherwise
    // change the next one's starting state.
    AppState::DiagnosticFlag = false;
    DiagnosticsWorkspaceTest::TearDown();
  }
  engine::VisualElement& Element(std::string_view name) { return *panel->GetRoot()->Q(name); }
  // Clicks the element (the panel shown, as the user sees it).
  void Press(std::string_view name) {
    // The panel starts hidden, so the first press shows it and runs a frame before clicking. Later
    // presses find it shown and click at once.
    if (!UiPanelBase::IsShown(*panel->GetRoot())) {
      UiPanelBase::Show(*panel->GetRoot());
      Frame();
    }
    Click(Element(name));
  }
  // Runs the confirm and delete routine on a ready-made request, without the button or the search
  // for unused files. Busy is set by hand as a click would leave it, so that tests can check that
  // the routine clears it on every way out. The limit of 20 frames turns a routine that never ends
  // into a failure instead of an endless loop.
  void RunRequest(DiagnosticsPanel::CleanupRequest request) {
    panel->Busy = true;
    const engine::Coroutine run = panel->StartCoroutine(DiagnosticsPanel::ConfirmDeleteRoutine(panel.get(), std::move(request)));
    for (int i = 0; i < 20 && !run.IsFinished(); ++i) Frame();
    ASSERT_TRUE(run.IsFinished());
  }
  // The first text opens every result message ("Takes: ...") and the third is the noun in "deleted
  // 2 files"; the entries decide what is deleted.
  static DiagnosticsPanel::CleanupRequest Request(std::vector<StorageEntry> entries) {
    return {"Takes", "Clean up", "files", "/folder", "unused", std::move(entries)};
  }

  engine::Application::UrlOpener previousOpener_;
  std::vector<std::string> urls_;
  engine::Ref<FakeDialogPanel> dialog;
  engine::Ref<DiagnosticsPanel> panel;
};

// Makes one-byte entries /w/e0, /w/e1 and so on. The paths need not exist, because the text and
// size helpers only read the entries.
std::vector<StorageEntry> Entries(std::size_t count) {
  std::vector<StorageEntry> entries;
  for (std::size_t i = 0; i < count; ++i) entries.push_back({"/w/e" + std::to_string(i), 1});
  return entries;
}

TEST(DiagnosticsPanelTexts, ListsEightPathsThenCountsTheRest) {
  // Eight entries fit exactly, with no closing line or line break. From the ninth on, the rest is
  // only counted: 9 - 8 = 1 more, 12 - 8 = 4 more.
  const std::string eight = DiagnosticsPanel::EntryList(Entries(8));
  EXPECT_EQ(eight, "/w/e0\n/w/e1\n/w/e2\n/w/e3\n/w/e4\n/w/e5\n/w/e6\n/w/e7");
  EXPECT_EQ(DiagnosticsPanel::EntryList(Entries(9)), eight + "\n... and 1 more");
  EXPECT_EQ(DiagnosticsPanel::EntryList(Entries(12)), eight + "\n... and 4 more");
}

TEST(DiagnosticsPanelTexts, SizeSumsEveryEntryInMiB) {
  // 9 entries: the ninth, not listed, still counts. 3 MiB + 512 KiB + 9 bytes.
  std::vector<StorageEntry> entries = Entries(9);
  entries[0].Size = 3 * 1048576;
  entries[8].Size = 524288;
  // Entry 0 gives 3 MiB and entry 8 gives 0.5 MiB; entries 1 to 7 keep their one byte each, hence
  // the 7 / 1048576.
  EXPECT_NEAR(DiagnosticsPanel::SizeMiB(entries), 3.5 + 7.0 / 1048576.0, kTolMiB);
}

TEST(DiagnosticsPanelTexts, OutcomeKindByFailures) {
  struct Case {
    std::size_t count, failures;
    MessageKind kind;
  };
  // Success needs no failures and an error needs every entry to fail; anything between is a
  // warning. A single entry that fails is therefore an error, never a warning.
  for (const Case& c : {Case{3, 0, MessageKind::Success}, Case{3, 1, MessageKind::Warning},
                        Case{3, 2, MessageKind::Warning}, Case{3, 3, MessageKind::Error}, Case{1, 1, MessageKind::Error}}) {
    EXPECT_EQ(DiagnosticsPanel::OutcomeKind(c.count, c.failures), c.kind) << c.count << " " << c.failures;
  }
}

TEST(DiagnosticsPanelTexts, StatisticsGrowthRestartsFromTheLastRefresh) {
  // The call reads this map and then writes the new counts into it. A counter it does not hold yet
  // grows from 0, so the first call shows 10 (+10); the second finds 10 stored and shows 25 - 10 =
  // +15. An unchanged counter is still listed, with +0. The float values carry no growth and are
  // printed with two decimals.
  std::map<std::string, std::int64_t> previous;
  EXPECT_EQ(DiagnosticsPanel::StatisticsText({{"frames", 10}, {"packets", 4}}, {{"fps", 59.5f}}, previous),
            "frames: 10 (+10)\npackets: 4 (+4)\nfps: 59.50");
  EXPECT_EQ(DiagnosticsPanel::StatisticsText({{"frames", 25}, {"packets", 4}}, {}, previous),
            "frames: 25 (+15)\npackets: 4 (+0)");
}

TEST_F(DiagnosticsPanelTest, DeletesConfirmedEntriesAndReportsByKind) {
  struct Case {
    int inside, outside;
    MessageKind kind;
    std::string text;
  };
  const std::vector<Case> cases{
      {2, 0, MessageKind::Success, "Takes: deleted 2 files (0.0 MiB)."},
      {1, 2, MessageKind::Warning, "Takes: deleted 1, 2 could not be deleted."},
      {0, 2, MessageKind::Error, "Takes: deleted 0, 2 could not be deleted."},
  };
  // Runs on through all cases so that no name comes twice: the first case makes t0 and t1, the
  // second t2, outside3 and outside4.
  int made = 0;
  for (const Case& c : cases) {
    messages->Messages.clear();
    std::vector<StorageEntry> entries;
    for (int i = 0; i < c.inside; ++i) entries.push_back({UnusedTakeFolder("t" + std::to_string(made++), 10), 10});
    // Paths outside the workspace are refused by the deletion and count as failures.
    for (int i = 0; i < c.outside; ++i) {
      // The workspace root is the "ws" folder beside this file, so the path lies next to the
      // workspace, not in it.
      const std::string outside = folder_.path() + "/outside" + std::to_string(made++);
      std::ofstream(outside) << "keep";
      entries.push_back({outside, 4});
    }
    // The first case deletes 2 x 10 = 20 bytes, which rounds to the 0.0 MiB of its message.
    RunRequest(Request(entries));
    ASSERT_EQ(messages->Messages.size(), 1u);
    EXPECT_EQ(messages->Messages[0].Kind, c.kind);
    EXPECT_EQ(messages->Messages[0].Text, c.text);
    for (const StorageEntry& entry : entries) {
      // Both sides must agree: an entry inside the workspace is gone, and one outside it is still
      // there.
      EXPECT_EQ(fs::exists(entry.Path), entry.Path.starts_with(folder_.path() + "/outside")) << entry.Path;
    }
    // The flag is released even when every deletion failed; otherwise the clean-up buttons would
    // stay dead.
    EXPECT_FALSE(panel->Busy);
  }
}

TEST_F(DiagnosticsPanelTest, DeclinedDialogDeletesNothing) {
  const std::string kept = UnusedTakeFolder("t", 10);
  // The fake dialog then ends without marking the confirm button, which the routine takes as a
  // refusal: no deletion and no message.
  dialog->PressConfirm = false;
  RunRequest(Request({{kept, 10}}));
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_TRUE(messages->Messages.empty());
  EXPECT_FALSE(panel->Busy);
}

TEST_F(DiagnosticsPanelTest, EmptyFolderPostsPlainMessageWithoutDialog) {
  RunRequest(Request({}));
  EXPECT_TRUE(dialog->Dialogs.empty());
  ASSERT_EQ(messages->Messages.size(), 1u);
  EXPECT_EQ(messages->Messages[0].Kind, MessageKind::Plain);
  EXPECT_EQ(messages->Messages[0].Text, "Takes: nothing to delete.");
}

TEST_F(DiagnosticsPanelTest, DoubleClickOpensOneDialogForTheWorkspaceTakes) {
  // Nine folders of 1 MiB each give the 9.0 MiB of the dialog and go one past the eight paths it
  // lists.
  for (int i = 0; i < 9; ++i) UnusedTakeFolder("take" + std::to_string(i), 1048576);
  Press(texts::kDiagCleanTakes);
  // The click itself must set Busy, before any further frame, or a second click could slip in.
  ASSERT_TRUE(panel->Busy);
  // The second click lands while the first clean-up's dialog is open.
  panel->CleanTakes();
  // Both clean-ups share the one Busy flag, so the exports are held off too while the takes dialog
  // is open.
  panel->CleanExports();
  for (int i = 0; i < 10 && panel->Busy; ++i) Frame();
  ASSERT_EQ(dialog->Dialogs.size(), 1u);
  const auto& shown = dialog->Dialogs[0];
  EXPECT_EQ(shown.Title, texts::kDiagTakesTitle);
  EXPECT_EQ(shown.ConfirmLabel, "Delete 9 take files");
  ASSERT_TRUE(shown.Body.has_value());
  EXPECT_NE(shown.Body->find("Size: 9.0 MiB"), std::string::npos) << *shown.Body;
  // The paths come in name order, so take7 is the eighth and last one listed, and take8 appears
  // only in the count.
  EXPECT_NE(shown.Body->find(workspace_->GetSubfolderA() + "/take7\n... and 1 more"), std::string::npos) << *shown.Body;
  EXPECT_EQ(shown.Body->find("/take8"), std::string::npos);
  EXPECT_FALSE(fs::exists(workspace_->GetSubfolderA() + "/take0"));
  ASSERT_EQ(messages->Messages.size(), 1u);
  EXPECT_EQ(messages->Messages[0].Kind, MessageKind::Success);
  // Once the first clean-up has ended, a click starts another.
  Press(texts::kDiagCleanTakes);
  for (int i = 0; i < 10 && panel->Busy; ++i) Frame();
  EXPECT_EQ(dialog->Dialogs.size(), 1u);  // nothing left: a plain message, no dialog
  EXPECT_EQ(messages->Messages.back().Kind, MessageKind::Plain);
}

// The log's folder and file open as escaped file addresses: a '#', '%' or space in the path
// would otherwise cut the address short or name another file.
TEST_F(DiagnosticsPanelTest, LogActionsOpenEscapedFileUrlsAndPresetsSetTheFrameRate) {
  const char* previous = std::getenv("STUDIO_PERSISTENT_DATA_PATH");
  // Copied because the pointer from getenv may no longer be valid once setenv changes the
  // variable.
  const std::string kept = previous != nullptr ? previous : "";
  ::setenv("STUDIO_PERSISTENT_DATA_PATH", (folder_.path() + "/run #2 at 50%").c_str(), 1);
  // Revealing opens the folder and the button opens the file in it, so urls_ holds the folder
  // first. Both must run while the variable still points to the test's folder.
  panel->RevealLogFile();
  Press(texts::kDiagOpenLogButton);
  if (previous != nullptr) {
    ::setenv("STUDIO_PERSISTENT_DATA_PATH", kept.c_str(), 1);
  } else {
    ::unsetenv("STUDIO_PERSISTENT_DATA_PATH");
  }
  // The space becomes %20, '#' becomes %23 and '%' becomes %25, while the slashes stay as
  // separators.
  const std::string folder = "file://" + folder_.path() + "/run%20%232%20at%2050%25";
  EXPECT_EQ(urls_, (std::vector<std::string>{folder, folder + "/Player.log"}));
  // The page holds just the first and the last preset button, labelled 5 and 120, which are
  // indexes 0 and 3 here.
  Press(texts::kDiagFrameRateButtons[0]);
  EXPECT_EQ(engine::Application::targetFrameRate(), 5);
  Press(texts::kDiagFrameRateButtons[3]);
  EXPECT_EQ(engine::Application::targetFrameRate(), 120);
  // The target rate is static and would carry over into later tests.
  engine::Application::SetTargetFrameRate(-1);
}

TEST_F(DiagnosticsPanelTest, FlagButtonShowsTheFlagAndTogglesIt) {
  auto& flag = static_cast<engine::TextElement&>(Element(texts::kDiagFlagButton));
  // The page gives this button an empty text, so the words come from the panel.
  EXPECT_EQ(flag.text(), "Diagnostic flag: off");
  Press(texts::kDiagFlagButton);
  EXPECT_TRUE(AppState::DiagnosticFlag);
  // The flag changes with the click, but the button's text is read only after another frame.
  Frame();
  EXPECT_EQ(flag.text(), "Diagnostic flag: on");
  AppState::ResetToDefaults();
  EXPECT_FALSE(AppState::DiagnosticFlag);
}

TEST_F(DiagnosticsPanelTest, HiddenAtStartAndShowsTheDeviceAndSizedStatisticsWhenOpened) {
  // Makes sure that the statistics have a known counter to list.
  RuntimeStats::IncrementCounter("diagnostics-test");
  engine::VisualElement& root = *panel->GetRoot();
  EXPECT_FALSE(UiPanelBase::IsShown(root));
  UiPanelBase::Show(root);
  Frame();
  EXPECT_EQ(static_cast<engine::TextElement&>(Element(texts::kDiagInfoLabel)).text(), "Graphics device: OpenGL");
  // The statistics refresh once a second, at 120 % of their label's font size (the number
  // itself shows nowhere).
  for (int i = 0; i < 70; ++i) Frame();
  const std::string stats = static_cast<engine::TextElement&>(Element(texts::kDiagStatsLabel)).text();
  EXPECT_TRUE(stats.starts_with("<size=120%>") && stats.ends_with("</size>")) << stats;
  // Only the name is looked for; the count and its growth are left open.
  EXPECT_NE(stats.find("diagnostics-test: "), std::string::npos) << stats;
}

}  // namespace
}  // namespace appweave::ui
