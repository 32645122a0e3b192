/*
 * Decodes a recorded frame through the same slot builder MainController offers and copies the
 * resulting poses into the caller's entries. HasObjectData and GetObjectData then read those
 * entries, and ReleaseFrame empties them for reuse.
 */
#include "app/core/RecordedFrameConverter.h"

#include <memory>

#include "app/core/FrameSlot.h"
#include "app/core/MainController.h"
#include "app/foundation/Errors.h"

namespace appweave {

void RecordedFrameConverter::ConvertFrame(const link::ObjsFrame& frame, FrameEntries& entries) {
  entries.Objects.clear();
  entries.Pooled = false;
  FrameSlot slot = MainController::BuildSlot(std::make_shared<const link::ObjsFrame>(frame));
  try {
    for (const PoseRecord& pose : *slot.Poses) {
      // Copies the arrays, so the entries do not depend on the slot once it is released.
      ObjectFrameData data;
      data.Positions.assign(pose.Positions->begin(), pose.Positions->end());
      data.Rotations.assign(pose.Rotations->begin(), pose.Rotations->end());
      data.Value = pose.Pair;
      entries.Objects.push_back(std::move(data));
    }
  } catch (...) {
    // The slot is released on failure too; entries may then hold the objects converted so far.
    slot.Release();
    throw;
  }
  slot.Release();
}

bool RecordedFrameConverter::HasObjectData(const FrameEntries& entries) { return !entries.Objects.empty(); }

ObjectFrameData& RecordedFrameConverter::GetObjectData(FrameEntries& entries) {
  if (entries.Objects.empty()) throw IndexError("The recorded frame holds no tracked object");
  return entries.Objects.front();
}

void RecordedFrameConverter::ReleaseFrame(FrameEntries& entries) {
  entries.Objects.clear();
  entries.Pooled = false;
}

}  // namespace appweave
