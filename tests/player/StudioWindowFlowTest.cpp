// The studio in a window as a person works it, on an X server of the test's own: xdotool clicks
// the record button and types the take's name, the window's close request mid-take keeps the take,
// and the application's road from the start page (signed in against the fake web account) through
// the take library and the service set-up to the page the set-up's choice names, and the set-up's
// steps on to the studio; the display's loss mid-take keeps the take too. Without Xvfb and the
// desktop tools the tests are skipped.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/player/XvfbDisplay.h"

namespace {

namespace fs = std::filesystem;
using appweave::test_support::ChildProcess;
using appweave::test_support::RunOnDisplay;
using appweave::test_support::XvfbDisplay;
using namespace std::chrono_literals;

std::string ReadFile(const fs::path& path) { return appweave::test_support::ReadFileText(path); }

class StudioWindowFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "xwininfo"}) {
      if (appweave::test_support::FindOnPath(tool).empty()) {
        GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
      }
    }
    char pattern[] = "/tmp/studio-window-flow-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::string error;
    ASSERT_TRUE(xvfb_.Start(1920, 1080, error)) << error;
    // Folders of the test's own, never the user's keyring; only the studio sees the display.
    env_ = {{"STUDIO_PERSISTENT_DATA_PATH", (dir_ / "data").string()},
            {"STUDIO_TEMPORARY_CACHE_PATH", (dir_ / "cache").string()},
            {"DBUS_SESSION_BUS_ADDRESS", ""},
            {"WAYLAND_DISPLAY", ""},
            {"DISPLAY", xvfb_.name()},
            // What SDL's video drivers keep to the end of the process is not the studio's leak.
            {"ASAN_OPTIONS", "detect_leaks=0"}};
  }
  void TearDown() override {
    if (dir_.empty()) return;
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // The fake tracking service on free ports; the studio's port arguments are read from its line.
  std::unique_ptr<ChildProcess> StartFake(std::vector<std::string> args) {
    args.insert(args.end(), {"--http-port", "0", "--probe-port", "0", "--objs-port", "0", "--image-port", "0",
                             "--cloud-port", "0"});
    auto fake = std::make_unique<ChildProcess>(FAKE_TRACKING_SERVICE_EXE, args, dir_ / "fake.log",
                                               std::map<std::string, std::string>{{"DISPLAY", ""}});
    EXPECT_TRUE(fake->WaitForLog("ports: ", 15s)) << fake->Log();
    const std::regex ports("ports: objs=(\\d+) image=(\\d+) cloud=(\\d+) service=(\\d+) probe=(\\d+)\n");
    std::smatch match;
    const std::string log = fake->Log();
    if (std::regex_search(log, match, ports)) {
      portArgs_ = {"--objs-port", match[1], "--image-port", match[2], "--cloud-port", match[3],
                   "--service-port", match[4], "--probe-port", match[5]};
    } else {
      ADD_FAILURE() << "the fake did not say its ports: " << log;
    }
    return fake;
  }

  fs::path WriteScript(const std::string& steps) {
    const fs::path path = dir_ / "script.json";
    std::ofstream(path) << R"({"steps": [)" << steps << "]}";
    return path;
  }

  std::vector<std::string> StudioArgs(std::vector<std::string> args) const {
    args.insert(args.end(), portArgs_.begin(), portArgs_.end());
    return args;
  }

  unsigned long Window(ChildProcess& studio) {
    const unsigned long window = appweave::test_support::FindWindow(xvfb_.name(), "Studio ", 60s);
    EXPECT_NE(window, 0u) << studio.Log();
    return window;
  }

  // Where the script's locate step said an element lies in the window, waited for.
  std::pair<int, int> Located(ChildProcess& studio, const std::string& element) {
    const std::string prefix = "script: element " + element + " at ";
    EXPECT_TRUE(studio.WaitForLog(prefix, 60s)) << studio.Log();
    const std::string log = studio.Log();
    const std::size_t at = log.find(prefix);
    if (at == std::string::npos) return {0, 0};
    int x = 0, y = 0;
    std::sscanf(log.c_str() + at + prefix.size(), "%d,%d", &x, &y);
    return {x, y};
  }

  // An xdotool command on the test's display; what it said on failure is the test's message.
  void Xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string errors;
    EXPECT_TRUE(RunOnDisplay(xvfb_.name(), argv, &errors)) << argv.at(1) << ": " << errors;
  }

  // A press and release of the left button at a window point, as a person's click.
  void ClickAt(unsigned long window, std::pair<int, int> point) {
    Xdotool({"mousemove", "--window", std::to_string(window), std::to_string(point.first), std::to_string(point.second)});
    std::this_thread::sleep_for(150ms);
    Xdotool({"click", "1"});
    std::this_thread::sleep_for(150ms);
  }

  // The usage events queued in the preferences, as "category kind" texts in queue order.
  std::vector<std::string> QueuedEvents() const {
    std::vector<std::string> events;
    const auto prefs = nlohmann::json::parse(ReadFile(dir_ / "data" / "PlayerPrefs.json"), nullptr, false);
    if (prefs.is_discarded() || !prefs.contains("strings") || !prefs["strings"].contains("WebEventQueue")) return events;
    const auto queue = nlohmann::json::parse(prefs["strings"]["WebEventQueue"].get<std::string>(), nullptr, false);
    if (queue.is_discarded() || !queue.contains("value")) return events;
    for (const auto& text : queue["value"]) {
      const auto event = nlohmann::json::parse(text.get<std::string>(), nullptr, false);
      if (!event.is_discarded()) events.push_back(event.value("category", "") + " " + event.value("kind", ""));
    }
    return events;
  }

  fs::path dir_;
  XvfbDisplay xvfb_;
  std::map<std::string, std::string> env_;
  std::vector<std::string> portArgs_;
};

