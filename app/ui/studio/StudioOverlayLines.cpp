// The opening's overlay line sets: which view, colour and roles each has, and how the state
// object's visibility and trails reach them.
#include "app/ui/studio/StudioOverlayLines.h"

#include <algorithm>
#include <string>

#include "app/ui/studio/StudioController.h"
#include "app/ui/studio/StudioViewportCamera.h"
#include "app/viewport/scene/ViewSceneValues.h"
#include "platform/engine/render/Material.h"

namespace appweave {

using V = OverlayVisibility;

const std::array<StudioOverlayLines::Slot, StudioOverlayLines::kSetCount>& StudioOverlayLines::Slots() {
  // The opening's first eleven sets pair up by role where a role has a main and a preview side: the
  // joint view draws the main side, the preview the other. The preview's sets among them carry the
  // preview avatar's bone lines and markers (shown by the same roles), so the preview side of the
  // guides, and the user's trunk outline of the joint view, have the six sets after them. The
  // reference figure's sets come last: its comparison outlines, its chain outlines and hand dots
  // under each reference object, its trail outline and dots under the clip's instance.
  using P = Parent;
  static const std::array<Slot, kSetCount> slots{{
      {View::Joint, Colour::A, {&V::mainTrail}, false, P::AvatarRoot},
      {View::Preview, Colour::A, {&V::userChainA, &V::userChainB, &V::userChainPreview}, false, P::AvatarRoot},
      {View::Preview, Colour::A, {&V::referenceTrail, &V::referenceTrailBends}, false, P::AvatarRoot},
      {View::Joint, Colour::B, {&V::userBendsA}, true, P::AvatarRoot},
      {View::Preview, Colour::B, {&V::userBendsB}, false, P::AvatarRoot},
      {View::Joint, Colour::B, {&V::pairSegmentsMain}, true, P::AvatarRoot},
      {View::Preview, Colour::B, {&V::pairSegmentsPreview}, false, P::AvatarRoot},
      {View::Joint, Colour::B, {&V::pairMidpointsMain}, true, P::AvatarRoot},
      {View::Preview, Colour::B, {&V::pairMidpointsPreview}, false, P::AvatarRoot},
      {View::Joint, Colour::A, {&V::limbRaysMain}, true, P::AvatarRoot},
      {View::Preview, Colour::A, {&V::limbRaysPreview}, false, P::AvatarRoot},
      {View::Joint, Colour::A, {&V::userChainA}, true, P::AvatarRoot},
      {View::Preview, Colour::A, {&V::userChainB}, true, P::AvatarRoot},
      {View::Preview, Colour::B, {&V::userBendsB}, true, P::AvatarRoot},
      {View::Preview, Colour::B, {&V::pairSegmentsPreview}, true, P::AvatarRoot},
      {View::Preview, Colour::B, {&V::pairMidpointsPreview}, true, P::AvatarRoot},
      {View::Preview, Colour::A, {&V::limbRaysPreview}, true, P::AvatarRoot},
      {View::Joint, Colour::A, {&V::comparisonA}, true, P::ReferenceObject},
      {View::Preview, Colour::A, {&V::comparisonB}, true, P::ReferenceObject},
      {View::Joint, Colour::C, {&V::referenceChainA}, true, P::ReferenceObject},
      {View::Preview, Colour::C, {&V::referenceChainB}, true, P::ReferenceObject},
      {View::Joint, Colour::B, {&V::comparisonBendsA}, true, P::ReferenceObject},
      {View::Preview, Colour::B, {&V::comparisonBendsB}, true, P::ReferenceObject},
      {View::Preview, Colour::A, {&V::referenceTrail}, true, P::ClipInstance},
      {View::Preview, Colour::B, {&V::referenceTrailBends}, true, P::ClipInstance},
  }};
  return slots;
}

StudioOverlayLines::StudioOverlayLines(const std::shared_ptr<StudioViewportCamera>& jointView,
                                       const std::shared_ptr<StudioViewportCamera>& previewView,
                                       engine::Color colourA, engine::Color colourB, engine::Color colourC)
    : jointView_(jointView),
      previewView_(previewView),
      material_(engine::Material::Create(std::string(ViewSceneValues::kLineShader))),
      colours_{colourA, colourB, colourC} {
  for (std::size_t i = 0; i < kCount; ++i) {
    Make(i, (Slots()[i].view == View::Joint ? jointView_ : previewView_)->AvatarRoot());
  }
}

void StudioOverlayLines::Make(std::size_t i, const engine::Ref<engine::Transform>& parent) {
  const Slot& slot = Slots()[i];
  const std::shared_ptr<StudioViewportCamera>& view = slot.view == View::Joint ? jointView_ : previewView_;
  sets_[i] = std::make_unique<PolylineSet>(view, parent, material_, colours_[static_cast<std::size_t>(slot.colour)]);
}

void StudioOverlayLines::AddReferenceSets(const ReferenceParents& parents) {
  if (destroyed_ || referenceMade_) return;
  referenceMade_ = true;
  for (std::size_t i = kCount; i < kSetCount; ++i) {
    const Slot& slot = Slots()[i];
    const engine::Ref<engine::Transform>& parent =
        slot.parent == Parent::ClipInstance ? parents.clipInstance
                                            : (slot.view == View::Joint ? parents.objectA : parents.objectB);
    if (parent != nullptr) Make(i, parent);
  }
}

void StudioOverlayLines::Show(const OverlayVisibility& visibility) {
  for (std::size_t i = 0; i < kSetCount; ++i) {
    if (sets_[i] == nullptr) continue;
    const auto& roles = Slots()[i].roles;
    sets_[i]->SetVisible(std::any_of(roles.begin(), roles.end(), [&](bool V::*role) { return visibility.*role; }));
  }
}

void StudioOverlayLines::DrawTrails(std::span<const std::vector<engine::Vector3>> mainTrails,
                                    std::span<const std::vector<engine::Vector3>> referenceTrails) {
  if (sets_[kMainTrailSet] != nullptr) sets_[kMainTrailSet]->SetLinesScaled(mainTrails, kTrailWidthFactor);
  if (sets_[kReferenceTrailSet] != nullptr) {
    sets_[kReferenceTrailSet]->SetLinesScaled(referenceTrails, kTrailWidthFactor);
  }
}

void StudioOverlayLines::DrawRole(bool OverlayVisibility::*role, std::span<const std::vector<engine::Vector3>> lines,
                                  bool byObjectScale, float factor) {
  for (std::size_t i = 0; i < kSetCount; ++i) {
    const Slot& slot = Slots()[i];
    if (!slot.guide || sets_[i] == nullptr) continue;
    if (std::find(slot.roles.begin(), slot.roles.end(), role) == slot.roles.end()) continue;
    if (byObjectScale) {
      sets_[i]->SetLinesByObjectScale(lines, factor);
    } else {
      sets_[i]->SetLinesScaled(lines, factor);
    }
  }
}

void StudioOverlayLines::Destroy() {
  destroyed_ = true;
  for (auto& set : sets_) {
    if (set == nullptr) continue;
    set->Destroy();
    set.reset();
  }
}

}  // namespace appweave
