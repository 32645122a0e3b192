/*
 * Works out the lines and markers of a body or hand diagram from joint chains and named anchor
 * points. Build empties both result lists and then appends to them through the Draw methods, chain
 * by chain, down to DrawSegment, which adds one line and the markers along it. Points travel as
 * optionals, and a line with a missing end is dropped there, so most callers pass anchors on
 * unchecked. Lines are stored in unit coordinates, markers in picture pixels.
 */
#include "app/ui/studio/DiagramLayout.h"

#include <algorithm>
#include <utility>

#include "app/ui/studio/VectorMath.h"

namespace appweave {
namespace {

// How far short of an anchor the upper lines stop, in large-marker sizes.
constexpr float kGapFactor = 0.4375f;
// Where a finger's slots and markers lie: position / kFingerSteps along base to tip.
constexpr float kFingerSteps = 3.0f;
// Entry kinds the limb chains end with.
constexpr std::int32_t kKindMiddle = 4;
constexpr std::int32_t kKindEnd = 5;

// A slot takes a place only when an object is assigned to it; an empty slot, or no list at all,
// leaves the joint's marker in place.
bool IsSlotTaken(const std::vector<JointSetupSlot>* slots, int index) {
  if (!slots) return false;
  return std::any_of(slots->begin(), slots->end(),
                     [index](const JointSetupSlot& s) { return s.position == index && s.objectId >= 0; });
}

}  // namespace

DiagramLayout::DiagramLayout(int kind, DiagramAnchors baseAnchors, DiagramAnchors tipAnchors,
                             DiagramSettings settings)
    : kind_(kind), base_(std::move(baseAnchors)), tip_(std::move(tipAnchors)), settings_(settings) {}

std::optional<engine::Vector2> DiagramLayout::BaseAnchor(const std::string& name) const {
  const auto found = base_.find(name);
  if (found == base_.end()) return std::nullopt;
  return found->second;
}

std::optional<engine::Vector2> DiagramLayout::TipAnchor(const std::string& name) const {
  const auto found = tip_.find(name);
  if (found == tip_.end()) return std::nullopt;
  return found->second;
}

// An empty chain counts as missing, so callers may use front() and back() on a non-null result.
const DiagramLayout::Chain* DiagramLayout::GetChain(const DiagramChains& chains, std::int32_t type) const {
  const auto found = chains.find(type);
  if (found == chains.end() || found->second.empty()) return nullptr;
  return &found->second;
}

// The point lies on the line from a to b, short of b. With a large marker of 48 the gap is 48 *
// 0.4375 = 21 pixels, so from (0, 0) to (100, 0) it gives (79, 0).
DiagramLayout::Point DiagramLayout::GapPoint(Point a, Point b) const {
  if (!a || !b) return std::nullopt;
  return *b + VectorMath::NormalizedOrZero(*a - *b) * (settings_.largeMarkerSize * kGapFactor);
}

void DiagramLayout::Build(const DiagramChains& chains, bool showUpper, const DiagramSlots* slots) {
  segments_.clear();
  markers_.clear();
  if (kind_ == 0) {
    DrawBody(chains, showUpper);
    return;
  }
  // A hand whose limb chain (type 4 for kind 1, otherwise 5) is absent gets a marker at its start
  // point. The fingers are drawn all the same, each depending on its own chain.
  if (!GetChain(chains, kind_ == 1 ? 4 : 5)) {
    DiagramMarker missing;
    missing.kind = DiagramMarker::Kind::Missing;
    missing.position = settings_.handPoint;
    missing.size = settings_.largeMarkerSize;
    markers_.push_back(missing);
  }
  const int hand = kind_ == 1 ? 0 : 1;
  for (int finger = 0; finger < 5; ++finger) {
    DrawFingerChain(chains, slots, kFingerTypes[hand][finger], kFingerNames[finger]);
  }
}

// Spreads count entries, beginning with chain[start], evenly between the ends without touching
// them: three entries lie at 0.25, 0.5 and 0.75. A count of 0 or less draws the bare line, so
// callers can subtract from a short chain's size without a check. The picture size must not be 0,
// as the line's ends are divided by it.
void DiagramLayout::DrawSegment(Point from, Point to, const Chain& chain, int start, int count,
                                const std::vector<JointSetupSlot>* slots) {
  if (!from || !to) return;
  const engine::Vector2 size = settings_.pictureSize;
  segments_.push_back({engine::Vector2(from->x / size.x, from->y / size.y),
                       engine::Vector2(to->x / size.x, to->y / size.y)});
  for (int i = 0; i < count; ++i) {
    const int s = start + i;
    // A skipped entry still uses up its place, so the remaining markers do not move.
    if (s < 0 || s >= static_cast<int>(chain.size()) || IsSlotTaken(slots, s)) continue;
    const float t = std::clamp(static_cast<float>(i + 1) / static_cast<float>(count + 1), 0.0f, 1.0f);
    AddJointMarker(chain[static_cast<std::size_t>(s)], *from + (*to - *from) * t, settings_.jointMarkerSize);
  }
}

void DiagramLayout::AddJointMarker(const JointMapEntry& entry, engine::Vector2 p, float size) {
  DiagramMarker marker;
  marker.kind = DiagramMarker::Kind::Joint;
  marker.position = p;
  marker.size = size;
  marker.id = entry.nodeIndex;
  markers_.push_back(marker);
}

void DiagramLayout::DrawBody(const DiagramChains& chains, bool showUpper) {
  const Chain* trunk = GetChain(chains, 3);
  const Chain* end = GetChain(chains, 6);
  Point root;
  Point upper;
  // Without a trunk chain both points stay empty, and without showUpper the upper one does. The
  // limbs then lose the line that starts there but keep their others.
  if (trunk) {
    root = BaseAnchor(kRootAnchor);
    if (showUpper) upper = settings_.upperPoint;
  }
  // The same condition has set upper above, so it may be dereferenced. The trunk's last entry sits
  // at the upper point and its first gets no marker: of five entries, 1 to 3 are spread along the
  // line.
  if (trunk && showUpper) {
    AddJointMarker(trunk->back(), *upper, settings_.largeMarkerSize);
    DrawSegment(root, upper, *trunk, 1, static_cast<int>(trunk->size()) - 2);
    if (end) DrawSegment(upper, BaseAnchor(kEndAnchor), *end, 0, static_cast<int>(end->size()) - 1);
  }
  DrawUpperChain(chains, 4, upper, "4a", "4b", "4c");
  DrawUpperChain(chains, 5, upper, "5a", "5b", "5c");
  DrawRootChain(chains, 1, root, "1a", "1b", "1c");
  DrawRootChain(chains, 2, root, "2a", "2b", "2c");
}

// The first two lines stop short of A on either side, which leaves room around it; the markers go
// on the line from B to C. A leading entry of kind 5 shifts the range by one: four entries without
// it show 1 and 2, five with it show 2 and 3. The last entry gets no marker.
void DiagramLayout::DrawUpperChain(const DiagramChains& chains, std::int32_t type, Point start, const char* a,
                                   const char* b, const char* c) {
  const Chain* chain = GetChain(chains, type);
  if (!chain) return;
  const int e = chain->front().kind == kKindEnd ? 1 : 0;
  const Point A = BaseAnchor(a), B = BaseAnchor(b), C = BaseAnchor(c);
  DrawSegment(start, GapPoint(start, A), *chain, 0, 0);
  DrawSegment(GapPoint(B, A), B, *chain, 0, 0);
  DrawSegment(B, C, *chain, 1 + e, static_cast<int>(chain->size()) - e - 2);
}

// Here the extra entry is at the back. Five entries ending in kind 4 show 1 and 2 between A and B
// and add the bare line from B to C; four without it show the same two and stop at B.
void DiagramLayout::DrawRootChain(const DiagramChains& chains, std::int32_t type, Point start, const char* a,
                                  const char* b, const char* c) {
  const Chain* chain = GetChain(chains, type);
  if (!chain) return;
  const int e = chain->back().kind == kKindMiddle ? 1 : 0;
  const Point A = BaseAnchor(a), B = BaseAnchor(b), C = BaseAnchor(c);
  DrawSegment(start, A, *chain, 0, 0);
  DrawSegment(A, B, *chain, 1, static_cast<int>(chain->size()) - e - 2);
  if (e == 1) DrawSegment(B, C, *chain, 0, 0);
}

// Without the chain or either anchor nothing is drawn, not even the finger's slots.
void DiagramLayout::DrawFingerChain(const DiagramChains& chains, const DiagramSlots* slots, std::int32_t type,
                                    const std::string& name) {
  const Chain* chain = GetChain(chains, type);
  const Point b = BaseAnchor(name);
  const Point t = TipAnchor(name);
  if (!chain || !b || !t) return;
  const std::vector<JointSetupSlot>* s = nullptr;
  if (slots) {
    const auto found = slots->find(type);
    if (found != slots->end()) s = &found->second;
  }
  DrawSegment(settings_.handPoint, b, *chain, 0, 0);
  const int length = static_cast<int>(chain->size());
  // A chain of two entries reaches two thirds of the way to the tip, three or more reach it fully.
  // With up to three entries, entry s thus lands at s / 3, exactly where a slot of position s is
  // drawn, and an assigned slot replaces the joint's marker.
  const float reach = std::clamp(static_cast<float>(std::min(length, 3)) / kFingerSteps, 0.0f, 1.0f);
  const engine::Vector2 m = *b + (*t - *b) * reach;
  DrawSegment(b, m, *chain, 1, length - 1, s);
  if (!s) return;
  for (const JointSetupSlot& slot : *s) {
    const float f = static_cast<float>(slot.position) / kFingerSteps;
    // Position 3 is the tip, so 4 gives 1.33 and is left out, whereas a negative position is drawn
    // at the base.
    if (f > 1.0f) continue;
    DiagramMarker marker;
    marker.kind = DiagramMarker::Kind::Slot;
    marker.position = *b + (*t - *b) * std::max(f, 0.0f);
    marker.size = settings_.slotMarkerSize;
    // An unassigned slot still gets its marker, and any negative object number becomes -1.
    marker.id = slot.objectId >= 0 ? slot.objectId : -1;
    marker.slot = slot;
    markers_.push_back(marker);
  }
}

}  // namespace appweave
