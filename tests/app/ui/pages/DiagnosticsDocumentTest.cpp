// The diagnostics panel on its own document, driven as a person would (clicks by element name
// through the UI script driver): opened at the pointer, a double click on a clean-up opens one
// dialog that lists the first 8 entries (and a count line for more), and the confirmed deletion
// reports kind 1 when everything went, 2 when some could not go and 3 when nothing could.
#include "app/ui/pages/DiagnosticsPanel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/core/AppState.h"
#include "app/core/TakeRecord.h"
#include "app/ui/framework/FrameworkElements.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/pages/DocumentDialogPanel.h"
#include "app/ui/pages/PageTexts.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/UiScriptDriver.h"
#include "tests/app/ui/pages/DiagnosticsTestSupport.h"

namespace appweave::ui {
namespace {

namespace fs = std::filesystem;
namespace texts = PageTexts;
using engine::UiScriptDriver;

// The page frame with an empty page header, into which the panel's document is laid.
constexpr std::string_view kFrame = R"(<Document>
  <VisualElement name="FrameBody" style="position: absolute; left: 0; top: 0; right: 0; bottom: 0">
    <VisualElement name="BodyGroup" style="height: 400px"/>
    <VisualElement name="BodySlot" style="position: absolute; left: 0; top: 0; right: 0; bottom: 0"/>
  </VisualElement>
  <VisualElement name="FrameExtra"/>
</Document>)";

class DiagnosticsDocumentTest : public test_support::DiagnosticsWorkspaceTest {
 protected:
  void SetUp() override {
    DiagnosticsWorkspaceTest::SetUp();
    MakePage(texts::kDialogDocument, kFrame);
    LoadUiDocument(std::string(texts::kDiagnosticsDocument))->CloneTree(page->GetPageHeader());
    dialog = object_->AddComponent<DocumentDialogPanel>();
    panel = object_->AddComponent<DiagnosticsPanel>();
    Frames(2);
  }
  // count unused take folders of 1 MiB each, named take0, take1, ...
  void UnusedTakes(int count) {
    for (int i = 0; i < count; ++i) UnusedTakeFolder("take" + std::to_string(i), 1048576);
  }
  std::string Path(int i) const { return workspace_->GetSubfolderA() + "/take" + std::to_string(i); }
  std::string Text(std::string_view name) {
    return dynamic_cast<engine::TextElement&>(*UiScriptDriver::Find(name)).text();
  }
  bool DialogShown() { return UiPanelBase::IsShown(*UiScriptDriver::Find(texts::kDialog)); }
  // Opens the panel at the pointer and double-clicks the takes' clean-up.
  void DoubleClickCleanTakes() {
    panel->ShowAtMouse();
    Frames(2);
    ASSERT_TRUE(UiScriptDriver::DoubleClick(texts::kDiagCleanTakes));
    Frames(3);
  }
  void Confirm() {
    ASSERT_TRUE(UiScriptDriver::Click(texts::kDialogButtonFirst));
    for (int i = 0; i < 10 && panel->Busy; ++i) Frame();
  }

  engine::Ref<DocumentDialogPanel> dialog;
  engine::Ref<DiagnosticsPanel> panel;
};

TEST_F(DiagnosticsDocumentTest, TheDocumentHoldsEveryPartAndThePanelStartsHidden) {
  engine::VisualElement& root = *panel->GetRoot();
  EXPECT_FALSE(UiPanelBase::IsShown(root));
  for (std::string_view name : {texts::kDiagInfoLabel, texts::kDiagStatsLabel, texts::kDiagRevealLogButton,
                                texts::kDiagOpenLogButton, texts::kDiagUploadLogsButton,
                                texts::kDiagUploadDiagnosticsButton, texts::kDiagFlagButton, texts::kDiagCleanExports,
                                texts::kDiagCleanTakes, texts::kDiagSliderA, texts::kDiagSliderB}) {
    EXPECT_NE(root.Q(name), nullptr) << name;
  }
  for (std::string_view name : texts::kDiagFrameRateButtons) EXPECT_NE(root.Q(name), nullptr) << name;
  panel->ShowAtMouse();
  Frames(2);
  EXPECT_TRUE(UiPanelBase::IsShown(root));
  EXPECT_EQ(Text(texts::kDiagFlagButton), "Diagnostic flag: off");
  ASSERT_TRUE(UiScriptDriver::Click(texts::kDiagFrameRateButtons[2]));
  Frame();
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);
  engine::Application::SetTargetFrameRate(-1);
}

