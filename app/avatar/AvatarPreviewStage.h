// `AvatarPreviewStage`: renders a small stage of preview avatars into its camera's texture and
// shows what the value sliders of the selected take details do to a body, in one of two views
// chosen by the browser pages' preview mode:
// - IK view (mode 1): two preview models posed through the avatar IK solve, the first with full
//   weights once at start-up, the second with weights 1 - w[k] from the selected take details'
//   values, solved again whenever those change;
// - blend view (mode 2): a reference and an adjusted avatar side by side, each with a dashed ring
//   at its hips; the adjusted avatar's arms blend between two built-in arm poses by the first
//   value of the preview record, and its ring's radii follow the same value, refreshed 0.1 s
//   after the first of a burst of changes.
// Any other mode hides the camera. Every model, skeleton component, ring, group and the camera
// are scene objects wired to the fields. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "app/avatar/DashedEllipse.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/SkeletonPose.h"
#include "app/avatar/SkeletonRig.h"
#include "app/avatar/seams/AppCoreSeam.h"
#include "app/avatar/seams/BrowserPagesSeam.h"
#include "app/avatar/seams/IkRigSeam.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/RenderTexture.h"

namespace appweave {

class AvatarPreviewStage : public engine::MonoBehaviour {
 public:
  using Weights = std::tuple<float, float, float, float>;

  static constexpr float kNeutralBand = 0.06f;
  static constexpr float kSideRatio = 0.78215533f;
  static constexpr float kRingRefreshDelay = 0.1f;  // seconds

  AvatarPreviewStage();
  AvatarPreviewStage(const AvatarPreviewStage&) = delete;
  ~AvatarPreviewStage() override = default;

  // Local rotation per skeleton bone shown at value 0 and at value -1.
  std::array<engine::Quaternion, 55> poseAtZero;
  std::array<engine::Quaternion, 55> poseAtMinusOne;

  // Scene references.
  std::shared_ptr<IBrowserPages> modeSource;
  engine::Ref<engine::Camera> previewCamera;
  engine::Ref<engine::Transform> offsetTarget;
  engine::Ref<engine::GameObject> ikViewGroup;
  engine::Ref<SkeletonPose> ikSkeletonA;
  engine::Ref<SkeletonRig> ikRigA;
  engine::Ref<SkeletonPose> ikSkeletonB;
  engine::Ref<SkeletonRig> ikRigB;
  engine::Ref<engine::GameObject> blendViewGroup;
  engine::Ref<SkeletonPose> referenceSkeleton;
  engine::Ref<SkeletonRig> referenceRig;
  engine::Ref<SkeletonPose> adjustedSkeleton;
  engine::Ref<SkeletonRig> adjustedRig;
  std::vector<engine::Quaternion> baseRotations;  // at least one per blend-view skeleton bone
  float ringMinRadiusX = 0.0f;
  float ringMinRadiusZ = 0.0f;
  float ringMaxRadiusX = 0.0f;
  float ringMaxRadiusZ = 0.0f;
  engine::Ref<DashedEllipse> referenceRing;
  engine::Ref<DashedEllipse> adjustedRing;

  engine::Ref<engine::RenderTexture> GetPreviewTexture() const;
  int32_t GetMode() const;
  // (w[0] ... w[3]) of the selected take details of the current workspace, or four NaN without a
  // selection or with fewer than four values. No current workspace throws InvalidOperationError.
  static Weights ReadSelectedWeights();
  void OnWeightsChanged(const Weights& ignored);
  void OnModeChanged(int32_t mode);
  static void AddBone(std::vector<engine::Matrix4x4>& restList, std::vector<engine::Ref<engine::Transform>>& boneList,
                      const engine::Ref<engine::Transform>& bone);
  // Every bone j of skeleton: w = wMatch when its name holds the side marker, else wOther;
  // d = to[j] × from[j]⁻¹ as (θ, axis); local rotation = AngleAxis(w θ, axis) × from[j]; then the
  // rig copies the pose.
  static void BlendPose(const engine::Ref<SkeletonPose>& skeleton, const engine::Ref<SkeletonRig>& rig,
                        std::span<const engine::Quaternion> from, std::span<const engine::Quaternion> to, float wMatch,
                        float wOther);
  static std::pair<float, float> SideRatios() { return {kSideRatio, 1.0f}; }

  const engine::Ref<RestPoseSolver>& restSolverA() const { return restSolverA_; }
  const engine::Ref<RestPoseSolver>& restSolverB() const { return restSolverB_; }
  const std::vector<engine::Ref<engine::Transform>>& bonesA() const { return bonesA_; }
  const std::vector<engine::Ref<engine::Transform>>& bonesB() const { return bonesB_; }
  bool ringRefreshPending() const { return ringRefreshPending_; }
  float ringRefreshCountdown() const { return ringRefreshCountdown_; }
  float lastValueA() const { return lastValueA_; }
  float lastValueB() const { return lastValueB_; }

  void Start() override;
  void Update() override;

 private:
  void Repose();
  void RefreshRings();
  void SolveInto(const std::vector<engine::Matrix4x4>& restLocals, const std::vector<engine::Ref<engine::Transform>>& bones,
                 const std::array<float, 4>& weights);

  std::shared_ptr<IIkRig> ikRig_;
  engine::Ref<RestPoseSolver> restSolverA_;
  engine::Ref<RestPoseSolver> restSolverB_;
  std::vector<engine::Matrix4x4> ikOutput_;
  std::vector<engine::Matrix4x4> restLocalsA_;
  std::vector<engine::Ref<engine::Transform>> bonesA_;
  std::vector<engine::Matrix4x4> restLocalsB_;
  std::vector<engine::Ref<engine::Transform>> bonesB_;
  bool ringRefreshPending_ = false;
  bool reposeRequested_ = false;
  float ringRefreshCountdown_ = 0.0f;
  float lastValueA_ = 0.0f;
  float lastValueB_ = 0.0f;
};

}  // namespace appweave
