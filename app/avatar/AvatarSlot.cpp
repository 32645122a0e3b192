/*
 * Holds an avatar with its clip and poses it at a given clip position. LoadRoutine, BakeRoutine
 * and SetExternal are alternative ways to fill the same fields; mode_ then decides which avatar
 * SampleAndApplyPose, GetRig and GetSourceInfo use. A bake replays the source clip through the
 * model's pose and the external avatar's solver, and records the result as a new clip.
 */
#include "app/avatar/AvatarSlot.h"

#include "app/foundation/CommonExtensionsRotation.h"
#include "app/foundation/Errors.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"

namespace appweave {

using engine::Ref;

engine::IEnumerator AvatarSlot::LoadRoutine(Ref<AvatarModel> model, std::shared_ptr<IRecordedClip> clip,
                                            std::shared_ptr<ITakeRecord> take) {
  mode_ = kModeModel;
  model_ = std::move(model);
  clip_ = clip;
  take_ = std::move(take);
  // The move comes last, because the assignment to clip_ above still needs the pointer.
  readyClip_ = std::move(clip);
  co_return;
}

engine::IEnumerator AvatarSlot::BakeRoutine(Ref<AvatarComponent> external, Ref<AvatarModel> model,
                                            std::shared_ptr<IRecordedClip> clip, std::shared_ptr<ITakeRecord> take) {
  using Clock = std::chrono::steady_clock;
  mode_ = kModeExternal;
  external_ = external;
  model_ = model;
  model->gameObject()->SetActive(false);
  take_ = std::move(take);
  // The stopwatch runs only while the routine works: it restarts after every yield.
  Clock::time_point started = Clock::now();
  const int32_t frames = clip->FrameCount();
  auto baked = AppCoreSeam::Get().CreateRecordedClip();
  baked->Reserve(frames);
  // clip_ refers to the growing clip from here on, while readyClip_ is replaced only after the
  // last frame, so an earlier ready clip stays in place during the bake.
  clip_ = baked;
  SolverHost& host = *external->solverHost;
  host.ResetSolver();
  const auto& bones = external->rig->Bones();
  std::vector<engine::Vector3> positions(bones.size());
  std::vector<engine::Quaternion> rotations(bones.size());
  constexpr SolveSwitches kAllSteps{true, true, true, true};
  for (int32_t i = 0; i < frames; ++i) {
    // The order within a frame matters: pose and pair value are the solver's input, and the
    // external bones hold the result for frame i only after Solve.
    model->pose->WritePose(clip->Positions(i), clip->Rotations(i));
    host.SetPairValue(clip->PairValue(i));
    host.Solve(kAllSteps, nullptr, 1.0f / static_cast<float>(SolverHost::kFrameRate), nullptr, std::nullopt);
    for (size_t b = 0; b < bones.size(); ++b) {
      positions[b] = bones[b]->localPosition();
      rotations[b] = bones[b]->localRotation();
    }
    baked->AppendFrame(clip->FrameId(i), positions, rotations, clip->PairValue(i), clip->Flag(i));
    // The budget is tested after a whole frame, so a single slow frame can overrun 100 ms before
    // the routine yields.
    if (Clock::now() - started > kBakeBudget) {
      co_yield nullptr;
      started = Clock::now();
    }
  }
  readyClip_ = baked;
  // Cleared before the host is asked, so a host that is not ready leaves no flags from an earlier
  // bake.
  flaggedBones_.clear();
  if (host.IsReady()) {
    const std::vector<bool>& flags = host.BoneFlags();
    for (size_t b = 0; b < flags.size(); ++b) {
      if (flags[b]) flaggedBones_.push_back(static_cast<int32_t>(b));
    }
  }
}

void AvatarSlot::SetExternal(Ref<AvatarComponent> external, std::shared_ptr<IRecordedClip> clip,
                             std::shared_ptr<ITakeRecord> take) {
  mode_ = kModeExternal;
  external_ = std::move(external);
  clip_ = clip;
  take_ = std::move(take);
  readyClip_ = std::move(clip);
}

RecordedPoseSample AvatarSlot::SampleAndApplyPose(float position) {
  if ((mode_ != kModeModel && mode_ != kModeExternal) || !clip_) return {};
  const int32_t count = clip_->FrameCount();
  if (count <= 0) return {};
  const CommonExtensions::SplineIndices segment = CommonExtensions::SplineSegment(count, position);
  RecordedPoseSample sample = clip_->SampleSpline(segment);
  if (mode_ == kModeModel) {
    model_->pose->WritePose(sample.positions, sample.rotations);
    if (model_->overlaySource) model_->overlaySource->CopyPoseFrom(model_->pose, false);
  } else {
    external_->rig->ApplyPose(sample.positions, sample.rotations, false);
  }
  return sample;
}

Ref<RestPoseSolver> AvatarSlot::GetRig() const { return mode_ == kModeModel ? model_->rig : external_->rig; }

Ref<AvatarSourceInfo> AvatarSlot::GetSourceInfo() const {
  return mode_ == kModeModel ? model_->sourceInfo : external_->sourceInfo;
}

void AvatarSlot::DestroyAvatars() {
  // Both are tested apart from mode_, since a bake holds the model and the external avatar at
  // once.
  if (model_) engine::Object::Destroy(model_->gameObject());
  if (external_) engine::Object::Destroy(external_->gameObject());
}

}  // namespace appweave
