/*
 * Turns a guide preview's bones into two-point lines for the overlays. Each builder walks its
 * records, skips those whose bones are not in the list, writes the others through SetLine under a
 * running count, cuts the list to that count and returns the overlay's width factor. The caller's
 * list is overwritten in place, so what it held before does not matter.
 */
#include "app/ui/studio/GuideOverlayLines.h"

namespace appweave::GuideOverlayLines {
namespace {

constexpr float kMidpointFactor = 2.0f;
constexpr float kRayWidthFactor = 1.0f;
constexpr float kDotWidthFactor = 2.0f;

// A bone counts only when its index is in range and its entry is set; negative indexes fail here
// too.
bool Has(MainStudioPanel::Bones bones, std::int32_t bone) {
  return bone >= 0 && static_cast<std::size_t>(bone) < bones.size() && bones[static_cast<std::size_t>(bone)];
}

// Line n of lines becomes the two points (it keeps its capacity).
void SetLine(Lines& lines, std::size_t n, engine::Vector3 a, engine::Vector3 b) {
  // The list grows by one line at most, so n may not exceed its size. The builders keep to this by
  // counting up from 0 without gaps.
  if (lines.size() <= n) lines.emplace_back();
  lines[n].clear();
  lines[n].push_back(a);
  lines[n].push_back(b);
}

}  // namespace

float PairSegments(const GuidePreview& guide, MainStudioPanel::Bones bones, const engine::Transform& root,
                   float optionBValue, Lines& lines) {
  std::size_t n = 0;
  for (const auto& [a, b] : guide.pairSegments) {
    if (!Has(bones, a) || !Has(bones, b)) continue;
    SetLine(lines, n++, MainStudioPanel::RootLocalPosition(a, root, bones), MainStudioPanel::RootLocalPosition(b, root, bones));
  }
  // Removes lines left from an earlier call: after four lines, a call that writes two leaves two.
  lines.resize(n);
  return guide.pairLengthSum * optionBValue;
}

float PairMidpoints(const GuidePreview& guide, MainStudioPanel::Bones bones, const engine::Transform& root,
                    float optionCValue2, Lines& lines) {
  std::size_t n = 0;
  for (const std::int32_t p : guide.pairMidpoints) {
    if (!Has(bones, p)) continue;
    const engine::Vector3 at = MainStudioPanel::RootLocalPosition(p, root, bones);
    // The small offset gives the dot's line a length; two equal points would have none.
    SetLine(lines, n++, at, at + engine::Vector3(0.0f, kDotLength, 0.0f));
  }
  lines.resize(n);
  // With an option value of 0.5 and a length sum of 0.9 the factor is 2 * 0.5 * 0.9 = 0.9.
  return kMidpointFactor * optionCValue2 * guide.pairLengthSum;
}

// Whether the tuple's bones are all in the bone list (c and b only when it has a hand chain).
bool HasTupleBones(MainStudioPanel::Bones bones, const BendIndicator& t) {
  return Has(bones, t.a) && (t.c < 0 || (Has(bones, t.b) && Has(bones, t.c)));
}

float LimbRays(const GuidePreview& guide, MainStudioPanel::Bones bones, const engine::Transform& root,
               float optionCValue1, Lines& lines) {
  std::size_t n = 0;
  for (const BendIndicator& t : guide.limbTuples) {
    if (!HasTupleBones(bones, t)) continue;
    const engine::Vector3 q = MainStudioPanel::RootLocalPosition(t.a, root, bones);
    const engine::Vector3 d = MainStudioPanel::BendDirection(bones, root, t.a, t.b, t.c, t.fallbackDirection);
    // For a direction of length 1, a limb length of 0.6 and an option value of 0.5 give a ray 0.3
    // long.
    SetLine(lines, n++, q, q + d * (t.length * optionCValue1));
  }
  lines.resize(n);
  return kRayWidthFactor;
}

float BendDots(const GuidePreview& guide, MainStudioPanel::Bones bones, const engine::Transform& root, float scale,
               float widthValue, Lines& lines) {
  // The vector converts to a span, which selects the overload below, so both forms share one loop.
  return BendDots(guide.limbTuples, bones, root, scale, widthValue, lines);
}

float BendDots(std::span<const BendIndicator> records, MainStudioPanel::Bones bones, const engine::Transform& root,
               float scale, float widthValue, Lines& lines) {
  std::size_t n = 0;
  for (const BendIndicator& t : records) {
    if (!HasTupleBones(bones, t)) continue;
    // The panel's record is filled by position, so the order of the values here must follow its
    // fields.
    const engine::Vector3 tip =
        MainStudioPanel::BendIndicatorTip(bones, root, MainStudioPanel::BendIndicator{t.a, t.b, t.c, t.fallbackDirection, t.length}, scale);
    SetLine(lines, n++, tip, tip + engine::Vector3(0.0f, kDotLength, 0.0f));
  }
  lines.resize(n);
  return kDotWidthFactor * widthValue;
}

}  // namespace appweave::GuideOverlayLines
