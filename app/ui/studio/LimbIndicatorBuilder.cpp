/*
 * Reduces a limb's chain of entries to the few bones and measures that a bend indicator needs. It
 * first fixes the stretch of the chain to use and checks its bones against the matrices, then
 * walks that stretch twice: once for the total length, once to find the bone nearest half of it.
 * The direction and length are taken last, as they depend on the bones found.
 */
#include "app/ui/studio/LimbIndicatorBuilder.h"

#include <cmath>

#include "app/ui/studio/VectorMath.h"

namespace appweave::LimbIndicatorBuilder {
namespace {

constexpr std::int32_t kKindStart = 2;
constexpr std::int32_t kKindMiddle = 3;

}  // namespace

std::optional<BendIndicator> Build(std::span<const engine::Matrix4x4> world, std::span<const JointMapEntry> limb,
                                   std::span<const JointMapEntry> hand) {
  std::size_t first = limb.size();
  std::size_t last = limb.size();
  // The chain's size stands for "not found yet", so the first entry of each kind wins and later
  // ones are ignored.
  for (std::size_t i = 0; i < limb.size(); ++i) {
    if (first == limb.size() && limb[i].kind == kKindStart) first = i;
    if (last == limb.size() && limb[i].kind == kKindMiddle) last = i;
  }
  if (first >= limb.size() || last >= limb.size() || first > last) return std::nullopt;
  const auto inside = [&](std::int32_t bone) { return bone >= 0 && static_cast<std::size_t>(bone) < world.size(); };
  for (std::size_t i = first; i <= last; ++i) {
    if (!inside(limb[i].nodeIndex)) return std::nullopt;
  }
  const auto at = [&](std::int32_t bone) { return world[static_cast<std::size_t>(bone)].GetPosition(); };

  BendIndicator indicator;
  indicator.a = limb[last].nodeIndex;
  if (!hand.empty()) {
    indicator.b = hand[hand.size() >= 2 ? hand.size() - 2 : 0].nodeIndex;
    indicator.c = hand.back().nodeIndex;
  }
  // Cumulative lengths along the sub-chain, in double as the sums grow.
  double total = 0.0;
  for (std::size_t i = first + 1; i <= last; ++i) {
    total += engine::Vector3::Distance(at(limb[i - 1].nodeIndex), at(limb[i].nodeIndex));
  }
  double cumulative = 0.0;
  // The first bone lies half the total away from the middle, so it is the starting candidate. With
  // segments 1, 1 and 2 the half is 2; the offsets run 2, 1, 0, 2 and the third bone wins. A tie
  // keeps the earlier bone.
  double best = std::abs(total / 2.0);
  indicator.mid = limb[first].nodeIndex;
  for (std::size_t i = first + 1; i <= last; ++i) {
    cumulative += engine::Vector3::Distance(at(limb[i - 1].nodeIndex), at(limb[i].nodeIndex));
    const double off = std::abs(cumulative - total / 2.0);
    if (off < best) {
      best = off;
      indicator.mid = limb[i].nodeIndex;
    }
  }
  const engine::Vector3 toA = VectorMath::NormalizedOrZero(at(indicator.a) - at(indicator.mid));
  const engine::Quaternion aRotation = world[static_cast<std::size_t>(indicator.a)].rotation();
  // Undoing a's world rotation makes the direction relative to a, so it turns along with that
  // bone.
  indicator.fallbackDirection = engine::Quaternion::Inverse(aRotation) * toA;
  // Measured straight between the two ends, so a bent limb gives less than total.
  indicator.length = engine::Vector3::Distance(at(limb[first].nodeIndex), at(indicator.a));
  return indicator;
}

}  // namespace appweave::LimbIndicatorBuilder
