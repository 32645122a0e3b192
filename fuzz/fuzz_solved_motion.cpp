// Entry point for the studio's solved-motion decoding: the input is parsed as an ObjsFrame and
// turned into a frame slot. Every flagged entry whose motion is exactly 989 floats becomes one
// pose (55 positions, 55 rotations, 54 offsets) and every other flagged entry is dropped; the
// pooled arrays all go back when the slot is released.
#include <cstdint>

#include "app/core/FrameSlot.h"
#include "app/core/MainController.h"
#include "app/foundation/ArrayPools.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto frame = std::make_shared<appweave::link::ObjsFrame>();
  if (!frame->ParseFromArray(data, static_cast<int>(size))) return 0;
  std::size_t expected = 0;
  for (const auto& entry : frame->objs()) {
    if (entry.has_motion() && entry.motion().size() == 989 * sizeof(float)) ++expected;
  }
  const std::size_t pooled = appweave::ArrayPools::PooledArrays().size();
  appweave::FrameSlot slot = appweave::MainController::BuildSlot(frame);
  Require(slot.Poses != nullptr && slot.Poses->size() == expected, "pose count differs");
  for (const appweave::PoseRecord& pose : *slot.Poses) {
    Require(pose.Positions->size() == 55 && pose.Rotations->size() == 55 && pose.BoneOffsets->size() == 54,
            "pose arrays have the wrong length");
  }
  slot.Release();
  Require(appweave::ArrayPools::PooledArrays().size() >= pooled, "pooled arrays were lost");
  return 0;
}
