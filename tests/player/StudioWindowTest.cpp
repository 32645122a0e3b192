// The studio in a window, from outside, on an X server of the test's own (Xvfb, on a display number it
// finds free itself; only the studio child is told its name): the display chosen at start-up
// and said in one line, the window's title and asked size, its pixels against the headless
// screenshot of the same frame, a resize laying the page out again, the window fitting a display
// smaller than its default size, and the window's close request (and SIGTERM) ending the studio
// through the application's quit path. Without Xvfb (and the desktop tools xdotool and xwd) the
// window tests are skipped.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/render/Texture2D.h"
#include "tests/player/XvfbDisplay.h"

namespace {

namespace fs = std::filesystem;
using appweave::test_support::ChildProcess;
using appweave::test_support::XvfbDisplay;
using namespace std::chrono_literals;

std::string ReadFile(const fs::path& path) { return appweave::test_support::ReadFileText(path); }

// The PNG as an image (rows counted from the bottom).
engine::Ref<engine::Texture2D> LoadPng(const fs::path& path) {
  const std::string bytes = ReadFile(path);
  auto image = engine::Texture2D::Create(2, 2);
  EXPECT_TRUE(image->LoadImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))) << path;
  return image;
}

class StudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/studio-window-XXXXXX";
    dir_ = mkdtemp(pattern);
    // Folders of the test's own, never the user's keyring, and no display unless a test gives one.
    env_ = {{"STUDIO_PERSISTENT_DATA_PATH", (dir_ / "data").string()},
            {"STUDIO_TEMPORARY_CACHE_PATH", (dir_ / "cache").string()},
            {"DBUS_SESSION_BUS_ADDRESS", ""},
            {"DISPLAY", ""},
            {"WAYLAND_DISPLAY", ""},
            // A studio that opened (or tried to open) a window holds what SDL's video drivers keep
            // to the end of the process (D-Bus, the GL driver it loads and unloads): the sanitizer
            // build's leak check would report it as the studio's own.
            {"ASAN_OPTIONS", "detect_leaks=0"}};
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  fs::path WriteScript(const std::string& steps) {
    const fs::path path = dir_ / "script.json";
    std::ofstream(path) << R"({"steps": [)" << steps << "]}";
    return path;
  }

  fs::path dir_;
  std::map<std::string, std::string> env_;
};

// Tests that need the window: an Xvfb of their own and the desktop tools.
class StudioWindowTest : public StudioTest {
 protected:
  void SetUp() override {
    StudioTest::SetUp();
    for (const char* tool : {"Xvfb", "xdotool", "xwd"}) {
      if (appweave::test_support::FindOnPath(tool).empty()) {
        GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs xvfb, xdotool and x11-apps)";
      }
    }
    std::string error;
    ASSERT_TRUE(xvfb_.Start(1920, 1080, error)) << error;
    env_["DISPLAY"] = xvfb_.name();
  }

  // The studio's window, waited for; 0 (with a failure) when none appeared.
  unsigned long StudioWindow(ChildProcess& studio) {
    std::string title;
    const unsigned long window = appweave::test_support::FindWindow(xvfb_.name(), "Studio ", 60s, &title);
    EXPECT_NE(window, 0u) << studio.Log();
    // "<name> <version>", as the about page shows them.
    EXPECT_TRUE(std::regex_match(title, std::regex(R"(Studio \d+\.\d+\.\d+)"))) << title;
    return window;
  }

  XvfbDisplay xvfb_;
};

