// Journeys of the guided set-up's capture area with a performer standing in it: the set-up by
// clicks to the capture area, Apply refused while the performer is tracked inside (the page keeps
// its Apply button and the Studio tab says what is missing), the performer steps out (told to the
// fake service over its HTTP route, never through the studio), a held Raise moves the floor the
// three views draw, Apply goes through to the studio page; and a restart of the studio against
// the same service offers to keep it. Pointer and keys only; outcomes from the window's pixels and
// the studio's log.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>

#include "tests/journeys/JourneyHarness.h"

namespace appweave::journeys {
namespace {

using namespace std::chrono_literals;

// The status of one HTTP PUT of a JSON body to 127.0.0.1:port (0 when no answer came).
int PutJson(int port, const std::string& path, const std::string& body) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int status = 0;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    const std::string request = "PUT " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
                                "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    if (::send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
      std::string reply;
      char buffer[512];
      for (ssize_t n = 0; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<std::size_t>(n));
      std::smatch match;
      if (std::regex_search(reply, match, std::regex("^HTTP/1\\.[01] (\\d{3})"))) status = std::stoi(match[1]);
    }
  }
  ::close(fd);
  return status;
}

// The fake service's HTTP service port, from the line it gives its ports in.
int ServicePort(ChildProcess& service) {
  std::smatch match;
  const std::string log = service.Log();
  if (!std::regex_search(log, match, std::regex("service=(\\d+)"))) return 0;
  return std::stoi(match[1]);
}

// The row of the box (window pixels) where the floor's outline lies edge-on in a floor view: the
// first row, from the top, of which at least half the pixels are near white; -1 when none is.
int FloorLineRow(const XwdImage& image, Box box) {
  for (int y = std::max(0, box.y); y < std::min(image.height, box.y + box.height); ++y) {
    int white = 0;
    for (int x = std::max(0, box.x); x < std::min(image.width, box.x + box.width); ++x) {
      const std::uint32_t p = image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                           static_cast<std::size_t>(x)];
      if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200) ++white;
    }
    if (2 * white >= box.width) return y;
  }
  return -1;
}

// A box of the given size centred on a point.
Box Around(Point centre, int width, int height) { return {centre.x - width / 2, centre.y - height / 2, width, height}; }

class CaptureAreaJourney : public Journey {
 protected:
  // Presses the left button at the point, holds it that long, releases it.
  void Hold(Point point, std::chrono::milliseconds held) {
    MoveTo(point);
    Xdotool({"mousedown", "1"});
    std::this_thread::sleep_for(held);
    Xdotool({"mouseup", "1"});
  }
};

