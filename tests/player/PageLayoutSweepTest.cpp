// Every page the player shows, as a user reaches it, through the layout checker at 1920x1080 and
// 1280x800 (and the guided set-up's pages and a list's Ctrl-picked rows at 1280x720): the start page's upgrade offer, sign-in and sign-up forms (against the fake web
// account), the stream section with its info popup and the diagnostics, the service set-up, the
// stream check, the capture area before and while its map is edited, the studio with its account
// menu, the avatar set-up studio's five tabs on the generated humanoid, the take library and
// editor without and with a selected take, with the export format's menu and the message history, and the UI gallery. Every
// finding is printed; the sweep fails on a finding that is not listed below as still expected,
// and on a listed one that no longer occurs (the list only shrinks).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/player/XvfbDisplay.h"

namespace {

namespace fs = std::filesystem;
using appweave::test_support::ChildProcess;
using namespace std::chrono_literals;

// The pages of one session, in the order a user meets them; a page's label names it in the
// findings ("sign-in@1280x800").
std::string SweepSteps(const std::string& size, const fs::path& humanoid) {
  const auto check = [&size](const std::string& page) { return R"({"check_layout": ")" + page + "@" + size + R"("},)"; };
  std::string steps;
  steps += R"({"wait_seconds": 3},)" + check("upgrade");
  steps += R"({"click": "upgrade-skip"}, {"locate": "announcement-confirm"}, {"wait_seconds": 1},)" + check("news");
  steps += R"({"click": "announcement-confirm"}, {"wait_seconds": 0.5}, {"click": "announcement-tick"},)";
  steps += R"({"click": "announcement-confirm"}, {"locate": "email"}, {"wait_seconds": 1},)" + check("sign-in");
  steps += R"({"click": "to-sign-up"}, {"wait_seconds": 1},)" + check("sign-up");
  steps += R"({"click": "to-sign-in"}, {"wait_seconds": 1},)";
  steps += R"({"scene": "stream"}, {"wait_seconds": 1},)" + check("stream");
  steps += R"({"click": "stream-info-button"}, {"wait_seconds": 0.5},)" + check("stream-info");
  steps += R"({"key": "Escape"}, {"click": "studio-version"}, {"wait_seconds": 0.5},)" + check("diagnostics");
  steps += R"({"scene": "setup"}, {"wait_seconds": 2},)" + check("setup");
  steps += R"({"scene": "pointcloud"}, {"wait_seconds": 2},)" + check("stream-check");
  steps += R"({"scene": "area"}, {"wait_seconds": 2},)" + check("capture-area");
  steps += R"({"drag": {"from": {"element": "area-map", "offset": [200, 200]},)"
           R"( "to": {"element": "area-map", "offset": [230, 220]}, "frames": 4, "hold": 0.5}},)" +
           check("capture-area-editing");
  steps += R"({"scene": "studio"}, {"wait_seconds": 2},)" + check("studio");
  steps += R"({"click": "menu-account"}, {"wait_seconds": 0.5},)" + check("account-menu");
  steps += R"({"key": "Escape"},)";
  // The avatar set-up studio on the generated humanoid, each of its five tabs.
  steps += R"({"add_avatar": {"path": ")" + humanoid.string() + R"(", "timeout": 90}},)";
  steps += R"({"open_studio": {"mode": "edit", "timeout": 90}}, {"wait_seconds": 1},)";
  for (int tab = 0; tab < 5; ++tab) {
    const std::string name = "studio-tab-" + std::to_string(tab);
    steps += R"({"click": ")" + name + R"("}, {"wait_seconds": 0.5},)" + check("opening-tab-" + std::to_string(tab));
  }
  steps += R"({"scene": "review"}, {"wait_seconds": 2},)" + check("take-editor");
  steps += R"({"select_take": "sweep walk", "timeout": 60}, {"wait_seconds": 1},)" + check("take-editor-selected");
  steps += R"({"click": "export-format-button"}, {"wait_seconds": 0.5},)" + check("export-format-menu");
  steps += R"({"key": "Escape"}, {"click": "message-popup-button"}, {"wait_seconds": 0.5},)" + check("message-history");
  steps += R"({"scene": "ui-gallery"}, {"wait_seconds": 1},)" + check("ui-gallery");
  steps += R"({"quit": 0})";
  return steps;
}

// The guided set-up's pages on a 1280x720 screen (the stream check, the capture area before and
// while its map is edited), then two avatars of the studio page's list picked, the second with
// Ctrl: its row's toggle against the selection colour.
std::string ShortScreenSteps(const std::string& size, const fs::path& models) {
  const auto check = [&size](const std::string& page) { return R"({"check_layout": ")" + page + "@" + size + R"("},)"; };
  const auto row = [](int i) {
    const std::string at = R"({"element": "avatar-list", "offset": [60, )" + std::to_string(11 + 22 * i) + "]}";
    return R"({"drag": {"from": )" + at + R"(, "to": )" + at + "}},";
  };
  std::string steps;
  steps += R"({"wait_seconds": 2},)" + check("setup");
  steps += R"({"scene": "pointcloud"}, {"wait_seconds": 2},)" + check("stream-check");
  steps += R"({"scene": "area"}, {"wait_seconds": 2},)" + check("capture-area");
  steps += R"({"drag": {"from": {"element": "area-map", "offset": [200, 200]},)"
           R"( "to": {"element": "area-map", "offset": [230, 220]}, "frames": 4, "hold": 0.5}},)" +
           check("capture-area-editing");
  steps += R"({"scene": "studio"}, {"wait_seconds": 2},)";
  for (const char* model : {"humanoid.fbx", "humanoid_vrm1.vrm"}) {
    steps += R"({"add_avatar": {"path": ")" + (models / model).string() + R"(", "timeout": 90}},)";
  }
  steps += R"({"click": "library-tab-avatars"}, {"wait_seconds": 1},)" + row(0);
  steps += R"({"key_down": "LeftControl"},)" + row(1) + R"({"key_up": "LeftControl"}, {"wait_seconds": 0.5},)";
  steps += check("avatars-picked");
  steps += R"({"quit": 0})";
  return steps;
}

// "page@size rule path" of each finding the session logged ("layout: page@size rule path: detail").
std::set<std::string> Findings(const std::string& log, std::string& printed) {
  std::set<std::string> keys;
  std::istringstream lines(log);
  std::string line;
  const std::string prefix = "layout: ";
  while (std::getline(lines, line)) {
    const std::size_t at = line.find(prefix);
    if (at == std::string::npos) continue;
    const std::string finding = line.substr(at + prefix.size());
    printed += finding + "\n";
    keys.insert(finding.substr(0, finding.find(": ")));
  }
  return keys;
}

// What the pages still show wrong while their looks are being mended (PageLayoutSweepExpected.txt,
// one "page@size rule path" a line, # comments): an entry goes once its fault is mended.
std::set<std::string> StillExpected() {
  std::set<std::string> keys;
  std::ifstream in(LAYOUT_SWEEP_EXPECTED);
  EXPECT_TRUE(in.is_open()) << "cannot read " << LAYOUT_SWEEP_EXPECTED;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != '#') keys.insert(line);
  }
  return keys;
}

