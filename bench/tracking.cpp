// Tracking intake throughput: object frames of 8 objects through a subscriber worker (publish,
// record into an open packet store, parse, drain on the "main thread") over inproc and TCP
// loopback, a paced 240 Hz run that must lose nothing, and parse + decode of one frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zmq.hpp>

#include "app/tracking/CameraImageSubscriber.h"
#include "app/tracking/ObjsFrameSubscriber.h"
#include "app/tracking/RuntimeStats.h"
#include "platform/engine/base/Debug.h"
#include "tools/fake_tracking_service/SyntheticFrames.h"

namespace {

using namespace appweave;

constexpr int kObjects = 8;

// Frame ids run from 1 to count, so in a batch of 240 the last frame has id 240; both worker
// benchmarks look for that id to tell that the newest frame came through.
std::vector<std::string> MakeFrames(int count) {
  fake_service::SynthesisOptions options;
  options.Objects = kObjects;
  options.FrameRate = 240.0f;
  std::vector<std::string> frames;
  for (int i = 0; i < count; ++i) {
    frames.push_back(fake_service::MakeObjsFrame(static_cast<std::uint32_t>(i + 1),
                                                 static_cast<std::uint64_t>(i), options)
                         .SerializeAsString());
  }
  return frames;
}

// A publisher and an object-frame worker with its store open in a scratch folder.
struct Pipeline {
  // Declared before publisher because the socket is built from *context, and destroyed after it
  // for the same reason.
  std::shared_ptr<zmq::context_t> context = std::make_shared<zmq::context_t>();
  zmq::socket_t publisher{*context, zmq::socket_type::pub};
  std::filesystem::path folder;
  std::unique_ptr<ObjsFrameSubscriber> worker;