// The calibration (made by the script: it is not what is tested here) leaves one body description
// selected; then a person clicks the name field, types the name, clicks Record and later Stop.
constexpr const char* kCalibrated = R"({"wait_mode": 1, "timeout": 30},
    {"request": "calibration"}, {"wait_mode": 2, "timeout": 10}, {"wait_mode": 1, "timeout": 30},
    {"wait_seconds": 1.5})";

TEST_F(StudioWindowFlowTest, ClicksAndTypingInTheWindowRecordATakeThatIsListed) {
  auto fake = StartFake({"--performer", "--calibration-phase", "0.5"});
  const fs::path script = WriteScript(std::string(kCalibrated) + R"(,
    {"locate": "take-name-field"}, {"locate": "record-button"},
    {"wait_mode": 4, "timeout": 60}, {"log": "recording seen"}, {"wait_seconds": 3},
    {"locate": "stop-button"}, {"wait_seconds": 120})");
  ChildProcess studio(STUDIO_EXE, StudioArgs({"--scene", "studio", "--screen", "1280x720", "--script", script.string()}),
                      dir_ / "studio.log", env_);
  const unsigned long window = Window(studio);
  ASSERT_NE(window, 0u);
  const auto name = Located(studio, "take-name-field");
  const auto record = Located(studio, "record-button");
  ClickAt(window, name);
  Xdotool({"type", "--delay", "40", "window walk"});
  std::this_thread::sleep_for(300ms);
  ClickAt(window, record);
  ASSERT_TRUE(studio.WaitForLog("script: recording seen", 30s)) << studio.Log();
  // The stop button shows while the take records: it is clicked three seconds in.
  ClickAt(window, Located(studio, "stop-button"));
  ASSERT_TRUE(studio.WaitForLog("window walk</color> was added", 30s)) << studio.Log();
  EXPECT_TRUE(fs::is_directory(dir_ / "data" / "Workspace" / "takes" / "window walk")) << studio.Log();
  studio.Signal(SIGTERM);
  EXPECT_EQ(studio.Wait(60s), 0) << studio.Log();
}