TEST(XwdReader, DecodesBothByteOrdersAndRejectsEveryDamagedFile) {
  // A 2 x 1 dump, 32 bits a pixel, one colour-map entry, the name "w\0" after the header.
  const auto dump = [](std::uint32_t byteOrder, std::uint32_t version, std::uint32_t bitsPerPixel) {
    const std::uint32_t bytesPerPixel = bitsPerPixel / 8;
    const std::uint32_t header[25] = {102, version, 2, 24, 2, 1, 0, byteOrder, 32, byteOrder, 32, bitsPerPixel,
                                      2 * bytesPerPixel, 4, 0xFF0000, 0xFF00, 0xFF, 8, 256, 1, 2, 1, 0, 0, 0};
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t v : header) {
      for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    bytes.insert(bytes.end(), {'w', 0});
    bytes.insert(bytes.end(), 12, 0);  // the colour-map entry
    for (std::uint32_t pixel : {0x00112233u, 0x00A0B0C0u}) {
      for (std::uint32_t k = 0; k < bytesPerPixel; ++k) {
        const std::uint32_t shift = byteOrder == 0 ? 8 * k : 8 * (bytesPerPixel - 1 - k);
        bytes.push_back(static_cast<std::uint8_t>(pixel >> shift));
      }
    }
    return bytes;
  };
  struct Case {
    std::uint32_t byteOrder, bitsPerPixel;
  } cases[] = {{0, 32}, {1, 32}, {0, 24}};
  for (const Case& c : cases) {
    const auto bytes = dump(c.byteOrder, 7, c.bitsPerPixel);
    const auto image = appweave::test_support::ReadXwd(bytes);
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 1);
    EXPECT_EQ(image.pixels[0], 0x112233u) << "byte order " << c.byteOrder << ", " << c.bitsPerPixel << " bits";
    EXPECT_EQ(image.pixels[1], 0xA0B0C0u) << "byte order " << c.byteOrder << ", " << c.bitsPerPixel << " bits";
    for (std::size_t length = 0; length < bytes.size(); ++length) {
      EXPECT_THROW(appweave::test_support::ReadXwd(std::span(bytes.data(), length)), std::runtime_error) << length;
    }
    auto longer = bytes;
    longer.push_back(0);
    EXPECT_THROW(appweave::test_support::ReadXwd(longer), std::runtime_error);
  }
  EXPECT_THROW(appweave::test_support::ReadXwd(dump(0, 6, 32)), std::runtime_error);   // another version
  EXPECT_THROW(appweave::test_support::ReadXwd(dump(0, 7, 16)), std::runtime_error);   // 16-bit pixels
}

TEST_F(StudioTest, TheDisplayIsChosenAtStartUpAndSaidInOneLine) {
  // A display number no server has (no socket, no lock).
  std::string absent;
  for (int n = 89; n > 10 && absent.empty(); --n) {
    const std::string number = std::to_string(n);
    if (!fs::exists("/tmp/.X11-unix/X" + number) && !fs::exists("/tmp/.X" + number + "-lock")) absent = ":" + number;
  }
  ASSERT_FALSE(absent.empty());
  const std::string unreachable = "studio: headless (no window on " + absent + ": cannot reach the display: ";
  struct Case {
    std::string display;  // DISPLAY for the studio ("" unset)
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {"", {}, "studio: headless (no display)\n"},
      {absent, {"--headless"}, "studio: headless (--headless)\n"},
      // A display no server answers: the studio says why and goes on headless.
      {absent, {}, unreachable},
  };
  for (const Case& c : cases) {
    env_["DISPLAY"] = c.display;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--scene", "start", "--seconds", "0.5"});
    ChildProcess studio(STUDIO_EXE, args, dir_ / "studio.log", env_);
    ASSERT_EQ(studio.Wait(60s), 0) << studio.Log();
    const std::string log = studio.Log();
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    const std::regex choice("studio: (headless|showing)");
    EXPECT_EQ(std::distance(std::sregex_iterator(log.begin(), log.end(), choice), std::sregex_iterator()), 1) << log;
  }
}

