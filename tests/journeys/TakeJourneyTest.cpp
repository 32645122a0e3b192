// Journeys of a take from its recording to its export: named, recorded and stopped on the studio
// page by clicks, found on the library page, opened in the take editor by a double click and
// played there (its avatar moves in the view), cropped to a range and exported as BVH, which reads
// back. Pointer and keys only; outcomes from the window's pixels, the workspace and the exported
// file on disk.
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

// The take names the saved workspace lists, in order: the index is written with one space of
// indent a level, so a take's record opens two spaces in and its fields stand three spaces in.
std::vector<std::string> SavedTakeNames(const fs::path& workspace) {
  const std::string text = ReadText(workspace / "workspace.json");
  std::vector<std::string> names;
  const std::size_t takes = text.find("\n \"Takes\"");
  if (takes == std::string::npos) return names;
  const std::size_t end = text.find("\n ]", takes);
  const std::string list = text.substr(takes, end == std::string::npos ? std::string::npos : end - takes);
  const std::regex record(R"re(\n  \{\s*\n   "Id": "[^"]*",\s*\n   "Name": "([^"]*)")re");
  for (auto it = std::sregex_iterator(list.begin(), list.end(), record); it != std::sregex_iterator(); ++it) {
    names.push_back((*it)[1]);
  }
  return names;
}

// Waits until the condition holds (checked every 200 ms); whether it did within the limit.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(200ms);
  }
  return true;
}

class TakeJourneyTest : public Journey {};

