/*
 * Checks the file dialogs when their answers are queued ahead instead of chosen by a person.
 * QueueAnswer stores path lists, and opening a panel takes the oldest one, trims it to what the
 * request allows and records the request. Queue and records are static state shared by the tests,
 * hence the resets around each. The last test skips the panels and checks the argument list built
 * for the desktop's dialog program.
 */
#include "platform/filebrowser/FileBrowser.h"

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

  // Requests made here differ only in multiselect, so a recorded one can be compared with a
  // freshly built one.
  static FileDialogRequest Request(bool multiselect) {
    return FileDialogRequest{"Import avatars", "/models", {{"Models", {"glb", "vrm", "fbx"}}}, multiselect};
  }
};

TEST_F(FileBrowserTest, AnswersAreTakenOldestFirstAndEmptyIsACancel) {
  ASSERT_TRUE(FileBrowser::QueueAnswer({"/m/a.glb", "/m/b.vrm"}));
  // An empty list still takes a place in the queue: it answers one dialog as cancelled and does
  // not mean that no answer exists.
  ASSERT_TRUE(FileBrowser::QueueAnswer({}));
  ASSERT_TRUE(FileBrowser::QueueAnswer({"/m/c.fbx"}));
  EXPECT_EQ(FileBrowser::QueuedAnswers(), 3u);

  EXPECT_EQ(FileBrowser::OpenFilePanel(Request(true))->Paths(), (Paths{"/m/a.glb", "/m/b.vrm"}));
  EXPECT_EQ(FileBrowser::OpenFilePanel(Request(true))->Paths(), Paths{});
  EXPECT_EQ(FileBrowser::OpenFilePanel(Request(true))->Paths(), Paths{"/m/c.fbx"});
  EXPECT_EQ(FileBrowser::QueuedAnswers(), 0u);

  ASSERT_EQ(FileBrowser::Requests().size(), 3u);
  EXPECT_EQ(FileBrowser::Requests()[0], Request(true));
}

TEST_F(FileBrowserTest, WithoutAnAnswerTheDialogIsCancelledWithAWarning) {
  engine::LogCapture log;
  const auto answer = FileBrowser::OpenFilePanel(Request(false));
  // The answer is complete on return, with nothing to wait for. Its failure text stays empty
  // because a cancel is not a failure.
  EXPECT_FALSE(answer->IsWaiting());
  EXPECT_TRUE(answer->Paths().empty());
  EXPECT_EQ(answer->Failure(), "");
  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 1u);
  // The warning must carry the dialog's title, so that a log reader can tell which dialog went
  // unanswered.
  EXPECT_NE(entries[0].message.find("Import avatars"), std::string::npos);
}

TEST_F(FileBrowserTest, SingleSelectionKeepsOnlyTheFirstPath) {
  ASSERT_TRUE(FileBrowser::QueueAnswer({"/m/a.glb", "/m/b.vrm"}));
  EXPECT_EQ(FileBrowser::OpenFilePanel(Request(false))->Paths(), Paths{"/m/a.glb"});
}

TEST_F(FileBrowserTest, AFullQueueRefusesMoreAnswers) {
  for (std::size_t i = 0; i < FileBrowser::kMaxQueuedAnswers; ++i) ASSERT_TRUE(FileBrowser::QueueAnswer({"x"}));
  // At the limit the new answer is refused and the queued ones stay, so callers have to check the
  // returned bool.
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
  EXPECT_EQ(FileBrowser::SaveFilePanel(save)->Paths(), Paths{"/out/take.fbx"});
  // Takes the second, empty answer: Path gives an empty string when there are no paths.
  EXPECT_EQ(FileBrowser::SaveFilePanel(save)->Path(), "");
  EXPECT_EQ(FileBrowser::OpenFolderPanel({"Workspace", "/w"})->Paths(), Paths{"/a"});
  ASSERT_EQ(FileBrowser::Requests().size(), 3u);
  EXPECT_EQ(FileBrowser::Requests()[0].Kind, FileDialogKind::SaveFile);
  // Two filters went in and one is recorded, so the stored request is not a plain copy of the
  // caller's.
  EXPECT_EQ(FileBrowser::Requests()[0].Filters.size(), 1u);
  EXPECT_EQ(FileBrowser::Requests()[2].Kind, FileDialogKind::OpenFolder);
}

// Each element is one whole argument, so quotes, semicolons and spaces in titles and paths stay as
// they are.
TEST(DesktopDialogTest, RequestsBecomeArgumentsWithoutAnyQuoting) {
  FileDialogRequest save{"Export \"take\"; rm -rf ~", "/out dir", {{"FBX", {"fbx", "FBX"}}}, false, "a b.fbx"};
  // Set by hand because Arguments is called directly here, without the panel method that gives a
  // request its kind.
  save.Kind = FileDialogKind::SaveFile;
  EXPECT_EQ(DesktopDialog::Arguments(save),
            (Paths{"--file-selection", "--title=Export \"take\"; rm -rf ~", "--save", "--confirm-overwrite",
                   "--filename=/out dir/a b.fbx", "--file-filter=FBX | *.fbx *.FBX"}));
  // The folder already ends in a slash and gets no second one, the filter is left out for folders,
  // and multiselect adds the line break separator.
  FileDialogRequest folders{"Folders", "/w/", {{"x", {"*"}}}, true};
  folders.Kind = FileDialogKind::OpenFolder;
  EXPECT_EQ(DesktopDialog::Arguments(folders),
            (Paths{"--file-selection", "--title=Folders", "--directory", "--multiple", "--separator=\n", "--filename=/w/"}));
}

}  // namespace
}  // namespace filebrowser
