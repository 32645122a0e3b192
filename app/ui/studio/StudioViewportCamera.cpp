/*
 * Shows one avatar in a UI element by rendering it with its own camera into a texture that becomes
 * the element's background. Setup places the avatar in its slot's space and render layer, measures
 * it and hooks the element's events. EnsureRenderTarget then makes the texture and switches the
 * camera on. Yaw, pitch, distance, pivot and bounds are shared state, which ApplyCameraTransform
 * turns into the camera's pose, clip planes, markers and label. The object has to be held by a
 * shared_ptr, since the callbacks reach it through weak pointers, and Dispose takes apart what
 * Setup created.
 */
#include "app/ui/studio/StudioViewportCamera.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/avatar/AvatarBuilder.h"
#include "app/avatar/AvatarModel.h"
#include "app/foundation/CommonExtensionsTransform.h"
#include "app/foundation/Errors.h"
#include "app/pose/SolverDataC.h"
#include "app/solver_gen1/BodySolverA.h"
#include "app/ui/studio/StudioViewTexts.h"
#include "app/ui/studio/ViewportFraming.h"
#include "app/viewport/scene/ViewSceneAssets.h"
#include "platform/engine/core/LayerMask.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/raster/RasterState.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"

namespace appweave {

namespace {

constexpr std::string_view kDepthTestProperty = "_ZTest";
// After the opaque figure and the bone lines.
constexpr int kMarkerQueue = engine::Material::kGeometryQueue + 2000;

// The world box of a mesh's local bounds under a transform.
engine::Bounds WorldBox(const engine::Bounds& local, const engine::Matrix4x4& toWorld) {
  // The box starts as a point at the transformed centre, so it grows only around the mesh and
  // never takes in the world origin.
  engine::Bounds box(toWorld.MultiplyPoint3x4(local.center), engine::Vector3::zero);
  for (int corner = 0; corner < 8; ++corner) {
    // The three low bits of the corner number choose the signs of x, y and z. Corner 5, binary
    // 101, gives (1, -1, 1). All eight corners are needed because a rotation can make any of them
    // the outermost.
    const engine::Vector3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
    box.Encapsulate(toWorld.MultiplyPoint3x4(local.center + engine::Vector3::Scale(local.extents, sign)));
  }
  return box;
}

// The union of the renderers' world bounds below the object, folded in order; none without
// renderers.
std::optional<engine::Bounds> RendererBounds(const engine::GameObject& object) {
  std::optional<engine::Bounds> bounds;
  const auto add = [&](const engine::Bounds& b) {
    // The first box is taken as it is. Starting from an empty box at the origin would stretch the
    // union to (0, 0, 0).
    if (bounds) {
      bounds->Encapsulate(b);
    } else {
      bounds = b;
    }
  };
  // Inactive children count too, so the measure does not depend on what is shown at the moment.
  // Skinned renderers give their own bounds, while plain ones are computed from their mesh and
  // transform.
  for (const auto& skinned : object.GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) add(skinned->bounds());
  for (const auto& renderer : object.GetComponentsInChildren<engine::MeshRenderer>(true)) {
    const auto filter = renderer->gameObject()->GetComponent<engine::MeshFilter>();
    if (filter == nullptr || filter->sharedMesh() == nullptr) continue;
    add(WorldBox(filter->sharedMesh()->bounds(), renderer->transform()->localToWorldMatrix()));
  }
  return bounds;
}

// What an object without renderers frames: a box standing on its position.
engine::Bounds DefaultBox(engine::Vector3 position) {
  const float size = StudioViewportCamera::kDefaultBoxSize;
  // Raised by half its size, so the box's bottom face lies at the position's height and not its
  // centre.
  return engine::Bounds(position + engine::Vector3(0.0f, size / 2.0f, 0.0f), engine::Vector3(size, size, size));
}

}  // namespace

// A layer that already has the name keeps its number, so repeated calls change nothing. Setup
// therefore asks for the number by name afterwards and does not take it from the table.
void StudioViewportCamera::NameLayers() {
  for (int slot = 0; slot < 2; ++slot) {
    if (engine::LayerMask::NameToLayer(StudioViewTexts::kLayerNames[slot]) < 0) {
      engine::LayerMask::SetLayerName(StudioViewTexts::kLayerNumbers[slot], StudioViewTexts::kLayerNames[slot]);
    }
  }
}

void StudioViewportCamera::Setup(const std::shared_ptr<AvatarDescriptor>& descriptor, engine::VisualElement& element,
                                 PixelScale pixelScale, PointerOver pointerOver, std::int32_t slot,
                                 bool withOverlays) {
  // Checked before the avatar is built, so a bad slot throws without leaving a built avatar
  // behind.
  if (slot < 0 || slot > 1) throw IndexError("a studio view slot is 0 or 1, not " + std::to_string(slot));
  SetupWithAvatar(AvatarBuilder::BuildAvatar(descriptor, true), element, std::move(pixelScale),
                  std::move(pointerOver), slot, withOverlays);
}

void StudioViewportCamera::SetupWithAvatar(engine::Ref<AvatarComponent> avatar, engine::VisualElement& element,
                                           PixelScale pixelScale, PointerOver pointerOver, std::int32_t slot,
                                           bool withOverlays) {
  // Checked here as well because a caller can come in directly with a finished avatar. Both checks
  // run before any member changes, so a throw leaves the view as it was.
  if (slot < 0 || slot > 1) throw IndexError("a studio view slot is 0 or 1, not " + std::to_string(slot));
  if (avatar == nullptr || avatar->rig == nullptr) throw ArgumentMissingError("the studio view needs an avatar with a rig");
  // Held as a plain pointer: the element has to stay alive until Dispose has unregistered the
  // callbacks from it.
  element_ = &element;
  pixelScale_ = std::move(pixelScale);
  pointerOver_ = std::move(pointerOver);
  sceneObjects_.clear();
  active_ = contentVisible_ = true;
  dragPointerId_ = dragButton_ = -1;
  selectedBone_ = hoveredBone_ = labelBone_ = -1;
  // Slot 0 stands one spacing along x and slot 1 two, so the two views' avatars stand apart from
  // each other and from the origin.
  placementOffset_ = engine::Vector3(static_cast<float>(slot + 1) * kSlotSpacing, 0.0f, 0.0f);
  NameLayers();
  layer_ = engine::LayerMask::NameToLayer(StudioViewTexts::kLayerNames[slot]);

  avatar_ = std::move(avatar);
  const engine::Ref<engine::GameObject> avatarObject = avatar_->gameObject();
  CommonExtensions::SetLayerRecursive(avatarObject, layer_);
  const auto& parents = avatar_->rig->ParentIndices();
  const auto& bones = avatar_->rig->Bones();
  // The first joint whose parent index is -1 is the root, and the transform above it becomes the
  // avatar's root. Without such a joint, or with a null bone there, the member is left unset here.
  const auto root = std::find(parents.begin(), parents.end(), -1);
  if (root != parents.end()) {
    const auto r = static_cast<std::size_t>(root - parents.begin());
    if (r < bones.size() && bones[r] != nullptr) avatarRoot_ = bones[r]->parent();
  }

  // Measured with the avatar where it was built, then moved with it.
  const engine::Vector3 before = avatarObject->transform()->position();
  avatarBounds_ = RendererBounds(*avatarObject).value_or(DefaultBox(before));
  avatarObject->transform()->SetPosition(placementOffset_);
  // The move is a pure translation, so shifting the centre by the same step is enough and the size
  // stays valid without a second measurement.
  avatarBounds_.center = avatarBounds_.center + (placementOffset_ - before);
  framedBounds_ = sceneBounds_ = avatarBounds_;

  // Created as an object of its own, not below the avatar: hiding the avatar leaves the camera
  // running, and Dispose has to destroy both.
  camera_ = engine::GameObject::Create(avatarObject->name() + StudioViewTexts::kCameraSuffix)
                ->AddComponent<engine::Camera>();
  // The camera draws just this slot's layer, so whatever belongs in the view must be put on it, as
  // is done for the avatar above and the scene objects later.
  camera_->SetCullingMask(1 << layer_);
  camera_->SetClearFlags(engine::CameraClearFlags::SolidColor);
  camera_->SetBackgroundColor(engine::Color(0, 0, 0, 0));
  // Off until EnsureRenderTarget has given it a texture to draw into.
  camera_->SetEnabled(false);
  camera_->SetEventMask(0);
  camera_->SetOrthographic(false);
  camera_->SetFieldOfView(ViewportFraming::kFieldOfView);

  pivot_ = avatarBounds_.center;
  // With a yaw of 180 the camera stands on the pivot's positive z side and looks towards negative
  // z, the same angle SetOrthographicView uses for the front.
  yaw_ = 180.0f;
  pitch_ = 0.0f;

  if (withOverlays) {
    markerOverlay_ = engine::GameObject::Create(avatarObject->name() + " Markers")->AddComponent<TransformMarkerOverlay>();
    markerOverlay_->markerPrefab = ViewSceneAssets::MakeTransformMarkerTemplate();
    // A bone's marker sits inside the avatar's body, which hides it: the markers draw after the
    // figure without a depth test, so every bone shows its marker and the marker's colour its state.
    const engine::Ref<engine::Material> markerMaterial = markerOverlay_->markerPrefab->markerRenderer->sharedMaterial();
    markerMaterial->SetInt(kDepthTestProperty, static_cast<int>(engine::CompareFunction::Always));
    markerMaterial->SetRenderQueue(kMarkerQueue);
    markerOverlay_->linePrefab = ViewSceneAssets::MakeMarkerLineTemplate();
    markerOverlay_->markerSizeFactor = 0.01f;
    markerOverlay_->lineWidthFactor = 0.002f;
    markerOverlay_->SetCamera(camera_, layer_);
    markerOverlay_->Rebuild(bones);
    markerOverlay_->SetMarkersVisible(true);

    boneLabel_ = std::make_shared<engine::Label>();
    boneLabel_->SetName(StudioViewTexts::kBoneLabelName);
    boneLabel_->AddToClassList(StudioViewTexts::kBoneLabelName);
    boneLabel_->AddToClassList(StudioViewTexts::kBoneLabelClass);
    // The label lies over the view, so it lets the pointer through to the element that handles the
    // dragging.
    boneLabel_->pickingMode = engine::PickingMode::Ignore;
    boneLabel_->style().Set(engine::StyleProperty::Position, engine::StyleData::FromEnum(engine::Position::Absolute));
    element.Add(boneLabel_);
    std::weak_ptr<StudioViewportCamera> weak = weak_from_this();
    // The label's size is known only after its layout, and changes with its text, so its place is
    // worked out again each time.
    boneLabel_->RegisterCallback<engine::GeometryChangedEvent>([weak](engine::GeometryChangedEvent&) {
      if (const auto view = weak.lock()) view->PositionBoneLabel();
    });
  }

  // Weak, so the element's callbacks do not keep the view alive. If no shared_ptr owned the view,
  // this would be empty and the callbacks would do nothing.
  std::weak_ptr<StudioViewportCamera> weak = weak_from_this();
  callbacks_.push_back(element.RegisterCallback<engine::PointerDownEvent>([weak](engine::PointerDownEvent& e) {
    if (const auto view = weak.lock()) view->OnPointerDown(e);
  }));
  callbacks_.push_back(element.RegisterCallback<engine::PointerUpEvent>([weak](engine::PointerUpEvent& e) {
    const auto view = weak.lock();
    // Only the pointer that began the drag ends it. Another finger's or button pointer's release
    // passes on unhandled, as does one outside a drag, when the stored id is -1.
    if (view == nullptr || e.pointerId != view->dragPointerId_) return;
    view->EndDrag();
    e.StopPropagation();
  }));
  // A cancelled pointer or a lost capture may bring no release event, so these two end the drag
  // whatever the pointer's id.
  callbacks_.push_back(element.RegisterCallback<engine::PointerCancelEvent>([weak](engine::PointerCancelEvent&) {
    if (const auto view = weak.lock()) view->EndDrag();
  }));
  callbacks_.push_back(element.RegisterCallback<engine::PointerCaptureOutEvent>([weak](engine::PointerCaptureOutEvent&) {
    if (const auto view = weak.lock()) view->EndDrag();
  }));
  callbacks_.push_back(element.RegisterCallback<engine::WheelEvent>([weak](engine::WheelEvent& e) {
    if (const auto view = weak.lock()) view->OnWheel(e);
  }));
  callbacks_.push_back(element.RegisterCallback<engine::GeometryChangedEvent>([weak](engine::GeometryChangedEvent&) {
    if (const auto view = weak.lock()) view->OnGeometryChanged();
  }));
  EnsureRenderTarget();
}

// Does nothing after Dispose, without a usable size, or when the size in pixels is unchanged, so
// it can be called on each layout change. Otherwise it replaces the texture and hands the new one
// to both the camera and the element, because the old one is destroyed by then.
void StudioViewportCamera::EnsureRenderTarget() {
  if (disposed_ || element_ == nullptr) return;
  const float scale = pixelScale_ ? pixelScale_() : 0.0f;
  const engine::Rect box = element_->layout();
  const std::optional<RenderTargetSize> size = ViewportFraming::TextureSize(box.width, box.height, scale);
  if (!size) return;
  if (renderTexture_ != nullptr && textureWidth_ == size->width && textureHeight_ == size->height) return;
  textureWidth_ = size->width;
  textureHeight_ = size->height;
  if (renderTexture_ != nullptr) {
    renderTexture_->Release();
    engine::Object::DestroyImmediate(renderTexture_);
  }
  renderTexture_ = engine::RenderTexture::Create(textureWidth_, textureHeight_, 24);
  renderTexture_->SetFilterMode(engine::FilterMode::Bilinear);
  renderTexture_->Create();
  camera_->SetTargetTexture(renderTexture_);
  // The aspect must follow the new texture before the camera is used again, or the figure would
  // look stretched.
  camera_->ResetAspect();
  RefitDistance();
  element_->style().SetBackgroundImage(renderTexture_);
  // An inactive view gets its texture too but stays off; SetActive can then switch the camera on
  // without making one.
  camera_->SetEnabled(active_);
  ApplyCameraTransform();
}

float StudioViewportCamera::ComputeFitDistance(int width, int height) const {
  return ViewportFraming::FitDistance(framedBounds_, width, height);
}

void StudioViewportCamera::RefitDistance() {
  const float fit = ComputeFitDistance(textureWidth_, textureHeight_);
  // Takes the old fit distance as well as the new one, so fitDistance_ may be overwritten only
  // after this call.
  distance_ = ViewportFraming::RefitDistance(distance_, fitDistance_, fit);
  fitDistance_ = fit;
}

// Places the camera on a sphere around the pivot. To be called after any change to the angles,
// distance, pivot, bounds or bone pose, since it also moves the markers and label and asks for a
// repaint.
void StudioViewportCamera::ApplyCameraTransform() {
  if (camera_ == nullptr) return;
  // Pitch is applied first and then yaw about the world's up axis, so the horizon stays level at
  // any angle.
  const engine::Quaternion rotation = engine::Quaternion::AngleAxis(yaw_, engine::Vector3(0, 1, 0)) *
                                      engine::Quaternion::AngleAxis(pitch_, engine::Vector3(1, 0, 0));
  // In orthographic mode the zoom comes from the view size, so the camera need not come closer
  // than the fit distance, where the near plane could cut the figure. With a fit of 4 and a
  // distance of 1 it stands 4 away but shows the size for 1.
  const float d = camera_->orthographic() ? std::max(distance_, fitDistance_) : distance_;
  const auto transform = camera_->transform();
  transform->SetPositionAndRotation(pivot_ + rotation * engine::Vector3(0, 0, -d), rotation);
  // The near plane is one hundredth of the distance with a floor of 0.01: a distance of 4 gives
  // 0.04, and 0.5 gives 0.01.
  camera_->SetNearClipPlane(std::max(0.01f, 0.01f * d));
  engine::Bounds all = sceneBounds_;
  all.Encapsulate(framedBounds_);
  // Reaches past the whole scene even when the pivot is off its centre. With d 3, the pivot 1 from
  // the centre and a box diagonal of 2, the far plane lies at 12 + 1 + 2 = 15.
  camera_->SetFarClipPlane(4.0f * d + (pivot_ - all.center).magnitude() + all.size().magnitude());
  // Half the height that the perspective camera sees at the pivot, so switching the projection
  // keeps the figure's size there.
  if (camera_->orthographic()) camera_->SetOrthographicSize(distance_ * ViewportFraming::kTanHalfFov);
  UpdateBoneMarkers();
  PositionBoneLabel();
  if (element_ != nullptr) element_->MarkDirtyRepaint();
}

// Ends a drag in progress either way. The camera comes on only once a texture exists; before that,
// EnsureRenderTarget does it from the stored flag.
void StudioViewportCamera::SetActive(bool active) {
  active_ = active;
  EndDrag();
  if (camera_ != nullptr) camera_->SetEnabled(active && renderTexture_ != nullptr);
  UpdateVisibility();
  if (active) ApplyCameraTransform();
}

// Hides the objects but leaves the camera on, so the view is redrawn empty and does not keep its
// last picture.
void StudioViewportCamera::SetContentVisible(bool visible) {
  contentVisible_ = visible;
  UpdateVisibility();
  ApplyCameraTransform();
}

void StudioViewportCamera::UpdateVisibility() {
  const bool shown = active_ && contentVisible_;
  if (avatar_ != nullptr) avatar_->gameObject()->SetActive(shown);
  if (markerOverlay_ != nullptr) markerOverlay_->gameObject()->SetActive(shown);
  for (const auto& object : sceneObjects_) {
    if (object != nullptr) object->SetActive(shown);
  }
  PositionBoneLabel();
}

bool StudioViewportCamera::IsOrthographic() const { return camera_ != nullptr && camera_->orthographic(); }

// Handlers are told after the camera has changed, so they can read the new state, and they are
// told even when the mode was the same.
void StudioViewportCamera::SetOrthographic(bool orthographic) {
  ++transitionSerial_;
  EndDrag();
  camera_->SetOrthographic(orthographic);
  ApplyCameraTransform();
  // A copy: a handler may subscribe or unsubscribe.
  const auto handlers = orthographicChanged_;
  for (const auto& [id, handler] : handlers) handler(orthographic);
}

void StudioViewportCamera::SetOrthographicView(bool front) {
  const float target = front ? 180.0f : 90.0f;
  // Returning here spares the handlers a call and keeps a drag going. The exact comparison works
  // because the angles were set from these same constants; an orbited view differs and is set
  // again.
  if (IsOrthographic() && yaw_ == target && pitch_ == 0.0f) return;
  yaw_ = target;
  pitch_ = 0.0f;
  SetOrthographic(true);
}

// Both kinds of handler draw ids from one counter, so an id passed to the wrong remove method
// matches nothing.
int StudioViewportCamera::AddOrthographicChanged(OrthographicHandler handler) {
  orthographicChanged_[nextHandlerId_] = std::move(handler);
  return nextHandlerId_++;
}

void StudioViewportCamera::RemoveOrthographicChanged(int id) { orthographicChanged_.erase(id); }

int StudioViewportCamera::AddBoneSelected(BoneHandler handler) {
  boneSelected_[nextHandlerId_] = std::move(handler);
  return nextHandlerId_++;
}

void StudioViewportCamera::RemoveBoneSelected(int id) { boneSelected_.erase(id); }

// Goes back to the front perspective view at the fit distance and drops the user's zoom and
// angles. Without a texture the distance is left for EnsureRenderTarget to work out.
void StudioViewportCamera::FrameBounds(const engine::Bounds& bounds) {
  framedBounds_ = bounds;
  pivot_ = bounds.center;
  yaw_ = 180.0f;
  pitch_ = 0.0f;
  if (renderTexture_ != nullptr) {
    fitDistance_ = ComputeFitDistance(textureWidth_, textureHeight_);
    distance_ = fitDistance_;
  }
  SetOrthographic(false);
}

void StudioViewportCamera::Refit() {
  // The list is passed by value, so the member can be replaced while its copy is read. Objects are
  // measured anew and framedBounds_ is rebuilt, which the next call then frames.
  SetSceneObjects(sceneObjects_);
  FrameBounds(framedBounds_);
}

void StudioViewportCamera::ShowDefaultObjects() {
  SetSceneObjects({});
  FrameBounds(avatarBounds_);
}

void StudioViewportCamera::SetPivot(engine::Vector3 pivot) {
  pivot_ = pivot;
  ApplyCameraTransform();
}

// Lines the objects up to the right of the avatar along x and frames them all. The view shows,
// hides and moves them but does not destroy them. Yaw and pitch are kept.
void StudioViewportCamera::SetSceneObjects(std::vector<engine::Ref<engine::GameObject>> objects) {
  // Hidden before the new list is taken, so an object missing from it stays hidden, while one in
  // both lists is switched on again below.
  for (const auto& object : sceneObjects_) {
    if (object != nullptr) object->SetActive(false);
  }
  sceneObjects_ = std::move(objects);
  framedBounds_ = avatarBounds_;
  float cursor = avatarBounds_.max().x;
  for (const auto& object : sceneObjects_) {
    if (object == nullptr) continue;
    CommonExtensions::SetLayerRecursive(object, layer_);
    // Active while it is measured; the view's own visibility is put back once it is placed.
    object->SetActive(true);
    const engine::Vector3 old = object->transform()->position();
    engine::Bounds b = RendererBounds(*object).value_or(DefaultBox(old));
    const float gap = 0.1f * std::max(avatarBounds_.size().y, b.size().y);
    // Sets the box's left edge one gap past the cursor, allowing for a pivot that is not at the
    // box's centre. With cursor 0.5, gap 0.18, half width 0.4 and a centre 0.1 right of the pivot,
    // x is 0.98: the box runs from 0.68 to 1.48, and 1.48 is the next cursor.
    const engine::Vector3 moved(cursor + gap + b.extents.x - (b.center.x - old.x), placementOffset_.y,
                                placementOffset_.z);
    object->transform()->SetPosition(moved);
    b.center = b.center + (moved - old);
    cursor = b.max().x;
    framedBounds_.Encapsulate(b);
    object->SetActive(active_ && contentVisible_);
  }
  // Kept apart from framedBounds_, which FrameBounds may narrow later: the far plane still has to
  // reach the whole row.
  sceneBounds_ = framedBounds_;
  pivot_ = framedBounds_.center;
  if (renderTexture_ != nullptr) {
    RefitDistance();
    ApplyCameraTransform();
  }
}

// In the rig's order, with null for a missing bone. Needs an avatar, so it may be called only
// after Setup.
const std::vector<engine::Ref<engine::Transform>>& StudioViewportCamera::GetAvatarJoints() const {
  return avatar_->rig->Bones();
}

void StudioViewportCamera::ApplyLocalMatrices(std::span<const engine::Matrix4x4> matrices) {
  const auto& bones = GetAvatarJoints();
  // Matrices are matched to bones by index, so a list of another length is ignored as a whole and
  // not applied in part. Scale is not taken over.
  if (matrices.size() != bones.size()) return;
  for (std::size_t i = 0; i < bones.size(); ++i) {
    if (bones[i] == nullptr) continue;
    bones[i]->SetLocalPositionAndRotation(matrices[i].GetPosition(), matrices[i].rotation());
  }
  ApplyCameraTransform();
}

void StudioViewportCamera::ReadLocalPose(std::vector<engine::Vector3>& positions,
                                         std::vector<engine::Quaternion>& rotations) const {
  positions.clear();
  rotations.clear();
  if (avatar_ == nullptr) return;
  for (const engine::Ref<engine::Transform>& bone : GetAvatarJoints()) {
    // A missing bone still gets an entry, so that index i means the same joint in both lists and
    // in the rig.
    positions.push_back(bone != nullptr ? bone->localPosition() : engine::Vector3());
    rotations.push_back(bone != nullptr ? bone->localRotation() : engine::Quaternion::identity);
  }
}

void StudioViewportCamera::BindAvatar(const AvatarModel& source) {
  if (avatar_ == nullptr || avatar_->solverHost == nullptr) {
    throw ArgumentMissingError("the view's avatar has no solver host to bind");
  }
  avatar_->solverHost->BindRig(source.CreateRigSource());
}

bool StudioViewportCamera::Rebind(std::shared_ptr<ISkeletonDefinitionA> definition) {
  if (avatar_->solverHost == nullptr) return false;
  avatar_->solverHost->Rebind(std::move(definition));
  return avatar_->solverHost->IsReady();
}

void StudioViewportCamera::ApplySolverData(const std::shared_ptr<SolverDataC>& data) {
  if (avatar_->solverHost != nullptr) avatar_->solverHost->ApplySolverData(data);
}

// Solves once from a fresh state and returns false, with nothing changed, when the solver is
// absent or not ready.
bool StudioViewportCamera::SolveAvatar(bool switchOn, float dt) {
  if (avatar_->solverHost == nullptr || !avatar_->solverHost->IsReady()) return false;
  SolverHost& host = *avatar_->solverHost;
  host.SetPairValue(engine::Vector2(0.0f, 0.0f));
  // The flag is static, so it is shared by all solver hosts. It is put back after success and
  // after an exception alike, or this solve would change how the others run.
  const bool flag = SolverHost::SolverStaticFlag();
  SolverHost::SetSolverStaticFlag(false);
  try {
    // Reset first, so the result does not depend on the solve before it.
    host.ResetSolver();
    host.Solve(SolveSwitches{true, true, switchOn, true}, nullptr, dt, nullptr, std::nullopt);
  } catch (...) {
    SolverHost::SetSolverStaticFlag(flag);
    throw;
  }
  SolverHost::SetSolverStaticFlag(flag);
  // The solve may have moved the bones, so the markers and label have to follow.
  ApplyCameraTransform();
  return true;
}

// Clears the chain and spring stages' state without resetting the rest of the solver. It applies
// only to a ready host without a HostB whose solver is a BodySolverA; otherwise it does nothing.
void StudioViewportCamera::ClearSolverHistory() {
  if (avatar_ == nullptr || avatar_->solverHost == nullptr || !avatar_->solverHost->IsReady()) return;
  if (avatar_->solverHost->HostB() != nullptr) return;
  auto* solver = dynamic_cast<BodySolverA*>(&avatar_->solverHost->SolverA());
  if (solver == nullptr) return;
  if (ChainStageA* chain = solver->ChainStage()) chain->Clear();
  if (SpringStageA* spring = solver->SpringStage()) spring->Clear();
}

void StudioViewportCamera::RequestRepaint() {
  if (element_ != nullptr) element_->MarkDirtyRepaint();
}

float StudioViewportCamera::GetOverlayLineWidth() const {
  // Proportional to the framed height: a scene twice as tall is viewed from farther off and gets
  // lines twice as thick, so they look about the same on screen.
  return FixedViewportCamera::kLineWidthPerHeight * framedBounds_.size().y;
}

void StudioViewportCamera::Dispose() {
  if (disposed_) return;
  // Set before the tear-down, so a late EnsureRenderTarget cannot make a new texture, and a second
  // Dispose returns at once.
  disposed_ = true;
  if (element_ != nullptr) {
    // Events are cut off first, so none reaches the view while its parts are being destroyed.
    for (const engine::CallbackId id : callbacks_) element_->UnregisterCallback(id);
    element_->style().SetBackgroundImage(engine::Ref<engine::Texture>());
  }
  callbacks_.clear();
  if (const auto job = resizeJob_.lock()) job->Pause();
  resizeJob_.reset();
  if (boneLabel_ != nullptr) boneLabel_->RemoveFromHierarchy();
  boneLabel_.reset();
  if (renderTexture_ != nullptr) {
    // The camera lets go of the texture before it is released, as the element's background did
    // above.
    if (camera_ != nullptr) camera_->SetTargetTexture(nullptr);
    renderTexture_->Release();
    engine::Object::DestroyImmediate(renderTexture_);
    renderTexture_ = nullptr;
  }
  if (markerOverlay_ != nullptr) engine::Object::Destroy(markerOverlay_->gameObject());
  if (camera_ != nullptr) engine::Object::Destroy(camera_->gameObject());
  if (avatar_ != nullptr) engine::Object::Destroy(avatar_->gameObject());
  boneSelected_.clear();
  orthographicChanged_.clear();
}

}  // namespace appweave
