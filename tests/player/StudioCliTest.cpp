// The studio executable from outside: its command line, a scripted session against the fake
// tracking service (every port a free one, so that another studio or service on the machine
// does not matter) that goes on from recording to the take review and its range edit, a review
// session of its own on the recorded workspace, a service of another version, and a stop by
// SIGTERM.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <map>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <mutex>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/NamedColorTable.h"
#include "app/foundation/PacketStoreReader.h"
#include "app/tracking/ObjsFrameSubscriber.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/render/Texture2D.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A child process with standard output and error in files of the test's folder.
class Child {
 public:
  Child(const std::string& exe, const std::vector<std::string>& args, const fs::path& log) : log_(log) {
    std::vector<char*> argv;
    std::vector<std::string> all{exe};
    all.insert(all.end(), args.begin(), args.end());
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      Wait(std::chrono::seconds(5));
    }
  }
  // The exit status, or -1 when it did not end in time (or died of a signal).
  int Wait(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  void Signal(int number) { kill(pid_, number); }
  std::string Log() const { return ReadFile(log_); }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  fs::path log_;
};

// A UDP socket on 127.0.0.1 (an ephemeral port) that counts what arrives while it lives, by OSC
// address (the datagram's first string; a datagram that does not start with '/' counts under "").
class DatagramCounter {
 public:
  DatagramCounter() {
    socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "no UDP socket on 127.0.0.1";
      return;
    }
    port_ = ntohs(address.sin_port);
    reader_ = std::thread([this] { Read(); });
  }
  ~DatagramCounter() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (socket_ >= 0) ::close(socket_);
  }
  DatagramCounter(const DatagramCounter&) = delete;
  DatagramCounter& operator=(const DatagramCounter&) = delete;

  int Port() const { return port_; }
  std::map<std::string, int> Counts() const {
    std::lock_guard guard(lock_);
    return counts_;
  }

 private:
  void Read() {
    std::vector<char> buffer(65536);
    while (!stop_) {
      pollfd ready{socket_, POLLIN, 0};
      if (::poll(&ready, 1, 50) <= 0) continue;
      const ssize_t size = ::recv(socket_, buffer.data(), buffer.size(), 0);
      if (size <= 0) continue;
      std::string address;
      if (buffer[0] == '/') address.assign(buffer.data(), strnlen(buffer.data(), static_cast<std::size_t>(size)));
      std::lock_guard guard(lock_);
      ++counts_[address];
    }
  }

  int socket_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread reader_;
  mutable std::mutex lock_;
  std::map<std::string, int> counts_;
};

std::string DescribeCounts(const std::map<std::string, int>& counts) {
  std::string text;
  for (const auto& [address, count] : counts) text += (address.empty() ? "(not OSC)" : address) + ": " + std::to_string(count) + "\n";
  return text;
}

// Writes the generated humanoid's files into dir / "humanoid".
void GenerateHumanoid(const fs::path& dir) {
  Child humanoid(HUMANOID_GENERATOR_EXE, {"--out", (dir / "humanoid").string()}, dir / "humanoid.log");
  ASSERT_EQ(humanoid.Wait(std::chrono::seconds(60)), 0) << humanoid.Log();
}

// The PNG file as an image (rows counted from the bottom).
engine::Ref<engine::Texture2D> LoadPng(const fs::path& path) {
  const std::string bytes = ReadFile(path);
  auto image = engine::Texture2D::Create(2, 2);
  EXPECT_TRUE(image->LoadImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
  return image;
}

// How many of the image's pixels have the colour (each channel within tol).
int CountPixels(engine::Texture2D& image, const engine::Color& colour, float tol) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const engine::Color c = image.GetPixel(x, y);
      if (std::abs(c.r - colour.r) <= tol && std::abs(c.g - colour.g) <= tol && std::abs(c.b - colour.b) <= tol) ++count;
    }
  }
  return count;
}

class StudioCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/studio-cli-XXXXXX";
    dir_ = mkdtemp(pattern);
    setenv("STUDIO_PERSISTENT_DATA_PATH", (dir_ / "data").c_str(), 1);
    setenv("STUDIO_TEMPORARY_CACHE_PATH", (dir_ / "cache").c_str(), 1);
    // These sessions run headless even on a desktop (the window has tests of its own).
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Starts the fake on free ports and reads them from the line it prints once they are bound.
  std::unique_ptr<Child> StartFake(std::vector<std::string> args) {
    args.insert(args.end(), {"--http-port", "0", "--probe-port", "0", "--objs-port", "0", "--image-port", "0",
                             "--cloud-port", "0"});
    auto fake = std::make_unique<Child>(FAKE_TRACKING_SERVICE_EXE, args, dir_ / "fake.log");
    const std::regex ports("ports: objs=(\\d+) image=(\\d+) cloud=(\\d+) service=(\\d+) probe=(\\d+)\n");
    // Up to 15 s: a sanitizer build on a loaded machine can take seconds to bind the ports.
    for (int i = 0; i < 750; ++i) {
      std::smatch match;
      const std::string log = fake->Log();
      if (std::regex_search(log, match, ports)) {
        portArgs_ = {"--objs-port", match[1], "--image-port", match[2], "--cloud-port", match[3],
                     "--service-port", match[4], "--probe-port", match[5]};
        return fake;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the fake did not start: " << fake->Log();
    return fake;
  }

  // Generates the humanoid into the test's folder; the first steps of a session against the fake
  // performer: connected, calibrated once, the humanoid added as the live avatar (each step
  // followed by a comma).
  std::string StepsWithGeneratedAvatar() {
    GenerateHumanoid(dir_);
    const fs::path model = dir_ / "humanoid" / "humanoid.fbx";
    return R"({"settings": {"OscOutputFormat": 0}},
    {"wait_mode": 1, "timeout": 20},
    {"request": "calibration"}, {"wait_mode": 2, "timeout": 5}, {"wait_mode": 1, "timeout": 20},
    {"add_avatar": {"path": ")" + model.string() + R"(", "timeout": 60}},)";
  }

  fs::path WriteScript(const std::string& text) {
    const fs::path path = dir_ / "script.json";
    std::ofstream(path) << text;
    return path;
  }

  // The studio's arguments told the fake's ports.
  std::vector<std::string> StudioArgs(std::vector<std::string> args) const {
    args.insert(args.end(), portArgs_.begin(), portArgs_.end());
    return args;
  }

  // A session of the studio scene at 1280x800 on one of the player's scripts, whose paths are
  // relative to the test's folder; its log, and its exit status in status.
  std::string RunStudioScript(const char* script, std::chrono::seconds limit, int& status) {
    const fs::path previous = fs::current_path();
    fs::current_path(dir_);
    Child studio(STUDIO_EXE, StudioArgs({"--scene", "studio", "--script", script, "--screen", "1280x800"}),
                 dir_ / "studio.log");
    status = studio.Wait(limit);
    fs::current_path(previous);
    return studio.Log();
  }

  // The base address the fake web account prints once it serves; empty (a failure) when it does
  // not within 4 s.
  static std::string WebBase(const Child& web) {
    const std::regex served("fake_web_account: serving (\\S+)\n");
    std::smatch base;
    std::string log;
    for (int i = 0; i < 200 && !std::regex_search(log, base, served); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      log = web.Log();
    }
    if (!std::regex_search(log, base, served)) {
      ADD_FAILURE() << "the fake web account did not start: " << log;
      return {};
    }
    return base[1].str();
  }

  // Runs the studio with args (in folder cwd when given) against the fake web account whose base
  // address is webBase, out of reach of the user's keyring; then ends the fake. The studio's exit
  // status and the fake's log.
  std::pair<int, std::string> RunAgainstWebAccount(Child& web, const std::string& webBase,
                                                   const std::vector<std::string>& args, const fs::path& cwd = {}) {
    setenv("STUDIO_WEB_BASE_URL", webBase.c_str(), 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");  // never the user's keyring
    const fs::path previous = fs::current_path();
    if (!cwd.empty()) fs::current_path(cwd);
    Child studio(STUDIO_EXE, args, dir_ / "studio.log");
    const int status = studio.Wait(std::chrono::seconds(60));
    fs::current_path(previous);
    unsetenv("STUDIO_WEB_BASE_URL");
    web.Signal(SIGTERM);
    EXPECT_EQ(web.Wait(std::chrono::seconds(10)), 0);
    return {status, web.Log()};
  }

  fs::path dir_;
  std::vector<std::string> portArgs_;
};

TEST_F(StudioCliTest, CommandLineAndScriptErrorsAreNamedWithStatusTwo) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* text;
  } cases[] = {
      {{"--help"}, 0, "usage: studio"},
      {{"--scene", "garden"}, 2, "bad value for --scene: 'garden'"},
      {{"--seconds", "-1"}, 2, "bad value for --seconds"},
      {{"--bogus"}, 2, "unknown argument '--bogus'"},
      {{"--script", (dir_ / "missing.json").string()}, 2, "script: cannot open"},
      {{"--screen", "640"}, 2, "bad value for --screen: '640'"},
      {{"--screen", "0x480"}, 2, "bad value for --screen"},
      {{"--screen", "640x480x2"}, 2, "bad value for --screen"},
      {{"--objs-port", "0"}, 2, "bad value for --objs-port: '0' (expected 1 to 65535)"},
      {{"--cloud-port", "65536"}, 2, "bad value for --cloud-port: '65536'"},
      {{"--check-take", dir_.string()}, 1, "does not read back"},
      {{"--check-export", (dir_ / "missing.bvh").string()}, 1, "missing.bvh does not read back"},
      {{"--check-hand-store", (dir_ / "missing.bin").string()}, 1, "missing.bin does not read back"},
  };
  for (const Case& c : cases) {
    Child studio(STUDIO_EXE, c.args, dir_ / "studio.log");
    EXPECT_EQ(studio.Wait(std::chrono::seconds(20)), c.status);
    EXPECT_NE(studio.Log().find(c.text), std::string::npos) << studio.Log();
  }
  const fs::path script = WriteScript(R"({"steps": [{"log": "a"}, {"wait_mode": 9}]})");
  Child studio(STUDIO_EXE, {"--script", script.string()}, dir_ / "studio.log");
  EXPECT_EQ(studio.Wait(std::chrono::seconds(20)), 2);
  EXPECT_NE(studio.Log().find("script step 2: wait_mode is out of range"), std::string::npos) << studio.Log();
}