TEST_F(TakeJourneyTest, ATakeRecordedByClicksPlaysInTheTakeEditorAndItsCroppedRangeExportsAsBvh) {
  if (test_support::FindOnPath("zenity").empty()) GTEST_SKIP() << "zenity is not installed (scripts/install-deps installs it)";
  StartDisplay(1920, 1080);
  StartTrackingService({"--performer", "--calibration-phase", "0.5"});
  const fs::path avatar = Humanoid() / "humanoid.fbx";
  Prepare(R"({"add_avatar": {"path": ")" + avatar.string() + R"(", "timeout": 60}})");
  if (HasFatalFailure()) return;
  const fs::path exports = dir() / "exports";
  fs::create_directories(exports);
  studioEnvironment()["GSETTINGS_BACKEND"] = "memory";
  studioEnvironment()["NO_AT_BRIDGE"] = "1";
  StartStudio({"--scene", "studio"},
              {"new-description-button", "take-name-field", "record-button", "stop-button", "LibraryTab",
               "take-count-label", "take-gizmo-area", "take-play-button", "take-start-handle", "take-crop-button",
               "take-export-button"});
  ASSERT_NE(window(), 0u);

  // A description of the performer, then the take: its name typed, Record, a few seconds, Stop.
  Click(Locate("new-description-button"));
  ASSERT_TRUE(WaitForLog("was created.", 60s)) << StudioLog();
  const Point name = Locate("take-name-field");
  const Point record = Locate("record-button");
  // The keys go to the studio's window (there is no window manager to give it the focus).
  ASSERT_TRUE(Xdotool({"windowfocus", "--sync", std::to_string(window())}));
  std::this_thread::sleep_for(5s);
  Click(name);
  std::this_thread::sleep_for(500ms);
  Shot("name-clicked");
  Type("walk");
  std::this_thread::sleep_for(500ms);
  Shot("named");
  Click(record);
  const Point stop = Locate("stop-button");
  std::this_thread::sleep_for(3s);
  Shot("recording");
  Click(stop);
  ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(workspaceDir() / "takes" / "walk"); }, 30s)) << StudioLog();
  ASSERT_TRUE(WaitUntil([&] { return SavedTakeNames(workspaceDir()) == std::vector<std::string>{"walk"}; }, 30s))
      << ReadText(workspaceDir() / "workspace.json");
  Shot("stopped");

  // The library page, through the frame's Characters tab.
  Click(Locate("LibraryTab"));
  const Point count = Locate("take-count-label");
  const Point gizmo = Locate("take-gizmo-area");
  const Point play = Locate("take-play-button");
  std::this_thread::sleep_for(1s);
  Shot("library");
  DoubleClick({count.x, count.y + 24});
  ASSERT_TRUE(WaitForLog("walk</color> loaded.", 60s)) << StudioLog();
  std::this_thread::sleep_for(2s);
  const Box view{count.x + 200, gizmo.y - 40, gizmo.x + 40 - (count.x + 200), play.y - 130 - (gizmo.y - 40)};
  const XwdImage still = Shot("take-shown");
  Click(play);
  std::this_thread::sleep_for(1s);
  const XwdImage playing = Shot("take-playing");
  EXPECT_GT(ChangedShare(still, playing, view), 0.0002) << "Play did not move the view's pixels";
  Click(play);  // pause
  // The view answers the mouse: five wheel notches over it bring the camera closer.
  std::this_thread::sleep_for(500ms);
  const XwdImage paused = Grab();
  Wheel({view.x + view.width / 2, view.y + view.height / 2}, 5);
  std::this_thread::sleep_for(1s);
  const XwdImage zoomed = Shot("zoomed-in");
  EXPECT_GT(ChangedShare(paused, zoomed, view), 0.002) << "the wheel did not move the view's camera";

  // The range's start handle dragged a quarter of the way along the track, the rest cropped into
  // a new take.
  const Point start = Locate("take-start-handle");
  Drag(start, {start.x + 300, start.y}, 1, 10);
  std::this_thread::sleep_for(500ms);
  Shot("range");
  Click(Locate("take-crop-button"));
  ASSERT_TRUE(WaitUntil([&] { return SavedTakeNames(workspaceDir()).size() == 2u; }, 60s))
      << ReadText(workspaceDir() / "workspace.json") << StudioLog();
  std::this_thread::sleep_for(1s);
  Shot("cropped");

  // The export of the one selected take: its button asks where to save the file (the desktop's
  // dialog, its name field holding the take's name, selected); the BVH lands there.
  Click(Locate("take-export-button"));
  std::string title;
  const unsigned long dialog = test_support::FindWindow(display(), "Export takes", 30s, &title);
  ASSERT_NE(dialog, 0u) << "no save dialog opened:\n" << StudioLog();
  ASSERT_TRUE(Xdotool({"windowmove", std::to_string(dialog), "1000", "300"}));
  ASSERT_TRUE(Xdotool({"windowfocus", "--sync", std::to_string(dialog)}));
  std::this_thread::sleep_for(300ms);
  Key("ctrl+a");
  Type((exports / "walk part.bvh").string());
  Key("Return");
  std::vector<fs::path> written;
  ASSERT_TRUE(WaitUntil(
      [&] {
        written.clear();
        for (const auto& file : fs::directory_iterator(exports)) {
          if (file.path().extension() == ".bvh") written.push_back(file.path());
        }
        return !written.empty();
      },
      60s))
      << [&] {
           std::string found;
           for (const auto& file : fs::recursive_directory_iterator(dir())) {
             if (file.path().extension() == ".bvh") found += file.path().string() + "\n";
           }
           return "BVH files under the test's folder:\n" + found;
         }() << StudioLog();
  std::this_thread::sleep_for(2s);
  Shot("exported");
  ASSERT_EQ(written.size(), 1u);
  // The file holds the cropped take's frames, as many as the crop said it kept.
  std::smatch kept;
  const std::string log = StudioLog();
  ASSERT_TRUE(std::regex_search(log, kept, std::regex(R"re(keeps frames \d+ to \d+ of "walk" \((\d+) frames\))re")))
      << log;
  std::smatch frames;
  const std::string bvh = ReadText(written[0]);
  ASSERT_TRUE(std::regex_search(bvh, frames, std::regex(R"re(\nFrames:\s*(\d+))re"))) << bvh.substr(0, 2000);
  EXPECT_EQ(frames[1].str(), kept[1].str());
  // The studio's own reader takes the file back.
  ChildProcess check(STUDIO_EXE, {"--check-export", written[0].string()}, dir() / "check.log", {{"DISPLAY", ""}});
  EXPECT_EQ(check.Wait(60s), 0) << check.Log();
  EXPECT_NE(check.Log().find(written[0].filename().string() + ": "), std::string::npos) << check.Log();
  EXPECT_EQ(CloseStudio(), 0) << StudioLog();
}

}  // namespace
}  // namespace appweave::journeys
