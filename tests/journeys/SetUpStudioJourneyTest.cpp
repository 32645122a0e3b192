// Journeys of the avatar set-up studio as a user works it from the studio page: the avatar
// browser's "Set up in the studio" opens it, an edit on the Weights tab is applied and the page is
// back under the pointer; the studio opened again shows the edit, the workspace on disk holds it,
// and so does a studio started anew. Pointer and keys only; outcomes from the window's pixels and
// the workspace on disk.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "tests/journeys/JourneyHarness.h"

namespace appweave::journeys {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stored set-up of the workspace's avatar: the text of its "definition" (empty: none).
std::string StoredSetUp(const fs::path& workspace) {
  const std::string index = ReadText(workspace / "workspace.json");
  const std::string key = "\"definition\":";
  const std::size_t at = index.find(key);
  if (at == std::string::npos) return {};
  const std::size_t open = index.find('"', at + key.size());
  if (open == std::string::npos) return {};
  std::size_t close = open + 1;
  while (close < index.size() && !(index[close] == '"' && index[close - 1] != '\\')) ++close;
  return index.substr(open + 1, close - open - 1);
}

class SetUpStudioJourneyTest : public Journey {};

// Browser -> the avatar -> its set-up -> Weights: a drag on the Index row -> Apply. The studio
// page is back (the picture is the page's again and its button opens the studio once more), the
// reopened studio shows the dragged row as it was applied, the workspace holds the set-up, and a
// studio started anew opens with it too.
TEST_F(SetUpStudioJourneyTest, AWeightAppliedFromTheAvatarBrowserStaysInTheAvatar) {
  StartDisplay(1920, 1080);
  StartTrackingService({"--performer"});
  const fs::path avatar = Humanoid() / "humanoid.fbx";
  Prepare(R"({"add_avatar": {"path": ")" + avatar.string() + R"(", "timeout": 60}})");
  if (HasFatalFailure()) return;
  ASSERT_EQ(StoredSetUp(workspaceDir()), "");
  StartStudio({"--scene", "studio"}, {"setup-avatar-button", "studio-tab-4", "weights-index", "studio-apply",
                                        "setup-avatar-button", "studio-tab-4", "weights-index", "studio-cancel"});
  ASSERT_NE(window(), 0u);
  const Point setUp = Locate("setup-avatar-button");
  std::this_thread::sleep_for(1s);
  const XwdImage page = Shot("studio-page");
  Click(setUp);
  const Point weightsTab = Locate("studio-tab-4");
  ASSERT_TRUE(WaitForLog("studio: open, the body list shows", 60s)) << StudioLog();
  Click(weightsTab);
  const Point index = Locate("weights-index");
  std::this_thread::sleep_for(500ms);
  const XwdImage before = Shot("weights-before");
  const Box row{index.x - 150, index.y - 10, 300, 20};
  Drag(index, {index.x + 60, index.y});
  std::this_thread::sleep_for(500ms);
  const XwdImage dragged = Shot("weights-index-dragged");
  ASSERT_GT(ChangedShare(before, dragged, row), 0.01) << "the drag did not move the Index row";
  Click(Locate("studio-apply"));
  std::this_thread::sleep_for(1s);
  const XwdImage back = Shot("studio-page-after-apply");
  // The page is what shows again: the studio's picture has gone from the window.
  EXPECT_LT(ChangedShare(page, back, {0, 0, back.width, back.height}), 0.2);
  const std::string stored = StoredSetUp(workspaceDir());
  EXPECT_EQ(stored.substr(0, 1), "{") << stored.substr(0, 200);

  // Reopened from the same button: the Index row stands where the drag left it.
  Click(Locate("setup-avatar-button"));
  ASSERT_TRUE(WaitForLogCount("studio: open, the body list shows", 2, 60s)) << StudioLog();
  Click(Locate("studio-tab-4"));
  Locate("weights-index");
  std::this_thread::sleep_for(500ms);
  const XwdImage reopened = Shot("weights-reopened");
  EXPECT_LT(ChangedShare(dragged, reopened, row), 0.01) << "the reopened studio lost the applied weight";
  EXPECT_GT(ChangedShare(before, reopened, row), 0.01);
  Click(Locate("studio-cancel"));
  std::this_thread::sleep_for(1s);
  Shot("studio-page-after-cancel");
  EXPECT_EQ(CloseStudio(), 0) << StudioLog();

  // A studio started anew opens the avatar with the applied set-up.
  StartStudio({"--scene", "studio"}, {"setup-avatar-button", "studio-tab-4", "weights-index"});
  ASSERT_NE(window(), 0u);
  Click(Locate("setup-avatar-button"));
  ASSERT_TRUE(WaitForLog("studio: open, the body list shows", 60s)) << StudioLog();
  Click(Locate("studio-tab-4"));
  Locate("weights-index");
  std::this_thread::sleep_for(500ms);
  const XwdImage restarted = Shot("weights-after-restart");
  EXPECT_LT(ChangedShare(dragged, restarted, row), 0.01) << "the restarted studio lost the applied weight";
  EXPECT_EQ(CloseStudio(), 0) << StudioLog();
}

}  // namespace
}  // namespace appweave::journeys