// A finding inside what comes and goes with the session's own reports (a message the environment
// causes, such as a port another program holds; the start page's busy cover while a reply is
// awaited) may be missing from a run.
bool Transient(const std::string& key) {
  return key.find("/message-area/") != std::string::npos || key.find("/start-busy/") != std::string::npos;
}

class PageLayoutSweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/page-layout-sweep-XXXXXX";
    dir_ = mkdtemp(pattern);
    ChildProcess humanoid(HUMANOID_GENERATOR_EXE, {"--out", (dir_ / "humanoid").string()}, dir_ / "humanoid.log", {});
    ASSERT_EQ(humanoid.Wait(60s), 0) << humanoid.Log();
  }

  // The fake performer on free ports, for the whole of one size's session: the pages that show
  // the tracking service's data (the studio, the stream check, the capture area) are checked as a
  // user with a service sees them, not behind the cover of a studio still looking for one. Its
  // port arguments for the studio.
  std::vector<std::string> StartService(std::optional<ChildProcess>& fake, const fs::path& data) {
    fake.emplace(FAKE_TRACKING_SERVICE_EXE,
                 std::vector<std::string>{"--performer", "--calibration-phase", "0.5", "--http-port", "0", "--probe-port",
                                          "0", "--objs-port", "0", "--image-port", "0", "--cloud-port", "0"},
                 data / "fake.log", std::map<std::string, std::string>{});
    EXPECT_TRUE(fake->WaitForLog("ports: ", 15s)) << fake->Log();
    const std::regex ports("ports: objs=(\\d+) image=(\\d+) cloud=(\\d+) service=(\\d+) probe=(\\d+)\n");
    std::smatch match;
    std::string fakeLog = fake->Log();
    for (int i = 0; i < 100 && !std::regex_search(fakeLog, match, ports); ++i) {
      std::this_thread::sleep_for(20ms);
      fakeLog = fake->Log();
    }
    if (!std::regex_search(fakeLog, match, ports)) {
      ADD_FAILURE() << "the fake service did not say its ports: " << fakeLog;
      return {};
    }
    return {"--objs-port", match[1], "--image-port", match[2], "--cloud-port", match[3],
            "--service-port", match[4], "--probe-port", match[5], "--discovery-port", "9"};
  }

  // A short take recorded against the fake performer into the session's data folder, so that the
  // sweep's workspace has a take for the take editor to show selected. (The workspace names its
  // own folder, so it is recorded in place rather than copied.)
  void RecordTake(const fs::path& data, const std::vector<std::string>& service) {
    const fs::path script = data / "record.json";
    std::ofstream(script) << R"({"steps": [{"wait_mode": 1, "timeout": 30},
      {"request": "calibration"}, {"wait_mode": 2, "timeout": 10}, {"wait_mode": 1, "timeout": 30},
      {"take_name": "sweep walk"}, {"request": "record"}, {"wait_mode": 4, "timeout": 20},
      {"wait_seconds": 2}, {"request": "stop_recording"}, {"wait_mode": 1, "timeout": 30}, {"quit": 0}]})";
    std::vector<std::string> args{"--headless", "--scene", "studio", "--screen", "1280x800", "--script", script.string()};
    args.insert(args.end(), service.begin(), service.end());
    ChildProcess studio(STUDIO_LAYOUT_SWEEP_EXE, args, data / "record.log",
                        {{"STUDIO_PERSISTENT_DATA_PATH", (data / "data").string()},
                         {"STUDIO_TEMPORARY_CACHE_PATH", (data / "cache").string()},
                         {"DBUS_SESSION_BUS_ADDRESS", ""},
                         {"DISPLAY", ""},
                         {"WAYLAND_DISPLAY", ""}});
    ASSERT_EQ(studio.Wait(120s), 0) << studio.Log();
    ASSERT_TRUE(fs::is_directory(data / "data" / "Workspace" / "takes" / "sweep walk")) << studio.Log();
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // The session at one screen size against a fake web account of its own; its log.
  std::string Sweep(const std::string& size, const std::string& address) {
    ChildProcess web(FAKE_WEB_ACCOUNT_EXE, {"--bind", address}, dir_ / ("web-" + size + ".log"), {{"DISPLAY", ""}});
    EXPECT_TRUE(web.WaitForLog("fake_web_account: serving ", 15s)) << web.Log();
    const std::regex served("fake_web_account: serving (\\S+)\n");
    std::smatch base;
    const std::string webLog = web.Log();
    if (!std::regex_search(webLog, base, served)) return "";
    const fs::path script = dir_ / ("sweep-" + size + ".json");
    std::ofstream(script) << R"({"steps": [)" << SweepSteps(size, dir_ / "humanoid" / "humanoid.fbx") << "]}";
    const fs::path data = dir_ / size;
    fs::create_directories(data);
    std::optional<ChildProcess> fake;
    const std::vector<std::string> service = StartService(fake, data);
    if (service.empty()) return "";
    RecordTake(data, service);
    if (::testing::Test::HasFatalFailure()) return "";
    std::vector<std::string> args{"--headless", "--scene", "start", "--screen", size, "--script", script.string()};
    args.insert(args.end(), service.begin(), service.end());
    ChildProcess studio(STUDIO_LAYOUT_SWEEP_EXE, args, dir_ / ("studio-" + size + ".log"),
                        {{"STUDIO_PERSISTENT_DATA_PATH", (data / "data").string()},
                         {"STUDIO_TEMPORARY_CACHE_PATH", (data / "cache").string()},
                         {"STUDIO_WEB_BASE_URL", base[1].str()},
                         {"DBUS_SESSION_BUS_ADDRESS", ""},
                         {"DISPLAY", ""},
                         {"WAYLAND_DISPLAY", ""}});
    const int status = studio.Wait(180s);
    EXPECT_EQ(status, 0) << studio.Log();
    return studio.Log();
  }

  // The short screen's session: the set-up pages and the picked avatars; its log.
  std::string ShortScreenSweep(const std::string& size) {
    const fs::path script = dir_ / ("sweep-" + size + ".json");
    std::ofstream(script) << R"({"steps": [)" << ShortScreenSteps(size, dir_ / "humanoid") << "]}";
    const fs::path data = dir_ / size;
    fs::create_directories(data);
    std::optional<ChildProcess> fake;
    const std::vector<std::string> service = StartService(fake, data);
    if (service.empty()) return "";
    std::vector<std::string> args{"--headless", "--scene", "setup", "--screen", size, "--script", script.string()};
    args.insert(args.end(), service.begin(), service.end());
    ChildProcess studio(STUDIO_LAYOUT_SWEEP_EXE, args, dir_ / ("studio-" + size + ".log"),
                        {{"STUDIO_PERSISTENT_DATA_PATH", (data / "data").string()},
                         {"STUDIO_TEMPORARY_CACHE_PATH", (data / "cache").string()},
                         {"DBUS_SESSION_BUS_ADDRESS", ""},
                         {"DISPLAY", ""},
                         {"WAYLAND_DISPLAY", ""}});
    const int status = studio.Wait(300s);
    EXPECT_EQ(status, 0) << studio.Log();
    return studio.Log();
  }

  fs::path dir_;
};