TEST_F(CaptureAreaJourney, APerformerInTheAreaStepsOutAndTheAreaIsAppliedToTheStudio) {
  StartDisplay(1280, 720);
  ChildProcess& service = StartTrackingService({"--performer", "--service-version", "0.1.0"});
  const int port = ServicePort(service);
  ASSERT_NE(port, 0) << service.Log();
  StartStudio({"--scene", "setup", "--discovery-port", "9"},
              {"setup-scan", "setup-accept", "continue-button", "area-apply", "area-help", "area-view-front",
               "area-view-overview", "StudioTab", "area-raise"});

  // The set-up by clicks: the search finds the service, Use this service, the stream check's
  // Continue.
  Click(Locate("setup-scan"));
  Click(Locate("setup-accept"));
  ASSERT_TRUE(WaitForLog("studio: the StreamCheck scene is built", 30s)) << StudioLog();
  Click(Locate("continue-button"));
  ASSERT_TRUE(WaitForLog("studio: the CaptureArea scene is built", 30s)) << StudioLog();

  // The performer stands in the area: Apply is refused, and the page says why.
  const Point apply = Locate("area-apply");
  const Point help = Locate("area-help");
  const Point front = Locate("area-view-front");
  const Point overview = Locate("area-view-overview");
  // At 1280 x 720 the third view lies inside the window, the status line's 22 px below it.
  EXPECT_LT(overview.y + 95 + 6 + 22, 720);
  // The pointer rests over a view while the page is photographed, so no button shows its hover.
  MoveTo(front);
  std::this_thread::sleep_for(1s);
  const XwdImage editing = Shot("area-with-performer");
  Click(apply);
  ASSERT_TRUE(WaitForLog("Something is still tracked inside the area: clear it and apply again.", 30s)) << StudioLog();
  MoveTo(front);
  std::this_thread::sleep_for(1s);
  const XwdImage refused = Shot("apply-refused");
  // The page's way forward stays: the Apply button where it was, and no Start button before Help
  // (the row of Start, Help and the view switch looks as it did).
  EXPECT_LT(ChangedShare(editing, refused, Around(apply, 110, 22)), 0.02) << "the Apply button changed";
  EXPECT_LT(ChangedShare(editing, refused, {help.x - 140, help.y - 12, 260, 24}), 0.02) << "the start row changed";
  // The Studio tab names the step still to do, not the connection made before.
  Click(Locate("StudioTab"));
  ASSERT_TRUE(WaitForLog("Apply the capture area to open the studio.", 10s)) << StudioLog();
  EXPECT_EQ(StudioLog().find("Connect to the tracking service to open the studio."), std::string::npos);
  std::this_thread::sleep_for(500ms);
  Shot("studio-tab-explains");

  // The performer steps out, over the fake's own route.
  ASSERT_EQ(PutJson(port, "/fake/performer", R"({"inside": false})"), 200);
  std::this_thread::sleep_for(1500ms);

  // A held Raise lifts the floor the views draw: in the front view its outline, edge-on, rises
  // while the button is held (some 7 cm in half a second of ramping steps), and stays put
  // without it.
  const Point raise = Locate("area-raise");
  const Box frontBox = Around(front, 280, 170);
  MoveTo(front);
  const XwdImage still = Shot("performer-out");
  std::this_thread::sleep_for(1500ms);
  const XwdImage stillLater = Grab();
  const int floorRow = FloorLineRow(still, frontBox);
  ASSERT_GE(floorRow, 0) << "no floor line in the front view";
  EXPECT_EQ(FloorLineRow(stillLater, frontBox), floorRow) << "the floor moves by itself";
  Hold(raise, 500ms);
  std::this_thread::sleep_for(500ms);
  const XwdImage raised = Shot("raise-held");
  const int raisedRow = FloorLineRow(raised, frontBox);
  ASSERT_GE(raisedRow, 0) << "the raised floor left the front view";
  EXPECT_LE(raisedRow, floorRow - 5) << "Raise did not lift the front view's floor";
  std::printf("journey: the front view's floor line rose from row %d to %d\n", floorRow, raisedRow);

  // Apply again: the area is empty now, so it is applied, and the set-up goes on to the studio.
  Click(apply);
  ASSERT_TRUE(WaitForLog("studio: the Studio scene is built", 60s)) << StudioLog();
  std::this_thread::sleep_for(2s);
  Shot("studio-page");
  EXPECT_EQ(CloseStudio(), 0) << StudioLog();

  // A restart with the same service answering: the set-up offers to keep it, and keeping it goes
  // on to the stream check without a search.
  StartStudio({"--scene", "setup", "--discovery-port", "9"}, {"setup-keep"});
  const Point keep = Locate("setup-keep");
  std::this_thread::sleep_for(500ms);
  Shot("restart-offers-keep");
  Click(keep);
  ASSERT_TRUE(WaitForLog("studio: the StreamCheck scene is built", 30s)) << StudioLog();
  std::this_thread::sleep_for(1s);
  Shot("kept-stream-check");
  EXPECT_EQ(CloseStudio(), 0) << StudioLog();
}

}  // namespace
}  // namespace appweave::journeys
