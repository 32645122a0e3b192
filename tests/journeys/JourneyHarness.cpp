/*
 * Runs the real studio as a child process on a virtual X display, plays a person's pointer and
 * keys through xdotool, and measures the outcome in window pictures and the studio's log. SetUp
 * gives each test its own folder and environment. The fake services choose their ports and print
 * them, and what they print becomes arguments and variables for the studio, so they must be
 * started before StartStudio or Prepare. StartStudio writes a script that makes the studio log
 * where elements lie; Locate reads those positions back for the input methods. Shots are kept
 * outside the test's folder, which TearDown deletes.
 */
#include "tests/journeys/JourneyHarness.h"

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#pragma GCC diagnostic ignored "-Wshadow"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace appweave::journeys {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A shift of 16 gives red, 8 green and 0 blue. The result is a signed int so that the difference
// of two channels may go below zero.
int Channel(std::uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFFu); }

// Each channel must be within the tolerance by itself; differences are not summed. 0x102030 and
// 0x102049 differ by 25 in blue alone, which a tolerance of 24 refuses. Bits above the lowest 24
// play no part.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return false;
  }
  return true;
}

// The box clipped to a picture of that size; empty when nothing is left.
Box Clip(Box box, int width, int height) {
  // On a 4x4 picture the box {-5,-5,7,7} runs from 0 to min(4, 2), which leaves {0,0,2,2};
  // {4,4,3,3} starts where the picture ends and leaves nothing. Callers recognise the empty box by
  // its zero width.
  const int x0 = std::max(0, box.x), y0 = std::max(0, box.y);
  const int x1 = std::min(width, box.x + box.width), y1 = std::min(height, box.y + box.height);
  return x1 > x0 && y1 > y0 ? Box{x0, y0, x1 - x0, y1 - y0} : Box{};
}

// A test's "Suite.Name" becomes "Suite-Name", and a slash cannot open a subfolder. The cast
// matters because isalnum is undefined for negative char values.
std::string SafeName(std::string name) {
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '-';
  }
  return name;
}

}  // namespace

// A file that cannot be opened gives an empty string, not an error.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The share is taken of the clipped box, not of the box asked for: one changed pixel in a box of
// which 2x2 remains gives 0.25. Both pictures are read with the same index, so pictures of
// different sizes are refused before any pixel is touched.
double ChangedShare(const XwdImage& before, const XwdImage& after, Box box, int tolerance) {
  if (before.width != after.width || before.height != after.height) {
    throw std::invalid_argument("the two pictures differ in size");
  }
  const Box b = Clip(box, before.width, before.height);
  // Leaving here also keeps the division at the end from having a zero area.
  if (b.width == 0) return 0.0;
  long changed = 0;
  for (int y = b.y; y < b.y + b.height; ++y) {
    for (int x = b.x; x < b.x + b.width; ++x) {
      const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(before.width) + static_cast<std::size_t>(x);
      if (!Near(before.pixels[at], after.pixels[at], tolerance)) ++changed;
    }
  }
  return static_cast<double>(changed) / (static_cast<double>(b.width) * static_cast<double>(b.height));
}

double ShareOfColour(const XwdImage& image, Box box, std::uint32_t colour, int tolerance) {
  const Box b = Clip(box, image.width, image.height);
  if (b.width == 0) return 0.0;
  long near = 0;
  for (int y = b.y; y < b.y + b.height; ++y) {
    for (int x = b.x; x < b.x + b.width; ++x) {
      const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x);
      if (Near(image.pixels[at], colour, tolerance)) ++near;
    }
  }
  return static_cast<double>(near) / (static_cast<double>(b.width) * static_cast<double>(b.height));
}

// Packs each pixel into three bytes, dropping whatever lies above the red channel. A folder that
// cannot be made is not reported by itself; the write that follows then fails and throws.
void WritePng(const XwdImage& image, const fs::path& path) {
  std::vector<unsigned char> rgb(image.pixels.size() * 3);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    rgb[i * 3 + 0] = static_cast<unsigned char>(Channel(image.pixels[i], 16));
    rgb[i * 3 + 1] = static_cast<unsigned char>(Channel(image.pixels[i], 8));
    rgb[i * 3 + 2] = static_cast<unsigned char>(Channel(image.pixels[i], 0));
  }
  std::error_code ignored;
  fs::create_directories(path.parent_path(), ignored);
  if (stbi_write_png(path.c_str(), image.width, image.height, 3, rgb.data(), image.width * 3) == 0) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

