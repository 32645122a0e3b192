// Journeys of the window's input: the studio page's 3D view turns and zooms under the mouse, and
// a press on the avatar set-up studio, which lies over the studio page, reaches only the set-up
// studio. Pointer and keys only; outcomes from the window's pixels and the saved settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/journeys/JourneyHarness.h"

namespace appweave::journeys {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The grey-white pixels in the box: the avatar's joint boxes and bone lines (the tracking picture
// behind them is coloured).
long PaleGreyPixels(const XwdImage& image, Box box) {
  long n = 0;
  for (int y = std::max(0, box.y); y < std::min(image.height, box.y + box.height); ++y) {
    for (int x = std::max(0, box.x); x < std::min(image.width, box.x + box.width); ++x) {
      const std::uint32_t p = image.pixels[static_cast<std::size_t>(y * image.width + x)];
      const int r = static_cast<int>((p >> 16) & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
                b = static_cast<int>(p & 0xFF);
      const int low = std::min({r, g, b}), high = std::max({r, g, b});
      if (low > 200 && high - low < 30) ++n;
    }
  }
  return n;
}

class InputJourneyTest : public Journey {};

// The studio page with a performer and an avatar: five wheel notches up over the view bring the
// camera closer (the avatar's pale joints cover several times the pixels), and a right-button
// drag across the view turns it (the orientation gizmo in the view's corner follows the camera).
TEST_F(InputJourneyTest, TheStudioPagesViewZoomsAndTurnsUnderTheMouse) {
  StartDisplay(1920, 1080);
  StartTrackingService({"--performer", "--calibration-phase", "0.5"});
  const fs::path avatar = Humanoid() / "humanoid_vrm1.vrm";
  Prepare(R"({"add_avatar": {"path": ")" + avatar.string() + R"(", "timeout": 60}})");
  if (HasFatalFailure()) return;
  StartStudio({"--scene", "studio"}, {"new-description-button", "gizmo-host"});
  ASSERT_NE(window(), 0u);
  Click(Locate("new-description-button"));
  ASSERT_TRUE(WaitForLog("was created.", 60s)) << StudioLog();
  const Point gizmo = Locate("gizmo-host");
  // The view lies between the library pane (left) and the details pane (right), under the header
  // and above the footer; the gizmo stands in its upper right corner.
  const Box view{330, 90, gizmo.x - 330, 780};
  const Box gizmoBox{gizmo.x - 40, gizmo.y - 40, 80, 80};
  const Point centre{view.x + view.width / 2, view.y + view.height / 2};
  MoveTo(centre);
  std::this_thread::sleep_for(2s);  // the avatar takes the performer's pose
  const XwdImage still = Shot("studio-view-before");
  std::this_thread::sleep_for(1s);
  const XwdImage stillLater = Grab();
  const long before = std::max(PaleGreyPixels(still, view), PaleGreyPixels(stillLater, view));
  ASSERT_GT(before, 200) << "no avatar joints in the view";
  // Nothing turns the view by itself.
  EXPECT_LT(ChangedShare(still, stillLater, gizmoBox), 0.005);

  Wheel(centre, 5);
  std::this_thread::sleep_for(1s);
  const XwdImage zoomed = Shot("studio-view-zoomed-in");
  EXPECT_GT(PaleGreyPixels(zoomed, view), 2 * before) << "the wheel did not bring the camera closer";

  Drag({centre.x - 200, centre.y}, {centre.x + 200, centre.y}, 3, 20);
  std::this_thread::sleep_for(1s);
  const XwdImage turned = Shot("studio-view-turned");
  // The gizmo is small and a drag across half the view turns it by a few degrees: a few per cent
  // of its box change, where nothing changes without the drag.
  EXPECT_GT(ChangedShare(zoomed, turned, gizmoBox), 0.02) << "the right-button drag did not turn the view";
}

// The library's view answers the mouse too: a right-button drag across it turns its camera (the
// orientation gizmo in its corner follows), where the view area used to take the pointer.
TEST_F(InputJourneyTest, TheLibrarysViewTurnsUnderTheMouse) {
  StartDisplay(1920, 1080);
  StartTrackingService({});
  StartStudio({"--scene", "review"}, {"take-gizmo-area", "take-count-label"});
  ASSERT_NE(window(), 0u);
  const Point gizmo = Locate("take-gizmo-area");
  const Point count = Locate("take-count-label");
  const Box gizmoBox{gizmo.x - 40, gizmo.y - 40, 80, 80};
  // The view lies between the take list and the details; its middle is well inside both ways.
  const Point centre{(count.x + gizmo.x) / 2, 450};
  MoveTo(centre);
  std::this_thread::sleep_for(1s);
  const XwdImage before = Shot("library-view-before");
  Drag({centre.x - 200, centre.y}, {centre.x + 200, centre.y}, 3, 20);
  std::this_thread::sleep_for(1s);
  const XwdImage turned = Shot("library-view-turned");
  EXPECT_GT(ChangedShare(before, turned, gizmoBox), 0.02) << "the right-button drag did not turn the view";
}

// The set-up studio lies over the studio page: a click on its Limbs header must not flip the
// stream's "Second port" switch of the page beneath, and the saved settings keep it off.
TEST_F(InputJourneyTest, APressOnTheSetUpStudioNeverReachesThePageBeneath) {
  StartDisplay(1920, 1080);
  StartTrackingService({"--performer", "--calibration-phase", "0.5"});
  const fs::path avatar = Humanoid() / "humanoid.fbx";
  Prepare(std::string(kCalibrate) + R"(, {"add_avatar": {"path": ")" + avatar.string() + R"(", "timeout": 60}},
          {"wait_mode": 1, "timeout": 30}, {"take_name": "walk"}, {"request": "record"}, {"wait_mode": 4, "timeout": 20},
          {"wait_seconds": 2}, {"request": "stop_recording"}, {"wait_seconds": 4})");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fs::is_directory(workspaceDir() / "takes" / "walk"));
  StartStudio({"--scene", "review"}, {"take-count-label", "take-studio-button", "studio-tab-1", "studio-projection",
                                        "studio-cancel"});
  ASSERT_NE(window(), 0u);
  // The take list's first row lies just under its count label; a double click opens the take.
  const Point count = Locate("take-count-label");
  DoubleClick({count.x, count.y + 24});
  Shot("library-take-selected");
  Click(Locate("take-studio-button"));
  const Point limbs = Locate("studio-tab-1");
  Shot("set-up-studio-open");
  Click(limbs);
  std::this_thread::sleep_for(500ms);
  Shot("set-up-studio-limbs");
  // The joint view's projection switch lies over the page's stream controls.
  Click(Locate("studio-projection"));
  std::this_thread::sleep_for(500ms);
  Shot("set-up-studio-orthographic");
  Click(Locate("studio-cancel"));
  std::this_thread::sleep_for(500ms);
  Shot("set-up-studio-cancelled");
  EXPECT_EQ(CloseStudio(), 0) << StudioLog();
  const std::string prefs = ReadText(dataDir() / "PlayerPrefs.json");
  // The settings are kept as one JSON text inside the preferences: its quotes come escaped.
  EXPECT_NE(prefs.find(R"(\"SecondPortEnabled\": false)"), std::string::npos) << prefs.substr(0, 2000);
  // Nothing of the page beneath woke up: its footer's pages did not try to open.
  EXPECT_EQ(StudioLog().find("UiPagePanel"), std::string::npos) << StudioLog();
}

}  // namespace
}  // namespace appweave::journeys
