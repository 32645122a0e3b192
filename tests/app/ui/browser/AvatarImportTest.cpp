#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/core/CoreTexts.h"
#include "app/foundation/TextUtil.h"
#include "app/ui/browser/PageItemRequests.h"
#include "app/ui/browser/StudioItemRequests.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/framework/seams/PageServiceFakes.h"
#include "app/ui/studio/MainStudioPanel.h"
#include "platform/engine/ui/RichText.h"
#include "platform/filebrowser/FileBrowser.h"
#include "tests/app/ui/browser/BrowserTestSupport.h"

namespace appweave::browser {
namespace {

using Strings = std::vector<std::string>;

// Records what the import asks of the studio panel; the batch routine notes when it runs.
class RecordingItemRequests final : public IStudioItemRequests {
 public:
  explicit RecordingItemRequests(std::shared_ptr<Strings> log) : log_(std::move(log)) {}
  std::shared_ptr<AvatarAddDialog> MakeNamedItemFilter(std::function<void()> retry) override {
    log_->push_back("single");
    retry_ = std::move(retry);
    return std::make_shared<AvatarAddDialog>();
  }
  ItemBatchRequest MakeItemRequest(int count, std::function<void()> retry, engine::IEnumerator refresh) override {
    log_->push_back("batch of " + std::to_string(count));
    retry_ = std::move(retry);
    return {std::make_shared<AvatarAddDialog>(), BatchRoutine(log_, std::move(refresh))};
  }
  std::function<void()> retry_;

 private:
  static engine::IEnumerator BatchRoutine(std::shared_ptr<Strings> log, engine::IEnumerator refresh) {
    log->push_back("batch done");
    co_yield std::move(refresh);
  }
  std::shared_ptr<Strings> log_;
};

class AvatarImportTest : public BrowserPageTest {
 protected:
  void SetUp() override {
    BrowserPageTest::SetUp();
    filebrowser::FileBrowser::Reset();
    requests_ = std::make_shared<RecordingItemRequests>(log_);
    StudioItemRequestsSeam::Install(requests_);
    // Each load takes two frames, then adds the avatar under the file's stem and reports success.
    page_->LoadRoutineFactory = [this](const std::string& path, std::shared_ptr<AvatarAddDialog> callbacks) {
      return Load(log_, path, std::move(callbacks));
    };
    ChooseTab(LibraryTab::Avatars);
  }
  void TearDown() override {
    StudioItemRequestsSeam::Install(nullptr);
    filebrowser::FileBrowser::Reset();
    BrowserPageTest::TearDown();
  }
  static engine::IEnumerator Load(std::shared_ptr<Strings> log, std::string path, std::shared_ptr<AvatarAddDialog> callbacks) {
    log->push_back("load " + path);
    co_yield nullptr;
    co_yield nullptr;
    auto avatar = std::make_shared<AvatarDescriptorRecord>();
    avatar->Name = std::filesystem::path(path).stem().string();
    AppState::CurrentWorkspace->Avatars.push_back(avatar);
    callbacks->ReportOutcome(std::string(CoreTexts::kAddSucceeded));
  }
  // The loader's refusal of a file type, as the add routine reports it.
  static engine::IEnumerator Refuse(std::string path, std::shared_ptr<AvatarAddDialog> callbacks) {
    co_yield nullptr;
    callbacks->ReportOutcome(std::string());
    co_yield callbacks->ShowFailure(path, std::string("unsupported file type .glb"));
  }
  void ClickImport() {
    ASSERT_TRUE(engine::UiScriptDriver::Click(BrowserTexts::kImportButton));
    Frames(20);
  }
  // The names of the loaded-avatars report (15, 7), one list per report.
  std::vector<TelemetryValue> LoadedReports() {
    std::vector<TelemetryValue> names;
    for (const auto* e : telemetry->Of(15, 7)) names.push_back(e->properties.back().second);
    return names;
  }

