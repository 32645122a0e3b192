#include "platform/rokoko/RokokoFrameReceiver.h"

#include <utility>

namespace rokoko {

void RokokoFrameReceiver::Initialize() { initialized_.store(true); }

void RokokoFrameReceiver::StartReceiving() { receiving_.store(true); }

void RokokoFrameReceiver::StopReceiving() {
  receiving_.store(false);
  std::lock_guard<std::mutex> lock(callbackLock_);
  callback_ = nullptr;
}

void RokokoFrameReceiver::SetFrameCallback(FrameCallback callback) {
  std::lock_guard<std::mutex> lock(callbackLock_);
  callback_ = std::move(callback);
}

void RokokoFrameReceiver::Deliver(const std::shared_ptr<RkvFrame>& frame) {
  if (!receiving_.load()) return;
  // The callback runs under the lock so that StopReceiving returns only once no delivery is
  // still inside it.
  std::lock_guard<std::mutex> lock(callbackLock_);
  if (callback_) callback_(frame);
}

}  // namespace rokoko
