// Journeys of the library's lists and the take editor: avatars picked with Ctrl and deleted go,
// and only they, each time; a take opened in the take editor plays in its 3D view. Pointer and
// keys only; outcomes from the workspace on disk and the window's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/journeys/JourneyHarness.h"

namespace appweave::journeys {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The avatar names the saved workspace lists, in order (each avatar record opens with its id and
// its name; the avatars are the index's last list).
std::vector<std::string> SavedAvatarNames(const fs::path& workspace) {
  const std::string text = ReadText(workspace / "workspace.json");
  std::vector<std::string> names;
  const std::size_t avatars = text.find("\"Avatars\"");
  if (avatars == std::string::npos) return names;
  const std::string rest = text.substr(avatars);
  const std::regex record(R"re(\{\s*"Id": "[^"]*",\s*"Name": "([^"]*)")re");
  for (auto it = std::sregex_iterator(rest.begin(), rest.end(), record); it != std::sregex_iterator(); ++it) {
    names.push_back((*it)[1]);
  }
  return names;
}

class LibraryJourneyTest : public Journey {};

TEST_F(LibraryJourneyTest, DeletingPickedAvatarsTwiceRemovesOnlyThePickedOnesEachTime) {
  StartDisplay(1920, 1080);
  StartTrackingService({});
  const fs::path models = Humanoid();
  Prepare(R"({"add_avatar": {"path": ")" + (models / "humanoid.fbx").string() + R"(", "timeout": 60}},
          {"add_avatar": {"path": ")" + (models / "humanoid_vrm0.vrm").string() + R"(", "timeout": 60}},
          {"add_avatar": {"path": ")" + (models / "humanoid_vrm1.vrm").string() + R"(", "timeout": 60}},
          {"add_avatar": {"path": ")" + (models / "humanoid_anonymous.vrm").string() + R"(", "timeout": 60}})");
  if (HasFatalFailure()) return;
  const std::vector<std::string> before = SavedAvatarNames(workspaceDir());
  ASSERT_EQ(before.size(), 4u) << ReadText(workspaceDir() / "workspace.json");
  StartStudio({"--scene", "studio"}, {"library-tab-avatars", "library-tab-avatars", "avatar-list"});
  ASSERT_NE(window(), 0u);
  Click(Locate("library-tab-avatars"));
  std::this_thread::sleep_for(1s);
  const Point tab = Locate("library-tab-avatars");
  Locate("avatar-list");
  // The rows lie under the tab selector, 22 pixels apart; their names start at the left.
  const auto row = [&](int i) { return Point{110, tab.y + 27 + 22 * i}; };
  const auto ctrlClick = [&](Point at) {
    Xdotool({"keydown", "ctrl"});
    Click(at);
    Xdotool({"keyup", "ctrl"});
  };
  // The context menu opens at the pointer; its second entry is "Delete selected".
  const auto deleteFromMenuAt = [&](Point at) {
    Click(at, 3);
    std::this_thread::sleep_for(700ms);
    Click({at.x + 70, at.y + 37});
    std::this_thread::sleep_for(700ms);
  };
  // Waits until the saved workspace lists names (the page saves after a delete).
  const auto savedBecomes = [&](const std::vector<std::string>& names) {
    for (int i = 0; i < 50 && SavedAvatarNames(workspaceDir()) != names; ++i) std::this_thread::sleep_for(100ms);
    return SavedAvatarNames(workspaceDir());
  };
  const Box rows{60, tab.y + 16, 250, 22 * 4};
  constexpr std::uint32_t kSelected = 0x2F5F9F;
  // Pick the second and the fourth avatar, delete: exactly those two go.
  Click(row(1));
  std::this_thread::sleep_for(700ms);
  ctrlClick(row(3));
  std::this_thread::sleep_for(700ms);
  Shot("two-picked");
  deleteFromMenuAt(row(3));
  EXPECT_EQ(savedBecomes({before[0], before[2]}), (std::vector<std::string>{before[0], before[2]}));
  const XwdImage afterFirst = Shot("after-first-delete");
  // Nothing stays highlighted: no row shows the selection colour.
  EXPECT_LT(ShareOfColour(afterFirst, rows, kSelected), 0.01);
  // Nothing selected: the menu has no delete, a click where it would be removes nothing.
  deleteFromMenuAt(row(0));
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(SavedAvatarNames(workspaceDir()), (std::vector<std::string>{before[0], before[2]}));
  Key("Escape");
  std::this_thread::sleep_for(700ms);
  // A new pick, deleted: only it goes.
  Click(row(1));
  std::this_thread::sleep_for(700ms);
  Shot("second-pick");
  deleteFromMenuAt(row(1));
  Shot("after-second-delete");
  EXPECT_EQ(savedBecomes({before[0]}), (std::vector<std::string>{before[0]}));
  EXPECT_EQ(CloseStudio(), 0) << StudioLog();
}

// A recorded take, opened in the take editor by a double click on its row and played with the
// Play button: the take's avatar is drawn in the 3D view and moves.
TEST_F(LibraryJourneyTest, ATakeOpenedInTheTakeEditorPlaysInItsView) {
  StartDisplay(1920, 1080);
  StartTrackingService({"--performer", "--calibration-phase", "0.5"});
  const fs::path avatar = Humanoid() / "humanoid.fbx";
  Prepare(R"({"wait_mode": 1, "timeout": 30},
          {"request": "calibration"}, {"wait_mode": 2, "timeout": 10}, {"wait_mode": 1, "timeout": 30},
          {"add_avatar": {"path": ")" + avatar.string() + R"(", "timeout": 60}},
          {"wait_mode": 1, "timeout": 30}, {"take_name": "walk"}, {"request": "record"}, {"wait_mode": 4, "timeout": 20},
          {"wait_seconds": 3}, {"request": "stop_recording"}, {"wait_seconds": 4})");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fs::is_directory(workspaceDir() / "takes" / "walk"));
  StartStudio({"--scene", "review"}, {"take-count-label", "take-gizmo-area", "take-play-button"});
  ASSERT_NE(window(), 0u);
  const Point count = Locate("take-count-label");
  const Point gizmo = Locate("take-gizmo-area");
  const Point play = Locate("take-play-button");
  DoubleClick({count.x, count.y + 24});
  ASSERT_TRUE(WaitForLog("walk</color> loaded.", 60s)) << StudioLog();
  std::this_thread::sleep_for(2s);
  // The view: right of the take list, left of and level with the gizmo's corner, above the
  // message strip at its foot (whose popup comes and goes) and the timeline bar below it.
  const Box view{count.x + 200, gizmo.y - 40, gizmo.x + 40 - (count.x + 200), play.y - 130 - (gizmo.y - 40)};
  const XwdImage still = Shot("take-shown");
  std::this_thread::sleep_for(1s);
  const XwdImage stillLater = Grab();
  // Shown, not yet played: the view stands still, and it is not one flat colour.
  EXPECT_LT(ChangedShare(still, stillLater, view), 0.0001);
  EXPECT_LT(ShareOfColour(still, view, 0x314D79, 8), 0.9999);
  EXPECT_LT(ShareOfColour(still, view, 0x2A2E35, 8), 0.5) << "the page paints over the view";
  Click(play);
  std::this_thread::sleep_for(1s);
  const XwdImage playing = Shot("take-playing");
  // The avatar moves: a share of the view's pixels change (its parts are small next to the view).
  EXPECT_GT(ChangedShare(still, playing, view), 0.0002) << "Play did not move the view's pixels";
  EXPECT_EQ(CloseStudio(), 0) << StudioLog();
}

}  // namespace
}  // namespace appweave::journeys