// The whole studio session: connect, calibrate, import the generated humanoid, record with OSC
// streaming on, post-process with clipwright, export BVH and FBX, a screenshot (no UI: the
// screen), and every output read back by the studio's own checks.
TEST_F(StudioCliTest, ScriptedSessionRecordsPostprocessesAndExportsATake) {
  const std::string opening = StepsWithGeneratedAvatar();
  auto fake = StartFake({"--performer", "--calibration-phase", "0.5"});
  const fs::path exports = dir_ / "exports";
  const fs::path script = WriteScript(R"({"steps": [)" + opening + R"(
    {"streaming": true},
    {"take_name": "walk"}, {"request": "record"}, {"wait_mode": 4, "timeout": 10},
    {"wait_seconds": 1}, {"request": "stop_recording"}, {"wait_mode": 1, "timeout": 20},
    {"postprocess": {"timeout": 120}},
    {"export": {"format": "bvh", "path": ")" + (exports / "walk.bvh").string() + R"("}},
    {"export": {"format": "fbx", "path": ")" + (exports / "walk.fbx").string() + R"("}},
    {"screenshot": ")" + (dir_ / "shots" / "screen.png").string() + R"("},
    {"screenshot": ")" + (dir_ / "shots" / "camera.png").string() + R"(", "camera": "Camera"},
    {"screenshot": ")" + (dir_ / "shots" / "view.png").string() + R"(", "texture": "Renderer"},
    {"wait_seconds": 0.5},
    {"screenshot": ")" + (dir_ / "shots" / "camera-later.png").string() + R"(", "camera": "Camera"},
    {"scene": "review"},
    {"select_take": "walk"},
    {"cut": {"start": 0.25, "end": 0.5, "name": "walk part"}},
    {"select_take": "walk part"},
    {"quit": 0}]})");
  Child studio(STUDIO_EXE, StudioArgs({"--scene", "studio", "--script", script.string(), "--screen", "960x480"}), dir_ / "studio.log");
  ASSERT_EQ(studio.Wait(std::chrono::seconds(150)), 0) << studio.Log();
  const std::string log = studio.Log();
  EXPECT_NE(log.find("Actor</color> was created"), std::string::npos) << log;
  EXPECT_NE(log.find("walk</color> was added"), std::string::npos) << log;
  EXPECT_NE(log.find("/calibration POST Success"), std::string::npos) << log;
  EXPECT_NE(log.find("script: adding the avatar done"), std::string::npos) << log;
  EXPECT_NE(log.find("script: post-processed into "), std::string::npos) << log;

  // The screenshot is a PNG of the requested screen size (IHDR: width, height big-endian).
  const std::string png = ReadFile(dir_ / "shots" / "screen.png");
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  const auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 960);
  EXPECT_EQ(be32(20), 480);
  // The main camera draws to the screen; the view's texture is the reference image's size.
  const auto size = [](const std::string& file) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(file.at(i)); };
    return std::pair<int, int>((at(16) << 24) | (at(17) << 16) | (at(18) << 8) | at(19),
                               (at(20) << 24) | (at(21) << 16) | (at(22) << 8) | at(23));
  };
  EXPECT_EQ(size(ReadFile(dir_ / "shots" / "camera.png")), std::make_pair(960, 480));
  EXPECT_EQ(size(ReadFile(dir_ / "shots" / "view.png")), std::make_pair(1440, 1080));

  // The live avatar is drawn: its root bone's pixel (reported after each camera shot, rows from
  // the top) is not the background a top corner shows, and the performer moved it in 0.5 s.
  const auto reported = [&](const std::string& part) {
    const std::regex line("the live avatar's " + part + R"( is at pixel \((-?\d+), (-?\d+)\))");
    std::vector<std::pair<int, int>> pixels;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
      pixels.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
    }
    return pixels;
  };
  const std::vector<std::pair<int, int>> roots = reported("root bone");
  ASSERT_EQ(roots.size(), 2u) << log;
  const auto load = [&](const char* name) {
    const std::string bytes = ReadFile(dir_ / "shots" / name);
    auto image = engine::Texture2D::Create(2, 2);
    EXPECT_TRUE(image->LoadImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    return image;
  };
  const auto shot = load("camera.png");
  const auto later = load("camera-later.png");
  ASSERT_EQ(shot->width(), 960);
  // Texture rows count from the bottom.
  const auto pixel = [](const engine::Ref<engine::Texture2D>& image, int x, int topRow) {
    return image->GetPixel(x, image->height() - 1 - topRow);
  };
  const auto differ = [](engine::Color a, engine::Color b) {
    constexpr float kTolChannel = 2.0f / 255.0f;
    return std::abs(a.r - b.r) > kTolChannel || std::abs(a.g - b.g) > kTolChannel || std::abs(a.b - b.b) > kTolChannel;
  };
  const engine::Color background = pixel(shot, 0, 0);
  EXPECT_FALSE(differ(pixel(shot, 959, 0), background));
  ASSERT_GE(roots[0].first, 0);
  ASSERT_LT(roots[0].first, 960);
  ASSERT_GE(roots[0].second, 0);
  ASSERT_LT(roots[0].second, 480);
  // The avatar's lit grey, neither the background nor the tracking picture's tinted gradient.
  const engine::Color root = pixel(shot, roots[0].first, roots[0].second);
  SCOPED_TRACE(testing::Message() << "root bone at (" << roots[0].first << ", " << roots[0].second << ")");
  EXPECT_TRUE(differ(root, background));
  EXPECT_FALSE(differ(root, engine::Color(root.g, root.g, root.g, 1.0f)));
  EXPECT_GT(root.g, 0.5f);
  int changed = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 960; ++x) changed += differ(shot->GetPixel(x, y), later->GetPixel(x, y)) ? 1 : 0;
  }
  EXPECT_GT(changed, 0);

  // The two shots differ at a hand. Each hand's reported pixel lies in its picture with the
  // avatar's lit grey drawn around it (5 x 5 pixels: the bone sits inside the hand's box, whose
  // face there may be turned from the light), and around a hand's pixel in the first shot the
  // avatar is not drawn alike in the two shots. Only the avatar's lit grey is compared: the
  // tracking picture behind it changes its tint from frame to frame. (Whether the hand's own
  // pixel moves by a whole pixel depends on where the performer's one-second march stands when
  // the first shot is taken: half a period apart its swinging arms can hang at nearly the same
  // place.)
  const auto litAround = [&](const engine::Ref<engine::Texture2D>& image, std::pair<int, int> centre) {
    constexpr int kWindowHalf = 2;
    std::vector<bool> lit;
    for (int dy = -kWindowHalf; dy <= kWindowHalf; ++dy) {
      for (int dx = -kWindowHalf; dx <= kWindowHalf; ++dx) {
        const engine::Color c =
            pixel(image, std::clamp(centre.first + dx, 0, 959), std::clamp(centre.second + dy, 0, 479));
        lit.push_back(differ(c, background) && !differ(c, engine::Color(c.g, c.g, c.g, 1.0f)) && c.g > 0.5f);
      }
    }
    return lit;
  };
  bool handDiffers = false;
  for (const char* hand : {"right hand", "left hand"}) {
    SCOPED_TRACE(hand);
    const std::vector<std::pair<int, int>> at = reported(hand);
    ASSERT_EQ(at.size(), 2u) << log;
    for (std::size_t k = 0; k < at.size(); ++k) {
      const auto [x, y] = at[k];
      ASSERT_GE(x, 0);
      ASSERT_LT(x, 960);
      ASSERT_GE(y, 0);
      ASSERT_LT(y, 480);
      const std::vector<bool> lit = litAround(k == 0 ? shot : later, at[k]);
      EXPECT_NE(std::find(lit.begin(), lit.end(), true), lit.end()) << "shot " << k << " at (" << x << ", " << y << ")";
    }
    handDiffers = handDiffers || litAround(shot, at[0]) != litAround(later, at[0]);
  }
  EXPECT_TRUE(handDiffers);

  // The review loaded the recorded take, then the copy its range edit cut.
  EXPECT_NE(log.find("script: the review shows take \"walk\""), std::string::npos) << log;
  EXPECT_NE(log.find("script: the review shows take \"walk part\""), std::string::npos) << log;

  // The take (post-processed in the background, stored in the take), its cut copy and both
  // exports read back.
  const fs::path takes = dir_ / "data" / "Workspace" / "takes";
  std::vector<std::string> folders;
  for (const auto& entry : fs::directory_iterator(takes)) folders.push_back(entry.path().filename().string());
  std::sort(folders.begin(), folders.end());
  ASSERT_EQ(folders, (std::vector<std::string>{"walk", "walk part"}));
  Child check(STUDIO_EXE,
              {"--check-take", (takes / "walk").string(), "--check-take", (takes / "walk part").string(),
               "--check-postprocessed", (takes / "walk").string(), "--check-export", (exports / "walk.bvh").string(),
               "--check-export", (exports / "walk.fbx").string()},
              dir_ / "check.log");
  EXPECT_EQ(check.Wait(std::chrono::seconds(60)), 0) << check.Log();
  const std::string checked = check.Log();
  EXPECT_NE(checked.find(" frames"), std::string::npos) << checked;
  EXPECT_NE(checked.find("take \"walk\": post-processed (pipeline "), std::string::npos) << checked;
  EXPECT_NE(checked.find("walk.bvh: "), std::string::npos) << checked;
  EXPECT_NE(checked.find("walk.fbx: "), std::string::npos) << checked;

  // The copy holds exactly the frames of the post-processed take whose frame ids lie in the
  // quarter after the first: [first + span / 4, first + span / 2], in store order.
  using Store = appweave::PacketStoreReader<appweave::link::ObjsFrame>;
  const Store source((takes / "walk" / "post_motion.packets.bin").string(), &appweave::ObjsFrameSubscriber::Decode);
  const Store cut((takes / "walk part" / "ObjsFrame.packets.bin").string(), &appweave::ObjsFrameSubscriber::Decode);
  ASSERT_GT(source.Count(), 0);
  std::uint32_t first = source.Records().front().Message.frame_id();
  std::uint32_t last = first;
  for (const auto& record : source.Records()) {
    first = std::min(first, record.Message.frame_id());
    last = std::max(last, record.Message.frame_id());
  }
  const double low = first + (last - first) * 0.25;
  const double high = first + (last - first) * 0.5;
  std::vector<std::vector<std::uint8_t>> expected;
  for (const auto& record : source.Records()) {
    if (record.Message.frame_id() >= low && record.Message.frame_id() <= high) expected.push_back(record.Bytes);
  }
  ASSERT_GT(expected.size(), 0u);
  ASSERT_LT(expected.size(), static_cast<std::size_t>(source.Count()));
  ASSERT_EQ(static_cast<std::size_t>(cut.Count()), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(cut.Records()[i].Bytes, expected[i]) << "frame " << i;

  // A review session of its own opens the recorded workspace and shows the take it selects.
  const fs::path review = WriteScript(R"({"steps": [{"select_take": "walk part", "timeout": 60}, {"quit": 0}]})");
  Child again(STUDIO_EXE, {"--scene", "review", "--script", review.string()}, dir_ / "review.log");
  ASSERT_EQ(again.Wait(std::chrono::seconds(90)), 0) << again.Log();
  EXPECT_NE(again.Log().find("script: the review shows take \"walk part\""), std::string::npos) << again.Log();

  // A take whose recording is gone cannot be shown: the step fails once its load has ended.
  fs::remove(takes / "walk part" / "ObjsFrame.packets.bin");
  Child missing(STUDIO_EXE, {"--scene", "review", "--script", review.string()}, dir_ / "missing.log");
  EXPECT_EQ(missing.Wait(std::chrono::seconds(90)), 1) << missing.Log();
  EXPECT_NE(missing.Log().find("step 1: selecting the take failed: the review could not load take \"walk part\""),
            std::string::npos)
      << missing.Log();
}

// A recorded take in the take editor: the review camera draws the take's avatar into the 3D view
// (its picture is more than the clear colour), and playing (the Space key) moves it.
TEST_F(StudioCliTest, TheTakeEditorShowsTheTakesAvatarAndPlayMovesIt) {
  const std::string opening = StepsWithGeneratedAvatar();
  auto fake = StartFake({"--performer", "--calibration-phase", "0.5"});
  const fs::path shots = dir_ / "shots";
  const fs::path record = WriteScript(R"({"steps": [)" + opening + R"(
    {"take_name": "walk"}, {"request": "record"}, {"wait_mode": 4, "timeout": 10},
    {"wait_seconds": 2}, {"request": "stop_recording"}, {"wait_mode": 1, "timeout": 20},
    {"postprocess": {"timeout": 120}}, {"quit": 0}]})");
  Child recording(STUDIO_EXE, StudioArgs({"--scene", "studio", "--script", record.string()}), dir_ / "studio.log");
  ASSERT_EQ(recording.Wait(std::chrono::seconds(150)), 0) << recording.Log();
  const fs::path review = dir_ / "review.json";
  std::ofstream(review) << R"({"steps": [{"select_take": "walk"}, {"wait_seconds": 1},
    {"screenshot": ")" + (shots / "still.png").string() + R"(", "camera": "Camera"},
    {"key": "Space"}, {"wait_seconds": 0.7},
    {"screenshot": ")" + (shots / "playing.png").string() + R"(", "camera": "Camera"},
    {"quit": 0}]})";
  Child studio(STUDIO_EXE, {"--scene", "review", "--script", review.string(), "--screen", "960x540"},
               dir_ / "review.log");
  ASSERT_EQ(studio.Wait(std::chrono::seconds(60)), 0) << studio.Log();
  const engine::Ref<engine::Texture2D> still = LoadPng(shots / "still.png");
  const engine::Ref<engine::Texture2D> playing = LoadPng(shots / "playing.png");
  ASSERT_EQ(still->width(), 960);
  ASSERT_EQ(playing->width(), 960);
  constexpr float kTolChannel = 2.0f / 255.0f;
  const auto differ = [](engine::Color a, engine::Color b) {
    return std::abs(a.r - b.r) > kTolChannel || std::abs(a.g - b.g) > kTolChannel || std::abs(a.b - b.b) > kTolChannel ||
           std::abs(a.a - b.a) > kTolChannel;
  };
  // The camera draws the view's rectangle only; there its clear colour is the commonest.
  std::map<std::uint32_t, int> counts;
  const auto key = [](engine::Color c) {
    const auto q = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return (q(c.r) << 24) | (q(c.g) << 16) | (q(c.b) << 8) | q(c.a);
  };
  for (int y = 0; y < still->height(); ++y) {
    for (int x = 0; x < still->width(); ++x) {
      const engine::Color c = still->GetPixel(x, y);
      if (c.a > 0.5f) ++counts[key(c)];
    }
  }
  ASSERT_FALSE(counts.empty()) << "the camera drew nothing";
  const std::uint32_t common =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first;
  const engine::Color clear(static_cast<float>(common >> 24) / 255.0f, static_cast<float>((common >> 16) & 255u) / 255.0f,
                            static_cast<float>((common >> 8) & 255u) / 255.0f, static_cast<float>(common & 255u) / 255.0f);
  int drawn = 0;
  int moved = 0;
  for (int y = 0; y < still->height(); ++y) {
    for (int x = 0; x < still->width(); ++x) {
      const engine::Color a = still->GetPixel(x, y);
      if (a.a > 0.5f && differ(a, clear)) ++drawn;
      if (differ(a, playing->GetPixel(x, y))) ++moved;
    }
  }
  // The generated humanoid is drawn as its small lit parts (joints and hands, some 120 pixels
  // of a 960 x 540 picture at this distance); playing moves them.
  EXPECT_GT(drawn, 80);
  EXPECT_GT(moved, 40);
}