TEST_F(StudioWindowFlowTest, ClosingTheWindowMidTakeKeepsTheTakeAndQueuesTheQuitEvent) {
  auto fake = StartFake({"--performer", "--calibration-phase", "0.5"});
  const fs::path script = WriteScript(std::string(kCalibrated) + R"(,
    {"take_name": "cut short"}, {"request": "record"}, {"wait_mode": 4, "timeout": 20},
    {"wait_seconds": 2}, {"log": "recording now"}, {"wait_seconds": 120})");
  ChildProcess studio(STUDIO_EXE, StudioArgs({"--scene", "studio", "--screen", "1280x720", "--script", script.string()}),
                      dir_ / "studio.log", env_);
  const unsigned long window = Window(studio);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(studio.WaitForLog("script: recording now", 90s)) << studio.Log();
  ASSERT_TRUE(appweave::test_support::SendCloseRequest(xvfb_.name(), window));
  ASSERT_EQ(studio.Wait(60s), 0) << studio.Log();
  const std::string log = studio.Log();
  EXPECT_NE(log.find("studio: stopping: the window was closed"), std::string::npos) << log;
  // The take is in the workspace's index and its stores read back (their counts were patched).
  const fs::path take = dir_ / "data" / "Workspace" / "takes" / "cut short";
  ASSERT_TRUE(fs::is_directory(take)) << log;
  EXPECT_NE(ReadFile(dir_ / "data" / "Workspace" / "workspace.json").find("cut short"), std::string::npos);
  ChildProcess check(STUDIO_EXE, {"--check-take", take.string()}, dir_ / "check.log", env_);
  EXPECT_EQ(check.Wait(60s), 0) << check.Log();
  // The application's quit path ran: its closing usage event is the newest queued.
  const std::vector<std::string> events = QueuedEvents();
  ASSERT_FALSE(events.empty()) << log;
  EXPECT_EQ(events.back(), "App Ended");
}

// The X server ends under the studio while it records (a desktop session ending, a remote
// display dropped): the studio does not crash. It says the display was lost, finishes the take
// into the workspace as the window's close would, runs the application's quit and exits with 0.
TEST_F(StudioWindowFlowTest, LosingTheDisplayMidTakeKeepsTheTakeAndQuits) {
  auto fake = StartFake({"--performer", "--calibration-phase", "0.5"});
  const fs::path script = WriteScript(std::string(kCalibrated) + R"(,
    {"take_name": "display gone"}, {"request": "record"}, {"wait_mode": 4, "timeout": 20},
    {"wait_seconds": 2}, {"log": "recording now"}, {"wait_seconds": 120})");
  ChildProcess studio(STUDIO_EXE, StudioArgs({"--scene", "studio", "--screen", "1280x720", "--script", script.string()}),
                      dir_ / "studio.log", env_);
  ASSERT_NE(Window(studio), 0u);
  ASSERT_TRUE(studio.WaitForLog("script: recording now", 90s)) << studio.Log();
  const std::string display = xvfb_.name();
  xvfb_.Stop();
  ASSERT_EQ(studio.Wait(60s), 0) << studio.Log();
  const std::string log = studio.Log();
  EXPECT_NE(log.find("studio: the display " + display + " was lost (its connection broke); going on without a window\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("studio: stopping: the display was lost"), std::string::npos) << log;
  EXPECT_NE(log.find("studio: the take being recorded is finished and kept"), std::string::npos) << log;
  const fs::path take = dir_ / "data" / "Workspace" / "takes" / "display gone";
  ASSERT_TRUE(fs::is_directory(take)) << log;
  EXPECT_NE(ReadFile(dir_ / "data" / "Workspace" / "workspace.json").find("display gone"), std::string::npos);
  ChildProcess check(STUDIO_EXE, {"--check-take", take.string()}, dir_ / "check.log", env_);
  EXPECT_EQ(check.Wait(60s), 0) << check.Log();
  const std::vector<std::string> events = QueuedEvents();
  ASSERT_FALSE(events.empty()) << log;
  EXPECT_EQ(events.back(), "App Ended");
}

// Signed in on the start page against the fake web account, the start page hands over to the take
// library (its menu bar shows the account); the Connect tab takes the user to the service set-up,
// whose search finds the fake, and accepting it goes on to the page the set-up picks: the stream
// check, since no stream has been checked yet.
TEST_F(StudioWindowFlowTest, FromSignInThroughTheLibraryAndTheSetUpEveryPageIsReachedByClicks) {
  auto fake = StartFake({"--performer", "--service-version", "0.1.0"});
  auto web = std::make_unique<ChildProcess>(FAKE_WEB_ACCOUNT_EXE, std::vector<std::string>{"--bind", "127.0.0.1"},
                                            dir_ / "web.log", std::map<std::string, std::string>{{"DISPLAY", ""}});
  ASSERT_TRUE(web->WaitForLog("serving http://", 15s)) << web->Log();
  std::smatch match;
  const std::string webLog = web->Log();
  ASSERT_TRUE(std::regex_search(webLog, match, std::regex("serving (http://[^ \n]+)")));
  env_["STUDIO_WEB_BASE_URL"] = match[1];
  // This installation has seen the fake's announcements already: the upgrade offer is followed by
  // the sign-in form.
  fs::create_directories(dir_ / "data");
  std::ofstream(dir_ / "data" / "PlayerPrefs.json")
      << R"({"ints": {}, "floats": {}, "strings": {"announcements.seen": "{\"value\": [0, 1, 2]}"}})" << "\n";
  const fs::path script = WriteScript(R"(
    {"locate": "upgrade-skip"}, {"locate": "email"}, {"locate": "password"}, {"locate": "sign-in"},
    {"locate": "menu-bar"}, {"locate": "ConnectTab"}, {"locate": "setup-scan"}, {"locate": "setup-accept"},
    {"wait_seconds": 120})");
  ChildProcess studio(STUDIO_EXE, StudioArgs({"--screen", "1280x800", "--discovery-port", "9", "--script", script.string()}),
                      dir_ / "studio.log", env_);
  const unsigned long window = Window(studio);
  ASSERT_NE(window, 0u);
  // Each element is said once a click there reaches it: the test clicks as soon as a person could.
  ClickAt(window, Located(studio, "upgrade-skip"));
  ClickAt(window, Located(studio, "email"));
  Xdotool({"type", "--delay", "30", "ada@example.test"});
  ClickAt(window, Located(studio, "password"));
  Xdotool({"type", "--delay", "30", "correct horse"});
  ClickAt(window, Located(studio, "sign-in"));
  ASSERT_TRUE(studio.WaitForLog("studio: the Library scene is built", 30s)) << studio.Log();
  // The library has its menu bar: the script finds it there.
  Located(studio, "menu-bar");
  ClickAt(window, Located(studio, "ConnectTab"));
  ASSERT_TRUE(studio.WaitForLog("studio: the Setup scene is built", 30s)) << studio.Log();
  ClickAt(window, Located(studio, "setup-scan"));
  ClickAt(window, Located(studio, "setup-accept"));
  ASSERT_TRUE(studio.WaitForLog("studio: the StreamCheck scene is built", 30s)) << studio.Log();
  EXPECT_NE(web->Log().find("POST /auth/sign-in 200"), std::string::npos) << web->Log();
  studio.Signal(SIGTERM);
  EXPECT_EQ(studio.Wait(60s), 0) << studio.Log();
}

