// The fake tracking service's command line from outside: --help tells the streams, the options and
// their defaults; a bad argument is named, with exit status 2, before anything is bound; every
// port may be any free one, and a taken port is named.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/clipwright/pipeline/program_runner.h"

namespace appweave::fake_service {
namespace {

using clipwright::test_support::ProgramResult;
using clipwright::test_support::TempDir;

TEST(FakeTrackingServiceProgram, HelpTellsStreamsOptionsAndDefaults) {
  clipwright::test_support::expect_help_lists(
      FAKE_TRACKING_SERVICE_EXE,
      {"ObjsFrame", "CameraImageFrame", "PointCloudFrame", "raw motion", "--bind ADDRESS",
       "(default 127.0.0.1", "--objs-port N", "(default 5570)", "--image-port N", "(default 5571)",
       "--cloud-port N", "(default 5572)", "0 for any free port",
       "ports: objs=N image=N cloud=N service=N probe=N", "--rate HZ", "(default 60)", "--objects N",
       "(default 2)", "--frames N", "(default 0)", "--image-every N", "(default 6)",
       "--cloud-every N", "--replay STORE", "--loop"});
}

TEST(FakeTrackingServiceProgram, BadArgumentsAreNamed) {
  TempDir dir;
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--rate", "abc"}, "fake_tracking_service: bad value for --rate: 'abc'"},
      {{"--rate", "0"}, "fake_tracking_service: bad value for --rate: '0'"},
      {{"--objs-port", "70000"}, "fake_tracking_service: bad value for --objs-port: '70000'"},
      {{"--frames", "-1"}, "fake_tracking_service: bad value for --frames: '-1'"},
      {{"--bind"}, "fake_tracking_service: --bind needs a value"},
      {{"--bogus"}, "fake_tracking_service: unknown argument '--bogus'"},
  };
  for (const auto& c : cases) {
    const ProgramResult r = clipwright::test_support::run_program(FAKE_TRACKING_SERVICE_EXE, c.args, dir.path());
    EXPECT_EQ(r.exit_code, 2) << c.message;
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
    EXPECT_NE(r.err.find("usage: fake_tracking_service"), std::string::npos) << r.err;
  }
}

// The ports a run printed on its one line of standard output, in the line's order.
std::vector<int> PrintedPorts(const std::string& out) {
  static const std::regex line("ports: objs=(\\d+) image=(\\d+) cloud=(\\d+) service=(\\d+) probe=(\\d+)\n");
  std::smatch match;
  if (!std::regex_search(out, match, line)) return {};
  std::vector<int> ports;
  for (std::size_t i = 1; i < match.size(); ++i) ports.push_back(std::stoi(match[i]));
  return ports;
}

// Two services asked for free ports at the same time both come up, each on five ports of its own.
TEST(FakeTrackingServiceProgram, TwoServicesOnFreePortsRunAtOnce) {
  const std::vector<std::string> args{"--objs-port", "0",  "--image-port", "0",  "--cloud-port", "0",
                                      "--http-port", "0",  "--probe-port", "0",  "--frames",     "60"};
  TempDir first;
  TempDir second;
  ProgramResult a;
  ProgramResult b;
  std::thread other([&] { b = clipwright::test_support::run_program(FAKE_TRACKING_SERVICE_EXE, args, second.path()); });
  a = clipwright::test_support::run_program(FAKE_TRACKING_SERVICE_EXE, args, first.path());
  other.join();
  ASSERT_EQ(a.exit_code, 0) << a.err;
  ASSERT_EQ(b.exit_code, 0) << b.err;
  const std::vector<int> portsA = PrintedPorts(a.out);
  const std::vector<int> portsB = PrintedPorts(b.out);
  ASSERT_EQ(portsA.size(), 5u) << a.out;
  ASSERT_EQ(portsB.size(), 5u) << b.out;
  std::set<int> all(portsA.begin(), portsA.end());
  all.insert(portsB.begin(), portsB.end());
  EXPECT_EQ(all.size(), 10u) << a.out << b.out;
  EXPECT_EQ(all.count(0), 0u);
}

// A listening TCP socket on a free loopback port, held while it lives. shared: with SO_REUSEPORT,
// as another HTTP server may hold it (a second server setting it too could bind it as well).
class HeldPort {
 public:
  explicit HeldPort(bool shared = false) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    const int yes = 1;
    if (shared) ::setsockopt(fd_, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 1) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~HeldPort() { ::close(fd_); }
  std::string Port() const { return std::to_string(port_); }

 private:
  int fd_;
  int port_ = 0;
};

TEST(FakeTrackingServiceProgram, ATakenPortIsNamedWithWhatItServes) {
  TempDir dir;
  HeldPort held;
  HeldPort shared(true);
  ASSERT_NE(held.Port(), "0");
  ASSERT_NE(shared.Port(), "0");
  const std::vector<std::string> freeStreams{"--objs-port", "0", "--image-port", "0", "--cloud-port", "0"};
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--objs-port", held.Port(), "--no-http"}, "cannot bind TCP port " + held.Port() + " (ObjsFrame stream on 127.0.0.1)"},
      {{"--cloud-port", held.Port(), "--objs-port", "0", "--image-port", "0", "--no-http"},
       "cannot bind TCP port " + held.Port() + " (PointCloudFrame stream on 127.0.0.1)"},
      {{"--http-port", held.Port(), "--probe-port", "0"}, "cannot bind TCP port " + held.Port() + " (HTTP service on 127.0.0.1)"},
      {{"--http-port", "0", "--probe-port", held.Port()}, "cannot bind TCP port " + held.Port() + " (HTTP probe on 127.0.0.1)"},
      {{"--http-port", shared.Port(), "--probe-port", "0"},
       "cannot bind TCP port " + shared.Port() + " (HTTP service on 127.0.0.1)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    if (args[0] == "--http-port") args.insert(args.end(), freeStreams.begin(), freeStreams.end());
    args.insert(args.end(), {"--frames", "1"});
    const ProgramResult r = clipwright::test_support::run_program(FAKE_TRACKING_SERVICE_EXE, args, dir.path());
    EXPECT_EQ(r.exit_code, 1) << c.message;
    EXPECT_EQ(r.err, "fake_tracking_service: " + c.message + ": Address already in use\n");
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

}  // namespace
}  // namespace appweave::fake_service