  std::shared_ptr<Strings> log_ = std::make_shared<Strings>();
  std::shared_ptr<RecordingItemRequests> requests_;
};

TEST_F(AvatarImportTest, SeveralFilesLoadInDialogOrderThenTheBatchThenTheReport) {
  ASSERT_TRUE(filebrowser::FileBrowser::QueueAnswer({"/m/human.glb", "/m/human.vrm", "/m/human_rig.fbx"}));
  ClickImport();
  EXPECT_EQ(*log_, (Strings{"batch of 3", "load /m/human.glb", "load /m/human.vrm", "load /m/human_rig.fbx",
                            "batch done"}));
  EXPECT_EQ(LoadedReports(), (std::vector<TelemetryValue>{Strings{"human", "human", "human_rig"}}));
  // The dialog: its title, the remembered folder, the model filters, several files.
  ASSERT_EQ(filebrowser::FileBrowser::Requests().size(), 1u);
  const filebrowser::FileDialogRequest& asked = filebrowser::FileBrowser::Requests()[0];
  EXPECT_EQ(asked.Title, BrowserTexts::kImportDialogTitle);
  EXPECT_EQ(asked.StartFolder, "");
  EXPECT_EQ(asked.Filters, MainStudioPanel::ImportFilters());
  EXPECT_TRUE(asked.Multiselect);
  // The choice is reported with its counts per extension.
  const auto chosen = telemetry->Of(15, 5);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0]->properties, (TelemetryProperties{{"origin", std::string("avatar import")},
                                                        {"source", std::monostate{}},
                                                        {"files", std::int32_t{3}},
                                                        {"glb", std::int32_t{1}},
                                                        {"vrm", std::int32_t{1}},
                                                        {"fbx", std::int32_t{1}}}));
  EXPECT_EQ(List(BrowserTexts::kAvatarPanel).itemCount(), 5);
}

TEST_F(AvatarImportTest, OneFileUsesItsOwnCallbacksAndTheStoredFolder) {
  BrowserPages::GetImportFolderPreference().Set("/models");
  ASSERT_TRUE(filebrowser::FileBrowser::QueueAnswer({"/models/human.vrm"}));
  ClickImport();
  EXPECT_EQ(*log_, (Strings{"single", "load /models/human.vrm"}));
  EXPECT_EQ(LoadedReports(), (std::vector<TelemetryValue>{Strings{"human"}}));
  EXPECT_EQ(filebrowser::FileBrowser::Requests()[0].StartFolder, "/models");
  // The follow-up of a failed file reopens the dialog.
  ASSERT_TRUE(filebrowser::FileBrowser::QueueAnswer({}));
  requests_->retry_();
  EXPECT_EQ(filebrowser::FileBrowser::Requests().size(), 2u);
}

TEST_F(AvatarImportTest, ABatchRetryClearsTheNewMarkOfEveryAvatarBeforeTheDialogOpensAgain) {
  ASSERT_TRUE(filebrowser::FileBrowser::QueueAnswer({"/m/a.fbx", "/m/b.vrm"}));
  ClickImport();
  workspace_->Avatars[0]->IsNew = true;
  workspace_->Avatars.back()->IsNew = true;
  ASSERT_TRUE(filebrowser::FileBrowser::QueueAnswer({}));
  requests_->retry_();
  for (const auto& avatar : workspace_->Avatars) EXPECT_FALSE(avatar->IsNew) << avatar->Name;
  EXPECT_EQ(filebrowser::FileBrowser::Requests().size(), 2u);
}

