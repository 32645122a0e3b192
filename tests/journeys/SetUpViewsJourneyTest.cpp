// Journeys of the avatar set-up studio's views, opened as a user opens it (the library, a take,
// "Open in studio"): the Fingers tab's "Left hand" frames the hand in the preview, and a joint
// row's Select button puts its caption into the joint view. Pointer and keys only; outcomes from
// the window's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <thread>

#include "tests/journeys/JourneyHarness.h"

namespace appweave::journeys {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The pixels of the box whose colour is not within tolerance of the background colour (0xRRGGBB).
long ForegroundPixels(const XwdImage& image, Box box, std::uint32_t background, int tolerance = 12) {
  long n = 0;
  const auto channel = [](std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); };
  for (int y = std::max(0, box.y); y < std::min(image.height, box.y + box.height); ++y) {
    for (int x = std::max(0, box.x); x < std::min(image.width, box.x + box.width); ++x) {
      const std::uint32_t p = image.pixels[static_cast<std::size_t>(y * image.width + x)];
      for (const int shift : {16, 8, 0}) {
        if (std::abs(channel(p, shift) - channel(background, shift)) > tolerance) {
          ++n;
          break;
        }
      }
    }
  }
  return n;
}

// The colour that most pixels of the box have (the view's background).
std::uint32_t CommonColour(const XwdImage& image, Box box) {
  std::map<std::uint32_t, long> counts;
  for (int y = std::max(0, box.y); y < std::min(image.height, box.y + box.height); ++y) {
    for (int x = std::max(0, box.x); x < std::min(image.width, box.x + box.width); ++x) {
      ++counts[image.pixels[static_cast<std::size_t>(y * image.width + x)] & 0xFFFFFFu];
    }
  }
  std::uint32_t best = 0;
  long most = -1;
  for (const auto& [colour, count] : counts) {
    if (count > most) {
      best = colour;
      most = count;
    }
  }
  return best;
}

class SetUpViewsJourneyTest : public Journey {
 protected:
  // A calibrated performer, the humanoid imported and a take of it: the take editor's route into
  // the set-up studio.
  void PrepareTake() {
    StartDisplay(1920, 1080);
    StartTrackingService({"--performer", "--calibration-phase", "0.5"});
    const fs::path avatar = Humanoid() / "humanoid.fbx";
    Prepare(std::string(kCalibrate) + R"(, {"add_avatar": {"path": ")" + avatar.string() + R"(", "timeout": 60}},
            {"wait_mode": 1, "timeout": 30}, {"take_name": "walk"}, {"request": "record"}, {"wait_mode": 4, "timeout": 20},
            {"wait_seconds": 2}, {"request": "stop_recording"}, {"wait_seconds": 4})");
  }
  // The library's take row opened, then "Open in studio".
  void OpenSetUpStudio() {
    const Point count = Locate("take-count-label");
    DoubleClick({count.x, count.y + 24});
    ASSERT_TRUE(WaitForLog("walk</color> loaded.", 60s)) << StudioLog();
    Click(Locate("take-studio-button"));
  }
};

// Fingers → "Left hand": the preview, which showed the whole avatar small in its middle, is filled
// by the hand; between two shots without a click only the clip's motion changes a little of it.
// Body → a row's Select: the joint view's corner says which joint it waits for.
TEST_F(SetUpViewsJourneyTest, LeftHandFramesTheHandAndASelectedRowSaysWhatItWaitsFor) {
  PrepareTake();
  if (HasFatalFailure()) return;
  StartStudio({"--scene", "review"}, {"take-count-label", "take-studio-button", "studio-tab-0", "studio-tab-3",
                                        "studio-joint-view", "studio-preview-view", "studio-focus-left-hand",
                                        "joint-row-select"});
  ASSERT_NE(window(), 0u);
  OpenSetUpStudio();
  if (HasFatalFailure()) return;
  const Point bodyTab = Locate("studio-tab-0");
  const Point fingersTab = Locate("studio-tab-3");
  const Point jointView = Locate("studio-joint-view");
  const Point previewView = Locate("studio-preview-view");
  Shot("set-up-studio-open");

  Click(fingersTab);
  const Point leftHand = Locate("studio-focus-left-hand");
  std::this_thread::sleep_for(1500ms);
  // The preview view: the joint view above it is as tall, the two centres one height apart.
  const int height = previewView.y - jointView.y;
  const Box preview{previewView.x - height / 2, previewView.y - height / 2 + 30, height, height - 60};
  const XwdImage whole = Shot("fingers-whole-avatar");
  std::this_thread::sleep_for(500ms);
  const XwdImage wholeLater = Grab();
  const std::uint32_t background = CommonColour(whole, preview);
  const long figure = ForegroundPixels(whole, preview, background);
  Click(leftHand);
  std::this_thread::sleep_for(1s);
  const XwdImage hand = Shot("fingers-left-hand-framed");
  const long framed = ForegroundPixels(hand, preview, background);
  // The clip alone moves a few of the figure's pixels; the framing replaces most of the picture.
  const double moving = ChangedShare(whole, wholeLater, preview);
  const double reframed = ChangedShare(whole, hand, preview);
  EXPECT_GT(reframed, 0.02) << "Left hand did not frame anything new";
  EXPECT_GT(reframed, 4.0 * moving);
  EXPECT_GT(framed, 3 * figure) << "the hand does not fill more of the view than the whole avatar did";

  Click(bodyTab);
  const Point select = Locate("joint-row-select");
  std::this_thread::sleep_for(800ms);
  // The joint view's lower left corner, where its hint stands: the view is wider than tall, and
  // its left edge lies well within 1.3 heights of its centre on this screen.
  const Box corner{jointView.x - height * 13 / 10, jointView.y + height / 2 - 40, height * 13 / 10, 36};
  const XwdImage waiting = Shot("body-before-select");
  Click(select);
  std::this_thread::sleep_for(800ms);
  const XwdImage caption = Shot("body-row-waits-for-its-bone");
  EXPECT_GT(ChangedShare(waiting, caption, corner), 0.005) << "no caption appeared in the joint view's corner";
  EXPECT_EQ(CloseStudio(), 0) << StudioLog();
}

}  // namespace
}  // namespace appweave::journeys