TEST_F(StudioWindowTest, TheWindowOpensAtTheAskedSizeAndItsCloseRequestOrSigtermQuits) {
  struct Case {
    const char* how;
    bool closeButton;  // else SIGTERM
    const char* stopLine;
  } cases[] = {
      {"the close button", true, "studio: stopping: the window was closed"},
      {"SIGTERM", false, "studio: stopping on a signal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    appweave::test_support::MapWatcher maps(xvfb_.name());
    ASSERT_TRUE(maps.watching());
    ChildProcess studio(STUDIO_EXE, {"--scene", "start", "--screen", "1280x800", "--seconds", "120"}, dir_ / "studio.log", env_);
    ASSERT_TRUE(studio.WaitForLog("studio: showing a 1280x800 window on " + xvfb_.name() + "\n", 60s)) << studio.Log();
    const unsigned long window = StudioWindow(studio);
    ASSERT_NE(window, 0u);
    // One window is ever shown, the one that stays: a window shown and then replaced by the
    // renderer's own would leave a script's clicks aimed at a window that is gone.
    EXPECT_EQ(maps.Mapped(), std::vector<unsigned long>{window});
    EXPECT_EQ(appweave::test_support::WindowSize(xvfb_.name(), window), std::make_pair(1280, 800));
    ASSERT_TRUE(studio.WaitForLog("studio: scene built", 60s)) << studio.Log();
    if (c.closeButton) {
      ASSERT_TRUE(appweave::test_support::SendCloseRequest(xvfb_.name(), window));
    } else {
      studio.Signal(SIGTERM);
    }
    EXPECT_EQ(studio.Wait(60s), 0) << studio.Log();
    const std::string log = studio.Log();
    EXPECT_NE(log.find(c.stopLine), std::string::npos) << log;
    // The quit path: the application quit (preferences saved) and the scene destroyed.
    EXPECT_NE(log.find("studio: stopped; "), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(dir_ / "data" / "PlayerPrefs.json")) << log;
  }
}

TEST_F(StudioWindowTest, TheWindowShowsTheFrameTheHeadlessScreenshotShows) {
  const fs::path shot = dir_ / "shot.png";
  const fs::path script = WriteScript(R"({"wait_seconds": 2}, {"screenshot": ")" + shot.string() +
                                      R"("}, {"wait_seconds": 60})");
  // The gallery page changes nothing by itself once shown: the window keeps showing the frame the
  // screenshot was taken of.
  ChildProcess studio(STUDIO_EXE, {"--scene", "ui-gallery", "--screen", "1280x800", "--script", script.string()},
                      dir_ / "studio.log", env_);
  const unsigned long window = StudioWindow(studio);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(studio.WaitForLog("script: screenshot written", 60s)) << studio.Log();
  // A few frames later, so that the frame shown is one composed after the screenshot's.
  std::this_thread::sleep_for(500ms);
  const auto grabbed = appweave::test_support::GrabWindow(xvfb_.name(), window);
  const auto headless = LoadPng(shot);
  ASSERT_EQ(grabbed.width, 1280);
  ASSERT_EQ(grabbed.height, 800);
  ASSERT_EQ(headless->width(), 1280);
  ASSERT_EQ(headless->height(), 800);
  // The screenshot holds the top panel alone. Where it is opaque the window shows exactly its
  // pixels; where it is not, the window shows it over what lies below (the panels under it, the
  // cameras' picture, the page background), which the screenshot does not hold. Most of the page
  // is opaque, so the comparison covers most of the window.
  const std::vector<engine::Color32> pixels = headless->GetPixels32();
  long long differing = 0, translucent = 0;
  std::string first;
  for (int y = 0; y < 800; ++y) {
    for (int x = 0; x < 1280; ++x) {
      const engine::Color32 p = pixels[static_cast<std::size_t>(799 - y) * 1280 + static_cast<std::size_t>(x)];
      if (p.a != 255) {
        ++translucent;
        continue;
      }
      const std::uint32_t expected = (static_cast<std::uint32_t>(p.r) << 16) | (static_cast<std::uint32_t>(p.g) << 8) | p.b;
      const std::uint32_t shown = grabbed.pixels[static_cast<std::size_t>(y) * 1280 + static_cast<std::size_t>(x)];
      if (shown != expected && differing++ == 0) {
        std::ostringstream where;
        where << "first at (" << x << ", " << y << "): " << std::hex << shown << " shown, " << expected << " in the screenshot";
        first = where.str();
      }
    }
  }
  EXPECT_LT(translucent, 1280 * 800 / 4);
  EXPECT_EQ(differing, 0) << first;
  studio.Signal(SIGTERM);
  EXPECT_EQ(studio.Wait(60s), 0) << studio.Log();
}

