// `GuideOverlayLines`: the polylines of the guide overlays that the guide preview's limbs give, in
// the space of a view's character root: one segment per root limb (middle bone to end bone), one
// dot per root limb's midpoint bone, one ray per upper limb from its bend bone along its bend
// direction; with the width factor each overlay draws them at. The line lists keep their capacity:
// nothing is allocated once they have grown. Bones outside the bone list are skipped. Main thread.
#pragma once

#include <span>
#include <vector>

#include "app/ui/studio/GuidePreview.h"
#include "app/ui/studio/MainStudioPanel.h"

namespace appweave::GuideOverlayLines {

using Lines = std::vector<std::vector<engine::Vector3>>;

// How far above its bone a midpoint dot's second point lies.
inline constexpr float kDotLength = 0.0001f;

// Width factor: pair length sum x option B value (by the character root's scale).
float PairSegments(const GuidePreview& guide, MainStudioPanel::Bones bones, const engine::Transform& root,
                   float optionBValue, Lines& lines);
// Width factor: 2 x option C value 2 x pair length sum (by the character root's scale).
float PairMidpoints(const GuidePreview& guide, MainStudioPanel::Bones bones, const engine::Transform& root,
                    float optionCValue2, Lines& lines);
// Rays of the limb's length x option C value 1; width factor 1 (by the view's width).
float LimbRays(const GuidePreview& guide, MainStudioPanel::Bones bones, const engine::Transform& root,
               float optionCValue1, Lines& lines);

// One dot per upper limb at its bend indicator's tip (the bend bone moved along its bend direction
// by 0.3 limb lengths x scale). Width factor: 2 x widthValue (by the character root's scale).
float BendDots(const GuidePreview& guide, MainStudioPanel::Bones bones, const engine::Transform& root, float scale,
               float widthValue, Lines& lines);
// The same for any bend records (the reference character's hands).
float BendDots(std::span<const BendIndicator> records, MainStudioPanel::Bones bones, const engine::Transform& root,
               float scale, float widthValue, Lines& lines);

}  // namespace appweave::GuideOverlayLines
