/*
 * Drives two preview views from the selected take details. Start builds the IK data, poses the
 * first IK model and the blend skeletons, then starts two watchers, whose callbacks solve the
 * second IK model again and switch the view. Update polls the preview record, reposes the adjusted
 * avatar at once when its first value changes, and delays the ring radii through a countdown.
 * OnModeChanged, Update and Repose share lastValueA_, reposeRequested_ and the ring fields.
 */
#include "app/avatar/AvatarPreviewStage.h"

#include <cmath>
#include <limits>
#include <unordered_map>

#include "app/avatar/AvatarLiterals.h"
#include "app/foundation/Errors.h"
#include "app/foundation/MatrixUtil.h"
#include "app/foundation/TransformUtil.h"
#include "app/foundation/ValueWatch.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

namespace lit = AvatarLiterals;
using engine::Quaternion;
using engine::Ref;
using engine::Transform;

namespace {

constexpr size_t kHips = 1;

std::shared_ptr<ITakeDetails> SelectedTakeDetails() {
  IWorkspace* workspace = AppCoreSeam::Get().CurrentWorkspace();
  if (workspace == nullptr) throw InvalidOperationError("avatar preview: there is no current workspace");
  for (const auto& details : workspace->TakeDetailsList()) {
    if (details && details->IsSelected()) return details;
  }
  return nullptr;
}

float Lerp(float p, float q, float t) { return p + (q - p) * t; }

}  // namespace

AvatarPreviewStage::AvatarPreviewStage() {
  // Bones left at identity in both arrays do not turn between the two poses. Entries 12 and 31 are
  // set only in poseAtZero, so these bones turn towards identity as the value nears -1.
  poseAtZero.fill(Quaternion::identity);
  poseAtMinusOne.fill(Quaternion::identity);
  poseAtZero[10] = {0.28497231f, -0.53693211f, -0.14178979f, 0.78127491f};
  poseAtMinusOne[10] = {0.44040799f, -0.52299821f, -0.23811001f, 0.68979532f};
  poseAtZero[11] = {0.0f, -0.45069259f, 0.0f, 0.89267927f};
  poseAtMinusOne[11] = {0.0f, -0.58608961f, 0.0f, 0.81024629f};
  poseAtZero[12] = {-0.112969f, -0.19779301f, -0.16399071f, 0.95980358f};
  poseAtZero[29] = {0.15158691f, 0.30292669f, 0.31947961f, 0.88498002f};
  poseAtMinusOne[29] = {0.35067329f, 0.293293f, 0.41178519f, 0.78831488f};
  poseAtZero[30] = {0.0f, 0.68550217f, 0.0f, 0.72807062f};
  poseAtMinusOne[30] = {0.0f, 0.80747539f, 0.0f, 0.58990133f};
  poseAtZero[31] = {-0.1928149f, 0.1498709f, 0.1369426f, 0.96000409f};
}

Ref<engine::RenderTexture> AvatarPreviewStage::GetPreviewTexture() const { return previewCamera->targetTexture(); }

int32_t AvatarPreviewStage::GetMode() const { return modeSource->PreviewMode(); }

