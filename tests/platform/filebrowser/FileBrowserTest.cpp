#include "platform/filebrowser/FileBrowser.h"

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