TEST_F(StudioCliTest, AServiceOfAnotherVersionFailsTheConnectionAtOnce) {
  auto fake = StartFake({"--service-version", "9.9.9"});
  const fs::path script = WriteScript(R"({"steps": [{"wait_mode": 1, "timeout": 3}]})");
  const auto start = std::chrono::steady_clock::now();
  Child studio(STUDIO_EXE, StudioArgs({"--scene", "studio", "--script", script.string()}), dir_ / "studio.log");
  EXPECT_EQ(studio.Wait(std::chrono::seconds(30)), 1);
  const std::string log = studio.Log();
  EXPECT_NE(log.find("Could not connect"), std::string::npos) << log;
  // One probe, no retries until the deadline.
  std::size_t probes = 0;
  for (std::size_t at = log.find("/service/info GET"); at != std::string::npos; at = log.find("/service/info GET", at + 1)) {
    ++probes;
  }
  EXPECT_EQ(probes, 1u) << log;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// With the fake web account as its web service, the studio moves an earlier run's session from
// the preferences into the credential store (memory here: no session bus), runs the account
// refresh (token check, account) and uploads its usage events; no token reaches its log or files.
TEST_F(StudioCliTest, TheWebAccountIsRefreshedAndUsageEventsGoUpWithTheFakeAccount) {
  auto fake = StartFake({});
  Child web(FAKE_WEB_ACCOUNT_EXE, {"--bind", "127.0.0.68", "--print-session"}, dir_ / "web.log");
  const std::regex served("fake_web_account: serving (\\S+)\n");
  const std::regex session("session: (\\{.*\\})\n");
  std::smatch base, tokens;
  std::string webLog;
  for (int i = 0; i < 200 && !std::regex_search(webLog, tokens, session); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    webLog = web.Log();
  }
  ASSERT_TRUE(std::regex_search(webLog, base, served)) << webLog;
  ASSERT_TRUE(std::regex_search(webLog, tokens, session)) << webLog;
  const std::string sessionJson = tokens[1];
  const std::string access = sessionJson.substr(sessionJson.find(":\"") + 2, 40);
  fs::create_directories(dir_ / "data");
  std::ofstream(dir_ / "data" / "PlayerPrefs.json")
      << "{\"ints\": {}, \"floats\": {}, \"strings\": {\"WebSession\": " << std::quoted(sessionJson) << "}}\n";
  int status = 0;
  std::tie(status, webLog) = RunAgainstWebAccount(web, base[1].str(), StudioArgs({"--scene", "studio", "--seconds", "4"}));
  const std::string studioLog = ReadFile(dir_ / "studio.log");
  EXPECT_EQ(status, 0) << studioLog;
  EXPECT_NE(webLog.find("POST /auth/check 200"), std::string::npos) << webLog;
  EXPECT_NE(webLog.find("GET /account 200"), std::string::npos) << webLog;
  EXPECT_NE(webLog.find("POST /telemetry 204"), std::string::npos) << webLog;
  EXPECT_NE(studioLog.find("usage events queued"), std::string::npos) << studioLog;
  EXPECT_EQ(studioLog.find(access), std::string::npos) << studioLog;
  const std::string prefs = ReadFile(dir_ / "data" / "PlayerPrefs.json");
  EXPECT_EQ(prefs.find("WebSession"), std::string::npos) << prefs;
  EXPECT_EQ(prefs.find(access), std::string::npos) << prefs;
}

// The demo's two shots during playback, taken as the quick start takes them: in the main camera's
// the live avatar (root bone, hands, head and feet as the log reports them) stands inside the
// tracking picture the camera shows behind it; in the view's the performer's outline (the
// contour's grey fill), its keypoint skeleton (yellow bones, white joints) and its hand boxes
// (half red and half blue over the fill) lie where the fake's figure stands, and the capture
// area's floor outline is seen from the camera's height, not edge-on.
TEST_F(StudioCliTest, TheDemoShotsFrameTheCharacterAndShowTheObservationsWhereThePerformerStands) {
  const std::string opening = StepsWithGeneratedAvatar();
  auto fake = StartFake({"--performer", "--calibration-phase", "0.5"});
  const fs::path shots = dir_ / "shots";
  const fs::path script = WriteScript(R"({"steps": [)" + opening + R"(
    {"view_keypoints": true}, {"settings": {"PlaybackActive": true}}, {"wait_seconds": 2},
    {"screenshot": ")" + (shots / "camera.png").string() + R"(", "camera": "Camera"},
    {"screenshot": ")" + (shots / "view.png").string() + R"(", "texture": "Renderer"},
    {"quit": 0}]})");
  Child studio(STUDIO_EXE, StudioArgs({"--headless", "--scene", "studio", "--script", script.string()}), dir_ / "studio.log");
  ASSERT_EQ(studio.Wait(std::chrono::seconds(150)), 0) << studio.Log();
  const std::string log = studio.Log();
  // Texture rows count from the bottom; 8-bit channels compared within a named tolerance.
  constexpr int kTolByte = 3;
  const auto pixel = [](const engine::Ref<engine::Texture2D>& image, int x, int topRow) {
    return engine::Color32(image->GetPixel(x, image->height() - 1 - topRow));
  };
  const auto near = [](engine::Color32 a, engine::Color32 b) {
    return std::abs(a.r - b.r) <= kTolByte && std::abs(a.g - b.g) <= kTolByte && std::abs(a.b - b.b) <= kTolByte;
  };
  const auto describe = [](engine::Color32 c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
  };

  // The main camera: every part inside the tracking picture the log says the shot shows.
  std::smatch spans;
  ASSERT_TRUE(std::regex_search(log, spans, std::regex(R"(the view's picture spans pixels \((\d+), (\d+)\) to \((\d+), (\d+)\))")))
      << log;
  const int left = std::stoi(spans[1]), top = std::stoi(spans[2]), right = std::stoi(spans[3]), bottom = std::stoi(spans[4]);
  ASSERT_GT(right - left, 100);
  ASSERT_GT(bottom - top, 100);
  for (const char* part : {"root bone", "right hand", "left hand", "head", "right foot", "left foot"}) {
    const std::regex line(std::string("the live avatar's ") + part + R"( is at pixel \((-?\d+), (-?\d+)\))");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(log, match, line)) << part << "\n" << log;
    const int x = std::stoi(match[1]), y = std::stoi(match[2]);
    EXPECT_TRUE(x >= left && x <= right && y >= top && y <= bottom)
        << part << " at (" << x << ", " << y << ") outside the picture (" << left << ", " << top << ") to (" << right
        << ", " << bottom << ")";
  }

  // The view: the reference image's size, the figure's centre line found on its torso's row.
  const auto view = LoadPng(shots / "view.png");
  ASSERT_EQ(view->width(), 1440);
  ASSERT_EQ(view->height(), 1080);
  const engine::Color32 grey(128, 128, 128, 255);
  constexpr int kTorsoRow = 450;
  int bestStart = -1, bestLength = 0;
  for (int x = 0, run = 0; x < 1440; ++x) {
    run = near(pixel(view, x, kTorsoRow), grey) ? run + 1 : 0;
    if (run > bestLength) bestLength = run, bestStart = x - run + 1;
  }
  // Between the yellow bones from the shoulders to the hips, 2 x 51.7 pixels less a bone's width.
  ASSERT_GE(bestLength, 80) << "no grey torso on row " << kTorsoRow;
  const int cx = bestStart + bestLength / 2;
  SCOPED_TRACE(testing::Message() << "the figure's centre line at x " << cx);
  EXPECT_TRUE(cx >= 300 && cx <= 1140);
  const struct {
    int x, yFromTop;
    engine::Color32 want;
    const char* what;
  } marks[] = {
      {cx, 350, engine::Color32(255, 235, 4, 255), "the shoulders' bone"},
      {cx, 270, engine::Color32(255, 255, 255, 255), "the nose's joint"},
      {cx, 700, grey, "between the legs, off the figure"},
      {cx - 100, 570, engine::Color32(191, 64, 64, 255), "the right hand's box, half red over the fill"},
      {cx + 100, 570, engine::Color32(64, 64, 191, 255), "the left hand's box, half blue over the fill"},
  };
  for (const auto& mark : marks) {
    const engine::Color32 got = pixel(view, mark.x, mark.yFromTop);
    if (std::string(mark.what).find("off the figure") != std::string::npos) {
      EXPECT_FALSE(near(got, mark.want)) << mark.what << ": " << describe(got);
    } else {
      EXPECT_TRUE(near(got, mark.want)) << mark.what << ": " << describe(got);
    }
  }

  // The capture area's floor outline in the view, in its normal colour (named colour 11). The view
  // camera stands where the service's frame puts it, 1.5 m above the floor and 2.5 m behind the
  // area's centre, looking along the area: the outline's sides (x = -1.5 and 1.5 m, the line 1 cm
  // up) cross the row 1000 from the top at depth d = fy 1.49 / (1000.5 - cy) = 3.120 m, so at
  // x = cx -+ fx 1.5 / d = 255.2 and 1183.8 (cx 719.5, cy 539.5, fx 965.77, fy 965.20).
  const engine::Color32 areaLine(appweave::NamedColorTable::Colors()[11]);
  constexpr int kOutlineRow = 1000;
  constexpr int kLineReach = 12;  // pixels beside a side, off its 4-pixel-wide line
  for (const int side : {255, 1184}) {
    EXPECT_TRUE(near(pixel(view, side, kOutlineRow), areaLine)) << "the area's side at x " << side << ": "
                                                                << describe(pixel(view, side, kOutlineRow));
    for (const int off : {side - kLineReach, side + kLineReach}) {
      EXPECT_FALSE(near(pixel(view, off, kOutlineRow), areaLine)) << "beside the area's side at x " << off;
    }
  }
  // Its far edge lies 4 m off, as deep as the view's far clip plane reaches (a camera further
  // back loses it): the row cy + fy 1.49 / 4 = 899.0, from x 358 to 1082.
  constexpr int kFarEdgeRow = 899;
  constexpr int kRowReach = 3;
  for (const int x : {400, 720, 1040}) {
    bool found = false;
    for (int row = kFarEdgeRow - kRowReach; row <= kFarEdgeRow + kRowReach; ++row) {
      found = found || near(pixel(view, x, row), areaLine);
    }
    EXPECT_TRUE(found) << "the area's far edge at x " << x;
  }
  // A camera on the floor saw that outline edge-on: a line of its colour across the whole view at
  // rows 530 to 532, and across the copied picture in the main camera's shot. No row there holds
  // more of it than a few joints of a figure would.
  const auto longestRun = [&](const engine::Ref<engine::Texture2D>& image, int topRow, int from, int to) {
    int longest = 0;
    for (int x = from, run = 0; x <= to; ++x) {
      run = near(pixel(image, x, topRow), areaLine) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    return longest;
  };
  constexpr int kMaxRun = 100;
  for (int row = 530; row <= 532; ++row) EXPECT_LT(longestRun(view, row, 0, 1439), kMaxRun) << "view row " << row;
  const auto camera = LoadPng(shots / "camera.png");
  // View row 531 lands in the camera shot's copy at this row (rows from the top).
  const int copiedRow = top + static_cast<int>(531.5 * (bottom - top + 1) / 1080.0);
  EXPECT_LT(longestRun(camera, copiedRow, left, right), kMaxRun) << "camera row " << copiedRow;
  // The main camera leaves the area box to the picture it copies: seen from its orthographic
  // front view the box's floor edges lay edge-on, one bare line at floor height from the band
  // left of the picture into it. Neither a row of the shot nor the bands beside the picture hold
  // a line of the outline's colour; the picture's own outline is a thin, scaled-down copy.
  constexpr int kBandRun = 4;  // a shaded box corner at most
  int longestRow = -1, longestInShot = 0;
  for (int row = 0; row < camera->height(); ++row) {
    const int run = longestRun(camera, row, 0, camera->width() - 1);
    if (run > longestInShot) longestInShot = run, longestRow = row;
  }
  EXPECT_LT(longestInShot, kMaxRun) << "camera row " << longestRow;
  for (int row = top; row <= bottom; ++row) {
    EXPECT_LE(longestRun(camera, row, 0, left - 1), kBandRun) << "the band left of the picture, row " << row;
    EXPECT_LE(longestRun(camera, row, right + 1, camera->width() - 1), kBandRun)
        << "the band right of the picture, row " << row;
  }
}

