// Helpers shared by the tracking tests (and the hand-off contract test): a temporary folder,
// bounded waiting, an in-process ZeroMQ publisher and bringing a subscriber worker to a known
// idle state.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include <zmq.hpp>

#include "platform/engine/base/LogCapture.h"

namespace appweave::test_support {

class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("tracking-test-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Polls `condition` every millisecond for at most `limit`; returns its last value. The default
// limit only matters when the condition never holds; it is generous so that a machine loaded by
// a parallel, sanitised test run does not turn a slow pass into a failure.
inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

inline std::string UniqueInprocName(const std::string& stem) {
  static std::atomic<int> counter{0};
  return "inproc://" + stem + "-" + std::to_string(counter.fetch_add(1));
}

class InprocPublisher {
 public:
  InprocPublisher(zmq::context_t& context, const std::string& endpoint)
      : socket_(context, zmq::socket_type::pub) {
    socket_.set(zmq::sockopt::sndhwm, 0);
    socket_.set(zmq::sockopt::linger, 0);
    socket_.bind(endpoint);
  }
  void Send(const std::string& bytes) {
    socket_.send(zmq::buffer(bytes.data(), bytes.size()), zmq::send_flags::none);
  }

 private:
  zmq::socket_t socket_;
};

// Frame ids of the marker frames SyncWorker sends, far above the ids a test publishes itself.
inline constexpr std::uint32_t kMarkerBase = 1000000;

// Brings a worker to a known idle state: sends marker frames with fresh ids until the newest
// marker comes out of the queue. Delivery is ordered, so every frame sent before it (lost to the
// subscription still being set up, or delivered late) has then been handled, and the queue is
// left empty. Call it while the worker's recorder is closed, or the markers are recorded too.
template <class Item, class Worker, class Publisher>
void SyncWorker(Publisher& publisher, Worker& worker, std::uint32_t& markerId) {
  for (int attempt = 0; attempt < 500; ++attempt) {
    const std::uint32_t id = ++markerId;
    Item marker;
    marker.set_frame_id(id);
    publisher.Send(marker.SerializeAsString());
    bool seen = false;
    WaitFor(
        [&] {
          Item item;
          while (worker.TryDequeue(item)) seen = seen || item.frame_id() == id;
          return seen;
        },
        std::chrono::milliseconds(20));
    if (seen) return;
  }
  FAIL() << "worker never received a marker";
}

}  // namespace appweave::test_support
