#include "platform/filebrowser/FileBrowser.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/filebrowser/DesktopDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/base/LogCapture.h"

namespace filebrowser {
namespace {

using Paths = std::vector<std::string>;

class FileBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override { FileBrowser::Reset(); }
  void TearDown() override { FileBrowser::Reset(); }

  static FileDialogRequest Request(bool multiselect) {
    return FileDialogRequest{"Import avatars", "/models", {{"Models", {"glb", "vrm", "fbx"}}}, multiselect};
  }
};

TEST_F(FileBrowserTest, AnswersAreTakenOldestFirstAndEmptyIsACancel) {
  ASSERT_TRUE(FileBrowser::QueueAnswer({"/m/a.glb", "/m/b.vrm"}));
  ASSERT_TRUE(FileBrowser::QueueAnswer({}));
  ASSERT_TRUE(FileBrowser::QueueAnswer({"/m/c.fbx"}));
  EXPECT_EQ(FileBrowser::QueuedAnswers(), 3u);

  EXPECT_EQ(FileBrowser::OpenFilePanel(Request(true)), (Paths{"/m/a.glb", "/m/b.vrm"}));
  EXPECT_EQ(FileBrowser::OpenFilePanel(Request(true)), Paths{});
  EXPECT_EQ(FileBrowser::OpenFilePanel(Request(true)), Paths{"/m/c.fbx"});
  EXPECT_EQ(FileBrowser::QueuedAnswers(), 0u);

  ASSERT_EQ(FileBrowser::Requests().size(), 3u);
  EXPECT_EQ(FileBrowser::Requests()[0], Request(true));
}

TEST_F(FileBrowserTest, WithoutAnAnswerTheDialogIsCancelledWithAWarning) {
  engine::LogCapture log;
  EXPECT_TRUE(FileBrowser::OpenFilePanel(Request(false)).empty());
  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_NE(entries[0].message.find("Import avatars"), std::string::npos);
}

TEST_F(FileBrowserTest, SingleSelectionKeepsOnlyTheFirstPath) {
  ASSERT_TRUE(FileBrowser::QueueAnswer({"/m/a.glb", "/m/b.vrm"}));
  EXPECT_EQ(FileBrowser::OpenFilePanel(Request(false)), Paths{"/m/a.glb"});
}

TEST_F(FileBrowserTest, AFullQueueRefusesMoreAnswers) {
  for (std::size_t i = 0; i < FileBrowser::kMaxQueuedAnswers; ++i) ASSERT_TRUE(FileBrowser::QueueAnswer({"x"}));
  EXPECT_FALSE(FileBrowser::QueueAnswer({"y"}));
  EXPECT_EQ(FileBrowser::QueuedAnswers(), FileBrowser::kMaxQueuedAnswers);
}

}  // namespace
}  // namespace filebrowser

// ---- save and folder dialogs, and the desktop's dialog program ----
namespace filebrowser {
namespace {

TEST_F(FileBrowserTest, SaveAndFolderDialogsTakeTheQueuedAnswersAndKeepTheirKind) {
  ASSERT_TRUE(FileBrowser::QueueAnswer({"/out/take.fbx", "/out/other.fbx"}));
  ASSERT_TRUE(FileBrowser::QueueAnswer({}));
  ASSERT_TRUE(FileBrowser::QueueAnswer({"/a", "/b"}));
  FileDialogRequest save{"Export take", "/out", {{"FBX", {"fbx"}}, {"All", {"*"}}}, true, "take.fbx"};
  // A save dialog chooses one file whatever its request says.
  EXPECT_EQ(FileBrowser::SaveFilePanel(save), "/out/take.fbx");
  EXPECT_EQ(FileBrowser::SaveFilePanel(save), "");
  EXPECT_EQ(FileBrowser::OpenFolderPanel({"Workspace", "/w"}), Paths{"/a"});
  ASSERT_EQ(FileBrowser::Requests().size(), 3u);
  EXPECT_EQ(FileBrowser::Requests()[0].Kind, FileDialogKind::SaveFile);
  EXPECT_EQ(FileBrowser::Requests()[0].Filters.size(), 1u);
  EXPECT_EQ(FileBrowser::Requests()[2].Kind, FileDialogKind::OpenFolder);
}

TEST(DesktopDialogTest, RequestsBecomeArgumentsWithoutAnyQuoting) {
  FileDialogRequest save{"Export \"take\"; rm -rf ~", "/out dir", {{"FBX", {"fbx", "FBX"}}}, false, "a b.fbx"};
  save.Kind = FileDialogKind::SaveFile;
  EXPECT_EQ(DesktopDialog::Arguments(save),
            (Paths{"--file-selection", "--title=Export \"take\"; rm -rf ~", "--save", "--confirm-overwrite",
                   "--filename=/out dir/a b.fbx", "--file-filter=FBX | *.fbx *.FBX"}));
  FileDialogRequest folders{"Folders", "/w/", {{"x", {"*"}}}, true};
  folders.Kind = FileDialogKind::OpenFolder;
  EXPECT_EQ(DesktopDialog::Arguments(folders),
            (Paths{"--file-selection", "--title=Folders", "--directory", "--multiple", "--separator=\n", "--filename=/w/"}));
}

// A stand-in dialog program: a script that answers with its arguments, one a line, or cancels.
class DesktopProgramTest : public FileBrowserTest {
 protected:
  void SetUp() override {
    FileBrowserTest::SetUp();
    script_ = std::string(::testing::TempDir()) + "/dialog-program-" + std::to_string(::getpid());
    std::ofstream(script_) << "#!/bin/sh\n"
                              "[ \"$2\" = \"--title=cancel\" ] && exit 1\n"
                              "[ \"$2\" = \"--title=fail\" ] && exit 5\n"
                              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done\n";
    std::filesystem::permissions(script_, std::filesystem::perms::owner_all);
  }
  void TearDown() override {
    std::filesystem::remove(script_);
    FileBrowserTest::TearDown();
  }
  std::string script_;
};

TEST_F(DesktopProgramTest, WithNoQueuedAnswerTheProgramAnswersAndItsArgumentsArriveUnchanged) {
  FileBrowser::UseDesktopDialogs(script_);
  const std::string title = "$(touch /tmp/never); `x` \"y\"";
  const Paths answered = FileBrowser::OpenFolderPanel({title, "/w", {}, true});
  // (The separator argument is "--separator=" and a line break, so it comes back as one line.)
  EXPECT_EQ(answered, (Paths{"--file-selection", "--title=" + title, "--directory", "--multiple", "--separator=", "--filename=/w/"}));
  // A queued answer still comes first.
  ASSERT_TRUE(FileBrowser::QueueAnswer({"/queued"}));
  EXPECT_EQ(FileBrowser::OpenFolderPanel({"x", "/w"}), Paths{"/queued"});
  engine::LogCapture log;
  EXPECT_TRUE(FileBrowser::OpenFolderPanel({"cancel", "/w"}).empty());
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
  EXPECT_EQ(FileBrowser::SaveFilePanel({"fail", "/w"}), "");
  EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
  FileBrowser::UseDesktopDialogs("/nonexistent/dialog-program");
  EXPECT_TRUE(FileBrowser::OpenFilePanel({"x", "/w"}).empty());
  EXPECT_EQ(log.Count(engine::LogType::Error), 2u);
}

}  // namespace
}  // namespace filebrowser