TEST_F(PageLayoutSweepTest, EveryPageHoldsItsLayoutAtBothScreenSizes) {
  std::set<std::string> found;
  std::string printed;
  const std::vector<std::pair<std::string, std::string>> sizes{{"1920x1080", "127.0.0.91"}, {"1280x800", "127.0.0.92"}};
  for (const auto& [size, address] : sizes) {
    const std::string log = Sweep(size, address);
    // Every page was looked at.
    EXPECT_NE(log.find("script: layout of ui-gallery@" + size + ": "), std::string::npos) << log;
    const std::set<std::string> keys = Findings(log, printed);
    found.insert(keys.begin(), keys.end());
  }
  std::printf("%s", printed.c_str());
  const std::set<std::string> expected = StillExpected();
  for (const std::string& key : found) EXPECT_TRUE(expected.contains(key)) << "a new finding: " << key;
  for (const std::string& key : expected) {
    if (Transient(key) || key.find("@1280x720 ") != std::string::npos) continue;
    EXPECT_TRUE(found.contains(key)) << "no longer found, take it off the list: " << key;
  }
}

// The set-up pages on the shortest screen the studio supports, and a list's rows picked with Ctrl
// (each row's toggle against the selection colour): nothing leaves the screen or is cut.
TEST_F(PageLayoutSweepTest, TheSetUpPagesAndPickedRowsHoldTheirLayoutOnA1280x720Screen) {
  const std::string size = "1280x720";
  const std::string log = ShortScreenSweep(size);
  EXPECT_NE(log.find("script: layout of avatars-picked@" + size + ": "), std::string::npos) << log;
  std::string printed;
  const std::set<std::string> found = Findings(log, printed);
  std::printf("%s", printed.c_str());
  const std::set<std::string> expected = StillExpected();
  for (const std::string& key : found) EXPECT_TRUE(expected.contains(key)) << "a new finding: " << key;
  for (const std::string& key : expected) {
    if (Transient(key) || key.find("@" + size + " ") == std::string::npos) continue;
    EXPECT_TRUE(found.contains(key)) << "no longer found, take it off the list: " << key;
  }
}

}  // namespace
