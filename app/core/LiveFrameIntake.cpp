/*
 * Supplies small per-frame helpers that keep no state of their own; the caller owns the list of
 * times.
 */
#include "app/core/LiveFrameIntake.h"

#include <optional>
#include <utility>

namespace appweave::LiveFrameIntake {
namespace {

constexpr float kRateWindowSeconds = 1.0f;

}  // namespace

std::shared_ptr<const link::ObjsFrame> TakeNewestObjects(ServiceHost& host) {
  ObjsFrameSubscriber* subscriber = host.ObjectFrames();
  std::optional<link::ObjsFrame> frame;
  if (subscriber == nullptr || !subscriber->TryGetLatest(frame)) return nullptr;
  return std::make_shared<const link::ObjsFrame>(std::move(*frame));
}

// With 3.0 and 3.9 stored, now = 4.5 drops 3.0 (4.5 > 4.0) and keeps 3.9; a time exactly one
// second old stays.
void NotePointFrame(std::deque<float>& times, float now) {
  times.push_back(now);
  while (!times.empty() && now > times.front() + kRateWindowSeconds) times.pop_front();
}

bool HoldsObjects(const link::ObjsFrame* frame) { return frame != nullptr && frame->objs_size() > 0; }

}  // namespace appweave::LiveFrameIntake
