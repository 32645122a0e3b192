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

const std::array<StudioOverlayLines::Slot, StudioOverlayLines::kCount>& StudioOverlayLines::Slots() {
  // The sets pair up by role where a role has a main and a preview side: the joint view draws the
  // main side, the preview the other. The reference figure's comparison lines are not among them
  // (its own sets come with the figure).
  static const std::array<Slot, kCount> slots{{
      {View::Joint, Colour::A, {&V::mainTrail}},
      {View::Preview, Colour::A, {&V::userChainA, &V::userChainB, &V::userChainPreview}},
      {View::Preview, Colour::A, {&V::referenceTrail, &V::referenceTrailBends}},
      {View::Joint, Colour::B, {&V::userBendsA}},
      {View::Preview, Colour::B, {&V::userBendsB}},
      {View::Joint, Colour::B, {&V::pairSegmentsMain}},
      {View::Preview, Colour::B, {&V::pairSegmentsPreview}},
      {View::Joint, Colour::B, {&V::pairMidpointsMain}},
      {View::Preview, Colour::B, {&V::pairMidpointsPreview}},
      {View::Joint, Colour::A, {&V::limbRaysMain}},
      {View::Preview, Colour::A, {&V::limbRaysPreview}},
  }};
  return slots;
}

StudioOverlayLines::StudioOverlayLines(const std::shared_ptr<StudioViewportCamera>& jointView,
                                       const std::shared_ptr<StudioViewportCamera>& previewView,
                                       engine::Color colourA, engine::Color colourB) {
  const engine::Ref<engine::Material> material =
      engine::Material::Create(std::string(ViewSceneValues::kLineShader));
  for (std::size_t i = 0; i < kCount; ++i) {
    const Slot& slot = Slots()[i];
    const std::shared_ptr<StudioViewportCamera>& view = slot.view == View::Joint ? jointView : previewView;
    sets_[i] = std::make_unique<PolylineSet>(view, view->AvatarRoot(), material,
                                             slot.colour == Colour::A ? colourA : colourB);
  }
}

void StudioOverlayLines::Show(const OverlayVisibility& visibility) {
  for (std::size_t i = 0; i < kCount; ++i) {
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
  for (std::size_t i = 0; i < kCount; ++i) {
    const Slot& slot = Slots()[i];
    if (slot.view != View::Joint || i == kMainTrailSet || sets_[i] == nullptr) continue;
    if (std::find(slot.roles.begin(), slot.roles.end(), role) == slot.roles.end()) continue;
    if (byObjectScale) {
      sets_[i]->SetLinesByObjectScale(lines, factor);
    } else {
      sets_[i]->SetLinesScaled(lines, factor);
    }
  }
}

void StudioOverlayLines::Destroy() {
  for (auto& set : sets_) {
    if (set == nullptr) continue;
    set->Destroy();
    set.reset();
  }
}

}  // namespace appweave