TEST_F(DiagnosticsDocumentTest, EightEntriesAreListedWithoutACountLineAndDeletedWithKind1) {
  UnusedTakes(8);
  DoubleClickCleanTakes();
  ASSERT_TRUE(DialogShown());
  EXPECT_EQ(Text(texts::kDialogTitle), texts::kDiagTakesTitle);
  EXPECT_EQ(Text(texts::kDialogButtonFirst), "Delete 8 take files");
  std::string list;
  for (int i = 0; i < 8; ++i) list += (i > 0 ? "\n" : "") + Path(i);
  const std::string body = Text(texts::kDialogText);
  EXPECT_NE(body.find("Size: 8.0 MiB\n\n" + list + "\n\n"), std::string::npos) << body;
  EXPECT_EQ(body.find("more"), std::string::npos) << body;
  Confirm();
  EXPECT_FALSE(panel->Busy);
  EXPECT_FALSE(DialogShown());
  ASSERT_EQ(messages->Messages.size(), 1u);
  EXPECT_EQ(messages->Messages[0].Kind, MessageKind::Success);
  EXPECT_EQ(messages->Messages[0].Text, "Take folder: deleted 8 take files (8.0 MiB).");
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(fs::exists(Path(i))) << i;
}

TEST_F(DiagnosticsDocumentTest, NineEntriesListEightAndCountTheNinthAndADoubleClickOpensOneDialog) {
  UnusedTakes(9);
  std::size_t replaced = 0;
  engine::LogCapture log(true);
  DoubleClickCleanTakes();
  ASSERT_TRUE(DialogShown());
  EXPECT_TRUE(panel->Busy);
  // A second dialog would have taken the first one over, which the dialog logs.
  for (const auto& entry : log.Entries()) replaced += entry.message.find(texts::kDialogCancelledLog) != std::string::npos;
  EXPECT_EQ(replaced, 0u);
  EXPECT_EQ(Text(texts::kDialogButtonFirst), "Delete 9 take files");
  const std::string body = Text(texts::kDialogText);
  EXPECT_NE(body.find("Size: 9.0 MiB\n\n" + Path(0) + "\n"), std::string::npos) << body;
  EXPECT_NE(body.find(Path(7) + "\n... and 1 more\n\n"), std::string::npos) << body;
  EXPECT_EQ(body.find(Path(8)), std::string::npos) << body;
  // Declined: nothing deleted, no message, the next click opens the dialog again.
  ASSERT_TRUE(UiScriptDriver::Click(texts::kDialogButtonSecond));
  for (int i = 0; i < 10 && panel->Busy; ++i) Frame();
  EXPECT_FALSE(panel->Busy);
  EXPECT_TRUE(messages->Messages.empty());
  EXPECT_TRUE(fs::exists(Path(8)));
  panel->ShowAtMouse();
  Frames(2);
  ASSERT_TRUE(UiScriptDriver::Click(texts::kDiagCleanTakes));
  Frames(3);
  EXPECT_TRUE(DialogShown());
}

TEST_F(DiagnosticsDocumentTest, WhenNoEntryCanBeDeletedTheOutcomeIsKind3) {
  UnusedTakes(2);
  DoubleClickCleanTakes();
  ASSERT_TRUE(DialogShown());
  // While the dialog is open the take folder becomes a link out of the workspace: the deletion
  // refuses every entry rather than follow it.
  const std::string outside = folder_.path() + "/elsewhere";
  fs::rename(workspace_->GetSubfolderA(), outside);
  fs::create_directory_symlink(outside, workspace_->GetSubfolderA());
  Confirm();
  ASSERT_EQ(messages->Messages.size(), 1u);
  EXPECT_EQ(messages->Messages[0].Kind, MessageKind::Error);
  EXPECT_EQ(messages->Messages[0].Text, "Take folder: deleted 0, 2 could not be deleted.");
  EXPECT_TRUE(fs::exists(outside + "/take0"));
  EXPECT_TRUE(fs::exists(outside + "/take1"));
}

TEST_F(DiagnosticsDocumentTest, WhenSomeEntriesCannotBeDeletedTheOutcomeIsKind2) {
  // A take's folder holds its data file and a stray take file; beside it an unused folder.
  const std::string used = UnusedTakeFolder("used", 4);
  std::ofstream(used + "/stray.bin") << "xx";
  auto take = std::make_shared<TakeRecord>();
  take->DataPath = fs::relative(used + "/data.bin", workspace_->Root).string();
  workspace_->Takes.push_back(take);
  UnusedTakes(1);
  DoubleClickCleanTakes();
  ASSERT_TRUE(DialogShown());
  EXPECT_EQ(Text(texts::kDialogButtonFirst), "Delete 2 take files");
  // The take's folder becomes a link out of the workspace: its stray file is refused.
  const std::string outside = folder_.path() + "/elsewhere";
  fs::rename(used, outside);
  fs::create_directory_symlink(outside, used);
  Confirm();
  ASSERT_EQ(messages->Messages.size(), 1u);
  EXPECT_EQ(messages->Messages[0].Kind, MessageKind::Warning);
  EXPECT_EQ(messages->Messages[0].Text, "Take folder: deleted 1, 1 could not be deleted.");
  EXPECT_FALSE(fs::exists(Path(0)));
  EXPECT_TRUE(fs::exists(outside + "/stray.bin"));
}

}  // namespace
}  // namespace appweave::ui
