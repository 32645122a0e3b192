// `StudioViewportCamera`: one 3D view of the studio. It builds a character for the view far from
// the world origin on the slot's own render layer, renders it (and optional extra scene objects)
// with an orbit camera into a render texture shown as the view element's inline background, and
// takes the pointer: orbit with the secondary button, pan with the middle one, wheel zoom, bone
// picking with the primary button (slot 0 only: markers, bone lines and the bone label), hover
// picking, marker highlights and a short focus move to a bone. The texture has twice the element's
// pixels (at most 2048 on the longer side); the zoom survives a resize. It is the studio's
// `ViewportCamera` (bones are its objects) and the overlays' `IViewportCamera` (line width).
//
// Lifetime: created and set up by the studio's opening, disposed by its close. Callbacks on the
// element are unregistered by Dispose; the drag routine and focus moves hold the view weakly and
// end once it is disposed or gone. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/avatar/AvatarComponent.h"
#include "app/avatar/AvatarDescriptor.h"
#include "app/ui/studio/seams/ViewportCamera.h"
#include "app/viewport/overlays/TransformMarkerOverlay.h"
#include "app/viewport/seams/ViewportCamera.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Bounds.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/ui/ScheduledItem.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/UiEvents.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {

class AvatarModel;

class StudioViewportCamera final : public ViewportCamera,
                                   public IViewportCamera,
                                   public std::enable_shared_from_this<StudioViewportCamera> {
 public:
  using PixelScale = std::function<float()>;
  // Whether the pointer is over the element (the studio's pointer tracker).
  using PointerOver = std::function<bool(const engine::VisualElement&)>;
  using BoneHandler = std::function<void(std::int32_t)>;

  // An avatar with no renderers frames a box of this size standing on its position.
  static constexpr float kDefaultBoxSize = 2.0f;
  // Each slot's character stands at ((slot + 1) x kSlotSpacing, 0, 0).
  static constexpr float kSlotSpacing = 200.0f;
  // The focus move's length in seconds and its end distance as a fraction of the fit distance.
  static constexpr float kFocusSeconds = 0.2f;
  static constexpr float kFocusDistance = 0.15f;
  // The bone label sits this many layout units above its bone.
  static constexpr float kLabelLift = 12.0f;
  // The deferred resize after a burst of element size changes, in milliseconds.
  static constexpr std::int64_t kResizeDelayMs = 100;

  // Names the two view layers (once per process; the names are the studio's).
  static void NameLayers();

  // Builds the view for the descriptor's avatar (AvatarBuilder's errors), or for an avatar built
  // elsewhere (the view owns it from then on). slot: 0 or 1 (IndexError otherwise).
  void Setup(const std::shared_ptr<AvatarDescriptor>& descriptor, engine::VisualElement& element,
             PixelScale pixelScale, PointerOver pointerOver, std::int32_t slot, bool withOverlays);
  void SetupWithAvatar(engine::Ref<AvatarComponent> avatar, engine::VisualElement& element, PixelScale pixelScale,
                       PointerOver pointerOver, std::int32_t slot, bool withOverlays);

  // ---- render target, camera, framing ----
  void EnsureRenderTarget();
  float ComputeFitDistance(int width, int height) const;
  void ApplyCameraTransform();
  void SetContentVisible(bool visible);
  void SetOrthographicView(bool front);
  void FrameBounds(const engine::Bounds& bounds);
  void Refit();
  // Back to the view's own objects (its avatar alone), framed as at set-up.
  void ShowDefaultObjects();
  engine::Vector3 GetPivot() const { return pivot_; }
  void SetPivot(engine::Vector3 pivot);
  // Lays the objects out left to right beyond the avatar's right side, on its placement line.
  void SetSceneObjects(std::vector<engine::Ref<engine::GameObject>> objects);
  const std::vector<engine::Ref<engine::Transform>>& GetAvatarJoints() const;
  void ApplyLocalMatrices(std::span<const engine::Matrix4x4> matrices);
  // The view's avatar is driven from source's rig from now on (its solver host binds a rig source
  // made from source); ArgumentMissingError when source has no rig or the avatar no solver host.
  void BindAvatar(const AvatarModel& source);
  bool Rebind(std::shared_ptr<ISkeletonDefinitionA> definition);
  // One solver step of the view's avatar; false when its solver is not ready.
  bool SolveAvatar(bool switchOn, float dt);
  // The first-generation solver's chain and spring stages forget their per-frame history (each
  // when it has one); nothing without a solver of that generation.
  void ClearSolverHistory();
  void RequestRepaint();
  void Dispose();

  // ---- navigation and picking ----
  std::int32_t PickBone(engine::Vector2 point);
  std::int32_t PickHoveredBone();
  void SetHoveredBone(std::int32_t bone);
  void SelectBone(std::int32_t bone);
  void SetLabelBone(std::int32_t bone);
  void PositionBoneLabel();
  void RefreshHighlight();
  void UpdateBoneMarkers();
  void SetHighlightedBones(std::span<const std::int32_t> bones);
  void SetBoneMarkerStyles(std::int32_t primary, std::span<const std::int32_t> others);
  void SetExcludedBones(std::optional<std::vector<bool>> excluded);
  void EndDrag();
  // Once a frame until the view is disposed: orbits or pans while a drag runs.
  static engine::IEnumerator DragRoutine(std::weak_ptr<StudioViewportCamera> view);
  // One drag frame with the mouse at m (element coordinates).
  void DragStep(engine::Vector2 mouse);
  static engine::IEnumerator FocusBoneRoutine(std::weak_ptr<StudioViewportCamera> view, std::int32_t bone);
  const engine::Ref<engine::Transform>& GetBone(std::int32_t bone) const;
  int AddBoneSelected(BoneHandler handler);
  void RemoveBoneSelected(int id);

  // ---- the studio's view seam ----
  std::int32_t SceneLayer() const override { return layer_; }
  engine::Vector3 StagePosition() const override { return placementOffset_; }
  void ApplySolverData(const std::shared_ptr<SolverDataC>& data) override;
  std::int32_t PickObjectUnderPointer() override { return PickHoveredBone(); }
  void HoverObject(std::int32_t index, bool flag) override;
  void SelectObject(std::int32_t index, bool flag) override;
  void MarkObjects(const std::vector<std::int32_t>& ids) override { SetHighlightedBones(ids); }
  void SetChainHighlight(std::int32_t head, const std::vector<std::int32_t>& rest) override {
    SetBoneMarkerStyles(head, rest);
  }
  void SetInteractive(bool interactive) override { SetContentVisible(interactive); }
  void SetObjectFlags(const std::vector<bool>& flags) override { SetExcludedBones(flags); }
  void SetActive(bool active) override;
  bool IsOrthographic() const override;
  void SetOrthographic(bool orthographic) override;
  int AddOrthographicChanged(OrthographicHandler handler) override;
  void RemoveOrthographicChanged(int id) override;
  void PoseFromLocalMatrices(const std::vector<engine::Matrix4x4>& matrices) override { ApplyLocalMatrices(matrices); }
  void SetTarget(engine::Vector3 point) override { SetPivot(point); }
  void FrameBounds(engine::Vector3 centre, engine::Vector3 size) override { FrameBounds(engine::Bounds(centre, size)); }
  void Redraw() override { RequestRepaint(); }
  engine::IEnumerator CreateFocusRoutine(std::int32_t index) override;
  engine::Vector3 CurrentTarget() const override { return pivot_; }
  void ReadLocalPose(std::vector<engine::Vector3>& positions,
                     std::vector<engine::Quaternion>& rotations) const override;
  bool BindDefinition(const std::shared_ptr<ISkeletonDefinitionA>& definition) override {
    return bindOverride_ ? bindOverride_(definition) : Rebind(definition);
  }
  // Replaces the solver binding (tests bind without a solver host); empty restores it.
  using BindRoutine = std::function<bool(const std::shared_ptr<ISkeletonDefinitionA>&)>;
  void SetBindOverride(BindRoutine bind) { bindOverride_ = std::move(bind); }

  // ---- the overlays' view seam ----
  std::int32_t OverlayLayer() const override { return layer_; }
  float GetOverlayLineWidth() const override;

  // ---- state, read by the studio and the tests ----
  const engine::Ref<AvatarComponent>& Avatar() const { return avatar_; }
  const engine::Ref<engine::Camera>& ViewCamera() const { return camera_; }
  const engine::Ref<engine::RenderTexture>& Texture() const { return renderTexture_; }
  const engine::Ref<TransformMarkerOverlay>& MarkerOverlay() const { return markerOverlay_; }
  engine::Label* BoneLabel() const { return boneLabel_.get(); }
  engine::VisualElement* Element() const { return element_; }
  const engine::Ref<engine::Transform>& AvatarRoot() const { return avatarRoot_; }
  const engine::Bounds& AvatarBounds() const { return avatarBounds_; }
  const engine::Bounds& FramedBounds() const { return framedBounds_; }
  float FitDistance() const { return fitDistance_; }
  float Distance() const { return distance_; }
  void SetDistance(float distance) { distance_ = distance; }
  float Yaw() const { return yaw_; }
  float Pitch() const { return pitch_; }
  std::int32_t DragButton() const { return dragButton_; }
  std::int32_t SelectedBone() const { return selectedBone_; }
  std::int32_t HoveredBone() const { return hoveredBone_; }
  std::int32_t LabelBone() const { return labelBone_; }
  bool IsDisposed() const { return disposed_; }
  bool IsActive() const { return active_; }

 private:
  BindRoutine bindOverride_;
  void OnPointerDown(engine::PointerDownEvent& event);
  void OnWheel(engine::WheelEvent& event);
  void OnGeometryChanged();
  void UpdateVisibility();
  void RefitDistance();
  engine::Vector2 MouseInElement() const;
  float ScaleOf(std::int32_t bone) const;

  engine::VisualElement* element_ = nullptr;
  std::shared_ptr<engine::Label> boneLabel_;
  engine::Ref<AvatarComponent> avatar_;
  engine::Ref<engine::Camera> camera_;
  std::int32_t layer_ = 0;
  engine::Ref<engine::Transform> avatarRoot_;
  engine::Bounds avatarBounds_;
  engine::Bounds framedBounds_;
  engine::Bounds sceneBounds_;
  std::vector<engine::Ref<engine::GameObject>> sceneObjects_;
  engine::Vector3 placementOffset_;
  PixelScale pixelScale_;
  PointerOver pointerOver_;
  engine::Ref<TransformMarkerOverlay> markerOverlay_;
  engine::Ref<engine::RenderTexture> renderTexture_;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  float fitDistance_ = 0.0f;
  std::weak_ptr<engine::ScheduledItem> resizeJob_;
  bool active_ = true;
  bool contentVisible_ = true;
  std::vector<engine::Vector3> markerPositions_;
  std::vector<engine::Ref<engine::Transform>> hoveredMarkers_;
  std::map<int, BoneHandler> boneSelected_;
  std::map<int, OrthographicHandler> orthographicChanged_;
  int nextHandlerId_ = 1;
  engine::Vector3 pivot_;
  float yaw_ = 180.0f;
  float pitch_ = 0.0f;
  float distance_ = 0.0f;
  std::int32_t dragPointerId_ = -1;
  std::int32_t dragButton_ = -1;
  engine::Vector2 lastDragMouse_;
  std::int32_t transitionSerial_ = 0;
  std::int32_t selectedBone_ = -1;
  std::int32_t hoveredBone_ = -1;
  std::int32_t labelBone_ = -1;
  std::optional<std::vector<bool>> excludedBones_;
  bool disposed_ = false;
  std::vector<engine::CallbackId> callbacks_;
};

}  // namespace appweave
