// Socket side of a stream subscriber: one ZeroMQ SUB socket on its own worker thread, which
// receives every frame, records its bytes into the stream's packet store before anything else
// happens to them, and hands the frame to the typed layer (SubscriberWorker<T>) for parsing.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include "app/foundation/PacketStoreWriter.h"
#include "app/tracking/LinkConstants.h"

namespace zmq {
class context_t;
}

namespace appweave {

// What a worker needs besides its endpoint. The context is shared by every socket of the
// process; StoreFolder is the folder of the packet store (the engine's temporary folder in the
// application); OwnerAlive returns false once the owning engine object is destroyed (empty:
// never); MaxFrameBytes is the largest frame the socket accepts over a network transport (ZeroMQ
// drops a connection that sends a larger one; the next Start connects afresh).
struct SubscriberWorkerOptions {
  std::shared_ptr<zmq::context_t> Context;
  std::filesystem::path StoreFolder;
  std::function<bool()> OwnerAlive;
  std::int64_t MaxFrameBytes = link_constants::kMaxLinkFrameBytes;
};

class SubscriberWorkerBase {
 public:
  SubscriberWorkerBase(std::string endpoint, std::string typeName,
                       SubscriberWorkerOptions options);
  virtual ~SubscriberWorkerBase();
  SubscriberWorkerBase(const SubscriberWorkerBase&) = delete;
  SubscriberWorkerBase& operator=(const SubscriberWorkerBase&) = delete;

  // Starts the worker thread when none is alive; otherwise does nothing. Main thread.
  void Start();
  // Clears the running flag and joins the thread (which closes its socket itself, so a socket is
  // never closed under its reader). Does nothing when not running. Main thread.
  void Stop();

  // True while a worker thread exists and has not ended.
  bool IsThreadAlive() const;

  const std::string& Endpoint() const { return endpoint_; }
  const std::string& TypeName() const { return typeName_; }
  const std::string& ReceivedCounterKey() const { return receivedKey_; }
  const std::string& DroppedCounterKey() const { return droppedKey_; }
  // The stream's packet store, created closed; the application core opens and closes it around
  // a take.
  PacketStoreWriter& Recorder() { return *recorder_; }

 protected:
  // True when a readiness event should receive every pending frame and parse only the newest.
  virtual bool ShouldDrainToLatest() const { return false; }
  // Parses one frame and queues the item; throws on a parse failure. Worker thread.
  virtual void ParseAndEnqueue(std::span<const std::uint8_t> bytes) = 0;

 private:
  void ThreadLoop();
  void RecordRaw(std::span<const std::uint8_t> bytes);

  std::string endpoint_;
  std::string typeName_;
  std::string receivedKey_;
  std::string droppedKey_;
  SubscriberWorkerOptions options_;
  std::unique_ptr<PacketStoreWriter> recorder_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> threadDone_{true};
};

}  // namespace appweave
