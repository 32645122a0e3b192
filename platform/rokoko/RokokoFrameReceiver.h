// The live-studio plugin's frame receiver: configured with a port and two switches, initialised,
// started, and stopped; every frame it receives goes to the registered callback on the thread that
// delivered it. Frames come from a feeder (RokokoFrameFeeder in tests, the network in a studio
// with the plugin); a stopped receiver drops them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/rokoko/RkvFrame.h"

namespace rokoko {

class RokokoFrameReceiver {
 public:
  using FrameCallback = std::function<void(const std::shared_ptr<RkvFrame>&)>;

  std::int32_t Port = 0;
  bool SwitchA = false;
  bool SwitchB = false;

  void Initialize();
  void StartReceiving();
  void StopReceiving();
  void SetFrameCallback(FrameCallback callback);
  bool IsInitialized() const { return initialized_.load(); }
  bool IsReceiving() const { return receiving_.load(); }

  // Hands one received frame to the callback (any thread); ignored unless receiving.
  void Deliver(const std::shared_ptr<RkvFrame>& frame);

 private:
  std::atomic<bool> initialized_{false};
  std::atomic<bool> receiving_{false};
  std::mutex callbackLock_;
  FrameCallback callback_;
};

}  // namespace rokoko
