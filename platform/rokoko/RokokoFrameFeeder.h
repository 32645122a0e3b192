// Delivers frames to a receiver from a thread of its own, as the plugin's network thread would.
// For tests and demonstrations without the live studio.
#pragma once

#include <memory>
#include <thread>
#include <vector>

#include "platform/rokoko/RokokoFrameReceiver.h"

namespace rokoko {

class RokokoFrameFeeder {
 public:
  RokokoFrameFeeder() = default;
  ~RokokoFrameFeeder() { Join(); }
  RokokoFrameFeeder(const RokokoFrameFeeder&) = delete;
  RokokoFrameFeeder& operator=(const RokokoFrameFeeder&) = delete;

  // Starts delivering the frames in order on a new thread (after any earlier run has ended).
  void Feed(RokokoFrameReceiver& receiver, std::vector<std::shared_ptr<RkvFrame>> frames);
  // Waits for the current run to end.
  void Join();

 private:
  std::thread thread_;
};

}  // namespace rokoko