// A skip here keeps the test's body from running, but TearDown still runs, with dir_ empty.
void Journey::SetUp() {
  for (const char* tool : {"Xvfb", "xdotool", "xwd"}) {
    if (test_support::FindOnPath(tool).empty()) {
      GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
    }
  }
  // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a string
  // literal.
  char pattern[] = "/tmp/studio-journey-XXXXXX";
  const char* made = mkdtemp(pattern);
  ASSERT_NE(made, nullptr);
  dir_ = made;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  shots_ = fs::path(JOURNEY_SHOTS_DIR) / SafeName(std::string(info->test_suite_name()) + "." + info->name());
  std::error_code ignored;
  // Clears the pictures of an earlier run, so the folder shows this run only.
  fs::remove_all(shots_, ignored);
  // Folders of the test's own, never the user's keyring or desktop.
  env_ = {{"STUDIO_PERSISTENT_DATA_PATH", dataDir().string()},
          {"STUDIO_TEMPORARY_CACHE_PATH", (dir_ / "cache").string()},
          {"DBUS_SESSION_BUS_ADDRESS", ""},
          {"WAYLAND_DISPLAY", ""},
          {"HOME", (dir_ / "home").string()},
          {"TMPDIR", (dir_ / "tmp").string()},
          // What SDL's video drivers keep to the end of the process is not the studio's leak.
          {"ASAN_OPTIONS", "detect_leaks=0"}};
  fs::create_directories(dir_ / "home", ignored);
  fs::create_directories(dir_ / "tmp", ignored);
}

