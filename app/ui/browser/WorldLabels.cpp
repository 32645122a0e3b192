// Elements pinned to points of the 3D scene as the page's orbit camera sees them, shrinking with
// the camera's distance, and the name label floating above the current character's head.
#include <algorithm>
#include <memory>
#include <string>

#include "app/core/AppState.h"
#include "app/core/TakeRecord.h"
#include "app/ui/browser/BrowserPages.h"
#include "app/ui/browser/BrowserTexts.h"
#include "app/ui/browser/SelectionLookup.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/avatar/SkeletonPose.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/PanelSettings.h"
#include "platform/engine/ui/TextElement.h"

namespace appweave::browser {

using engine::VisualElement;

namespace {

// The head among the skeleton's joints.
constexpr std::int32_t kHeadJoint = 8;

}  // namespace

float BrowserPages::DistanceScale(float distance) const {
  const float t = std::clamp((distance - NearDistance) / (FarDistance - NearDistance), 0.0f, 1.0f);
  return (FarScale - 1.0f) * t + 1.0f;
}

// Puts the element's left and top at the projected world point and scales it by camera distance.
// Returns the point in the parent's coordinates and the applied scale through the last parameter.
// A missing panel or camera throws before any style is touched.
engine::Vector2 BrowserPages::PlaceAtWorldPoint(VisualElement& element, const engine::Transform& anchor,
                                                engine::Vector3 offset, float& scale) {
  engine::Panel* panel = element.panel();
  if (panel == nullptr) throw engine::NullReferenceException("BrowserPages: the element is not on a panel");
  if (!OrbitCamera) throw engine::NullReferenceException("BrowserPages: no orbit camera");
  const engine::Ref<engine::Camera> camera = OrbitCamera->GetCamera();
  if (!camera) throw engine::NullReferenceException("BrowserPages: the orbit camera has no camera");
  // The offset is turned with the orbit camera, so (0, 1, 0) moves the point up as the viewer sees
  // it, whatever the camera's tilt.
  const engine::Vector3 world = anchor.position() + OrbitCamera->transform()->rotation() * offset;
  engine::Vector2 point = panel->CameraTransformWorldToPanel(*camera, world);
  // Left and top count from the parent, so the panel point has to be converted; without a parent
  // the panel point is used as it is.
  if (VisualElement* parent = element.parent()) point = parent->WorldToLocal(point);
  engine::InlineStyle& style = element.style();
  style.SetLength(engine::StyleProperty::Left, engine::Length::Pixels(point.x));
  style.SetLength(engine::StyleProperty::Top, engine::Length::Pixels(point.y));
  style.SetKeyword(engine::StyleProperty::Right, engine::StyleKeyword::Auto);
  style.SetKeyword(engine::StyleProperty::Bottom, engine::StyleKeyword::Auto);
  // Measured to the anchor and not to the offset point, so a label's height does not alter its
  // size.
  const float distance = engine::Vector3::Distance(anchor.position(), camera->transform()->position());
  const engine::Ref<engine::UIDocument> document = GetDocument(*this);
  const float panelScale = document && document->panelSettings ? document->panelSettings->scale() : 1.0f;
  // Dividing takes the panel's own scaling back out: a distance scale of 0.75 on a panel scaled by
  // 1.5 gives 0.5. Without a document or panel settings the divisor is 1.
  scale = DistanceScale(distance) / panelScale;
  style.SetNumber(engine::StyleProperty::Scale, scale);
  return point;
}

std::pair<float, engine::Vector2> BrowserPages::PlaceAtWorldPointScaled(VisualElement& element,
                                                                        const engine::Transform& anchor,
                                                                        engine::Vector3 offset) {
  float scale = 0.0f;
  const engine::Vector2 point = PlaceAtWorldPoint(element, anchor, offset, scale);
  return {scale, point};
}

void BrowserPages::ShowWorldLabel(VisualElement& label, const engine::Transform& anchor, const std::string& title,
                                  const std::string& subtitle, float height) {
  // The height is in world units along the camera's up direction.
  PlaceAtWorldPointScaled(label, anchor, engine::Vector3(0, 1, 0) * height);
  // Unchanged texts are left alone (no copy, no new layout).
  auto& first = ui::ElementQuery::Require<engine::TextElement>(label, BrowserTexts::kLabelTitle);
  if (first.text() != title) first.SetText(title);
  auto& second = ui::ElementQuery::Require<engine::TextElement>(label, BrowserTexts::kLabelSubtitle);
  SetShown(!subtitle.empty(), second);
  if (second.text() != subtitle) second.SetText(subtitle);
  // Built once, so the per-frame call makes no new string for the class name.
  static const std::string kMarkedClass(BrowserTexts::kLabelMarkedClass);
  second.EnableInClassList(kMarkedClass, subtitle == BrowserTexts::kLabelMarkerText);
}

// A set probe decides alone, even when it returns nothing. Otherwise the live character needs an
// object and a pose with more than 8 bones, since the head is read at index 8; an empty result
// makes UpdateNameLabel leave the label hidden.
engine::Ref<engine::Transform> BrowserPages::GetHeadAnchor() const {
  if (HeadAnchorProbe) return HeadAnchorProbe();
  if (!Controller) return {};
  const engine::Ref<SkeletonPose>& pose = Controller->LiveCharacter.Pose;
  if (!Controller->LiveCharacter.Object || !pose || pose->BoneCount() <= kHeadJoint) return {};
  return pose->Bones()[kHeadJoint].Transform();
}

// Chooses the text by priority: a selected description first, then, during playback only, the
// selected avatar, then the current take. The buffer is cleared in every case, so after Keep or
// None it is empty, and a kept label's text lives on only in its element.
BrowserPages::LabelTitle BrowserPages::NameLabelTitle(std::string& title) const {
  // Composed in place: the caller's buffer keeps its capacity from frame to frame.
  title.clear();
  const std::shared_ptr<AvatarDescriptorRecord> avatar = SelectedAvatar();
  if (const std::shared_ptr<TakeDetails> entry = SelectedDescription()) {
    if (avatar) title.append(avatar->Name).append(BrowserTexts::kLabelSeparator);
    title.append(entry->Name);
    return LabelTitle::Named;
  }
  // Checked after the description, which therefore names the character even when nothing plays.
  if (!AppState::Settings->PlaybackActive) return LabelTitle::Keep;
  if (avatar) {
    title.append(avatar->Name).append(BrowserTexts::kLabelAvatarSuffix);
    return LabelTitle::Named;
  }
  const std::shared_ptr<TakeRecord> take = Controller ? Controller->CurrentTake : nullptr;
  // No avatar and no named take: nothing to call the character.
  if (!take || take->Name.empty()) return LabelTitle::None;
  title.append(BrowserTexts::kLabelTakePrefix).append(take->Name);
  return LabelTitle::Named;
}

// True in mode 4 until a stop is requested. The control group and the name label both go by it.
bool BrowserPages::CanStopRecording() const { return Controller && Controller->Mode == 4 && !Controller->RequestStopRecording; }

void BrowserPages::UpdateNameLabel(VisualElement& label) {
  // Hidden first, so each early return below leaves the label out of sight without a call of its
  // own.
  Hide(label);
  // While recording can be stopped and the hint switch is on, the name label gives way.
  if (CanStopRecording() && AppState::Settings->ShowTrackingHint) return;
  if (AppState::OverlaysHidden) return;
  const engine::Ref<engine::Transform> anchor = GetHeadAnchor();
  if (!anchor) return;
  const LabelTitle kind = NameLabelTitle(labelTitle_);
  // Neither a description nor playback: the label keeps its last text and place.
  if (kind == LabelTitle::Keep) {
    Show(label);
    return;
  }
  if (kind == LabelTitle::None) return;
  Show(label);
  // The empty subtitle makes ShowWorldLabel hide the second line.
  ShowWorldLabel(label, *anchor, labelTitle_, {}, LabelHeight);
}

// Updates the label once a frame and never finishes by itself. The marker object belongs to the
// coroutine's frame: when that frame is destroyed, the local guard's destructor destroys the
// object.
engine::IEnumerator BrowserPages::NameLabelRoutine(VisualElement& label) {
  const std::weak_ptr<VisualElement> labelRef = label.weak_from_this();
  const engine::Ref<engine::GameObject> marker = engine::GameObject::Create(std::string(BrowserTexts::kLabelObjectName));
  struct DropMarker {
    engine::Ref<engine::GameObject> Object;
    ~DropMarker() {
      if (Object) engine::Object::Destroy(Object);
    }
  } drop{marker};
  bool logged = false;
  while (true) {
    // Locked anew each frame and released before the yield, so the routine does not keep the label
    // alive; once it is gone the loop idles.
    if (const auto element = labelRef.lock()) {
      // A bad frame (a missing camera, a text element gone) is logged once; the label goes on.
      try {
        UpdateNameLabel(*element);
      } catch (const std::exception& error) {
        if (!logged) engine::Debug::LogException(error);
        logged = true;
      }
    }
    co_yield nullptr;
  }
}

}  // namespace appweave::browser