// The avatar set-up studio opened by a script on the generated humanoid, its joint view turned by
// a secondary-button drag spread over frames: the joint view's PNG shows the avatar at the view's
// centre (the avatar's projected centre: the view orbits it) where its corner shows the clear
// colour, and the drag changed the picture.
TEST_F(StudioCliTest, TheStudioOpensOnTheGeneratedHumanoidAndItsJointViewShowsIt) {
  {
    Child humanoid(HUMANOID_GENERATOR_EXE, {"--out", (dir_ / "humanoid").string()}, dir_ / "humanoid.log");
    ASSERT_EQ(humanoid.Wait(std::chrono::seconds(60)), 0) << humanoid.Log();
  }
  const fs::path shots = dir_ / "shots";
  const fs::path script = WriteScript(R"({"steps": [
    {"add_avatar": {"path": ")" + (dir_ / "humanoid" / "humanoid.fbx").string() + R"(", "timeout": 60}},
    {"open_studio": {"mode": "edit", "timeout": 60}},
    {"wait_seconds": 0.3},
    {"screenshot": ")" + (shots / "before.png").string() + R"(", "element": "studio-joint-view"},
    {"drag": {"from": "studio-joint-view", "to": {"element": "studio-joint-view", "offset": [40, 60]},
              "frames": 6, "button": 1}},
    {"screenshot": ")" + (shots / "page.png").string() + R"("},
    {"screenshot": ")" + (shots / "joint.png").string() + R"(", "element": "studio-joint-view"},
    {"quit": 0}]})");
  Child studio(STUDIO_EXE, {"--scene", "studio", "--script", script.string(), "--screen", "1280x720", "--render"}, dir_ / "studio.log");
  ASSERT_EQ(studio.Wait(std::chrono::seconds(150)), 0) << studio.Log();
  EXPECT_NE(studio.Log().find("script: opening the studio done"), std::string::npos) << studio.Log();

  const auto load = [](const std::string& bytes) {
    auto image = engine::Texture2D::Create(2, 2);
    EXPECT_TRUE(image->LoadImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    return image;
  };
  const std::string before = ReadFile(shots / "before.png");
  const std::string after = ReadFile(shots / "joint.png");
  const auto image = load(after);
  // The joint view sits between the bone list (320) and the tabs (320): 640 pixels wide.
  ASSERT_EQ(image->width(), 640);
  ASSERT_GT(image->height(), 100);
  constexpr float kTolChannel = 0.5f / 255.0f;
  const engine::Color corner = image->GetPixel(2, 2);
  const auto differ = [&](engine::Color a, engine::Color b) {
    return std::abs(a.r - b.r) > kTolChannel || std::abs(a.g - b.g) > kTolChannel || std::abs(a.b - b.b) > kTolChannel ||
           std::abs(a.a - b.a) > kTolChannel;
  };
  // The view frames the avatar, so its centre is the avatar's projected centre; the generated
  // humanoid is a figure of small boxes and thin bone lines, so the drawn pixel nearest the centre
  // lies within a few pixels of it.
  constexpr int kReachPixels = 8;
  int drawnNearCentre = 0;
  for (int dy = -kReachPixels; dy <= kReachPixels; ++dy) {
    for (int dx = -kReachPixels; dx <= kReachPixels; ++dx) {
      drawnNearCentre += differ(image->GetPixel(image->width() / 2 + dx, image->height() / 2 + dy), corner) ? 1 : 0;
    }
  }
  EXPECT_GT(drawnNearCentre, 0);
  EXPECT_NE(before, after);
  EXPECT_GT(fs::file_size(shots / "page.png"), 0u);
}

// A row's select button, then a click on the hips in the joint view: the log tells where the
// hips lie in the view's shot, and there their marker turns to the focus red (the markers draw
// over the figure, which would otherwise hide them). Before, the hips (assigned at opening) show
// the assigned bones' highlight, far from that red.
TEST_F(StudioCliTest, TheClickedBonesMarkerTakesTheSelectionColour) {
  GenerateHumanoid(dir_);
  if (HasFatalFailure()) return;
  const fs::path shots = dir_ / "shots";
  const std::string avatar = (dir_ / "humanoid" / "humanoid.fbx").string();
  const fs::path script = WriteScript(R"({"steps": [{"add_avatar": {"path": ")" + avatar + R"(", "timeout": 60}},
    {"open_studio": {"mode": "edit", "timeout": 60}}, {"wait_seconds": 0.3},
    {"screenshot": ")" + (shots / "before.png").string() + R"(", "element": "studio-joint-view"},
    {"click": "joint-row-select"},
    {"click_bone": "Hips"},
    {"wait_seconds": 0.2},
    {"screenshot": ")" + (shots / "after.png").string() + R"(", "element": "studio-joint-view"},
    {"quit": 0}]})");
  Child studio(STUDIO_EXE, {"--scene", "studio", "--script", script.string(), "--screen", "1280x720", "--render"}, dir_ / "studio.log");
  ASSERT_EQ(studio.Wait(std::chrono::seconds(150)), 0) << studio.Log();
  const std::string log = studio.Log();
  const std::string said = "script: bone Hips is at pixel (";
  const std::size_t at = log.find(said);
  ASSERT_NE(at, std::string::npos) << log;
  int x = -1;
  int y = -1;
  ASSERT_EQ(std::sscanf(log.c_str() + at + said.size(), "%d, %d)", &x, &y), 2) << log;

  const auto before = LoadPng(shots / "before.png");
  const auto after = LoadPng(shots / "after.png");
  ASSERT_GE(x, 0);
  ASSERT_LT(x, after->width());
  ASSERT_GE(y, 0);
  ASSERT_LT(y, after->height());
  constexpr float kTolChannel = 1.5f / 255.0f;
  // The log counts rows from the top, the loaded image from the bottom.
  const int row = after->height() - 1 - y;
  const engine::Color base = before->GetPixel(x, row);
  EXPECT_GT(base.g, 0.25f);  // not the focus red: its green and blue are 0
  EXPECT_LT(base.b, 0.25f);  // the highlight's amber, not the marker's base white
  const engine::Color focused = after->GetPixel(x, row);
  EXPECT_NEAR(focused.r, 1.0f, kTolChannel);
  EXPECT_NEAR(focused.g, 0.0f, kTolChannel);
  EXPECT_NEAR(focused.b, 0.0f, kTolChannel);
}

// Cancel after a change (the pelvis row cleared) asks on the studio's dialog page (its second
// button keeps editing); the pelvis takes the hips again and apply stores the set-up with the
// avatar's record in the workspace, and the studio opens again from it (unchanged, its cancel
// closes without asking). The second opening follows the apply at once: it waits for the closing
// studio.
TEST_F(StudioCliTest, TheStudioAsksBeforeDiscardingAndStoresAnAppliedSetUpInTheWorkspace) {
  GenerateHumanoid(dir_);
  if (HasFatalFailure()) return;
  const std::string avatar = (dir_ / "humanoid" / "humanoid.fbx").string();
  const fs::path script = WriteScript(R"({"steps": [{"add_avatar": {"path": ")" + avatar + R"(", "timeout": 60}},
    {"open_studio": {"mode": "edit", "timeout": 60}}, {"wait_seconds": 0.3},
    {"click": "joint-row-clear"},
    {"click": "studio-cancel"}, {"wait_seconds": 0.3},
    {"click": "studio-dialog-second"}, {"wait_seconds": 0.3},
    {"click": "joint-row-select"},
    {"click_bone": "Hips"},
    {"click": "studio-apply"},
    {"open_studio": {"mode": "edit", "timeout": 60}}, {"wait_seconds": 0.3},
    {"click": "studio-cancel"}, {"wait_seconds": 0.3},
    {"quit": 0}]})");
  Child studio(STUDIO_EXE, {"--scene", "studio", "--script", script.string(), "--screen", "1280x720"}, dir_ / "studio.log");
  ASSERT_EQ(studio.Wait(std::chrono::seconds(150)), 0) << studio.Log();
  const std::string log = studio.Log();
  const auto count = [&log](const std::string& text) {
    int n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("studio: asking \"Discard your changes?\""), 1) << log;
  EXPECT_EQ(count("script: opening the studio done"), 2) << log;

  const std::string index = ReadFile(dir_ / "data" / "Workspace" / "workspace.json");
  const std::size_t key = index.find("\"definition\":");
  ASSERT_NE(key, std::string::npos) << index;
  const std::size_t value = index.find_first_not_of(' ', key + std::string("\"definition\":").size());
  ASSERT_NE(value, std::string::npos);
  EXPECT_EQ(index.substr(value, 2), "\"{") << index.substr(key, 200);
  EXPECT_NE(index.find("nodeIndex", value), std::string::npos);
}

// The avatar browser's "Set up in the studio" opens the selected avatar's set-up (the page's
// studio panel hands it to the studio page); apply closes the studio and lets go of its panel, so
// the same button opens it again, with the applied edit (the pelvis row cleared), and
// after a cancel nothing of the studio is left on screen: its editor has no element any more.
TEST_F(StudioCliTest, TheAvatarBrowserOpensTheSetUpAndEachCloseGivesThePageBack) {
  // With a tracking service to reach, the studio shows its studio page (and its avatar browser)
  // rather than the first set-up's.
  auto fake = StartFake({"--performer"});
  GenerateHumanoid(dir_);
  if (HasFatalFailure()) return;
  const fs::path shots = dir_ / "shots";
  const std::string avatar = (dir_ / "humanoid" / "humanoid.fbx").string();
  const fs::path script = WriteScript(R"({"steps": [{"add_avatar": {"path": ")" + avatar + R"(", "timeout": 60}},
    {"locate": "setup-avatar-button"}, {"click": "setup-avatar-button"},
    {"locate": "studio-apply"}, {"wait_seconds": 0.3},
    {"click": "joint-row-clear"},
    {"click": "studio-apply"}, {"wait_seconds": 0.5},
    {"screenshot": ")" + (shots / "applied.png").string() + R"("},
    {"locate": "setup-avatar-button"}, {"click": "setup-avatar-button"},
    {"locate": "studio-apply"}, {"wait_seconds": 0.3},
    {"click": "studio-cancel"}, {"wait_seconds": 0.5},
    {"log": "closed twice"},
    {"screenshot": ")" + (shots / "gone.png").string() + R"(", "element": "studio-editor"},
    {"quit": 0}]})");
  Child studio(STUDIO_EXE, StudioArgs({"--scene", "studio", "--script", script.string(), "--screen", "1280x720", "--render"}),
               dir_ / "studio.log");
  // The last shot fails: the closed studio has no editor left to shoot.
  EXPECT_EQ(studio.Wait(std::chrono::seconds(150)), 1) << studio.Log();
  const std::string log = studio.Log();
  const std::size_t first = log.find("studio: open, the body list shows 14 of 14 assigned");
  ASSERT_NE(first, std::string::npos) << log;
  // Reopened with the applied clear: fewer rows are assigned (a cleared pelvis takes the rows
  // that hang from it along).
  const std::string opened = "studio: open, the body list shows ";
  const std::size_t second = log.find(opened, first + 1);
  ASSERT_NE(second, std::string::npos) << log;
  EXPECT_NE(log.substr(second + opened.size(), 8), "14 of 14") << log;
  EXPECT_EQ(log.find("asking \"Discard your changes?\""), std::string::npos) << log;  // nothing changed
  const std::size_t closed = log.find("script: closed twice");
  ASSERT_NE(closed, std::string::npos) << log;
  EXPECT_NE(log.find("no UI element is named \"studio-editor\"", closed), std::string::npos) << log;
  EXPECT_GT(fs::file_size(shots / "applied.png"), 0u);

  const std::string index = ReadFile(dir_ / "data" / "Workspace" / "workspace.json");
  const std::size_t key = index.find("\"definition\":");
  ASSERT_NE(key, std::string::npos) << index;
  const std::size_t value = index.find_first_not_of(' ', key + std::string("\"definition\":").size());
  ASSERT_NE(value, std::string::npos);
  EXPECT_EQ(index.substr(value, 2), "\"{") << index.substr(key, 200);
}