TEST_F(StudioWindowTest, AResizeLaysThePageOutAgainAtTheNewSize) {
  const fs::path before = dir_ / "before.png", after = dir_ / "after.png";
  const fs::path script = WriteScript(R"({"wait_seconds": 2}, {"screenshot": ")" + before.string() +
                                      R"(", "element": "menu-bar"}, {"log": "resize now"}, {"wait_seconds": 4}, {"screenshot": ")" +
                                      after.string() + R"(", "element": "menu-bar"}, {"screenshot": ")" +
                                      (dir_ / "page.png").string() + R"("}, {"wait_seconds": 60})");
  // The take library: a page with the menu bar across its top.
  ChildProcess studio(STUDIO_EXE, {"--scene", "Library", "--script", script.string()}, dir_ / "studio.log", env_);
  const unsigned long window = StudioWindow(studio);
  ASSERT_NE(window, 0u);
  EXPECT_EQ(appweave::test_support::WindowSize(xvfb_.name(), window), std::make_pair(1920, 1080));
  ASSERT_TRUE(studio.WaitForLog("script: resize now", 60s)) << studio.Log();
  ASSERT_TRUE(appweave::test_support::RunOnDisplay(xvfb_.name(), {"xdotool", "windowsize", std::to_string(window), "1280", "800"}));
  ASSERT_TRUE(studio.WaitForLog("script: screenshot written: " + (dir_ / "page.png").string(), 60s)) << studio.Log();
  EXPECT_EQ(appweave::test_support::WindowSize(xvfb_.name(), window), std::make_pair(1280, 800));
  // The menu bar spans the page: its box follows the window's width.
  EXPECT_EQ(LoadPng(before)->width(), 1920);
  EXPECT_EQ(LoadPng(after)->width(), 1280);
  const auto page = LoadPng(dir_ / "page.png");
  EXPECT_EQ(page->width(), 1280);
  EXPECT_EQ(page->height(), 800);
  studio.Signal(SIGTERM);
  EXPECT_EQ(studio.Wait(60s), 0) << studio.Log();
}

// The window's place on its screen as xwininfo reports it: its own area's top-left corner and size.
struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};
std::optional<Geometry> WindowGeometry(const std::string& display, unsigned long window) {
  const auto output = appweave::test_support::RunOnDisplay(display, {"xwininfo", "-id", std::to_string(window)});
  if (!output) return std::nullopt;
  Geometry g;
  const std::pair<const char*, int*> fields[] = {{"Absolute upper-left X", &g.x},
                                                 {"Absolute upper-left Y", &g.y},
                                                 {"Width", &g.width},
                                                 {"Height", &g.height}};
  for (const auto& [field, value] : fields) {
    std::smatch match;
    const std::regex line(std::string("\\n\\s*") + field + R"(:\s*(-?\d{1,6}))");
    if (!std::regex_search(*output, match, line)) return std::nullopt;
    *value = std::stoi(match[1]);
  }
  return g;
}

// Where the script's locate step said an element lies in the window; nullopt when it did not.
std::optional<std::pair<int, int>> Located(ChildProcess& studio, const std::string& element) {
  const std::string prefix = "script: element " + element + " at ";
  if (!studio.WaitForLog(prefix, 60s)) return std::nullopt;
  const std::string log = studio.Log();
  std::smatch match;
  if (!std::regex_search(log, match, std::regex(prefix + R"((-?\d+),(-?\d+)\n)"))) return std::nullopt;
  return std::make_pair(std::stoi(match[1]), std::stoi(match[2]));
}

