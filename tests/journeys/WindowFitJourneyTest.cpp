// The window on a display smaller than the studio's default size, as a person sees it: on a
// 1280 x 800 screen the window opens at the screen's size inside it, and the studio page's header
// controls and the footer's "Start streaming" lie inside the window and are drawn there.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/journeys/JourneyHarness.h"

namespace appweave::journeys {
namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;
// Where nothing is drawn the window shows the page background.
constexpr std::uint32_t kPageBackground = 0x1E2126;

class WindowFitJourney : public Journey {};

TEST_F(WindowFitJourney, OnA1280x800DisplayTheWindowFitsAndItsHeaderAndFooterAreInside) {
  StartDisplay(kScreenWidth, kScreenHeight);
  StartTrackingService();
  // The footer's stream button (it reads "Start streaming") and two of the header's controls.
  const std::vector<std::string> controls = {"stream-main-button", "stream-host-field", "second-port", "fingers"};
  StartStudio({"--scene", "studio"}, controls);
  std::string geometry;
  ASSERT_TRUE(Xdotool({"getwindowgeometry", std::to_string(window())}, &geometry));
  std::smatch match;
  ASSERT_TRUE(std::regex_search(geometry, match, std::regex(R"(Position: (-?\d+),(-?\d+))"))) << geometry;
  EXPECT_EQ(std::stoi(match[1]), 0) << geometry;
  EXPECT_EQ(std::stoi(match[2]), 0) << geometry;
  ASSERT_TRUE(std::regex_search(geometry, match, std::regex(R"(Geometry: (\d+)x(\d+))"))) << geometry;
  EXPECT_EQ(std::stoi(match[1]), kScreenWidth) << geometry;
  EXPECT_EQ(std::stoi(match[2]), kScreenHeight) << geometry;

  std::vector<Point> points;
  for (const std::string& control : controls) points.push_back(Locate(control));
  const XwdImage shot = Shot("studio-on-1280x800");
  ASSERT_EQ(shot.width, kScreenWidth);
  ASSERT_EQ(shot.height, kScreenHeight);
  constexpr int kHalf = 6;  // the box looked at around a control's centre, pixels each side
  for (std::size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(controls[i]);
    const Point p = points[i];
    EXPECT_GE(p.x, kHalf);
    EXPECT_LT(p.x, kScreenWidth - kHalf);
    EXPECT_GE(p.y, kHalf);
    EXPECT_LT(p.y, kScreenHeight - kHalf);
    // Drawn where it was located: its box is not all page background.
    EXPECT_LT(ShareOfColour(shot, {p.x - kHalf, p.y - kHalf, 2 * kHalf + 1, 2 * kHalf + 1}, kPageBackground, 2), 1.0);
  }
  EXPECT_EQ(CloseStudio(), 0) << StudioLog();
}

}  // namespace
}  // namespace appweave::journeys