// Without a studio panel's requests the pages serve them: a file the loader refuses is shown with
// its reason, and a batch ends with how many of its files failed.
TEST_F(AvatarImportTest, ARefusedFileIsShownWithItsReasonWhenThePagesServeTheRequests) {
  StudioItemRequestsSeam::Install(nullptr);
  page_->LoadRoutineFactory = [this](const std::string& path, std::shared_ptr<AvatarAddDialog> callbacks) {
    return path.ends_with(".glb") ? Refuse(path, std::move(callbacks)) : Load(log_, path, std::move(callbacks));
  };
  ASSERT_TRUE(filebrowser::FileBrowser::QueueAnswer({"/m/odd.glb"}));
  ClickImport();
  const std::string refused = "Could not import " + TextUtil::Wrap("odd.glb") + ": unsupported file type .glb.";
  ASSERT_FALSE(messages->posted.empty());
  EXPECT_EQ(messages->posted.back(), std::make_pair(refused, MessageKind::Error));
  EXPECT_EQ(workspace_->Avatars.size(), 2u);

  ASSERT_TRUE(filebrowser::FileBrowser::QueueAnswer({"/m/odd.glb", "/m/human.vrm", "/m/two.glb"}));
  ClickImport();
  EXPECT_EQ(workspace_->Avatars.size(), 3u);
  EXPECT_EQ(messages->Count(MessageKind::Error), 3u);
  EXPECT_EQ(messages->posted.back(), std::make_pair(std::string("2 of 3 files could not be imported"), MessageKind::Warning));
  EXPECT_EQ(LoadedReports().back(), TelemetryValue(Strings{"human"}));
  EXPECT_EQ(PageItemRequests::FailureText("/m/x.fbx", std::nullopt), "Could not import " + TextUtil::Wrap("x.fbx") + ".");
}

// Without a studio panel's requests, a page whose object holds a dialog asks through it: a batch
// with a refused file asks once its files are through, and Try again opens the import anew; a
// refused single file asks with its refusal as the text, and Close opens nothing.
TEST_F(AvatarImportTest, ThePagesDialogOffersTryAgainForARefusedBatchAndARefusedFile) {
  StudioItemRequestsSeam::Install(nullptr);
  const engine::Ref<ui::FakeDialogPanel> dialog = page_->gameObject()->AddComponent<ui::FakeDialogPanel>();
  page_->LoadRoutineFactory = [this](const std::string& path, std::shared_ptr<AvatarAddDialog> callbacks) {
    return path.ends_with(".glb") ? Refuse(path, std::move(callbacks)) : Load(log_, path, std::move(callbacks));
  };
  ASSERT_TRUE(filebrowser::FileBrowser::QueueAnswer({"/m/human.vrm", "/m/odd.glb"}));
  ASSERT_TRUE(filebrowser::FileBrowser::QueueAnswer({"/m/odd.glb"}));
  ASSERT_TRUE(filebrowser::FileBrowser::QueueAnswer({}));  // the third opening is cancelled
  ClickImport();
  Frames(4);
  ASSERT_EQ(dialog->Dialogs.size(), 2u);
  EXPECT_EQ(dialog->Dialogs[0].Title, "1 of 2 files could not be imported");
  EXPECT_EQ(dialog->Dialogs[0].Body, std::optional<std::string>(std::string(BrowserTexts::kBatchRetryText)));
  EXPECT_EQ(dialog->Dialogs[0].ConfirmLabel, "Try again");
  EXPECT_EQ(dialog->Dialogs[0].CancelLabel, "Close");
  // Try again opened the file dialog a second time; its answer, the refused file alone, asked
  // again with the refusal naming the file, and that Try again opened it a third time.
  EXPECT_EQ(filebrowser::FileBrowser::Requests().size(), 3u);
  EXPECT_EQ(dialog->Dialogs[1].Title, BrowserTexts::kRefusedOneTitle);
  EXPECT_EQ(dialog->Dialogs[1].Body,
            std::optional<std::string>("Could not import " + TextUtil::Wrap("odd.glb") + ": unsupported file type .glb."));
  EXPECT_EQ(dialog->Dialogs[1].ConfirmLabel, "Try again");
  EXPECT_EQ(workspace_->Avatars.size(), 3u);

  dialog->PressConfirm = false;
  dialog->Dialogs.clear();
  ASSERT_TRUE(filebrowser::FileBrowser::QueueAnswer({"/m/odd.glb"}));
  ClickImport();
  Frames(4);
  ASSERT_EQ(dialog->Dialogs.size(), 1u);
  EXPECT_EQ(dialog->Dialogs[0].Title, BrowserTexts::kRefusedOneTitle);
  // Close: no file dialog after the four the user asked for.
  EXPECT_EQ(filebrowser::FileBrowser::Requests().size(), 4u);
}

