// What take capture uses of the main controller: turning one recorded frame into the per-object
// pose entries that pose application takes, and handing pooled buffers back. The main controller
// (the studio controllers library, which builds later) implements IFrameConverter and installs it
// at start-up. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/avatar/seams/SeamRegistry.h"
#include "app/tracking/proto/objs_frame.pb.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

// One tracked object's pose in a frame: a local position and rotation per skeleton bone, and its
// 8-byte per-frame value.
struct ObjectFrameData {
  std::vector<engine::Vector3> Positions;
  std::vector<engine::Quaternion> Rotations;
  engine::Vector2 Value;
};

// The entries of one converted frame. The converter may reuse (pool) the buffers between frames;
// ReleaseFrame gives them back and clears the entries.
struct FrameEntries {
  std::vector<ObjectFrameData> Objects;
  bool Pooled = false;
};

class IFrameConverter {
 public:
  static constexpr const char* kSeamName = "frame converter";
  virtual ~IFrameConverter() = default;
  // Converts frame into entries (replacing what entries held).
  virtual void ConvertFrame(const link::ObjsFrame& frame, FrameEntries& entries) = 0;
  // Whether the frame holds data for a tracked object.
  virtual bool HasObjectData(const FrameEntries& entries) = 0;
  // The first object's data; only called when HasObjectData.
  virtual ObjectFrameData& GetObjectData(FrameEntries& entries) = 0;
  virtual void ReleaseFrame(FrameEntries& entries) = 0;
};

using FrameConverterSeam = SeamRegistry<IFrameConverter>;

}  // namespace appweave
