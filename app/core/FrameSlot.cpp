#include "app/core/FrameSlot.h"

#include <stdexcept>

namespace appweave {

std::int32_t FrameSlot::GetFirstObjectState() const {
  if (!Frame || Frame->objs_size() == 0) return 0;
  return static_cast<std::int32_t>(Frame->objs(0).state());
}

bool FrameSlot::HasFlaggedObject() const {
  if (!Frame) return false;
  for (const link::ObjEntry& entry : Frame->objs()) {
    if (entry.has_motion()) return true;
  }
  return false;
}

PoseRecord FrameSlot::FirstPose() const {
  if (!Poses || Poses->empty()) throw std::out_of_range("FrameSlot: the slot holds no decoded pose");
  return Poses->front();
}

void FrameSlot::Release() {
  if (Poses) {
    for (PoseRecord& pose : *Poses) pose.Release();
    // Copies of this slot share the list: they must not find released records in it.
    Poses->clear();
  }
  Poses = nullptr;
  Frame = nullptr;
}

}  // namespace appweave