// The studio set-up session as a user works it (player/scripts/studio_setup.json): a joint row,
// the index curl row, the limbs tab's leg turn and the mirror are edited and applied; the stored
// set-up keeps the weight and the leg turn, the mirror copied the left rows, every clip tab's
// preview solved; a later edit cancelled is asked about and keeps nothing.
TEST_F(StudioCliTest, TheStudioSetUpSessionKeepsEveryAppliedValueAndCancelKeepsNone) {
  GenerateHumanoid(dir_);
  if (HasFatalFailure()) return;
  // Against the fake service, as a user works: without a service the studio gives up looking for
  // one after a while and shows the set-up, which a slow (sanitizer) run of this long session meets.
  auto fake = StartFake({});
  if (HasFailure()) return;
  const fs::path previous = fs::current_path();
  fs::current_path(dir_);  // the script's paths are relative
  Child studio(STUDIO_EXE,
               StudioArgs({"--scene", "studio", "--script", STUDIO_SETUP_SCRIPT, "--screen", "1280x720", "--render"}),
               dir_ / "studio.log");
  const int status = studio.Wait(std::chrono::seconds(200));
  fs::current_path(previous);
  ASSERT_EQ(status, 0) << studio.Log();
  const std::string log = studio.Log();
  EXPECT_NE(log.find("Mirrored 6 joints to the other side."), std::string::npos) << log;
  EXPECT_EQ(log.find("could not be solved"), std::string::npos) << log;
  EXPECT_EQ(log.find("could not be shown"), std::string::npos) << log;
  std::size_t asked = 0;
  for (std::size_t at = log.find("studio: asking \"Discard your changes?\""); at != std::string::npos;
       at = log.find("studio: asking \"Discard your changes?\"", at + 1)) {
    ++asked;
  }
  EXPECT_EQ(asked, 1u);
  // Every opening, the ones after apply and after cancel too, shows every body joint assigned: the
  // apply kept the head chain.
  std::size_t opened = 0;
  for (std::size_t at = log.find("studio: open, the body list shows "); at != std::string::npos;
       at = log.find("studio: open, the body list shows ", at + 1)) {
    ++opened;
    EXPECT_EQ(log.compare(at, 51, "studio: open, the body list shows 14 of 14 assigned"), 0)
        << log.substr(at, log.find('\n', at) - at);
  }
  EXPECT_EQ(opened, 3u) << log;
  for (const char* shot : {"body", "edited-body", "limbs", "shape", "shape-paused", "fingers", "weights", "reopened-limbs",
                           "cancel-asks", "reopened-after-cancel"}) {
    SCOPED_TRACE(shot);
    EXPECT_GT(fs::file_size(dir_ / "studio-setup" / (std::string(shot) + ".png")), 0u);
  }

  // The stored set-up (a JSON text inside the workspace index) holds the applied values: the index
  // curl row dragged right is a negative weight, the leg turn dragged right a positive angle; the
  // cancelled drag to the row's left end (a weight of +1) is not kept.
  std::string index = ReadFile(dir_ / "data" / "Workspace" / "workspace.json");
  std::string text;
  for (std::size_t i = 0; i < index.size(); ++i) {
    if (index[i] == '\\' && i + 1 < index.size()) ++i;
    text += index[i];
  }
  std::smatch curl;
  ASSERT_TRUE(std::regex_search(text, curl, std::regex("\"curlA\":\\[(-?[0-9.eE+-]+)"))) << index;
  EXPECT_LT(std::stof(curl[1]), 0.0f);
  std::smatch leg;
  ASSERT_TRUE(std::regex_search(text, leg, std::regex("\"legAngleUp\":(-?[0-9.eE+-]+)"))) << index;
  EXPECT_GT(std::stof(leg[1]), 0.0f);
}