void Journey::TearDown() {
  // The studio first (it may still talk to the fakes), then the fakes, then the display.
  if (studio_ != nullptr && studio_->started()) {
    studio_->Signal(SIGTERM);
    studio_->Wait(20s);
  }
  studio_.reset();
  web_.reset();
  tracking_.reset();
  // Empty when SetUp skipped the test or could not make the folder: there is nothing to keep or
  // delete.
  if (dir_.empty()) return;
  // The logs lie in dir_, so they must be copied before it is removed below.
  if (HasFailure()) {
    // Keep the logs beside the shots, where a person looking at the failure finds them.
    std::error_code ignored;
    fs::create_directories(shots_, ignored);
    for (const char* log : {"studio.log", "tracking.log", "web.log"}) {
      if (fs::exists(dir_ / log)) fs::copy_file(dir_ / log, shots_ / log, fs::copy_options::overwrite_existing, ignored);
    }
  }
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

// The display's name reaches the studio through env_, which is read when the process starts. On
// failure displayStarted_ stays false.
void Journey::StartDisplay(int width, int height) {
  std::string error;
  ASSERT_TRUE(xvfb_.Start(width, height, error)) << error;
  displayStarted_ = true;
  env_["DISPLAY"] = xvfb_.name();
}

// Port 0 lets the system choose free ports, so the real numbers are known only from the service's
// log. A logged "objs=4001" becomes "--objs-port 4001" in trackingArgs_, which StartStudio and
// Prepare append to their own options.
ChildProcess& Journey::StartTrackingService(std::vector<std::string> options) {
  options.insert(options.end(), {"--http-port", "0", "--probe-port", "0", "--objs-port", "0", "--image-port", "0",
                                 "--cloud-port", "0"});
  tracking_ = std::make_unique<ChildProcess>(FAKE_TRACKING_SERVICE_EXE, options, dir_ / "tracking.log",
                                             std::map<std::string, std::string>{{"DISPLAY", ""}});
  EXPECT_TRUE(tracking_->WaitForLog("ports: ", 15s)) << tracking_->Log();
  // The closing newline keeps a half-written last number from being taken for a whole port.
  const std::regex ports("ports: objs=(\\d+) image=(\\d+) cloud=(\\d+) service=(\\d+) probe=(\\d+)\n");
  std::smatch match;
  const std::string log = tracking_->Log();
  if (std::regex_search(log, match, ports)) {
    trackingArgs_ = {"--objs-port", match[1], "--image-port", match[2], "--cloud-port", match[3],
                     "--service-port", match[4], "--probe-port", match[5]};
  } else {
    ADD_FAILURE() << "the fake tracking service did not say its ports: " << log;
  }
  return *tracking_;
}

ChildProcess& Journey::StartWebAccount(std::vector<std::string> options) {
  options.insert(options.begin(), {"--bind", "127.0.0.1", "--port", "0"});
  web_ = std::make_unique<ChildProcess>(FAKE_WEB_ACCOUNT_EXE, options, dir_ / "web.log",
                                        std::map<std::string, std::string>{{"DISPLAY", ""}});
  EXPECT_TRUE(web_->WaitForLog("serving http://", 15s)) << web_->Log();
  std::smatch match;
  const std::string log = web_->Log();
  if (std::regex_search(log, match, std::regex("serving (http://[^ \n]+)"))) {
    webBase_ = match[1];
    env_["STUDIO_WEB_BASE_URL"] = webBase_;
  } else {
    ADD_FAILURE() << "the fake web account did not say where it serves: " << log;
  }
  return *web_;
}

// The locate steps run in the order of the list, so the test's clicks must reveal the elements in
// that same order. Names go into the JSON as they are and must hold no quotes or backslashes.
ChildProcess& Journey::StartStudio(std::vector<std::string> options, const std::vector<std::string>& locates) {
  if (!displayStarted_) StartDisplay();
  std::string steps;
  for (const std::string& name : locates) steps += R"({"locate": ")" + name + R"("}, )";
  // The script ends in a long wait: the studio runs until the test closes it.
  const fs::path script = dir_ / "journey.json";
  // The unnamed stream closes at the end of this statement, so the script is complete on disk
  // before the studio starts.
  std::ofstream(script) << R"({"steps": [)" << steps << R"({"log": "journey: located all"}, {"wait_seconds": 3600}]})";
  options.insert(options.end(), trackingArgs_.begin(), trackingArgs_.end());
  options.insert(options.end(), {"--script", script.string()});
  studio_ = std::make_unique<ChildProcess>(STUDIO_EXE, options, dir_ / "studio.log", env_);
  window_ = test_support::FindWindow(xvfb_.name(), "Studio ", 90s);
  EXPECT_NE(window_, 0u) << studio_->Log();
  // Locate counts reports per studio, so the counts begin again here.
  located_.clear();
  return *studio_;
}

// The steps are one or more JSON objects separated by commas, without a trailing comma, since the
// quit step is joined on with one. What the run saves in the data folder is there for the next
// StartStudio, which gets the same environment. The assertion only leaves this method, so callers
// check HasFatalFailure before going on.
void Journey::Prepare(const std::string& steps, std::vector<std::string> options) {
  const fs::path script = dir_ / "prepare.json";
  std::ofstream(script) << R"({"steps": [)" << steps << R"(, {"quit": 0}]})";
  options.insert(options.end(), trackingArgs_.begin(), trackingArgs_.end());
  options.insert(options.end(), {"--headless", "--script", script.string()});
  ChildProcess run(STUDIO_EXE, options, dir_ / "prepare.log", env_);
  ASSERT_EQ(run.Wait(180s), 0) << run.Log();
}

// The generator runs once per test: later calls find humanoid.fbx and return the same folder.
fs::path Journey::Humanoid() {
  const fs::path out = dir_ / "humanoid";
  if (!fs::exists(out / "humanoid.fbx")) {
    ChildProcess generator(HUMANOID_GENERATOR_EXE, {"--out", out.string()}, dir_ / "humanoid.log", {});
    EXPECT_EQ(generator.Wait(60s), 0) << generator.Log();
  }
  return out;
}

// Returns -1 when no studio was started. studio_ is kept, so its log can still be read afterwards.
int Journey::CloseStudio() {
  if (studio_ == nullptr) return -1;
  if (window_ != 0) test_support::SendCloseRequest(xvfb_.name(), window_);
  return studio_->Wait(60s);
}

Point Journey::Locate(const std::string& element) {
  // The nth call for a name takes the nth report of it. An element listed twice in StartStudio can
  // thus be located again after it has moved; one call more than there are reports waits out the
  // limit and fails the test.
  const int nth = ++located_[element];
  const std::string prefix = "script: element " + element + " at ";
  // The script fails its locate step when the element never becomes reachable: say so at once.
  const std::string failed = "the element \"" + element + "\" is not where a click reaches it";
  const auto end = std::chrono::steady_clock::now() + 150s;
  while (std::chrono::steady_clock::now() < end) {
    const std::string log = StudioLog();
    std::size_t at = std::string::npos;
    int seen = 0;
    for (std::size_t from = log.find(prefix); from != std::string::npos; from = log.find(prefix, from + 1)) {
      if (++seen == nth) {
        at = from;
        break;
      }
    }
    if (at != std::string::npos) {
      Point point;
      // The position follows the prefix directly: "at 812,40" gives the point {812, 40}.
      std::sscanf(log.c_str() + at + prefix.size(), "%d,%d", &point.x, &point.y);
      return point;
    }
    // Looked for only after the position, so an element already reported is still returned when
    // the log also holds a failure.
    if (log.find(failed) != std::string::npos) break;
    std::this_thread::sleep_for(50ms);
  }
  ADD_FAILURE() << "the studio did not say where " << element << " lies:\n" << StudioLog();
  return {};
}

// A failed call marks the test as failed without ending it, so callers may ignore the result. The
// output is written only on success.
bool Journey::Xdotool(const std::vector<std::string>& args, std::string* output) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string errors;
  const auto result = test_support::RunOnDisplay(xvfb_.name(), argv, &errors);
  EXPECT_TRUE(result.has_value()) << "xdotool " << args.at(0) << ": " << errors;
  if (result && output != nullptr) *output = *result;
  return result.has_value();
}

