#include "app/tracking/SubscriberWorkerBase.h"

#include <cerrno>
#include <chrono>
#include <exception>
#include <zmq.hpp>

#include "app/tracking/LinkConstants.h"
#include "app/tracking/RuntimeStats.h"
#include "platform/engine/base/Debug.h"

namespace appweave {
namespace {

constexpr const char* kReceivedPrefix = "link.received.";
constexpr const char* kDroppedSuffix = ".dropped";
constexpr std::chrono::milliseconds kStopCheck{10};

std::span<const std::uint8_t> Bytes(const zmq::message_t& message) {
  return {static_cast<const std::uint8_t*>(message.data()), message.size()};
}

}  // namespace

SubscriberWorkerBase::SubscriberWorkerBase(std::string endpoint, std::string typeName,
                                           SubscriberWorkerOptions options)
    : endpoint_(std::move(endpoint)),
      typeName_(std::move(typeName)),
      receivedKey_(kReceivedPrefix + typeName_),
      droppedKey_(receivedKey_ + kDroppedSuffix),
      options_(std::move(options)) {
  recorder_ = std::make_unique<PacketStoreWriter>(
      (options_.StoreFolder / (typeName_ + std::string(link_constants::kPacketStoreSuffix)))
          .string());
}

SubscriberWorkerBase::~SubscriberWorkerBase() {
  // Subclasses stop the thread in their own destructors (the thread calls their overrides);
  // this is the last guard for a base that was never fully built.
  running_.store(false);
  if (thread_.joinable()) thread_.join();
}

void SubscriberWorkerBase::Start() {
  if (thread_.joinable() && !threadDone_.load()) return;
  if (thread_.joinable()) thread_.join();  // an ended thread (owner destroyed) is reaped
  running_.store(true);
  threadDone_.store(false);
  thread_ = std::thread([this] { ThreadLoop(); });
}

void SubscriberWorkerBase::Stop() {
  if (!running_.load() && !thread_.joinable()) return;
  running_.store(false);
  if (thread_.joinable()) thread_.join();
}

bool SubscriberWorkerBase::IsThreadAlive() const {
  return thread_.joinable() && !threadDone_.load();
}

void SubscriberWorkerBase::RecordRaw(std::span<const std::uint8_t> bytes) {
  RuntimeStats::IncrementCounter(receivedKey_);
  recorder_->WriteRecord(bytes);
}

void SubscriberWorkerBase::ThreadLoop() {
  try {
    zmq::socket_t socket(*options_.Context, zmq::socket_type::sub);
    socket.set(zmq::sockopt::rcvhwm, link_constants::kReceiveHighWaterMark);
    socket.set(zmq::sockopt::linger, 0);
    socket.set(zmq::sockopt::maxmsgsize, options_.MaxFrameBytes);
    socket.connect(endpoint_);
    socket.set(zmq::sockopt::subscribe, "");
    while (running_.load() && (!options_.OwnerAlive || options_.OwnerAlive())) {
      zmq::pollitem_t item{socket.handle(), 0, ZMQ_POLLIN, 0};
      try {
        zmq::poll(&item, 1, kStopCheck);
      } catch (const zmq::error_t& error) {
        // A signal handled anywhere in the process may interrupt the wait; that is no failure.
        if (error.num() != EINTR) throw;
        continue;
      }
      if ((item.revents & ZMQ_POLLIN) == 0) continue;
      // One readiness event: record every frame taken, parse only the current one.
      try {
        zmq::message_t current;
        if (!socket.recv(current, zmq::recv_flags::dontwait)) continue;
        RecordRaw(Bytes(current));
        if (ShouldDrainToLatest()) {
          zmq::message_t next;
          while (socket.recv(next, zmq::recv_flags::dontwait)) {
            current.swap(next);
            RecordRaw(Bytes(current));
          }
        }
        ParseAndEnqueue(Bytes(current));
      } catch (const zmq::error_t&) {
        throw;
      } catch (const std::exception& error) {
        engine::Debug::LogError("Failed to handle " + typeName_ + " frame: " + error.what());
      }
    }
  } catch (const std::exception& error) {
    // A malformed endpoint or a terminated context ends this thread only.
    engine::Debug::LogError("Subscriber " + typeName_ + " on " + endpoint_ + " stopped: " +
                       error.what());
  }
  threadDone_.store(true);
}

}  // namespace appweave