// The gallery scene with its own script: every control's PNG is written, and the gradient button
// is drawn with the gallery sheet's colours: left of its centred caption it is exactly
// --range-color-1 (#3a6ea5, the colour the first two keys share, highlight off), and just inside
// its box's corner, outside the rounded edge (radius 20), the section's background (#20252b)
// shows.
TEST_F(StudioCliTest, TheUiGallerySessionWritesAPngOfEveryControl) {
  const fs::path previous = fs::current_path();
  fs::current_path(dir_);  // the script's paths are relative
  Child studio(STUDIO_EXE, {"--scene", "ui-gallery", "--screen", "1280x800", "--script", UI_GALLERY_SCRIPT},
               dir_ / "studio.log");
  const int status = studio.Wait(std::chrono::seconds(60));
  fs::current_path(previous);
  ASSERT_EQ(status, 0) << studio.Log();
  const fs::path shots = dir_ / "ui-gallery";
  for (const char* name : {"page", "slider-row", "on-off-bar", "gradient-strip", "gradient-fills", "gradient-button",
                           "progress-pulse", "choice", "row-list", "list-view", "slider-row-dragged",
                           "on-off-bar-clicked", "choice-toggled", "page-after", "playback-bar", "skeleton-options",
                           "range-graph", "playback-bar-playing", "config-editor", "diagrams"}) {
    SCOPED_TRACE(name);
    EXPECT_GT(fs::file_size(shots / (std::string(name) + ".png")), 0u);
  }

  const std::string bytes = ReadFile(shots / "gradient-button.png");
  auto image = engine::Texture2D::Create(2, 2);
  ASSERT_TRUE(image->LoadImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
  ASSERT_EQ(image->width(), 100);
  ASSERT_EQ(image->height(), 40);
  constexpr float kTolChannel = 0.5f / 255.0f;
  const auto expectColour = [&](int x, int y, int r, int g, int b) {
    SCOPED_TRACE(testing::Message() << "pixel (" << x << ", " << y << ")");
    const engine::Color c = image->GetPixel(x, y);
    EXPECT_NEAR(c.r, r / 255.0f, kTolChannel);
    EXPECT_NEAR(c.g, g / 255.0f, kTolChannel);
    EXPECT_NEAR(c.b, b / 255.0f, kTolChannel);
    EXPECT_NEAR(c.a, 1.0f, kTolChannel);
  };
  expectColour(15, 20, 0x3a, 0x6e, 0xa5);  // left of the caption
  expectColour(1, 1, 0x20, 0x25, 0x2b);    // outside the rounded corner
  // The caption's light text stands in the middle of the button: the box of its pixels (away from
  // the rounded ends) is centred on (50, 20) within a pixel and a half.
  constexpr float kTolCentrePx = 1.5f;
  int left = image->width(), right = -1, bottom = image->height(), top = -1;
  for (int y = 0; y < image->height(); ++y) {
    for (int x = 20; x < 80; ++x) {
      const engine::Color c = image->GetPixel(x, y);
      if (c.r > 0.8f && c.g > 0.8f && c.b > 0.8f) {
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
      }
    }
  }
  ASSERT_GE(right, left) << "no caption";
  EXPECT_NEAR((left + right) / 2.0f, 49.5f, kTolCentrePx);
  EXPECT_NEAR((bottom + top) / 2.0f, 19.5f, kTolCentrePx);

  // The joint set-up diagrams show their markers in the gallery's marker colour (#e0b040).
  const std::string diagramBytes = ReadFile(shots / "diagrams.png");
  auto diagrams = engine::Texture2D::Create(2, 2);
  ASSERT_TRUE(diagrams->LoadImage(
      std::span(reinterpret_cast<const std::uint8_t*>(diagramBytes.data()), diagramBytes.size())));
  EXPECT_GT(CountPixels(*diagrams, engine::Color(0xe0 / 255.0f, 0xb0 / 255.0f, 0x40 / 255.0f, 1), kTolChannel), 0);

  // The drag and the clicks act where the shots show them. The slider's fill (#3d7bd9) runs from
  // the low bound (-90) to the value: half the rail at 0, the whole rail once dragged to its end,
  // so at least twice as many fill pixels (less the thumb's cover, 106 against 246 here).
  const engine::Color fill(0x3d / 255.0f, 0x7b / 255.0f, 0xd9 / 255.0f, 1);
  const int fillBefore = CountPixels(*LoadPng(shots / "slider-row.png"), fill, kTolChannel);
  const int fillAfter = CountPixels(*LoadPng(shots / "slider-row-dragged.png"), fill, kTolChannel);
  EXPECT_GT(fillBefore, 0);
  EXPECT_GE(fillAfter, 2 * fillBefore);
  // Before the click no face is on (nothing plays, so the playback pair shows Play, an off face);
  // the click on Contacts' off face turns its on face (#3d6fb6) on: a whole face of it, its
  // 64 x 28 box less its caption and frame.
  const engine::Color onFace(0x3d / 255.0f, 0x6f / 255.0f, 0xb6 / 255.0f, 1);
  const auto bar = LoadPng(shots / "on-off-bar.png");
  // The bar's six faces wrap onto a second line inside the 272 px column: the section is its
  // padding (6 + 6), its caption's line (14) with 2 below it and two lines of faces (28 + 2 + 2
  // each), where one line of faces running under the next column made it 60.
  EXPECT_EQ(bar->width(), 272);
  EXPECT_EQ(bar->height(), 92);
  EXPECT_EQ(CountPixels(*bar, onFace, kTolChannel), 0);
  EXPECT_GT(CountPixels(*LoadPng(shots / "on-off-bar-clicked.png"), onFace, kTolChannel), 1000);
}

// The guided service set-up paged through against the fake on this machine (the discovery asks a
// loopback port where nothing answers, never the network): the search finds the fixed candidate,
// tests it at once, the result page shows and accepting stores it. The step markers swap: the
// first is the active one before the search, the second on the result page.
TEST_F(StudioCliTest, TheSetupScenePagesThroughTheServiceSetup) {
  auto fake = StartFake({"--performer", "--service-version", "0.1.0"});
  const fs::path previous = fs::current_path();
  fs::current_path(dir_);  // the script's paths are relative
  std::vector<std::string> args = {"--scene", "setup", "--screen", "1280x800", "--script", SETUP_SCRIPT,
                                   "--discovery-port", "9"};
  args.insert(args.end(), portArgs_.begin(), portArgs_.end());
  Child studio(STUDIO_EXE, args, dir_ / "studio.log");
  const int status = studio.Wait(std::chrono::seconds(60));
  fs::current_path(previous);
  ASSERT_EQ(status, 0) << studio.Log();
  EXPECT_NE(studio.Log().find("The tracking service is set up."), std::string::npos) << studio.Log();

  const auto load = [&](const char* name) {
    const std::string bytes = ReadFile(dir_ / "setup" / name);
    auto image = engine::Texture2D::Create(2, 2);
    EXPECT_TRUE(image->LoadImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    return image;
  };
  const auto start = load("start.png");
  const auto result = load("result.png");
  ASSERT_EQ(start->width(), 1280);
  ASSERT_EQ(start->height(), 800);
  // Texture rows count from the bottom: the markers' row is 8 pixels above the bottom edge.
  constexpr int kMarkerRow = 7;
  constexpr int kFirstMarker = 632;
  constexpr int kSecondMarker = 648;
  const auto same = [](engine::Color a, engine::Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
  };
  const engine::Color active = start->GetPixel(kFirstMarker, kMarkerRow);
  const engine::Color inactive = start->GetPixel(kSecondMarker, kMarkerRow);
  EXPECT_FALSE(same(active, inactive));
  EXPECT_GT(active.r, active.b);  // the orange of the active marker
  EXPECT_TRUE(same(result->GetPixel(kSecondMarker, kMarkerRow), active));
  EXPECT_TRUE(same(result->GetPixel(kFirstMarker, kMarkerRow), inactive));
  // The success panel's green row on the result page, absent before.
  const engine::Color success = result->GetPixel(600, 800 - 572);
  EXPECT_GT(success.g, success.r);
  EXPECT_FALSE(same(start->GetPixel(600, 800 - 572), success));
}

// The looks script opens the avatar set-up studio on the generated humanoid and photographs its
// bone list: the rows carry the bones' names, drawn in the row list's name colour (#e0e0e0), not
// an empty grey cell per bone.
TEST_F(StudioCliTest, TheStudiosBoneListShowsTheBonesNames) {
  GenerateHumanoid(dir_);
  if (HasFatalFailure()) return;
  const fs::path previous = fs::current_path();
  fs::current_path(dir_);  // the script's paths are relative
  Child studio(STUDIO_EXE, {"--scene", "studio", "--screen", "1280x800", "--script", LOOKS_SCRIPT}, dir_ / "studio.log");
  const int status = studio.Wait(std::chrono::seconds(150));
  fs::current_path(previous);
  ASSERT_EQ(status, 0) << studio.Log();
  for (const char* name : {"browser", "browser-avatar", "studio", "bone-list", "take-editor"}) {
    EXPECT_GT(fs::file_size(dir_ / "looks" / (std::string(name) + ".png")), 0u) << name;
  }
  const auto list = LoadPng(dir_ / "looks" / "bone-list.png");
  constexpr float kTolChannel = 1.0f / 255.0f;
  const int namePixels = CountPixels(*list, engine::Color(0xe0 / 255.0f, 0xe0 / 255.0f, 0xe0 / 255.0f, 1), kTolChannel);
  // The names' glyph stems draw hundreds of pixels in the exact colour (the rest is blended at
  // the edges); without the list's look a name takes the page's text colour and draws none.
  EXPECT_GT(namePixels, 100);
}

// The start scene against the fake web account: the fake's release is offered and skipped, the
// sign-in form is filled and sent by the script, and the account check passes. The form's PNG is
// drawn with the page sheet's colours: the section's background (#1f242b) inside its padding, the
// e-mail field's box (#15181c) and the sign-in button (#2f6fc6). The script then switches to the stream
// scene, writes the stream section (#1e2126, its idle start button #2a6e41) and, after a click on
// the version button, the diagnostics panel.
TEST_F(StudioCliTest, TheStartPageSignsInByScriptAndWritesItsPngs) {
  Child web(FAKE_WEB_ACCOUNT_EXE, {"--bind", "127.0.0.69"}, dir_ / "web.log");
  const std::string base = WebBase(web);
  ASSERT_FALSE(base.empty());
  // The script's paths are relative to the test's folder.
  int status = 0;
  std::string webLog;
  std::tie(status, webLog) = RunAgainstWebAccount(web, base, {"--scene", "start", "--script", START_PAGE_SCRIPT}, dir_);
  const std::string studioLog = ReadFile(dir_ / "studio.log");
  ASSERT_EQ(status, 0) << studioLog;
  EXPECT_NE(webLog.find("POST /auth/sign-in 200"), std::string::npos) << webLog;
  EXPECT_NE(webLog.find("GET /account/flag 200"), std::string::npos) << webLog;
  EXPECT_EQ(studioLog.find("correct horse"), std::string::npos);
  for (const char* name : {"upgrade", "announcement", "announcement-ticked", "sign-in", "start-page", "stream-section",
                           "diagnostics", "user-menu-account", "user-menu-settings", "user-menu-scaled", "page-scaled",
                           "field-nudged"}) {
    EXPECT_GT(fs::file_size(dir_ / "start-page" / (std::string(name) + ".png")), 0u) << name;
  }

  const std::string bytes = ReadFile(dir_ / "start-page" / "sign-in.png");
  auto image = engine::Texture2D::Create(2, 2);
  ASSERT_TRUE(image->LoadImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
  ASSERT_EQ(image->width(), 360);
  constexpr float kTolChannel = 0.5f / 255.0f;
  // Texture rows count from the bottom; y here counts from the top of the picture.
  const auto expectColour = [&](int x, int y, int r, int g, int b) {
    SCOPED_TRACE(testing::Message() << "pixel (" << x << ", " << y << ")");
    const engine::Color c = image->GetPixel(x, image->height() - 1 - y);
    EXPECT_NEAR(c.r, r / 255.0f, kTolChannel);
    EXPECT_NEAR(c.g, g / 255.0f, kTolChannel);
    EXPECT_NEAR(c.b, b / 255.0f, kTolChannel);
  };
  expectColour(8, 8, 0x1f, 0x24, 0x2b);     // the section, inside its padding
  expectColour(200, 28, 0x15, 0x18, 0x1c);  // the e-mail field's sunken box, right of its label
  expectColour(150, 126, 0x2f, 0x6f, 0xc6);  // the sign-in button, under the password row

  // The stream section, after the scene switch: its background inside the padding and the start
  // button in its idle colour's disabled face (no stream runs, none can start).
  const std::string streamBytes = ReadFile(dir_ / "start-page" / "stream-section.png");
  image = engine::Texture2D::Create(2, 2);
  ASSERT_TRUE(image->LoadImage(
      std::span(reinterpret_cast<const std::uint8_t*>(streamBytes.data()), streamBytes.size())));
  ASSERT_EQ(image->width(), 420);
  expectColour(4, 4, 0x1e, 0x21, 0x26);      // the section, inside its padding
  // The start button, idle and disabled (this scene has no stream to start): the dim face of its
  // green.
  expectColour(200, 170, 0x1e, 0x33, 0x26);

  // The diagnostics panel, opened at the pointer: its box, the flag button and a clean-up.
  const std::string panelBytes = ReadFile(dir_ / "start-page" / "diagnostics.png");
  image = engine::Texture2D::Create(2, 2);
  ASSERT_TRUE(image->LoadImage(
      std::span(reinterpret_cast<const std::uint8_t*>(panelBytes.data()), panelBytes.size())));
  ASSERT_EQ(image->width(), 340);
  expectColour(4, 4, 0x1f, 0x24, 0x2b);
  expectColour(80, 140, 0x4a, 0x52, 0x60);
  expectColour(172, 239, 0x8a, 0x4b, 0x1c);  // the avatars' clean-up, left of its centred caption

  // Two presses of the user menu's plus button scale the whole page by 1.2: the stream section,
  // 420 px wide from x = 16 at 100 %, reaches past x = 480 (to about 523); the scene's content
  // starts 40 px down, below the header's buttons, so its note's row lies 24 x 1.2 px lower than
  // under a 16 px top padding.
  const std::string scaledBytes = ReadFile(dir_ / "start-page" / "page-scaled.png");
  image = engine::Texture2D::Create(2, 2);
  ASSERT_TRUE(image->LoadImage(
      std::span(reinterpret_cast<const std::uint8_t*>(scaledBytes.data()), scaledBytes.size())));
  ASSERT_GT(image->width(), 600);
  expectColour(480, 201, 0x1e, 0x21, 0x26);  // inside the scaled section, right of its note
  expectColour(600, 201, 0x14, 0x17, 0x1b);  // the scene's background beside it
  // The wheel over the focused image offset changed its value: the panel's picture changed.
  EXPECT_NE(ReadFile(dir_ / "start-page" / "field-nudged.png"), panelBytes);
}

// The web account as a user meets it, against both fakes, under the common umask 022: the refused
// update and the wrong password say so on screen, the right password on an account not yet
// confirmed reaches the account check, whose sign-out signs out (the start page again); signed in
// once more the library opens; in the stream scene an empty clean-up and the diagnostics upload
// report, and the archive that upload wrote is readable by its owner only.
TEST_F(StudioCliTest, TheWebAccountPagesSayWhatHappenedAgainstTheFakes) {
  auto fake = StartFake({});
  Child web(FAKE_WEB_ACCOUNT_EXE, {"--bind", "127.0.0.70", "--reply", "GET /account/flag", "200", R"({"flag": false})", "1"},
            dir_ / "web.log");
  const std::string base = WebBase(web);
  ASSERT_FALSE(base.empty());
  // The archive goes to the system's temporary folder: the test's own.
  const fs::path temporary = dir_ / "tmp";
  fs::create_directories(temporary);
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string keptTmpdir = tmpdir != nullptr ? tmpdir : "";
  setenv("TMPDIR", temporary.c_str(), 1);
  setenv("STUDIO_WEB_BASE_URL", base.c_str(), 1);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");  // never the user's keyring
  const mode_t keptUmask = ::umask(022);
  const fs::path previous = fs::current_path();
  fs::current_path(dir_);
  Child studio(STUDIO_EXE, StudioArgs({"--scene", "start", "--script", WEB_ACCOUNT_SCRIPT}), dir_ / "studio.log");
  const int status = studio.Wait(std::chrono::seconds(120));
  fs::current_path(previous);
  ::umask(keptUmask);
  unsetenv("STUDIO_WEB_BASE_URL");
  if (tmpdir != nullptr) {
    setenv("TMPDIR", keptTmpdir.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  web.Signal(SIGTERM);
  EXPECT_EQ(web.Wait(std::chrono::seconds(10)), 0);
  const std::string webLog = web.Log();
  const std::string studioLog = ReadFile(dir_ / "studio.log");
  ASSERT_EQ(status, 0) << studioLog;

  // What the user was told, in the message area (each message is also a log line of its kind).
  EXPECT_NE(studioLog.find("[message 3] The update was not installed: no release signing key is built in, so no "
                           "installer is started."),
            std::string::npos) << studioLog;
  EXPECT_NE(studioLog.find("[message 0] Take folder: nothing to delete."), std::string::npos) << studioLog;
  EXPECT_NE(studioLog.find("[message 1] Diagnostics uploaded"), std::string::npos) << studioLog;
  // The sign-ins: refused, accepted (unconfirmed: signed out), accepted again into the library.
  const std::size_t refused = webLog.find("POST /auth/sign-in 401");
  ASSERT_NE(refused, std::string::npos) << webLog;
  const std::size_t first = webLog.find("POST /auth/sign-in 200", refused);
  ASSERT_NE(first, std::string::npos) << webLog;
  EXPECT_NE(webLog.find("POST /auth/sign-in 200", first + 1), std::string::npos) << webLog;
  EXPECT_NE(studioLog.find("studio: the SignIn scene is built"), std::string::npos) << studioLog;
  EXPECT_NE(studioLog.find("studio: the Library scene is built"), std::string::npos) << studioLog;
  EXPECT_NE(webLog.find("POST /uploads 200"), std::string::npos) << webLog;
  EXPECT_EQ(studioLog.find("correct horse"), std::string::npos);
  EXPECT_EQ(studioLog.find("wrong horse"), std::string::npos);

  std::vector<fs::path> archives;
  for (const auto& entry : fs::directory_iterator(temporary)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("studio-service-diagnostics-", 0) == 0 && entry.path().extension() == ".zip") {
      archives.push_back(entry.path());
    }
  }
  ASSERT_EQ(archives.size(), 1u);
  struct stat info {};
  ASSERT_EQ(::stat(archives[0].c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  for (const char* name : {"refused-update", "wrong-password", "account-check", "signed-out", "library",
                           "empty-clean-up", "diagnostics-upload"}) {
    EXPECT_GT(fs::file_size(dir_ / "web-account" / (std::string(name) + ".png")), 0u) << name;
  }
}

// Live streaming from the studio page, started by its stream control's button as a user would:
// the calibrated performer's generated humanoid goes out in the chosen format, once a frame, and
// the format's peer link announces itself about once a second; another format chosen while
// streaming takes over with its own messages and link.
TEST_F(StudioCliTest, TheStudioPagesStartStreamingSendsTheLiveAvatarInTheChosenFormat) {
  auto fake = StartFake({"--performer", "--calibration-phase", "0.5"});
  DatagramCounter receiver;
  const std::string first = StepsWithGeneratedAvatar();
  if (HasFatalFailure()) return;
  const fs::path script = WriteScript(R"({"steps": [)" + first + R"(
    {"settings": {"OscHost": "127.0.0.1", "OscPort": )" + std::to_string(receiver.Port()) + R"(}},
    {"wait_seconds": 1},
    {"locate": "stream-main-button"},
    {"click": "stream-main-button"},
    {"log": "test: streaming format 0"},
    {"wait_seconds": 4},
    {"settings": {"OscOutputFormat": 2}},
    {"log": "test: streaming format 2"},
    {"wait_seconds": 4},
    {"quit": 0}]})");
  Child studio(STUDIO_EXE, StudioArgs({"--scene", "studio", "--script", script.string(), "--screen", "1280x720"}),
               dir_ / "studio.log");
  // Format 0's share is read while format 2 streams: the counts then stand for 4 s of format 0.
  const std::string log0 = [&] {
    std::string log;
    for (int i = 0; i < 6000 && log.find("test: streaming format 2") == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      log = studio.Log();
    }
    return log;
  }();
  const std::map<std::string, int> format0 = receiver.Counts();
  ASSERT_EQ(studio.Wait(std::chrono::seconds(180)), 0) << studio.Log();
  const std::map<std::string, int> all = receiver.Counts();
  const auto count = [](const std::map<std::string, int>& counts, std::string_view address) {
    const auto it = counts.find(std::string(address));
    return it == counts.end() ? 0 : it->second;
  };
  // 4 s at the player's frame rate: one root message a solved frame (the performer streams at
  // 60 Hz; a loaded machine draws fewer frames, never none), as many bone messages a frame as the
  // avatar streams bones besides its root.
  const int roots = count(format0, "/studio/root");
  EXPECT_GE(roots, 20) << DescribeCounts(format0) << log0;
  EXPECT_GE(count(format0, "/studio/bone"), 10 * roots) << DescribeCounts(format0);
  // A link is announced with the remote-control port it answers on: while another studio on
  // this machine (a test running beside this one) holds that fixed port, there is none to name
  // and nothing is announced, which the log then says.
  const bool remoteBound = studio.Log().find("The remote-control port") == std::string::npos;
  if (remoteBound) {
    EXPECT_GE(count(format0, "/studio/link/bones/announce"), 2) << DescribeCounts(format0);
    EXPECT_LE(count(format0, "/studio/link/bones/announce"), 6) << DescribeCounts(format0);
  }
  // Format 2: the layout messages and its own link's announces, and format 0's stop.
  EXPECT_GE(count(all, "/studio/layout"), 20) << DescribeCounts(all);
  if (remoteBound) {
    EXPECT_GE(count(all, "/studio/link/layout/announce"), 2) << DescribeCounts(all);
    EXPECT_LE(count(all, "/studio/link/layout/announce"), 6) << DescribeCounts(all);
  }
  EXPECT_LE(count(all, "/studio/root") - roots, 2) << DescribeCounts(all);
}

// The centre the script's locate step logged for an element (pixels from the window's top-left);
// (-1, -1) when the log has none.
std::pair<int, int> LocatedCentre(const std::string& log, const std::string& element) {
  const std::regex located("script: element " + element + " at (\\d+),(\\d+)");
  std::smatch match;
  if (!std::regex_search(log, match, located)) return {-1, -1};
  return {std::stoi(match[1].str()), std::stoi(match[2].str())};
}

// A first start against the fake web account and its two published announcements: after "Not
// now" the news is shown where the user sees it, over the start page: the confirm button is drawn
// in its own colour (#2a3039) where a click reaches it, not hidden under the page's ground
// (#15181d). Confirmed (the second after its tick), the sign-in form follows.
TEST_F(StudioCliTest, TheStartPageShowsTheNewsOverThePageAndGoesOnToTheSignIn) {
  Child web(FAKE_WEB_ACCOUNT_EXE, {"--bind", "127.0.0.71"}, dir_ / "web.log");
  const std::string base = WebBase(web);
  ASSERT_FALSE(base.empty());
  WriteScript(R"({"steps": [
    {"wait_seconds": 3},
    {"click": "upgrade-skip"},
    {"locate": "announcement-confirm"},
    {"wait_seconds": 1},
    {"screenshot": "news/first.png"},
    {"click": "announcement-confirm"},
    {"wait_seconds": 0.5},
    {"click": "announcement-tick"},
    {"screenshot": "news/second-ticked.png"},
    {"click": "announcement-confirm"},
    {"locate": "email"},
    {"screenshot": "news/sign-in.png"},
    {"quit": 0}]})");
  int status = 0;
  std::string webLog;
  std::tie(status, webLog) =
      RunAgainstWebAccount(web, base, {"--scene", "start", "--screen", "1280x720", "--script", "script.json"}, dir_);
  const std::string log = ReadFile(dir_ / "studio.log");
  ASSERT_EQ(status, 0) << log;
  EXPECT_NE(webLog.find("GET /announcements 200"), std::string::npos) << webLog;
  const auto [x, y] = LocatedCentre(log, "announcement-confirm");
  ASSERT_GE(x, 0) << log;
  const auto shot = LoadPng(dir_ / "news" / "first.png");
  ASSERT_EQ(shot->width(), 1280);
  // 30 px left of the 80 px button's centre: inside it, clear of its caption.
  const engine::Color face = shot->GetPixel(x - 30, shot->height() - 1 - y);
  constexpr float kTolChannel = 1.0f / 255.0f;
  EXPECT_NEAR(face.r, 0x2a / 255.0f, kTolChannel);
  EXPECT_NEAR(face.g, 0x30 / 255.0f, kTolChannel);
  EXPECT_NEAR(face.b, 0x39 / 255.0f, kTolChannel);
}

// Signed in, on the library page: the menu bar's account menu, Sign out, and the dialog's Sign
// out sign the user out; the start page then shows its sign-in form at once (no upgrade offer).
TEST_F(StudioCliTest, SignOutFromTheMenuBarSignsOutAndShowsTheSignInForm) {
  Child web(FAKE_WEB_ACCOUNT_EXE, {"--bind", "127.0.0.72"}, dir_ / "web.log");
  const std::string base = WebBase(web);
  ASSERT_FALSE(base.empty());
  WriteScript(R"({"steps": [
    {"wait_seconds": 3},
    {"click": "upgrade-skip"},
    {"locate": "announcement-confirm"},
    {"click": "announcement-confirm"},
    {"wait_seconds": 0.5},
    {"click": "announcement-tick"},
    {"click": "announcement-confirm"},
    {"locate": "email"},
    {"click": "email"},
    {"type": "ada@example.test"},
    {"click": "password"},
    {"type": "correct horse"},
    {"click": "sign-in"},
    {"locate": "menu-account"},
    {"wait_seconds": 1},
    {"click": "menu-account"},
    {"locate": "account-button"},
    {"click": "account-button"},
    {"locate": "OK"},
    {"wait_seconds": 0.5},
    {"screenshot": "sign-out/dialog.png"},
    {"click": "OK"},
    {"locate": "email"},
    {"wait_seconds": 0.5},
    {"screenshot": "sign-out/sign-in.png"},
    {"quit": 0}]})");
  int status = 0;
  std::string webLog;
  std::tie(status, webLog) =
      RunAgainstWebAccount(web, base, {"--scene", "start", "--screen", "1280x720", "--script", "script.json"}, dir_);
  const std::string log = ReadFile(dir_ / "studio.log");
  ASSERT_EQ(status, 0) << log;
  // Only the sign-out leads from the library to the sign-in page.
  const std::size_t library = log.find("studio: the Library scene is built");
  ASSERT_NE(library, std::string::npos) << log;
  EXPECT_NE(log.find("studio: the SignIn scene is built", library), std::string::npos) << log;
}