// Points count from the studio window's corner, as the pixels of its pictures do.
void Journey::MoveTo(Point point) {
  Xdotool({"mousemove", "--window", std::to_string(window_), std::to_string(point.x), std::to_string(point.y)});
  // A frame or two for the studio to see the pointer arrive before anything else happens.
  std::this_thread::sleep_for(120ms);
}

void Journey::Click(Point point, int button) {
  MoveTo(point);
  Xdotool({"click", std::to_string(button)});
  std::this_thread::sleep_for(150ms);
}

// One xdotool call sends both clicks 80 ms apart; two calls of Click would lie at least 270 ms
// apart because of their pauses.
void Journey::DoubleClick(Point point) {
  MoveTo(point);
  Xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
  std::this_thread::sleep_for(150ms);
}

void Journey::Drag(Point from, Point to, int button, int steps) {
  MoveTo(from);
  Xdotool({"mousedown", std::to_string(button)});
  std::this_thread::sleep_for(100ms);
  // With zero steps the loop would not run and the button would be released where it was pressed.
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing keeps rounding from adding up: from 100 to 500 in 20 steps the
    // first stop is 120 and the last exactly 500.
    const int x = from.x + (to.x - from.x) * i / steps;
    const int y = from.y + (to.y - from.y) * i / steps;
    Xdotool({"mousemove", "--window", std::to_string(window_), std::to_string(x), std::to_string(y)});
    std::this_thread::sleep_for(40ms);
  }
  std::this_thread::sleep_for(100ms);
  Xdotool({"mouseup", std::to_string(button)});
  std::this_thread::sleep_for(150ms);
}

// Positive notches turn up, negative ones down, and zero only moves the pointer: -2 sends two
// clicks of button 5.
void Journey::Wheel(Point point, int notches) {
  MoveTo(point);
  // X's buttons 4 and 5 are the wheel's notches up and down.
  const std::string button = notches > 0 ? "4" : "5";
  for (int i = 0; i < std::abs(notches); ++i) {
    Xdotool({"click", button});
    std::this_thread::sleep_for(40ms);
  }
  std::this_thread::sleep_for(150ms);
}

// No window is named, so the text goes to whichever has the keyboard focus; give a dialog the
// focus first.
void Journey::Type(const std::string& text) {
  Xdotool({"type", "--delay", "40", text});
  std::this_thread::sleep_for(200ms);
}

void Journey::Key(const std::string& keys) {
  Xdotool({"key", keys});
  std::this_thread::sleep_for(200ms);
}

XwdImage Journey::Grab() { return test_support::GrabWindow(xvfb_.name(), window_); }

// The running number keeps the files in the order they were taken, as in "01-about-menu.png". The
// picture returned is the one written, so a person sees what the test measured.
XwdImage Journey::Shot(const std::string& name) {
  XwdImage image = Grab();
  char number[16];
  std::snprintf(number, sizeof number, "%02d", ++shotCount_);
  WritePng(image, shots_ / (std::string(number) + "-" + SafeName(name) + ".png"));
  return image;
}

bool Journey::WaitForLog(const std::string& text, std::chrono::milliseconds limit) {
  return studio_ != nullptr && studio_->WaitForLog(text, limit);
}

// Counts over the whole log, including what was written before the call: to wait for a second
// message, ask for 2. The log is read before the time is checked, so even a limit of zero looks
// once.
bool Journey::WaitForLogCount(const std::string& text, std::size_t count, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const std::string log = StudioLog();
    std::size_t n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    if (n >= count) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(50ms);
  }
}

std::string Journey::StudioLog() const { return studio_ != nullptr ? studio_->Log() : std::string(); }

}  // namespace appweave::journeys
