/*
 * Replays a list of frames into a receiver on a single background thread.
 */
#include "platform/rokoko/RokokoFrameFeeder.h"

#include <utility>

namespace rokoko {

void RokokoFrameFeeder::Feed(RokokoFrameReceiver& receiver, std::vector<std::shared_ptr<RkvFrame>> frames) {
  // Assigning over a joinable thread would terminate the program.
  Join();
  // The receiver is captured by reference and must outlive the run.
  thread_ = std::thread([&receiver, frames = std::move(frames)] {
    for (const auto& frame : frames) receiver.Deliver(frame);
  });
}

void RokokoFrameFeeder::Join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace rokoko
