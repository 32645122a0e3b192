// The interactive half of the studio's 3D view: pointer navigation, bone picking, the bone
// label, marker highlights and the focus move.
#include <algorithm>
#include <cmath>

#include "app/foundation/CoroutineUtil.h"
#include "app/foundation/Easing.h"
#include "app/foundation/Errors.h"
#include "app/foundation/NamedColorTable.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/BonePicker.h"
#include "app/ui/studio/StudioViewportCamera.h"
#include "app/ui/studio/ViewportFraming.h"
#include "platform/engine/base/WaitUntil.h"

namespace appweave {

namespace {
engine::Color WithAlpha(engine::Color colour, float alpha) {
  colour.a = alpha;
  return colour;
}
}  // namespace

engine::Vector2 StudioViewportCamera::MouseInElement() const { return ui::UiPanelBase::MouseToPanel(*element_); }

// Buttons 1 and 2 begin a drag, and button 0 picks a bone. The drag branch only records its start
// and captures the pointer; the camera is moved later by DragRoutine, which polls the mouse once a
// frame until EndDrag resets dragButton_.
void StudioViewportCamera::OnPointerDown(engine::PointerDownEvent& event) {
  if (event.button == 1 || event.button == 2) {
    dragPointerId_ = event.pointerId;
    dragButton_ = event.button;
    // Sets the reference point for DragStep, so the first drag frame measures movement since this
    // press and does not jump from where an earlier drag ended.
    lastDragMouse_ = MouseInElement();
    element_->CapturePointer(event.pointerId);
    event.StopPropagation();
    return;
  }
  if (event.button != 0 || markerOverlay_ == nullptr || !contentVisible_) return;
  // The press in the element's own coordinates (the event's position is the panel's).
  const std::int32_t bone = PickBone(element_->WorldToLocal(engine::Vector2(event.position.x, event.position.y)));
  // A press that hits no marker keeps the current selection and is not stopped, so it travels on
  // to other elements.
  if (bone < 0) return;
  selectedBone_ = bone;
  SetLabelBone(bone);
  RefreshHighlight();
  // The loop runs over a copy, so a handler may add or remove handlers without invalidating the
  // iteration. One removed during the loop is still called this time.
  const auto handlers = boneSelected_;
  for (const auto& [id, handler] : handlers) handler(bone);
  event.StopPropagation();
}

// With no drag running, the id of -1 skips the release and nothing changes. The capture test
// covers a pointer whose capture has already ended.
void StudioViewportCamera::EndDrag() {
  if (dragPointerId_ != -1 && element_ != nullptr && element_->HasPointerCapture(dragPointerId_)) {
    element_->ReleasePointer(dragPointerId_);
  }
  dragPointerId_ = dragButton_ = -1;
}

void StudioViewportCamera::OnWheel(engine::WheelEvent& event) {
  distance_ = ViewportFraming::WheelDistance(distance_, fitDistance_, event.delta.y);
  ApplyCameraTransform();
  event.StopPropagation();
}

// The first size creates the texture at once. Later changes share one delayed job that each new
// change pushes back by kResizeDelayMs, so a burst of sizes leads to one rebuild after the last of
// them.
void StudioViewportCamera::OnGeometryChanged() {
  if (disposed_) return;
  if (renderTexture_ == nullptr) {
    EnsureRenderTarget();
    return;
  }
  if (const auto job = resizeJob_.lock()) {
    job->ExecuteLater(kResizeDelayMs);
    return;
  }
  // The job holds the view weakly, so a pending resize neither keeps the view alive nor touches
  // one that is gone.
  std::weak_ptr<StudioViewportCamera> weak = weak_from_this();
  engine::ScheduledItem& job = element_->Execute([weak] {
    if (const auto view = weak.lock()) view->EnsureRenderTarget();
  });
  job.StartingIn(kResizeDelayMs);
  resizeJob_ = job.weak_from_this();
}

void StudioViewportCamera::DragStep(engine::Vector2 mouse) {
  if (dragButton_ < 0) return;
  const engine::Vector2 delta = mouse - lastDragMouse_;
  lastDragMouse_ = mouse;
  // Skips the camera update while the mouse rests: the squared limit of 1e-10 is a movement of
  // 1e-5 layout units.
  if (delta.sqrMagnitude() < 1e-10f) return;
  if (dragButton_ == 1) {
    ViewportFraming::Orbit(delta, yaw_, pitch_);
  } else {
    const float k = ViewportFraming::PanScale(distance_, element_->layout().height);
    const auto transform = camera_->transform();
    // Layout y grows downward, so the pivot moves up for a downward drag and left for a drag to
    // the right, which makes the scene follow the pointer. At distance 3 and element height 400, k
    // is about 0.00866, so 100 units to the right shift the pivot by 0.866 to the left.
    pivot_ = pivot_ + (transform->up() * delta.y - transform->right() * delta.x) * k;
  }
  ApplyCameraTransform();
}

engine::IEnumerator StudioViewportCamera::DragRoutine(std::weak_ptr<StudioViewportCamera> view) {
  while (true) {
    {
      // The strong reference ends with this block, before the yield, so the suspended routine does
      // not keep the view alive between frames.
      const auto live = view.lock();
      if (live == nullptr || live->disposed_) co_return;
      if (live->dragButton_ >= 0) live->DragStep(live->MouseInElement());
    }
    co_yield nullptr;
  }
}

// The index is not checked here, so callers must pass one within the joint list. Without an
// overlay the scale is 1.
float StudioViewportCamera::ScaleOf(std::int32_t bone) const {
  return markerOverlay_ != nullptr ? markerOverlay_->GetScaleFor(GetAvatarJoints()[static_cast<std::size_t>(bone)])
                                   : 1.0f;
}

std::int32_t StudioViewportCamera::PickBone(engine::Vector2 point) {
  const auto& bones = GetAvatarJoints();
  markerPositions_.clear();
  // A null bone still gets an entry, so a position's index stays equal to its bone's index. The
  // vector is scratch space shared with UpdateBoneMarkers; both refill it before use.
  for (const auto& bone : bones) markerPositions_.push_back(bone != nullptr ? bone->position() : engine::Vector3::zero);
  const engine::Rect box = element_->layout();
  return BonePicker::Pick(*camera_, markerPositions_, excludedBones_ ? &*excludedBones_ : nullptr,
                          [this](std::int32_t i) { return ScaleOf(i); }, box.width, box.height, point);
}

// Returns -1 during a drag, so orbiting or panning does not change the hover, and also when no
// pointer tracker was given.
std::int32_t StudioViewportCamera::PickHoveredBone() {
  if (dragButton_ >= 0 || disposed_) return -1;
  if (!contentVisible_ || !pointerOver_ || !pointerOver_(*element_)) return -1;
  return PickBone(MouseInElement());
}

// Negative indices mean "none" elsewhere in the view but throw here, so callers test for them
// first. The result refers into the joint list and is not a copy.
const engine::Ref<engine::Transform>& StudioViewportCamera::GetBone(std::int32_t bone) const {
  const auto& bones = GetAvatarJoints();
  if (bone < 0 || static_cast<std::size_t>(bone) >= bones.size()) {
    throw IndexError("bone " + std::to_string(bone) + " is not one of the view's " + std::to_string(bones.size()));
  }
  return bones[static_cast<std::size_t>(bone)];
}

void StudioViewportCamera::SetHoveredBone(std::int32_t bone) {
  if (bone == hoveredBone_) return;
  // Called for its exception alone: a bad index throws before hoveredBone_ changes.
  if (bone >= 0) GetBone(bone);
  hoveredBone_ = bone;
  RefreshHighlight();
}

void StudioViewportCamera::HoverObject(std::int32_t index, bool flag) {
  (void)flag;
  SetHoveredBone(index);
}

// Unlike a click in OnPointerDown, this does not call the bone-selected handlers, so one of them
// may call it without starting a loop. A negative index clears both selection and label.
void StudioViewportCamera::SelectBone(std::int32_t bone) {
  if (bone >= 0) GetBone(bone);
  selectedBone_ = bone;
  SetLabelBone(bone);
  RefreshHighlight();
}

void StudioViewportCamera::SelectObject(std::int32_t index, bool flag) {
  (void)flag;
  SelectBone(index);
}

void StudioViewportCamera::SetLabelBone(std::int32_t bone) {
  if (bone >= 0) GetBone(bone);
  labelBone_ = bone;
  if (boneLabel_ == nullptr) return;
  boneLabel_->SetText(bone < 0 ? std::string() : GetBone(bone)->gameObject()->name());
  PositionBoneLabel();
}

void StudioViewportCamera::PositionBoneLabel() {
  if (boneLabel_ == nullptr || camera_ == nullptr) return;
  bool shown = active_ && contentVisible_ && labelBone_ >= 0;
  engine::Vector3 v;
  if (shown) {
    v = camera_->WorldToViewportPoint(GetBone(labelBone_)->position());
    // The depth test is needed because a point behind the camera can still project to x and y
    // within 0 to 1.
    shown = v.z >= camera_->nearClipPlane() && v.z <= camera_->farClipPlane() && v.x >= 0.0f && v.x <= 1.0f &&
            v.y >= 0.0f && v.y <= 1.0f;
  }
  if (shown) {
    const engine::Rect box = element_->layout();
    float x = v.x * box.width;
    // Viewport y grows upward and layout y downward, hence the flip. With height 400 and v.y 0.75,
    // y is 100 - 12 = 88.
    float y = (1.0f - v.y) * box.height - kLabelLift;
    const engine::Rect label = boneLabel_->layout();
    // Before its first layout the label has no size and is placed by its corner. Afterwards it is
    // centred over the bone and kept inside the element; a height of 20 turns the 88 above into
    // 68. The inner max keeps the clamp's upper bound from going below 0 when the label is wider
    // than the element.
    if (label.width > 0.0f && label.height > 0.0f) {
      x -= label.width / 2.0f;
      x = std::clamp(x, 0.0f, std::max(0.0f, box.width - label.width));
      y = std::max(y - label.height, 0.0f);
    }
    boneLabel_->style().SetTranslate(engine::Length::Pixels(x), engine::Length::Pixels(y));
  }
  ui::UiPanelBase::SetShown(shown, *boneLabel_);
}

void StudioViewportCamera::RefreshHighlight() {
  if (markerOverlay_ == nullptr) return;
  hoveredMarkers_.clear();
  if (hoveredBone_ >= 0) hoveredMarkers_.push_back(GetBone(hoveredBone_));
  static const engine::Ref<engine::Transform> kNone;
  markerOverlay_->ApplyMaterials(hoveredMarkers_, selectedBone_ >= 0 ? GetBone(selectedBone_) : kNone);
  RequestRepaint();
}

void StudioViewportCamera::UpdateBoneMarkers() {
  if (markerOverlay_ == nullptr || avatar_ == nullptr) return;
  markerPositions_.clear();
  for (const auto& bone : GetAvatarJoints()) {
    markerPositions_.push_back(bone != nullptr ? bone->position() : engine::Vector3::zero);
  }
  // Positions and parent indices are matched by index, which is why null bones keep a place in the
  // list.
  markerOverlay_->DrawLines(markerPositions_, avatar_->rig->ParentIndices());
}

void StudioViewportCamera::SetHighlightedBones(std::span<const std::int32_t> bones) {
  std::vector<engine::Ref<engine::Transform>> transforms;
  transforms.reserve(bones.size());
  // Every index is resolved before the overlay is touched, so a bad one throws and leaves the old
  // highlight in place.
  for (const std::int32_t bone : bones) transforms.push_back(GetBone(bone));
  if (markerOverlay_ != nullptr) {
    markerOverlay_->SetHighlight(transforms, 2.0f, WithAlpha(NamedColorTable::BoneHighlight(), 0.5f));
  }
  RefreshHighlight();
}

void StudioViewportCamera::SetBoneMarkerStyles(std::int32_t primary, std::span<const std::int32_t> others) {
  std::vector<MarkerStyleEntry> entries;
  entries.reserve(others.size() + 1);
  for (const std::int32_t bone : others) {
    entries.push_back({GetBone(bone), WithAlpha(NamedColorTable::BoneMarker(), 0.25f), 1.2f});
  }
  // The primary bone goes last and is more opaque than the others, 0.5 against 0.25. A negative
  // primary is left out.
  if (primary >= 0) entries.push_back({GetBone(primary), WithAlpha(NamedColorTable::BoneMarker(), 0.5f), 1.5f});
  if (markerOverlay_ != nullptr) markerOverlay_->SetMarkerStyles(entries);
  RefreshHighlight();
}

// The overlay and PickBone get the same flags, so hidden markers and unpickable bones stay in
// step. An empty optional excludes nothing.
void StudioViewportCamera::SetExcludedBones(std::optional<std::vector<bool>> excluded) {
  excludedBones_ = std::move(excluded);
  if (markerOverlay_ != nullptr) markerOverlay_->SetHiddenFlags(excludedBones_);
  ApplyCameraTransform();
}

engine::IEnumerator StudioViewportCamera::FocusBoneRoutine(std::weak_ptr<StudioViewportCamera> view,
                                                           std::int32_t bone) {
  engine::Vector3 startPivot;
  engine::Vector3 endPivot;
  float startDistance = 0.0f;
  float endDistance = 0.0f;
  std::int32_t serial = 0;
  {
    const auto live = view.lock();
    if (live == nullptr || live->disposed_) co_return;
    live->SetLabelBone(bone);
    // Each focus move takes a new serial, and the step below does nothing once its own is
    // outdated, so a newer move replaces a running one.
    serial = ++live->transitionSerial_;
    startPivot = live->pivot_;
    startDistance = live->distance_;
    // The target is read once, so the move does not follow a bone that is animated meanwhile. With
    // a fit distance of 10 the move ends at distance 1.5.
    endPivot = live->GetBone(bone)->position();
    endDistance = kFocusDistance * live->fitDistance_;
  }
  const auto step = [view, serial, startPivot, endPivot, startDistance, endDistance](float t) {
    const auto live = view.lock();
    if (live == nullptr || live->disposed_ || live->transitionSerial_ != serial) return;
    const float e = std::clamp(Easing::SineInOut(t), 0.0f, 1.0f);
    live->pivot_ = startPivot + (endPivot - startPivot) * e;
    live->distance_ = startDistance + (endDistance - startDistance) * e;
    live->ApplyCameraTransform();
  };
  engine::IEnumerator progress = CoroutineUtil::ProgressRoutine(step, kFocusSeconds);
  co_yield progress;
}

engine::IEnumerator StudioViewportCamera::CreateFocusRoutine(std::int32_t index) {
  return FocusBoneRoutine(weak_from_this(), index);
}

}  // namespace appweave