// The guided set-up to the studio by clicks, against a service whose capture area is empty: the
// search finds the service and Use this service accepts it (the stream check comes next), Continue
// passes the stream check (the capture area comes next), and Apply sets the area, after which the
// set-up's choice is the studio itself.
TEST_F(StudioWindowFlowTest, TheSetUpsStepsLeadByClicksToTheStudio) {
  auto fake = StartFake({"--objects", "0", "--service-version", "0.1.0"});
  const fs::path script = WriteScript(R"(
    {"locate": "setup-scan"}, {"locate": "setup-accept"}, {"locate": "continue-button"}, {"locate": "area-apply"},
    {"wait_seconds": 120})");
  ChildProcess studio(STUDIO_EXE, StudioArgs({"--scene", "setup", "--screen", "1280x800", "--discovery-port", "9",
                                              "--script", script.string()}),
                      dir_ / "studio.log", env_);
  const unsigned long window = Window(studio);
  ASSERT_NE(window, 0u);
  ClickAt(window, Located(studio, "setup-scan"));
  ClickAt(window, Located(studio, "setup-accept"));
  ASSERT_TRUE(studio.WaitForLog("studio: the StreamCheck scene is built", 30s)) << studio.Log();
  ClickAt(window, Located(studio, "continue-button"));
  ASSERT_TRUE(studio.WaitForLog("studio: the CaptureArea scene is built", 30s)) << studio.Log();
  ClickAt(window, Located(studio, "area-apply"));
  ASSERT_TRUE(studio.WaitForLog("studio: the Studio scene is built", 30s)) << studio.Log();
  // Each page change went through the set-up page, which picked the next step.
  const std::string log = studio.Log();
  const auto count = [&log](const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("studio: the Setup scene is built"), 2u) << log;
  studio.Signal(SIGTERM);
  EXPECT_EQ(studio.Wait(60s), 0) << studio.Log();
}

}  // namespace