AvatarPreviewStage::Weights AvatarPreviewStage::ReadSelectedWeights() {
  const auto details = SelectedTakeDetails();
  if (details && details->Values().size() >= 4) {
    const auto w = details->Values();
    return {w[0], w[1], w[2], w[3]};
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  return {nan, nan, nan, nan};
}

void AvatarPreviewStage::AddBone(std::vector<engine::Matrix4x4>& restList, std::vector<Ref<Transform>>& boneList,
                                 const Ref<Transform>& bone) {
  restList.push_back(TransformUtil::LocalTrsMatrix(bone, true));
  boneList.push_back(bone);
}

void AvatarPreviewStage::SolveInto(const std::vector<engine::Matrix4x4>& restLocals, const std::vector<Ref<Transform>>& bones,
                                   const std::array<float, 4>& weights) {
  // Both models share ikOutput_, so each result is copied to the bones right after its solve.
  // Index j must mean the same bone in restLocals and bones, which AddBone ensures by growing both
  // lists together.
  ikRig_->SolveAvatar(restLocals, ikOutput_, weights);
  for (size_t j = 0; j < bones.size() && j < ikOutput_.size(); ++j) {
    bones[j]->SetLocalPositionAndRotation(MatrixUtil::GetTranslation(ikOutput_[j]), ikOutput_[j].rotation());
  }
}

void AvatarPreviewStage::Start() {
  previewCamera->SetEventMask(0);
  const std::string_view rootName = lit::kPreviewBoneNames[0];
  restSolverA_ = ikSkeletonA->transform()->parent()->gameObject()->AddComponent<RestPoseSolver>();
  restSolverA_->ComputeRestPose(rootName);
  restSolverB_ = ikSkeletonB->transform()->parent()->gameObject()->AddComponent<RestPoseSolver>();
  restSolverB_->ComputeRestPose(rootName);

  std::unordered_map<std::string, size_t> indexOf;
  const auto& names = restSolverA_->BoneNames();
  for (size_t i = 0; i < names.size(); ++i) {
    if (!indexOf.emplace(names[i], i).second) throw InvalidDataError("avatar preview: bone name '" + names[i] + "' repeats");
  }
  std::vector<size_t> positions;
  for (std::string_view name : lit::kPreviewBoneNames) {
    const auto it = indexOf.find(std::string(name));
    if (it == indexOf.end()) throw InvalidDataError("avatar preview: the model has no bone '" + std::string(name) + "'");
    positions.push_back(it->second);
    AddBone(restLocalsA_, bonesA_, restSolverA_->Bones()[it->second]);
  }
  // Positions found by name in the first model are reused for the second, so both need the same
  // bone order; at() throws when the second has too few bones.
  for (size_t position : positions) AddBone(restLocalsB_, bonesB_, restSolverB_->Bones().at(position));

  ikRig_ = IkRigSeam::Get().CreateIkRig(Ref<engine::GameObject>());
  SolveInto(restLocalsA_, bonesA_, {1.0f, 1.0f, 1.0f, 1.0f});
  ikRigA->CopyPoseFrom(ikSkeletonA, false);
  TransformUtil::Hide(previewCamera);
  for (const auto& [skeleton, rig] : {std::pair{referenceSkeleton, referenceRig}, std::pair{adjustedSkeleton, adjustedRig}}) {
    const auto bones = skeleton->Bones();
    for (size_t k = 0; k < bones.size(); ++k) bones[k].Transform()->SetLocalRotation(baseRotations.at(k));
    rig->CopyPoseFrom(skeleton, false);
  }
  // The watchers start last because their callbacks use ikRig_ and the second model's lists filled
  // above.
  StartCoroutine(ValueWatch::Observe([] { return ReadSelectedWeights(); }, [this](const Weights& w) { OnWeightsChanged(w); }));
  StartCoroutine(ValueWatch::Observe([this] { return GetMode(); }, [this](int32_t mode) { OnModeChanged(mode); }));
}

void AvatarPreviewStage::OnWeightsChanged(const Weights&) {
  const auto details = SelectedTakeDetails();
  if (!details || details->Values().size() < 4) return;
  const auto w = details->Values();
  engine::Vector3 offset = offsetTarget->localPosition();
  // The target moves from z = 0.1 at w[1] = 0 to z = 0 at w[1] = 1; w[1] = 0.25 gives 0.075.
  offset.z = 0.1f - 0.1f * w[1];
  offsetTarget->SetLocalPosition(offset);
  SolveInto(restLocalsB_, bonesB_, {1.0f - w[0], 1.0f - w[1], 1.0f - w[2], 1.0f - w[3]});
  ikRigB->CopyPoseFrom(ikSkeletonB, false);
}

void AvatarPreviewStage::OnModeChanged(int32_t mode) {
  // Hiding first means that an early exit below, by return or throw, leaves the camera hidden.
  TransformUtil::Hide(previewCamera);
  const auto details = SelectedTakeDetails();
  if (!details) return;
  if (mode == PreviewMode::BlendView) {
    const IkRigOptions* record = details->PreviewRecord();
    if (record == nullptr) throw InvalidOperationError("avatar preview: the blend view needs the preview record");
    TransformUtil::Show(previewCamera);
    ikViewGroup->SetActive(false);
    blendViewGroup->SetActive(true);
    // The countdown is not restarted here: once it has run below zero while idle, the next Update
    // refreshes the rings. Storing both values keeps that Update from seeing a change, so
    // reposeRequested_ has to ask for the pose.
    ringRefreshPending_ = true;
    lastValueA_ = record->first;
    lastValueB_ = record->second;
    reposeRequested_ = true;
  } else if (mode == PreviewMode::IkView) {
    TransformUtil::Show(previewCamera);
    ikViewGroup->SetActive(true);
    blendViewGroup->SetActive(false);
  } else {
    ikViewGroup->SetActive(false);
    blendViewGroup->SetActive(false);
  }
}

void AvatarPreviewStage::BlendPose(const Ref<SkeletonPose>& skeleton, const Ref<SkeletonRig>& rig,
                                   std::span<const Quaternion> from, std::span<const Quaternion> to, float wMatch,
                                   float wOther) {
  const auto bones = skeleton->Bones();
  for (size_t j = 0; j < bones.size(); ++j) {
    const float w = bones[j].Name().find(lit::kPreviewSideMarker) != std::string::npos ? wMatch : wOther;
    // d turns from[j] into to[j]. Scaling its angle gives from at w = 0, to at w = 1 and a turn
    // beyond to above 1. Both spans need an entry for each bone.
    const Quaternion d = to[j] * Quaternion::Inverse(from[j]);
    float angle = 0.0f;
    engine::Vector3 axis;
    d.ToAngleAxis(angle, axis);
    bones[j].Transform()->SetLocalRotation(Quaternion::AngleAxis(w * angle, axis) * from[j]);
  }
  rig->CopyPoseFrom(skeleton, false);
}

void AvatarPreviewStage::Repose() {
  const auto& refHips = referenceSkeleton->Bones()[kHips].Transform();
  referenceRing->transform()->SetPositionAndRotation(refHips->position(), refHips->rotation());
  referenceRing->SetHighlighted(false);
  const float c = lastValueA_;
  // Values inside the band, such as 0.05, show the plain zero pose: equal from and to give no
  // turn.
  if (std::fabs(c) < kNeutralBand) {
    adjustedRing->SetHighlighted(false);
    BlendPose(adjustedSkeleton, adjustedRig, poseAtZero, poseAtZero, 0.0f, 0.0f);
  } else {
    // Drops the rest of the delay for a ring that is still inactive, so a pending refresh can run
    // later in the same Update.
    if (!adjustedRing->gameObject()->activeSelf()) ringRefreshCountdown_ = 0.0f;
    adjustedRing->SetHighlighted(true);
    if (c > 0.0f) {
      // Positive values carry the turn from the -1 pose on past the zero pose: c = 0.5 gives the
      // weights 1.5 and 1 + 0.782 * 0.5 = 1.391.
      BlendPose(adjustedSkeleton, adjustedRig, poseAtMinusOne, poseAtZero, 1.0f + c, 1.0f + kSideRatio * c);
    } else {
      // Negative values turn from the zero pose towards the -1 pose: c = -0.5 gives the weights
      // 0.5 and about 0.391.
      BlendPose(adjustedSkeleton, adjustedRig, poseAtZero, poseAtMinusOne, -c, -kSideRatio * c);
    }
  }
  const auto& adjustedHips = adjustedSkeleton->Bones()[kHips].Transform();
  adjustedRing->transform()->SetPositionAndRotation(adjustedHips->position(), adjustedHips->rotation());
  BlendPose(referenceSkeleton, referenceRig, poseAtZero, poseAtZero, 0.0f, 0.0f);
}

void AvatarPreviewStage::RefreshRings() {
  // Maps -1..1 to 0..1. The z radius swings less around the middle: value 1 gives t = 1 for x but
  // 0.5 + 0.782 * 0.5 = 0.891 for z. At value 0 both rings get equal radii.
  const float t = (lastValueA_ + 1.0f) / 2.0f;
  adjustedRing->SetRadii(Lerp(ringMinRadiusX, ringMaxRadiusX, t),
                         Lerp(ringMinRadiusZ, ringMaxRadiusZ, 0.5f + kSideRatio * (t - 0.5f)));
  referenceRing->SetRadii(Lerp(ringMinRadiusX, ringMaxRadiusX, 0.5f), Lerp(ringMinRadiusZ, ringMaxRadiusZ, 0.5f));
}

void AvatarPreviewStage::Update() {
  const auto details = SelectedTakeDetails();
  if (!details || details->PreviewRecord() == nullptr) return;
  const float a = details->PreviewRecord()->first;
  const float b = details->PreviewRecord()->second;
  if (!(b == lastValueB_)) {
    lastValueB_ = b;
    // Only the first change of a burst sets the countdown; otherwise steady dragging would
    // postpone the refresh for as long as it lasts.
    if (!ringRefreshPending_) ringRefreshCountdown_ = kRingRefreshDelay;
    ringRefreshPending_ = true;
    reposeRequested_ = true;
  }
  if (!(a == lastValueA_)) {
    lastValueA_ = a;
    if (!ringRefreshPending_) ringRefreshCountdown_ = kRingRefreshDelay;
    ringRefreshPending_ = true;
    // This Repose also covers an outstanding request, so one Update reposes at most once.
    reposeRequested_ = false;
    Repose();
  } else if (reposeRequested_) {
    reposeRequested_ = false;
    Repose();
  }
  ringRefreshCountdown_ -= engine::Time::deltaTime();
  if (ringRefreshPending_ && ringRefreshCountdown_ < 0.0f) {
    ringRefreshPending_ = false;
    RefreshRings();
  }
}

}  // namespace appweave