// The pages' own requests with a page that can ask: the question records what it was asked and
// answers with the button the test chose.
class AvatarImportRetryTest : public AvatarImportTest {
 protected:
  void SetUp() override {
    AvatarImportTest::SetUp();
    StudioItemRequestsSeam::Install(std::make_shared<PageItemRequests>(
        [this](std::string title, std::string text, std::shared_ptr<ui::DialogButton> retry,
               std::shared_ptr<ui::DialogButton> close) { return Answer(this, title, text, retry, close); }));
    page_->LoadRoutineFactory = [this](const std::string& path, std::shared_ptr<AvatarAddDialog> callbacks) {
      return path.ends_with(".glb") ? Refuse(path, std::move(callbacks)) : Load(log_, path, std::move(callbacks));
    };
  }
  static engine::IEnumerator Answer(AvatarImportRetryTest* self, std::string title, std::string text,
                                    std::shared_ptr<ui::DialogButton> retry, std::shared_ptr<ui::DialogButton> close) {
    self->asked_.push_back({title, text, retry->Label, close->Label});
    co_yield nullptr;
    (self->pressRetry_ ? retry : close)->Pressed = true;
  }
  struct Question {
    std::string title, text, retryLabel, closeLabel;
  };
  std::vector<Question> asked_;
  bool pressRetry_ = true;
};

TEST_F(AvatarImportRetryTest, ARefusedSingleFileOffersTryAgainWhichOpensTheImportAgain) {
  ASSERT_TRUE(filebrowser::FileBrowser::QueueAnswer({"/m/<size=300>big.glb"}));
  ClickImport();
  ASSERT_EQ(asked_.size(), 1u);
  const std::string refused = "Could not import " + TextUtil::Wrap("<size=300>big.glb") + ": unsupported file type .glb.";
  EXPECT_EQ(asked_[0].title, BrowserTexts::kRefusedOneTitle);
  EXPECT_EQ(asked_[0].text, refused);
  EXPECT_EQ(asked_[0].retryLabel, "Try again");
  EXPECT_EQ(asked_[0].closeLabel, "Close");
  // The refusal names the file as written: no markup of the name takes effect.
  std::vector<engine::RichTextSpan> spans;
  engine::RichText::Parse(messages->posted.back().first, true, spans);
  std::string shown;
  for (const auto& span : spans) {
    shown += span.text;
    EXPECT_EQ(span.sizeScale, 0.0f);
  }
  EXPECT_EQ(shown, "Could not import <size=300>big.glb: unsupported file type .glb.");
  // Try again opened the file dialog a second time.
  EXPECT_EQ(filebrowser::FileBrowser::Requests().size(), 2u);

  pressRetry_ = false;
  ASSERT_TRUE(filebrowser::FileBrowser::QueueAnswer({"/m/odd.glb"}));
  ClickImport();
  EXPECT_EQ(asked_.size(), 2u);
  EXPECT_EQ(filebrowser::FileBrowser::Requests().size(), 3u);  // closed: not opened again
}