// The stream scene's output section follows the chosen format from its first frame on: with the
// skeleton packet chosen its three parameter fields show where a click reaches them.
TEST_F(StudioCliTest, TheStreamSectionShowsTheChosenFormatsFields) {
  const fs::path script = WriteScript(R"({"steps": [
    {"wait_seconds": 1},
    {"screenshot": ")" + (dir_ / "stream" / "format0.png").string() + R"(", "element": "stream-section"},
    {"settings": {"OscOutputFormat": 1}},
    {"locate": "format-param-a"},
    {"locate": "format-param-c"},
    {"screenshot": ")" + (dir_ / "stream" / "format1.png").string() + R"(", "element": "stream-section"},
    {"quit": 0}]})");
  Child studio(STUDIO_EXE, {"--scene", "stream", "--screen", "1280x720", "--script", script.string()}, dir_ / "studio.log");
  ASSERT_EQ(studio.Wait(std::chrono::seconds(90)), 0) << studio.Log();
}

TEST_F(StudioCliTest, SigtermClosesTheSessionOnce) {
  Child studio(STUDIO_EXE, {"--scene", "pointcloud"}, dir_ / "studio.log");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  studio.Signal(SIGTERM);
  EXPECT_EQ(studio.Wait(std::chrono::seconds(20)), 0) << studio.Log();
  const std::string log = studio.Log();
  EXPECT_NE(log.find("stopping on a signal"), std::string::npos) << log;
  // The closing event is the one queued usage event of a view that never connected.
  EXPECT_NE(log.find("usage events queued"), std::string::npos) << log;
}

}  // namespace

// The browser page over the studio's main view, driven by clicks and typed text: after the
// calibration has made (and selected) one body description, the take name is typed, Record
// clicked, three seconds recorded and Stop clicked; the workspace then holds that take and it
// reads back.
TEST_F(StudioCliTest, TheBrowserPageRecordsATakeByClicks) {
  auto fake = StartFake({"--performer", "--calibration-phase", "0.5"});
  const fs::path script = WriteScript(R"({"steps": [
    {"wait_mode": 1, "timeout": 20},
    {"request": "calibration"}, {"wait_mode": 2, "timeout": 5}, {"wait_mode": 1, "timeout": 20},
    {"wait_seconds": 2.5},
    {"screenshot": ")" + (dir_ / "shots" / "idle.png").string() + R"(", "element": "recording-section"},
    {"click": "take-name-field"}, {"type": "browser walk"}, {"wait_seconds": 0.2},
    {"click": "record-button"}, {"wait_mode": 4, "timeout": 10},
    {"wait_seconds": 3},
    {"screenshot": ")" + (dir_ / "shots" / "recording.png").string() + R"(", "element": "recording-section"},
    {"click": "stop-button"}, {"wait_mode": 1, "timeout": 20},
    {"quit": 0}]})");
  Child studio(STUDIO_EXE, StudioArgs({"--scene", "studio", "--script", script.string(), "--screen", "1280x720"}), dir_ / "studio.log");
  ASSERT_EQ(studio.Wait(std::chrono::seconds(120)), 0) << studio.Log();
  const std::string log = studio.Log();
  EXPECT_NE(log.find("browser walk</color> was added"), std::string::npos) << log;
  // The record control's place (below the 18 px label and the 24 px name field, inside the 28 px
  // button) has the record button's sheet colour while idle and the stop button's while recording.
  const auto pixel = [](const fs::path& png) {
    const std::string bytes = ReadFile(png);
    auto picture = engine::Texture2D::Create(2, 2);
    EXPECT_TRUE(picture->LoadImage(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())))
        << png;
    return picture->GetPixel(8, picture->height() - 1 - 52);
  };
  // The pointer still rests there after the click on Record: the hover shading may move a channel
  // a few steps, far less than the two colours differ.
  constexpr float kTolColour = 8.0f / 255.0f;
  const engine::Color idle = pixel(dir_ / "shots" / "idle.png");
  EXPECT_NEAR(idle.r, 200.0f / 255.0f, kTolColour);
  EXPECT_NEAR(idle.g, 48.0f / 255.0f, kTolColour);
  EXPECT_NEAR(idle.b, 48.0f / 255.0f, kTolColour);
  const engine::Color recording = pixel(dir_ / "shots" / "recording.png");
  EXPECT_NEAR(recording.r, 48.0f / 255.0f, kTolColour);
  EXPECT_NEAR(recording.g, 96.0f / 255.0f, kTolColour);
  EXPECT_NEAR(recording.b, 200.0f / 255.0f, kTolColour);
  const fs::path take = dir_ / "data" / "Workspace" / "takes" / "browser walk";
  ASSERT_TRUE(fs::is_directory(take)) << log;
  Child check(STUDIO_EXE, {"--check-take", take.string()}, dir_ / "check.log");
  EXPECT_EQ(check.Wait(std::chrono::seconds(60)), 0) << check.Log();
  EXPECT_NE(check.Log().find(" frames"), std::string::npos) << check.Log();
}

// The browser and take editor pages worked by clicks (player/scripts/browser_pages.json): a take
// recorded and discarded leaves nothing behind, two recorded and stopped are kept, one model of
// each kind the avatar loader reads is imported and a damaged one is refused with its reason on
// screen, the avatar goes into the scene and its pose refinement is stored in the workspace, two
// takes are selected and exported together, and a crop keeps as many frames as it says.
TEST_F(StudioCliTest, TheBrowserPagesDoWhatTheirControlsSay) {
  {
    Child humanoid(HUMANOID_GENERATOR_EXE, {"--out", (dir_ / "humanoid").string()}, dir_ / "humanoid.log");
    ASSERT_EQ(humanoid.Wait(std::chrono::seconds(60)), 0) << humanoid.Log();
  }
  std::ofstream(dir_ / "humanoid" / "damaged.fbx") << "Kaydara FBX Binary  \0 not a model at all";
  fs::create_directories(dir_ / "exports");
  auto fake = StartFake({"--performer", "--calibration-phase", "0.5"});
  int status = -1;
  const std::string log = RunStudioScript(BROWSER_PAGES_SCRIPT, std::chrono::seconds(240), status);
  ASSERT_EQ(status, 0) << log;

  const fs::path workspace = dir_ / "data" / "Workspace";
  const nlohmann::json index = nlohmann::json::parse(ReadFile(workspace / "workspace.json"));
  // Discarded: no take, no folder. Stopped: two takes, and the crop's copy.
  std::vector<std::string> takes;
  for (const auto& take : index["Takes"]) takes.push_back(take["Name"].get<std::string>());
  EXPECT_EQ(std::count(takes.begin(), takes.end(), "thrown away"), 0) << log;
  EXPECT_FALSE(fs::exists(workspace / "takes" / "thrown away"));
  ASSERT_EQ(takes.size(), 3u) << log;

  // Three avatars from the three loadable kinds; the damaged file's reason is on screen.
  ASSERT_EQ(index["Avatars"].size(), 3u) << log;
  EXPECT_NE(log.find("damaged.fbx"), std::string::npos) << log;
  // The last avatar (selected, in the scene) stores its refined pose.
  const std::string definition = index["Avatars"][2]["definition"].get<std::string>();
  ASSERT_FALSE(definition.empty()) << log;
  EXPECT_EQ(nlohmann::json::parse(definition)["solverData"]["ChainStage"]["Enabled"], true) << definition;

  // The two selected takes exported from the take editor: one motion file each, and the log.
  std::vector<std::string> exported;
  for (const auto& file : fs::directory_iterator(dir_ / "exports")) {
    EXPECT_GT(fs::file_size(file.path()), 0u) << file.path() << log;
    if (file.path().filename() != "export_log.txt") exported.push_back(file.path().filename().string());
  }
  std::sort(exported.begin(), exported.end());
  EXPECT_EQ(exported, (std::vector<std::string>{"thrown away walk (1).bvh", "thrown away walk.bvh"})) << log;
  EXPECT_TRUE(fs::exists(dir_ / "exports" / "export_log.txt")) << log;
  EXPECT_EQ(log.find("no element named page-progress"), std::string::npos) << log;

  // The speed and height sliders followed their drags: each drag's end is reported with the value
  // it left (the usage events wait in the stored preferences).
  const nlohmann::json prefs = nlohmann::json::parse(ReadFile(dir_ / "data" / "PlayerPrefs.json"));
  std::map<std::string, std::pair<double, double>> dragged;
  const nlohmann::json queue = nlohmann::json::parse(prefs["strings"]["WebEventQueue"].get<std::string>());
  for (const auto& text : queue["value"]) {
    const nlohmann::json payload = nlohmann::json::parse(text.get<std::string>())["payload"];
    if (payload.contains("setting") && payload.contains("previous") && payload["previous"].is_number() &&
        payload["value"].is_number()) {
      dragged[payload["setting"].get<std::string>()] = {payload["previous"].get<double>(), payload["value"].get<double>()};
    }
  }
  ASSERT_EQ(dragged.count("speed"), 1u) << log;
  EXPECT_EQ(dragged["speed"].first, 1.0);
  EXPECT_GT(dragged["speed"].second, 1.0);
  ASSERT_EQ(dragged.count("height"), 1u) << log;
  EXPECT_EQ(dragged["height"].first, 2.5);
  EXPECT_NE(dragged["height"].second, 2.5);

  // The crop's copy holds as many frames (recorded messages, one clip frame each) as its range said.
  const std::regex cropped("The take \"([^\"]+)\" keeps frames (\\d+) to (\\d+) of \"[^\"]+\" \\((\\d+) frames\\)");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(log, match, cropped)) << log;
  Child check(STUDIO_EXE, {"--check-take", (workspace / "takes" / match[1].str()).string()}, dir_ / "check.log");
  ASSERT_EQ(check.Wait(std::chrono::seconds(60)), 0) << check.Log();
  EXPECT_NE(check.Log().find(": " + match[4].str() + " frames"), std::string::npos) << check.Log() << log;
}

