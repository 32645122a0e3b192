// `AvatarSlot`: plays a recorded clip on one avatar, either directly on an avatar model (mode 1)
// or on an external avatar after baking the clip through that avatar's solver host (mode 2), and
// samples and applies the pose at a clip position. Mode 0: nothing loaded. A later load replaces
// an earlier one. The bake spreads its work over frames: it yields only after more than 100 ms of
// work in one frame. Main thread only (an engine behaviour and its coroutines).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/avatar/AvatarComponent.h"
#include "app/avatar/AvatarModel.h"
#include "app/avatar/AvatarSourceInfo.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/seams/AppCoreSeam.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"

namespace appweave {

class AvatarSlot : public engine::MonoBehaviour {
 public:
  static constexpr int32_t kModeNone = 0;
  static constexpr int32_t kModeModel = 1;
  static constexpr int32_t kModeExternal = 2;
  // Work per frame after which the bake yields.
  static constexpr std::chrono::milliseconds kBakeBudget{100};

  AvatarSlot() = default;
  AvatarSlot(const AvatarSlot&) = delete;
  ~AvatarSlot() override = default;

  // On its first step, without yielding: mode 1 with model, clip and take; the ready clip is clip.
  engine::IEnumerator LoadRoutine(engine::Ref<AvatarModel> model, std::shared_ptr<IRecordedClip> clip,
                                  std::shared_ptr<ITakeRecord> take);
  // Bakes clip onto external: every frame is written to the model's pose, solved once by
  // external's solver host (pair value set, 1/60 s) and recorded from external's rig bones into a
  // new clip. The model's object is deactivated; the caller first binds external's host to the
  // model's rig. At the end the baked clip is ready and, when the host is ready, flaggedBones
  // holds the bones whose solver flag is set.
  engine::IEnumerator BakeRoutine(engine::Ref<AvatarComponent> external, engine::Ref<AvatarModel> model,
                                  std::shared_ptr<IRecordedClip> clip, std::shared_ptr<ITakeRecord> take);
  // Mode 2 with an already baked clip.
  void SetExternal(engine::Ref<AvatarComponent> external, std::shared_ptr<IRecordedClip> clip,
                   std::shared_ptr<ITakeRecord> take);
  // Samples clip at position (0 = first frame, 1 = last) through its spline segment and applies
  // the pose (mode 1: to the model's pose component and its display skeleton; mode 2: to the
  // external rig, unmirrored). Mode 0, or a clip without frames, gives an empty sample and
  // changes nothing.
  RecordedPoseSample SampleAndApplyPose(float position);
  // Mode 1: the model's; otherwise the external avatar's.
  engine::Ref<RestPoseSolver> GetRig() const;
  engine::Ref<AvatarSourceInfo> GetSourceInfo() const;
  // Destroys the model's and the external avatar's objects when present.
  void DestroyAvatars();

  const engine::Ref<AvatarModel>& model() const { return model_; }
  const engine::Ref<AvatarComponent>& external() const { return external_; }
  const std::shared_ptr<IRecordedClip>& clip() const { return clip_; }
  void SetClip(std::shared_ptr<IRecordedClip> clip) { clip_ = std::move(clip); }
  const std::shared_ptr<ITakeRecord>& take() const { return take_; }
  void SetTake(std::shared_ptr<ITakeRecord> take) { take_ = std::move(take); }
  const std::shared_ptr<IRecordedClip>& readyClip() const { return readyClip_; }
  void SetReadyClip(std::shared_ptr<IRecordedClip> clip) { readyClip_ = std::move(clip); }
  int32_t mode() const { return mode_; }
  void SetMode(int32_t mode) { mode_ = mode; }
  const std::vector<int32_t>& flaggedBones() const { return flaggedBones_; }

 private:
  engine::Ref<AvatarModel> model_;
  engine::Ref<AvatarComponent> external_;
  std::shared_ptr<IRecordedClip> clip_;
  std::shared_ptr<ITakeRecord> take_;
  std::vector<int32_t> flaggedBones_;
  std::shared_ptr<IRecordedClip> readyClip_;
  int32_t mode_ = kModeNone;
};

}  // namespace appweave