// On a display smaller than the studio's default size (1920 x 1080), without --screen: the window
// opens at the display's size inside it, and the studio page's header and footer controls lie in
// the window and are drawn there.
TEST_F(StudioTest, OnA1280x800DisplayTheWindowFitsTheScreenWithItsHeaderAndFooter) {
  for (const char* tool : {"Xvfb", "xdotool", "xwd", "xwininfo"}) {
    if (appweave::test_support::FindOnPath(tool).empty()) GTEST_SKIP() << tool << " is not installed";
  }
#ifndef FAKE_TRACKING_SERVICE_EXE
  GTEST_SKIP() << "the studio page needs the fake tracking service, which is not built";
#else
  XvfbDisplay small;
  std::string error;
  ASSERT_TRUE(small.Start(1280, 800, error)) << error;
  // The studio page stays up only with a tracking service to connect to: the fake, on free ports.
  ChildProcess fake(FAKE_TRACKING_SERVICE_EXE,
                    {"--performer", "--http-port", "0", "--probe-port", "0", "--objs-port", "0", "--image-port", "0",
                     "--cloud-port", "0"},
                    dir_ / "fake.log", {{"DISPLAY", ""}});
  ASSERT_TRUE(fake.WaitForLog("ports: ", 15s)) << fake.Log();
  std::smatch ports;
  const std::string fakeLog = fake.Log();
  ASSERT_TRUE(std::regex_search(fakeLog, ports,
                                std::regex("ports: objs=(\\d+) image=(\\d+) cloud=(\\d+) service=(\\d+) probe=(\\d+)\n")))
      << fakeLog;
  env_["DISPLAY"] = small.name();
  const std::vector<std::string> controls = {"stream-main-button", "second-port", "fingers"};
  std::string steps;
  for (const std::string& control : controls) steps += R"({"locate": ")" + control + R"("}, )";
  const fs::path script = WriteScript(steps + R"({"log": "located"}, {"wait_seconds": 60})");
  ChildProcess studio(STUDIO_EXE,
                      {"--scene", "studio", "--script", script.string(), "--objs-port", ports[1], "--image-port", ports[2],
                       "--cloud-port", ports[3], "--service-port", ports[4], "--probe-port", ports[5]},
                      dir_ / "studio.log", env_);
  ASSERT_TRUE(studio.WaitForLog("studio: showing a 1280x800 window on " + small.name() + "\n", 60s)) << studio.Log();
  const unsigned long window = appweave::test_support::FindWindow(small.name(), "Studio ", 60s);
  ASSERT_NE(window, 0u) << studio.Log();
  const auto geometry = WindowGeometry(small.name(), window);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->x, 0);
  EXPECT_EQ(geometry->y, 0);
  EXPECT_EQ(geometry->width, 1280);
  EXPECT_EQ(geometry->height, 800);
  ASSERT_TRUE(studio.WaitForLog("script: located", 90s)) << studio.Log();
  // A few frames later, so that the frame shown is the one the controls were located in.
  std::this_thread::sleep_for(500ms);
  const auto grabbed = appweave::test_support::GrabWindow(small.name(), window);
  ASSERT_EQ(grabbed.width, 1280);
  ASSERT_EQ(grabbed.height, 800);
  // Where nothing is drawn the window shows the page background (0x1E2126).
  constexpr std::uint32_t kPageBackground = 0x1E2126;
  constexpr int kHalfPatch = 6;  // pixels each side of a control's centre
  for (const std::string& control : controls) {
    SCOPED_TRACE(control);
    const auto at = Located(studio, control);
    ASSERT_TRUE(at) << studio.Log();
    EXPECT_GE(at->first, kHalfPatch);
    EXPECT_LT(at->first, 1280 - kHalfPatch);
    EXPECT_GE(at->second, kHalfPatch);
    EXPECT_LT(at->second, 800 - kHalfPatch);
    // The control is drawn where it was located: its patch is not all background.
    int drawn = 0;
    for (int y = std::max(at->second - kHalfPatch, 0); y <= std::min(at->second + kHalfPatch, 799); ++y) {
      for (int x = std::max(at->first - kHalfPatch, 0); x <= std::min(at->first + kHalfPatch, 1279); ++x) {
        drawn += grabbed.pixels[static_cast<std::size_t>(y) * 1280 + static_cast<std::size_t>(x)] != kPageBackground;
      }
    }
    EXPECT_GT(drawn, 0);
  }
  studio.Signal(SIGTERM);
  EXPECT_EQ(studio.Wait(60s), 0) << studio.Log();
#endif
}

}  // namespace