  explicit Pipeline(bool tcp) {
    static int serial = 0;
    // The process id and the counter keep scratch folders apart between runs and between pipelines
    // of one run. The counter is incremented here, so the first pipeline gets a folder ending in
    // -0 and the inproc name bench-1.
    folder = std::filesystem::temp_directory_path() /
             ("bench-tracking-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    // A PUB socket drops messages once its send queue is full; 0 removes that limit, so a burst of
    // 240 frames isn't cut short on the sending side. It has to be set before bind to apply to the
    // connection.
    publisher.set(zmq::sockopt::sndhwm, 0);
    publisher.set(zmq::sockopt::linger, 0);
    std::string endpoint;
    if (tcp) {
      publisher.bind("tcp://127.0.0.1:*");
      // The wildcard bind lets the system choose a free port, so the real endpoint has to be read
      // back before the worker can connect.
      endpoint = publisher.get(zmq::sockopt::last_endpoint);
    } else {
      endpoint = "inproc://bench-" + std::to_string(serial);
      publisher.bind(endpoint);
    }
    worker = ObjsFrameSubscriber::ForEndpoint({context, folder, {}}, endpoint);
    worker->Start();
    // Warm up until the subscription has reached the publisher.
    const std::string probe = MakeFrames(1).front();
    // PUB discards messages while no subscriber is connected, so the probe is resent every 2 ms,
    // up to 1000 times, until the received counter moves.
    const auto key = worker->ReceivedCounterKey();
    for (int i = 0; i < 1000; ++i) {
      const auto before = RuntimeStats::CounterValue(key);
      publisher.send(zmq::buffer(probe), zmq::send_flags::none);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (RuntimeStats::CounterValue(key) > before) break;
    }
    // Gives probes still in flight time to arrive before the queue is cleared. The recorder opens
    // only afterwards, which keeps warm-up frames out of the store.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    worker->ClearQueue();
    worker->Recorder().Open();
  }
  ~Pipeline() {
    // The worker stops before its recorder closes, and both are done before the folder is deleted.
    // The error_code overload reports a failed delete without throwing from the destructor.
    worker->Stop();
    worker->Recorder().Close();
    worker.reset();
    std::error_code error;
    std::filesystem::remove_all(folder, error);
  }
  void Send(const std::string& bytes) { publisher.send(zmq::buffer(bytes), zmq::send_flags::none); }
};

void WorkerThroughput(benchmark::State& state, bool tcp) {
  const engine::LogSink previousSink =
      engine::Debug::SetSink([](engine::LogType, std::string_view) {});
  Pipeline pipeline(tcp);
  const auto frames = MakeFrames(240);
  const auto key = pipeline.worker->ReceivedCounterKey();
  std::int64_t total = 0;
  for (auto _ : state) {
    // The target is relative because the counter already includes the warm-up probes and earlier
    // iterations.
    const auto target = RuntimeStats::CounterValue(key) + 240;
    for (const auto& frame : frames) pipeline.Send(frame);
    // Fresh in each iteration, so frame 240 of the previous batch can't satisfy the check for the
    // newest frame.
    std::optional<ObjsFrame> newest;
    while (RuntimeStats::CounterValue(key) < target) {
      pipeline.worker->DrainLatest(newest);
      std::this_thread::yield();
    }
    while (!newest || newest->frame_id() != 240) pipeline.worker->DrainLatest(newest);
    benchmark::DoNotOptimize(newest);
    total += 240;
  }
  state.SetItemsProcessed(total);
  state.counters["recorded"] = static_cast<double>(pipeline.worker->Recorder().RecordCount());
  engine::Debug::SetSink(previousSink);
}

void BM_WorkerThroughputInproc(benchmark::State& state) { WorkerThroughput(state, false); }
void BM_WorkerThroughputTcpLoopback(benchmark::State& state) { WorkerThroughput(state, true); }

// One second at 240 Hz while the main thread drains at 60 Hz: every frame must be received and
// recorded, and the newest frame must reach the main thread.
void BM_Worker240HzPaced(benchmark::State& state) {
  Pipeline pipeline(state.range(0) != 0);
  const auto frames = MakeFrames(240);
  const auto key = pipeline.worker->ReceivedCounterKey();
  std::int64_t lost = 0;
  std::int64_t newestMissed = 0;
  for (auto _ : state) {
    const auto received = RuntimeStats::CounterValue(key);
    const auto recorded = pipeline.worker->Recorder().RecordCount();
    // Send times advance from a fixed start rather than from the last wake-up, so a late wake-up
    // doesn't shift the later frames: 240 steps of 4167 us make 1.00008 s. Drains fall due every
    // 16667 us, which on schedule is every fourth frame (4 * 4167 = 16668).
    auto next = std::chrono::steady_clock::now();
    auto nextDrain = next;
    std::optional<ObjsFrame> newest;
    for (const auto& frame : frames) {
      pipeline.Send(frame);
      next += std::chrono::microseconds(4167);
      if (std::chrono::steady_clock::now() >= nextDrain) {
        pipeline.worker->DrainLatest(newest);
        nextDrain += std::chrono::microseconds(16667);
      }
      std::this_thread::sleep_until(next);
    }
    // One 500 ms allowance covers both waits below. If the wait for the counter uses it up, the
    // drain loop never runs and the newest frame counts as missed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (RuntimeStats::CounterValue(key) - received < 240 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::optional<ObjsFrame> last;
    while (std::chrono::steady_clock::now() < deadline && !(last && last->frame_id() == 240)) {
      pipeline.worker->DrainLatest(last);
    }
    // Reception and recording are added separately, so a frame that never arrives counts twice:
    // 238 received and 237 recorded give 2 + 3 = 5.
    lost += 240 - (RuntimeStats::CounterValue(key) - received);
    lost += 240 - (pipeline.worker->Recorder().RecordCount() - recorded);
    newestMissed += (last && last->frame_id() == 240) ? 0 : 1;
  }
  state.counters["lost_frames"] = static_cast<double>(lost);
  state.counters["newest_missed"] = static_cast<double>(newestMissed);
  // The nominal send rate, not a measurement.
  state.counters["fps"] = 240.0;
}

void BM_ParseAndDecodeObjsFrame(benchmark::State& state) {
  const std::string bytes = MakeFrames(1).front();
  std::vector<float> motion(989);
  std::vector<float> raw(672);
  for (auto _ : state) {
    // A new message per iteration, so its construction is timed along with the parse; the float
    // buffers are allocated once outside the loop.
    ObjsFrame frame;
    frame.ParseFromString(bytes);
    for (const auto& entry : frame.objs()) {
      // The payload is raw bytes, copied only when its length fits the buffer exactly: 989 floats
      // are 3956 bytes, and the 672 of the raw motion 2688. Each object overwrites the one before.
      if (entry.motion().size() == motion.size() * 4) {
        std::memcpy(motion.data(), entry.motion().data(), entry.motion().size());
      }
      if (entry.raw_motion().size() == raw.size() * 4) {
        std::memcpy(raw.data(), entry.raw_motion().data(), entry.raw_motion().size());
      }
    }
    benchmark::DoNotOptimize(motion.data());
    benchmark::DoNotOptimize(raw.data());
  }
  // An item here is a whole frame with its 8 objects, not a single object.
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void BM_DecodeCameraImage(benchmark::State& state) {
  fake_service::SynthesisOptions options;
  options.ImageWidth = static_cast<int>(state.range(0));
  options.ImageHeight = static_cast<int>(state.range(1));
  CameraImageItem item;
  // Built once before the loop, so only the decode is timed.
  item.Frame = fake_service::MakeCameraImage(1, 1, options);
  FrameBufferRing ring(6);
  for (auto _ : state) {
    CameraImageSubscriber::DecodeImage(item, ring);
    // Drops the result so that each decode starts from an empty DecodedImage.
    item.DecodedImage = {};
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Wall time is used because the receiving and recording happen on the worker, which the main
// thread's CPU time would not show.
BENCHMARK(BM_WorkerThroughputInproc)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorkerThroughputTcpLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();
// Argument 0 runs over inproc and 1 over TCP. The iteration count is fixed because each pass takes
// at least a second.
BENCHMARK(BM_Worker240HzPaced)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParseAndDecodeObjsFrame);
BENCHMARK(BM_DecodeCameraImage)->Args({160, 120})->Args({640, 480});

BENCHMARK_MAIN();