TEST_F(AvatarImportRetryTest, ABatchWithARefusedFileAsksOnceAfterItsLastFileAndRetriesTheBatch) {
  ASSERT_TRUE(filebrowser::FileBrowser::QueueAnswer({"/m/human.vrm", "/m/odd.glb"}));
  ClickImport();
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].title, "1 of 2 files could not be imported");
  EXPECT_EQ(asked_[0].text, BrowserTexts::kBatchRetryText);
  EXPECT_EQ(asked_[0].retryLabel, "Try again");
  EXPECT_EQ(workspace_->Avatars.size(), 3u);
  // The batch's retry: the new marks cleared, the dialog open again.
  EXPECT_EQ(filebrowser::FileBrowser::Requests().size(), 2u);
  for (const auto& avatar : workspace_->Avatars) EXPECT_FALSE(avatar->IsNew) << avatar->Name;
  // Nothing refused: nothing asked.
  ASSERT_TRUE(filebrowser::FileBrowser::QueueAnswer({"/m/a.vrm", "/m/b.fbx"}));
  ClickImport();
  EXPECT_EQ(asked_.size(), 1u);
}

TEST_F(AvatarImportTest, CancellingTheDialogReportsAndLoadsNothing) {
  ASSERT_TRUE(filebrowser::FileBrowser::QueueAnswer({}));
  ClickImport();
  EXPECT_TRUE(log_->empty());
  const auto cancelled = telemetry->Of(15, 3);
  ASSERT_EQ(cancelled.size(), 1u);
  EXPECT_EQ(cancelled[0]->properties,
            (TelemetryProperties{{"trigger", std::string(BrowserTexts::kImportButton)}}));
  EXPECT_TRUE(telemetry->Of(15, 5).empty());
  EXPECT_EQ(workspace_->Avatars.size(), 2u);
}

// The desktop's dialog in place of a queued answer: a stand-in program that answers once the test
// opens its gate. Meanwhile the page goes on frame by frame and its busy indicator shows.
TEST_F(AvatarImportTest, TheDesktopDialogAnswersInALaterFrameWhileThePageShowsItWaits) {
  const std::string base = std::string(::testing::TempDir()) + "/import-dialog-" + std::to_string(::getpid());
  const std::string program = base + ".sh";
  const std::string gate = base + ".gate";
  std::filesystem::remove(gate);
  std::ofstream(program) << "#!/bin/sh\nwhile [ ! -e '" << gate << "' ]; do sleep 0.01; done\nprintf '/m/late.vrm\\n'\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  filebrowser::FileBrowser::UseDesktopDialogs(program);

  ClickImport();  // 20 frames with the dialog open
  EXPECT_TRUE(log_->empty());
  EXPECT_EQ(filebrowser::FileBrowser::OpenDesktopDialogs(), 1u);
  engine::VisualElement* busy = page_->QueryInFooter();
  ASSERT_NE(busy, nullptr);
  EXPECT_TRUE(ui::UiPanelBase::IsShown(*busy));

  std::ofstream(gate) << "open";
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (filebrowser::FileBrowser::OpenDesktopDialogs() > 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Frames(1);
  }
  Frames(20);
  EXPECT_EQ(*log_, (Strings{"single", "load /m/late.vrm"}));
  EXPECT_EQ(LoadedReports(), (std::vector<TelemetryValue>{Strings{"late"}}));
  EXPECT_FALSE(ui::UiPanelBase::IsShown(*busy));
  std::filesystem::remove(program);
  std::filesystem::remove(gate);
}

TEST_F(AvatarImportTest, ADialogProgramThatCannotStartIsSaidOnScreen) {
  filebrowser::FileBrowser::UseDesktopDialogs("/nonexistent/zenity");
  ClickImport();
  EXPECT_TRUE(log_->empty());
  ASSERT_FALSE(messages->posted.empty());
  EXPECT_EQ(messages->posted.back(),
            std::make_pair(std::string("No file dialog can open: the dialog program \"/nonexistent/zenity\" cannot be "
                                       "started (No such file or directory). Install zenity to choose files."),
                           MessageKind::Error));
  EXPECT_EQ(workspace_->Avatars.size(), 2u);
}

}  // namespace
}  // namespace appweave::browser
