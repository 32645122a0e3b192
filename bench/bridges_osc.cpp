// OSC output throughput into a loopback socket that a thread drains, with a counting operator
// new (the shared one of tests/support) that reports allocations per message after warm-up, and the
// time of SendFrameByFormat for one 55-bone snapshot in every output format.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "app/avatar/SkeletonDefinition.h"
#include "app/bridges/OscProtocol.h"
#include "app/bridges/OscStreamer.h"
#include "app/core/AppState.h"
#include "tests/app/bridges/OscTestSupport.h"
#include "tests/support/AllocationCounter.h"

namespace {

// A loopback socket whose thread reads every datagram until the sink goes.
class DrainingSink {
 public:
  // The port is left at 0, so the kernel picks a free one and getsockname reads it back. The
  // thread starts last, once the socket it reads is ready.
  DrainingSink() {
    socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Asks for 16 MiB to absorb bursts between reads; the kernel may grant less.
    const int size = 16 << 20;
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    socklen_t length = sizeof address;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      // Larger than the biggest UDP datagram, so none is cut short.
      char buffer[70000];
      pollfd fd{socket_, POLLIN, 0};
      while (!stop_.load()) {
        // The 20 ms limit makes the thread look at stop_ even when nothing arrives, which bounds
        // the wait in the destructor's join.
        if (::poll(&fd, 1, 20) > 0) {
          // Reads without blocking until the queue is empty, then goes back to poll.
          while (::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
          }
        }
      }
    });
  }
  // The socket is closed only after the join, because the thread uses the descriptor until it
  // ends.
  ~DrainingSink() {
    stop_.store(true);
    thread_.join();
    ::close(socket_);
  }
  int Port() const { return port_; }

 private:
  int socket_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void BM_Format0Messages(benchmark::State& state) {
  DrainingSink sink;
  appweave::OscSender sender("127.0.0.1", sink.Port());
  const std::string name = "LeftForeArm";
  // These sends come before the first count, so allocations made only by early messages stay out
  // of the figure.
  for (int i = 0; i < 1000; ++i) {
    sender.Send(appweave::OscProtocol::kFormat0BoneAddress, i, name, 0.1f, 0.2f, 0.3f, 0.0f, 0.0f, 0.0f, 1.0f);
  }
  const long long before = ::test_support::AllocationCount();
  std::int32_t frame = 0;
  for (auto _ : state) {
    sender.Send(appweave::OscProtocol::kFormat0BoneAddress, frame++, name, 0.1f, 0.2f, 0.3f, 0.0f, 0.0f, 0.0f, 1.0f);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs_per_msg"] =
      static_cast<double>(::test_support::AllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Format0Messages);

void BM_Format4BundledMessages(benchmark::State& state) {
  DrainingSink sink;
  appweave::OscSender sender("127.0.0.1", sink.Port());
  const std::string address = "/character/LeftForeArm/tx";
  // One call sends 55 * 6 = 330 messages, so the item and allocation figures below are scaled by
  // 330 to stay per message.
  auto frame = [&] {
    sender.BeginBundle(1400, 6);
    for (int m = 0; m < 55 * 6; ++m) sender.Send(address, 1.25f);
    sender.EndBundle();
  };
  for (int i = 0; i < 100; ++i) frame();
  const long long before = ::test_support::AllocationCount();
  for (auto _ : state) frame();
  state.SetItemsProcessed(state.iterations() * 55 * 6);
  state.counters["allocs_per_msg"] =
      static_cast<double>(::test_support::AllocationCount() - before) / static_cast<double>(state.iterations() * 55 * 6);
}
BENCHMARK(BM_Format4BundledMessages);

// The run is configured through the global AppState, set before the streamer is built. The sink is
// declared before the streamer and so outlives it.
void BM_SendFrameByFormat(benchmark::State& state) {
  using namespace appweave;
  DrainingSink sink;
  const auto format = static_cast<std::int32_t>(state.range(0));
  AppSettings& settings = *AppState::Settings;
  settings.OscHost = "127.0.0.1";
  settings.OscPort = sink.Port();
  settings.OscOutputFormat = format;
  AppState::ActivityRunning = true;
  AppState::StreamActive = true;
  OscStreamer streamer;
  auto rig = appweave::test_support::MemoryRig::Make(SkeletonDefinition::Count);
  // Format 10 alone is given a solved snapshot; the others get a posed one.
  auto make = [&] { return format == 10 ? appweave::test_support::SolvedSnapshot(rig) : appweave::test_support::PosedSnapshot(rig); };
  // Format 11 sends to the companion's fixed port; the sink stands in only for the others.
  for (auto _ : state) {
    // Building the snapshot is kept out of the measured time, and ActivityRunning is set again so
    // that each send starts with it on.
    state.PauseTiming();
    auto snapshot = make();
    AppState::ActivityRunning = true;
    state.ResumeTiming();
    streamer.SendFrameByFormat(snapshot);
  }
  // Looked at once after the loop, so a failed frame marks the whole run as an error without
  // stopping it midway.
  if (AppState::LastStreamError) state.SkipWithError("a frame failed");
  AppState::SetStreamObject(nullptr);
  streamer.CloseClient();
}
// Ten runs, formats 0 to 5 and 8 to 11, each read through state.range(0).
BENCHMARK(BM_SendFrameByFormat)->DenseRange(0, 5)->Arg(8)->Arg(9)->Arg(10)->Arg(11)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
