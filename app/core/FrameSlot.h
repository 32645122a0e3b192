// `FrameSlot`: the newest object frame filed under one tracking state, with the decoded pose of
// each of its flagged objects and the engine time it was taken from the intake queue. A slot is a
// value; its pose list is shared by its copies, so releasing one copy releases them all (and a
// second release finds nothing to return). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/core/PoseRecord.h"
#include "app/tracking/MessageEquality.h"
#include "app/tracking/proto/objs_frame.pb.h"

namespace appweave {

struct FrameSlot {
  std::shared_ptr<const link::ObjsFrame> Frame;
  // One pose per flagged object of Frame, in frame order; null while the slot is empty.
  std::shared_ptr<std::vector<PoseRecord>> Poses;
  float ArrivalTime = 0.0f;

  // The state of Frame's first object; 0 without a frame or objects.
  std::int32_t GetFirstObjectState() const;
  // Whether any object of Frame is flagged (field 5); false without a frame.
  bool HasFlaggedObject() const;
  // Whether a decoded pose is there to take (the callers of FirstPose require one: a flagged
  // object whose motion could not be decoded has none).
  bool HasPose() const { return Poses != nullptr && !Poses->empty(); }
  // A copy of the first pose record. Throws std::out_of_range when there is none.
  PoseRecord FirstPose() const;
  // Releases every pose record in order, then drops Poses and Frame.
  void Release();
};

}  // namespace appweave