// The menu bar on the studio page and on the library page, clicked as a user would
// (player/scripts/menu_bar.json): the account button at the bar's right end opens the user menu's
// account page below it, the about button its settings page from the bar's left end. The menu's
// ground (#2A2E35) shows inside its padding, where the page's top bar (#1B1F24) lies without it.
TEST_F(StudioCliTest, TheMenuBarsButtonsOpenTheUserMenuOnTheStudioAndLibraryPages) {
  auto fake = StartFake({"--performer"});
  int status = -1;
  const std::string log = RunStudioScript(MENU_BAR_SCRIPT, std::chrono::seconds(120), status);
  ASSERT_EQ(status, 0) << log;
  EXPECT_EQ(log.find("no user menu"), std::string::npos) << log;
  // Colours are compared after the PNG's 8 bits a channel.
  constexpr float kTolColour = 1.0f / 255.0f;
  const engine::Color menu(0x2A / 255.0f, 0x2E / 255.0f, 0x35 / 255.0f);
  struct Shot {
    const char* file;
    int x, y;  // a point of the menu's 8 px padding, clear of its rounded corners (rows from the top)
  };
  // The account page's right edge stands 5 px inside the screen's, its top 5 px below the 28 px
  // bar; the settings page starts 5 px from the screen's left edge.
  for (const Shot& shot : {Shot{"studio-account.png", 1280 - 9, 45}, Shot{"library-account.png", 1280 - 9, 45},
                           Shot{"studio-settings.png", 9, 45}}) {
    SCOPED_TRACE(shot.file);
    const auto image = LoadPng(dir_ / "menu-bar" / shot.file);
    ASSERT_EQ(image->width(), 1280);
    const engine::Color got = image->GetPixel(shot.x, image->height() - 1 - shot.y);
    EXPECT_NEAR(got.r, menu.r, kTolColour);
    EXPECT_NEAR(got.g, menu.g, kTolColour);
    EXPECT_NEAR(got.b, menu.b, kTolColour);
  }
}

// A take recorded with the generated humanoid as avatar, selected in the review scene: the take
// editor's studio button opens the avatar set-up studio on the take's avatar.
TEST_F(StudioCliTest, TheTakeEditorsStudioButtonOpensTheTakesAvatarInTheStudio) {
  {
    Child humanoid(HUMANOID_GENERATOR_EXE, {"--out", (dir_ / "humanoid").string()}, dir_ / "humanoid.log");
    ASSERT_EQ(humanoid.Wait(std::chrono::seconds(60)), 0) << humanoid.Log();
  }
  auto fake = StartFake({"--performer", "--calibration-phase", "0.5"});
  const fs::path script = WriteScript(R"({"steps": [
    {"wait_mode": 1, "timeout": 20},
    {"request": "calibration"}, {"wait_mode": 2, "timeout": 5}, {"wait_mode": 1, "timeout": 20},
    {"add_avatar": {"path": ")" + (dir_ / "humanoid" / "humanoid.fbx").string() + R"(", "timeout": 60}},
    {"take_name": "studio"}, {"request": "record"}, {"wait_mode": 4, "timeout": 10},
    {"wait_seconds": 1}, {"request": "stop_recording"}, {"wait_mode": 1, "timeout": 20},
    {"scene": "review"},
    {"select_take": "studio", "timeout": 30},
    {"wait_seconds": 3.0},
    {"click": "take-studio-button"},
    {"wait_seconds": 3},
    {"quit": 0}]})");
  Child studio(STUDIO_EXE, StudioArgs({"--scene", "studio", "--script", script.string(), "--screen", "1280x800"}), dir_ / "studio.log");
  ASSERT_EQ(studio.Wait(std::chrono::seconds(120)), 0) << studio.Log();
  EXPECT_NE(studio.Log().find("studio: the avatar of take \"studio\" is open in the studio"), std::string::npos)
      << studio.Log();
}

// One session records a short take, drags the take editor's range start along the track and the
// capture area's corner (XMax, YMax) across the map, and photographs the take editor, the capture
// area and the stream check pages. The drags end with the pointer resting on what they moved. The
// track drag waits a second after the take shows: the editor's frame edges open once the review has
// loaded it, moving the track.
TEST_F(StudioCliTest, DraggedRangeStartAndMapCornerAreDrawnInTheirColours) {
  auto fake = StartFake({"--performer", "--calibration-phase", "0.5"});
  const fs::path shots = dir_ / "shots";
  const auto shot = [&](const std::string& name) { return (shots / name).string(); };
  const fs::path script = WriteScript(R"({"steps": [
    {"wait_mode": 1, "timeout": 20},
    {"request": "calibration"}, {"wait_mode": 2, "timeout": 5}, {"wait_mode": 1, "timeout": 20},
    {"take_name": "trim"}, {"request": "record"}, {"wait_mode": 4, "timeout": 10},
    {"wait_seconds": 1}, {"request": "stop_recording"}, {"wait_mode": 1, "timeout": 20},
    {"scene": "review"},
    {"select_take": "trim", "timeout": 30},
    {"wait_seconds": 3.0},
    {"drag": {"from": {"element": "take-track", "offset": [5, 15]},
              "to": {"element": "take-track", "offset": [300, 15]}, "frames": 6, "hold": 0.1}},
    {"wait_seconds": 0.2},
    {"screenshot": ")" + shot("take-editor.png") + R"(", "element": "take-editor-frame"},
    {"screenshot": ")" + shot("track.png") + R"(", "element": "take-track"},
    {"scene": "area"},
    {"wait_seconds": 3.5},
    {"drag": {"from": {"element": "area-map", "offset": [400, 400]},
              "to": {"element": "area-map", "offset": [450, 430]}, "frames": 6}},
    {"wait_seconds": 0.2},
    {"screenshot": ")" + shot("capture-area.png") + R"("},
    {"screenshot": ")" + shot("map.png") + R"(", "element": "area-map"},
    {"scene": "pointcloud"},
    {"wait_seconds": 2.0},
    {"screenshot": ")" + shot("stream-check.png") + R"("},
    {"quit": 0}]})");
  Child studio(STUDIO_EXE, StudioArgs({"--scene", "studio", "--script", script.string(), "--screen", "1280x800"}), dir_ / "studio.log");
  ASSERT_EQ(studio.Wait(std::chrono::seconds(120)), 0) << studio.Log();
  for (const char* page : {"take-editor.png", "capture-area.png", "stream-check.png"}) {
    EXPECT_GT(fs::file_size(shots / page), 0u) << page;
  }
  // Colours are compared after the PNG's 8 bits a channel.
  constexpr float kTolColour = 1.0f / 255.0f;
  const auto expectColour = [&](const engine::Ref<engine::Texture2D>& image, int x, int y, const engine::Color& want,
                                const char* what) {
    const engine::Color got = image->GetPixel(x, image->height() - 1 - y);
    EXPECT_NEAR(got.r, want.r, kTolColour) << what;
    EXPECT_NEAR(got.g, want.g, kTolColour) << what;
    EXPECT_NEAR(got.b, want.b, kTolColour) << what;
  };

  // The track (10 px pads, its line at half its 30 px height): the start now lies under the
  // pointer at 300 px and has pushed the playhead with it. The pointer rests on the start, so its
  // mark (the 4 px left of it, 20 px tall) is drawn in the sheet's accent (#FFC857) where the
  // playhead's disc (6 px radius, white outside the range's inside) leaves it visible; the range
  // line halfway between the new start and the end (1) is drawn in the range colour, white.
  const auto track = LoadPng(shots / "track.png");
  constexpr float kPad = 10.0f;
  const float inner = static_cast<float>(track->width()) - 2.0f * kPad;
  const float start = (300.0f - kPad) / inner;
  const int midRange = static_cast<int>(std::lround(kPad + inner * (start + 1.0f) / 2.0f));
  expectColour(track, 298, 6, engine::Color(255.0f / 255.0f, 200.0f / 255.0f, 87.0f / 255.0f, 1.0f), "start mark");
  expectColour(track, 300, 15, engine::Color(1.0f, 1.0f, 1.0f, 1.0f), "playhead under the pointer");
  expectColour(track, midRange, 15, engine::Color(1.0f, 1.0f, 1.0f, 1.0f), "mid-range");

  // The map (500 px, 100 px a metre): the corner (XMax, YMax) followed the pointer from
  // (400, 400) to (450, 430); its 10 px square, still under the pointer, has the handle highlight,
  // and its old place is the map's background (the sheet's #1C1F24).
  const auto map = LoadPng(shots / "map.png");
  expectColour(map, 450, 430, appweave::NamedColorTable::AreaHandleHighlight(), "dragged corner");
  expectColour(map, 446, 426, appweave::NamedColorTable::AreaHandleHighlight(), "dragged corner's square");
  expectColour(map, 400, 400, engine::Color(28.0f / 255.0f, 31.0f / 255.0f, 36.0f / 255.0f, 1.0f), "old corner");
}

// Started in the capture area scene, the set-up's step bar marks step 3 (the area) as the current
// one as soon as the page shows (once its cover has faded), in the sheet's current-step colour
// (#3F6FB5) even though the current step is not clickable, and step 2 not.
TEST_F(StudioCliTest, TheAreaSceneMarksItsStepAsCurrentFromTheStart) {
  auto fake = StartFake({"--objects", "0"});
  const fs::path shots = dir_ / "shots";
  const fs::path script = WriteScript(R"({"steps": [
    {"wait_seconds": 3.0},
    {"screenshot": ")" + (shots / "step3.png").string() + R"(", "element": "setup-step-3"},
    {"screenshot": ")" + (shots / "step2.png").string() + R"(", "element": "setup-step-2"},
    {"quit": 0}]})");
  Child studio(STUDIO_EXE, StudioArgs({"--scene", "area", "--script", script.string(), "--screen", "1280x800"}),
               dir_ / "studio.log");
  ASSERT_EQ(studio.Wait(std::chrono::seconds(60)), 0) << studio.Log();
  // Inside the button's 1 px border, clear of its label; colours after the PNG's 8 bits a channel.
  constexpr float kTolColour = 1.0f / 255.0f;
  const auto fill = [&](const char* name) {
    const auto image = LoadPng(shots / name);
    return image->GetPixel(20, image->height() - 1 - 3);
  };
  const engine::Color current = fill("step3.png");
  EXPECT_NEAR(current.r, 0x3F / 255.0f, kTolColour);
  EXPECT_NEAR(current.g, 0x6F / 255.0f, kTolColour);
  EXPECT_NEAR(current.b, 0xB5 / 255.0f, kTolColour);
  const engine::Color other = fill("step2.png");  // a step one cannot go to: the disabled face #24272C
  EXPECT_NEAR(other.r, 0x24 / 255.0f, kTolColour);
  EXPECT_NEAR(other.g, 0x27 / 255.0f, kTolColour);
  EXPECT_NEAR(other.b, 0x2C / 255.0f, kTolColour);
}
