// `RecordedFrameConverter`: turns a recorded object frame into the per-object poses that take
// capture applies: the solved motion of every flagged object, decoded as the studio decodes live
// frames. It keeps no state, so the studio and the take review convert frames alike; the review
// installs one when no studio is running to load its takes. Main thread only.
#pragma once

#include "app/core/seams/FrameConverterSeam.h"

namespace appweave {

class RecordedFrameConverter final : public IFrameConverter {
 public:
  void ConvertFrame(const link::ObjsFrame& frame, FrameEntries& entries) override;
  bool HasObjectData(const FrameEntries& entries) override;
  // Throws IndexError when the frame holds no tracked object.
  ObjectFrameData& GetObjectData(FrameEntries& entries) override;
  void ReleaseFrame(FrameEntries& entries) override;
};

}  // namespace appweave
