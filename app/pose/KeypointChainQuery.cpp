/*
 * Suggests rig nodes for a keypoint from the node tree, the rest positions and the keypoints
 * assigned so far. Build makes a query, whose constructor normalises the positions, and then runs
 * the search for that keypoint. Assigned keypoints take priority as landmarks; where they are
 * absent, wrist, chest, pelvis and leg tip are estimated from geometry, and the shoulder, ankle,
 * finger and head searches start from those. Distance thresholds are fractions of the rig's
 * height, so the unit of the positions does not matter. Nodes that already carry a keypoint are
 * removed last.
 */
#include "app/pose/KeypointChainQuery.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/pose/KeypointId.h"
#include "app/pose/KeypointPairTable.h"

namespace appweave {
namespace {

using engine::Vector3;

int32_t Side(bool sideA, KeypointId a, KeypointId b) { return ToInt(sideA ? a : b); }

bool Contains(const std::vector<int32_t>& list, int32_t n) { return std::find(list.begin(), list.end(), n) != list.end(); }

// Used to drop the start node of a path. The list is taken by value, so the caller's copy is
// unchanged, and an empty list stays empty.
std::vector<int32_t> WithoutFirst(std::vector<int32_t> list) {
  if (!list.empty()) list.erase(list.begin());
  return list;
}

}  // namespace

// Parents and positions must have one element per node, since the same node number indexes both.
KeypointChainQuery::KeypointChainQuery(std::span<const int32_t> parents, std::span<const Vector3> positions,
                                       const std::map<int32_t, int32_t>& keypointNodes)
    : parents_(parents), keypointNodes_(keypointNodes) {
  children_.resize(parents.size());
  for (size_t i = 0; i < parents.size(); ++i) {
    if (parents[i] >= 0) children_[static_cast<size_t>(parents[i])].push_back(static_cast<int32_t>(i));
    // The first parentless node becomes the root. Searches that start at the root do not reach
    // trees under other parentless nodes.
    if (root_ < 0 && parents[i] < 0) root_ = static_cast<int32_t>(i);
  }
  // Moving the root to the origin lets x be read as the offset from the rig's midline, which SideX
  // and IsCentral rely on.
  const Vector3 origin = root_ >= 0 ? positions[static_cast<size_t>(root_)] : Vector3::zero;
  float maxY = -std::numeric_limits<float>::infinity();
  minY_ = std::numeric_limits<float>::infinity();
  for (const Vector3& p : positions) {
    positions_.push_back(p - origin);
    minY_ = std::fmin(minY_, positions_.back().y);
    maxY = std::fmax(maxY, positions_.back().y);
  }
  height_ = positions_.empty() ? 0.0f : maxY - minY_;
  // Face +z: toe-like leaves (low, off-centre) whose bones point mostly along z say where forward is.
  float zSum = 0.0f;
  for (size_t i = 0; i < positions_.size(); ++i) {
    const int32_t p = parents_[i];
    if (!children_[i].empty() || p < 0) continue;
    const Vector3& leaf = positions_[i];
    // With a height of 2, a leaf counts if it is at most 0.3 above the lowest node and more than
    // 0.02 off the midline.
    if (leaf.y > minY_ + 0.15f * height_ || !(std::fabs(leaf.x) > 0.01f * height_)) continue;
    const Vector3 v = leaf - positions_[static_cast<size_t>(p)];
    if (std::fabs(v.z) >= 0.02f * height_ && std::fabs(v.z) > std::fabs(v.x) && std::fabs(v.z) > std::fabs(v.y)) {
      zSum += v.z;
    }
  }
  if (zSum < 0.0f) {
    // Negating both x and z is a half turn about the y axis, not a mirror image, so the rig's two
    // sides keep their identity. Heights do not change, so minY_ and height_ remain valid.
    for (Vector3& p : positions_) p = Vector3(-p.x, p.y, -p.z);
  }
}

int32_t KeypointChainQuery::KeypointNode(int32_t k) const {
  const auto it = keypointNodes_.find(k);
  return it == keypointNodes_.end() ? -1 : it->second;
}
// The argument order is the priority: the first keypoint with a node wins.
int32_t KeypointChainQuery::FirstMappedNode(int32_t k1, int32_t k2, int32_t k3) const {
  for (const int32_t k : {k1, k2, k3}) {
    if (KeypointNode(k) >= 0) return KeypointNode(k);
  }
  return -1;
}
// Gives the distance outwards on the requested side, positive for nodes on that side. Side A lies
// at negative x, so callers can compare both sides with the same "greater than" tests.
float KeypointChainQuery::SideX(bool sideA, int32_t n) const {
  const float x = positions_[static_cast<size_t>(n)].x;
  return sideA ? -x : x;
}
bool KeypointChainQuery::IsCentral(int32_t n) const {
  return std::fabs(positions_[static_cast<size_t>(n)].x) <= 0.01f * height_;
}
float KeypointChainQuery::Distance(int32_t a, int32_t b) const {
  return (positions_[static_cast<size_t>(a)] - positions_[static_cast<size_t>(b)]).magnitude();
}
// Runs from the node up to its root, nearest first. A negative node gives an empty list.
std::vector<int32_t> KeypointChainQuery::SelfAndAncestors(int32_t n) const {
  std::vector<int32_t> out;
  for (; n >= 0; n = parents_[static_cast<size_t>(n)]) out.push_back(n);
  return out;
}
void KeypointChainQuery::SelfAndDescendants(int32_t n, std::vector<int32_t>& out) const {
  if (n < 0) return;
  out.push_back(n);
  for (const int32_t c : children_[static_cast<size_t>(n)]) SelfAndDescendants(c, out);
}
// A node without children is its own single leaf.
std::vector<int32_t> KeypointChainQuery::LeavesBelow(int32_t n) const {
  std::vector<int32_t> all;
  SelfAndDescendants(n, all);
  std::vector<int32_t> leaves;
  for (const int32_t m : all) {
    if (children_[static_cast<size_t>(m)].empty()) leaves.push_back(m);
  }
  return leaves;
}
// Counts levels of bones below the node: 0 for a leaf, 2 for a node with a child and a grandchild.
int32_t KeypointChainQuery::SubtreeHeight(int32_t n) const {
  int32_t h = 0;
  for (const int32_t c : children_[static_cast<size_t>(n)]) h = std::max(h, 1 + SubtreeHeight(c));
  return h;
}
int32_t KeypointChainQuery::CommonAncestor(int32_t a, int32_t b) const {
  if (a < 0 || b < 0) return -1;
  const std::vector<int32_t> up = SelfAndAncestors(a);
  // Climbing from b makes the first match the nearest common ancestor. It can be a or b itself,
  // when one lies above the other.
  for (const int32_t n : SelfAndAncestors(b)) {
    if (Contains(up, n)) return n;
  }
  return -1;
}
std::vector<int32_t> KeypointChainQuery::PathDown(int32_t a, int32_t b) const {
  if (a < 0 || b < 0) return {};
  std::vector<int32_t> path;
  // Walks up from b because a node has one parent but may have many children, then reverses. Both
  // ends are included, a equal to b gives one node, and b outside a's subtree gives an empty path.
  for (int32_t n = b; n >= 0; n = parents_[static_cast<size_t>(n)]) {
    path.push_back(n);
    if (n == a) {
      std::reverse(path.begin(), path.end());
      return path;
    }
  }
  return {};
}
// Puts n first and then its neighbours by steps along the list. For 5, 6, 7, 8 and n = 7 the keys
// are 2, 1, 0, 1, giving 7, 6, 8, 5; the stable sort keeps the earlier node first on a tie.
std::vector<int32_t> KeypointChainQuery::OrderByChainDistance(const std::vector<int32_t>& list, int32_t n) {
  const auto it = std::find(list.begin(), list.end(), n);
  if (it == list.end()) return {};
  const auto center = it - list.begin();
  std::vector<std::pair<long, int32_t>> keyed;
  for (size_t i = 0; i < list.size(); ++i) keyed.emplace_back(std::labs(static_cast<long>(i) - center), list[i]);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<int32_t> out;
  for (const auto& [key, node] : keyed) out.push_back(node);
  return out;
}
std::vector<int32_t> KeypointChainQuery::LongChildren(int32_t n) const {
  std::vector<int32_t> out;
  for (const int32_t c : children_[static_cast<size_t>(n)]) {
    // The child needs at least two further levels below it, and a leaf at least 2% of the rig's
    // height away from n. HandNode counts such children to recognise a hand.
    if (SubtreeHeight(c) < 2) continue;
    float farthest = 0.0f;
    for (const int32_t leaf : LeavesBelow(c)) farthest = std::fmax(farthest, Distance(leaf, n));
    if (farthest >= 0.02f * height_) out.push_back(c);
  }
  return out;
}
float KeypointChainQuery::PathLength(const std::vector<int32_t>& path) const {
  float length = 0.0f;
  for (size_t i = 1; i < path.size(); ++i) length += Distance(path[i - 1], path[i]);
  return length;
}

// Any node on the arm will do here, because ChestNode only needs the point where both arms meet.
// This must not call WristNode: that falls back to ChestNode, which calls this method, and the
// recursion would not end.
int32_t KeypointChainQuery::ArmAnchor(bool sideA) const {
  const int32_t mapped = FirstMappedNode(Side(sideA, KeypointId::ClavicleA, KeypointId::ClavicleB),
                                         Side(sideA, KeypointId::ShoulderA, KeypointId::ShoulderB),
                                         Side(sideA, KeypointId::WristA, KeypointId::WristB));
  if (mapped >= 0) return mapped;
  const int32_t hand = HandNode(sideA);
  return hand >= 0 ? hand : ArmTip(sideA);
}
int32_t KeypointChainQuery::ChestNode() const { return CommonAncestor(ArmAnchor(true), ArmAnchor(false)); }
// Falls back to LegTip, which does not use PelvisNode, so PelvisNode can call this without
// recursion.
int32_t KeypointChainQuery::LegAnchor(bool sideA) const {
  const int32_t mapped = FirstMappedNode(Side(sideA, KeypointId::HipA, KeypointId::HipB),
                                         Side(sideA, KeypointId::AnkleA, KeypointId::AnkleB),
                                         Side(sideA, KeypointId::ToeA, KeypointId::ToeB));
  return mapped >= 0 ? mapped : LegTip(sideA);
}
int32_t KeypointChainQuery::PelvisNode() const {
  const int32_t pelvis = KeypointNode(ToInt(KeypointId::Pelvis));
  return pelvis >= 0 ? pelvis : CommonAncestor(LegAnchor(true), LegAnchor(false));
}
int32_t KeypointChainQuery::HandNode(bool sideA) const {
  int32_t hand = -1;
  for (int32_t n = 0; n < static_cast<int32_t>(positions_.size()); ++n) {
    // A hand candidate lies on the requested side and has at least three long children. Among
    // several, the one farthest out wins.
    if (!(SideX(sideA, n) > 0.01f * height_) || LongChildren(n).size() <= 2) continue;
    if (hand < 0 || SideX(sideA, n) > SideX(sideA, hand)) hand = n;
  }
  if (hand < 0) return -1;
  const int32_t p = parents_[static_cast<size_t>(hand)];
  if (p >= 0) {
    const int32_t pp = parents_[static_cast<size_t>(p)];
    // A short link above the branching node is taken as part of the hand. With 3 units from hand
    // to parent and 25 from parent to grandparent, 3 is below 12.5 and the parent is returned. A
    // parent with other children is not used.
    if (pp >= 0 && children_[static_cast<size_t>(p)].size() == 1 && Distance(hand, p) < 0.5f * Distance(p, pp)) return p;
  }
  return hand;
}
int32_t KeypointChainQuery::ArmTip(bool sideA) const {
  // The order runs from the wrist inwards, so the search starts in the smallest subtree that an
  // assigned keypoint offers.
  int32_t start = FirstMappedNode(Side(sideA, KeypointId::WristA, KeypointId::WristB),
                                  Side(sideA, KeypointId::ShoulderA, KeypointId::ShoulderB),
                                  Side(sideA, KeypointId::ClavicleA, KeypointId::ClavicleB));
  if (start < 0) start = root_;
  int32_t tip = -1;
  for (const int32_t leaf : LeavesBelow(start)) {
    if (!(SideX(sideA, leaf) > 0.01f * height_)) continue;
    if (tip < 0 || SideX(sideA, leaf) > SideX(sideA, tip)) tip = leaf;
  }
  return tip;
}
int32_t KeypointChainQuery::LegTip(bool sideA) const {
  // Starts from the assigned keypoint nearest the foot. Without one, leaves of the whole tree
  // qualify if they lie on the requested side.
  const int32_t e = FirstMappedNode(Side(sideA, KeypointId::ToeA, KeypointId::ToeB),
                                    Side(sideA, KeypointId::AnkleA, KeypointId::AnkleB),
                                    Side(sideA, KeypointId::HipA, KeypointId::HipB));
  std::vector<int32_t> leaves;
  if (e >= 0) {
    leaves = LeavesBelow(e);
  } else {
    for (const int32_t leaf : LeavesBelow(root_)) {
      if (SideX(sideA, leaf) > 0.01f * height_) leaves.push_back(leaf);
    }
  }
  if (leaves.empty()) return -1;
  float lowest = std::numeric_limits<float>::infinity();
  for (const int32_t leaf : leaves) lowest = std::fmin(lowest, positions_[static_cast<size_t>(leaf)].y);
  int32_t tip = -1;
  for (const int32_t leaf : leaves) {
    // Leaves within 5% of the height above the lowest compete, and the one with the largest z
    // wins. This depends on the constructor having turned the rig to face +z. At height 2, leaves
    // at y 0 and 0.08 both compete.
    if (positions_[static_cast<size_t>(leaf)].y > lowest + 0.05f * height_) continue;
    if (tip < 0 || positions_[static_cast<size_t>(leaf)].z > positions_[static_cast<size_t>(tip)].z) tip = leaf;
  }
  return tip;
}
int32_t KeypointChainQuery::WristNode(bool sideA) const {
  const int32_t mapped = KeypointNode(Side(sideA, KeypointId::WristA, KeypointId::WristB));
  if (mapped >= 0) return mapped;
  const int32_t hand = HandNode(sideA);
  if (hand >= 0) return hand;
  const int32_t t = ArmTip(sideA);
  if (t < 0) return -1;
  int32_t best = -1;
  float bestError = std::numeric_limits<float>::infinity();
  for (const int32_t n : WithoutFirst(PathDown(ChestNode(), t))) {
    // Picks the node whose sideways reach is closest to 78% of the tip's. With the tip at 0.80 and
    // nodes at 0.45, 0.62 and 0.70, the ratios are about 0.56, 0.78 and 0.88, so the middle one
    // wins. ArmTip returns only nodes with a positive reach, so the divisor is above zero.
    const float error = std::fabs(SideX(sideA, n) / SideX(sideA, t) - 0.78f);
    if (error < bestError) {
      bestError = error;
      best = n;
    }
  }
  return best;
}
std::vector<int32_t> KeypointChainQuery::ArmChain(bool sideA) const {
  const int32_t clavicle = KeypointNode(Side(sideA, KeypointId::ClavicleA, KeypointId::ClavicleB));
  std::vector<int32_t> path = PathDown(clavicle >= 0 ? clavicle : ChestNode(), WristNode(sideA));
  // Both ends are cut off below, so a shorter path would form an inverted range. A path of exactly
  // two nodes gives an empty chain.
  if (path.size() < 2) return {};
  return std::vector<int32_t>(path.begin() + 1, path.end() - 1);
}
int32_t KeypointChainQuery::ShoulderNode(bool sideA) const {
  const int32_t mapped = KeypointNode(Side(sideA, KeypointId::ShoulderA, KeypointId::ShoulderB));
  if (mapped >= 0) return mapped;
  const std::vector<int32_t> chain = ArmChain(sideA);
  if (chain.empty()) return -1;
  // Chains of two or three nodes are decided by position alone; other lengths are compared by
  // distance along the arm.
  if (chain.size() == 2) return chain[0];
  if (chain.size() == 3) return chain[1];
  const int32_t clavicle = KeypointNode(Side(sideA, KeypointId::ClavicleA, KeypointId::ClavicleB));
  const int32_t c = clavicle >= 0 ? clavicle : ChestNode();
  float total = PathLength(PathDown(c, WristNode(sideA)));
  // When the nodes coincide the total is zero. Dividing by 1 instead keeps the ratios finite, and
  // the first node of the chain wins.
  if (!(total > 0.0f)) total = 1.0f;
  int32_t best = -1;
  float bestError = std::numeric_limits<float>::infinity();
  for (const int32_t n : chain) {
    // Looks for the node nearest 32.5% of the way to the wrist. On a total of 0.60, nodes at 0.10,
    // 0.20, 0.35 and 0.50 give about 0.17, 0.33, 0.58 and 0.83, so the second is chosen.
    const float error = std::fabs(PathLength(PathDown(c, n)) / total - 0.325f);
    if (error < bestError) {
      bestError = error;
      best = n;
    }
  }
  return best;
}
// The pelvis is left out and the leg tip is the last element. The chain is empty when the tip is
// not below the pelvis.
std::vector<int32_t> KeypointChainQuery::LegChain(bool sideA) const {
  return WithoutFirst(PathDown(PelvisNode(), LegTip(sideA)));
}
int32_t KeypointChainQuery::AnkleNode(bool sideA) const {
  const int32_t mapped = KeypointNode(Side(sideA, KeypointId::AnkleA, KeypointId::AnkleB));
  if (mapped >= 0) return mapped;
  const std::vector<int32_t> chain = LegChain(sideA);
  if (chain.empty()) return -1;
  float largest = 0.0f;
  bool anySteep = false;
  // Returns how far the bone ending at chain[i] falls, or -1 when it is not steep, meaning the
  // fall is not more than twice its x and z extents. An offset of (0.05, -0.40, 0.02) gives 0.40.
  // It reads chain[i - 1], so i must start at 1.
  auto drop = [&](size_t i) {
    const Vector3 d = positions_[static_cast<size_t>(chain[i])] - positions_[static_cast<size_t>(chain[i - 1])];
    const bool steep = 2.0f * std::fabs(d.x) < -d.y && 2.0f * std::fabs(d.z) < -d.y;
    return steep ? -d.y : -1.0f;
  };
  for (size_t i = 1; i < chain.size(); ++i) {
    if (drop(i) >= 0.0f) {
      anySteep = true;
      largest = std::fmax(largest, drop(i));
    }
  }
  if (anySteep) {
    int32_t ankle = -1;
    for (size_t i = 1; i < chain.size(); ++i) {
      // The last match wins, so the ankle is the lower end of the final long steep bone. With
      // falls of 0.40, 0.42 and 0.05, the limit is 0.21 and the second bone's end is returned.
      if (drop(i) >= 0.0f && drop(i) >= 0.5f * largest) ankle = chain[i];
    }
    return ankle;
  }
  // Without a steep bone, the node closest to 7% of the height above the tip is used; a tie keeps
  // the node nearer the pelvis.
  const float wanted = positions_[static_cast<size_t>(chain.back())].y + 0.07f * height_;
  int32_t best = chain[0];
  for (const int32_t n : chain) {
    if (std::fabs(positions_[static_cast<size_t>(n)].y - wanted) < std::fabs(positions_[static_cast<size_t>(best)].y - wanted)) {
      best = n;
    }
  }
  return best;
}

// Element 0 is the thumb's base, or -1 when none was found, followed by at most four other bases
// in order of falling z. An empty list means there is no wrist.
std::vector<int32_t> KeypointChainQuery::FingerBases(bool sideA) const {
  const int32_t w = WristNode(sideA);
  if (w < 0) return {};
  // Tips: leaves walked up past very short bones, deduplicated, long enough from the wrist.
  std::vector<int32_t> tips;
  for (int32_t t : LeavesBelow(w)) {
    while (t != w && parents_[static_cast<size_t>(t)] >= 0 && Distance(t, parents_[static_cast<size_t>(t)]) < 0.005f * height_) {
      t = parents_[static_cast<size_t>(t)];
    }
    if (Contains(tips, t)) continue;
    // The path includes the wrist, so a tip needs at least three nodes below it.
    if (PathDown(w, t).size() >= 4 && Distance(w, t) >= 0.02f * height_) tips.push_back(t);
  }
  std::vector<std::vector<int32_t>> groups;
  for (const int32_t t : tips) {
    bool joined = false;
    for (auto& group : groups) {
      // Tips that nearly coincide count as one finger. The comparison is with the group's first
      // tip only, so the order of the leaves can affect the grouping.
      if (Distance(group[0], t) < 0.005f * height_) {
        group.push_back(t);
        joined = true;
        break;
      }
    }
    if (!joined) groups.push_back({t});
  }
  std::vector<std::vector<int32_t>> paths;
  for (const auto& group : groups) {
    int32_t ancestor = group[0];
    // Reduces the group to the node where its tips part; a single tip stays as it is.
    for (const int32_t t : group) ancestor = CommonAncestor(ancestor, t);
    paths.push_back(WithoutFirst(PathDown(w, ancestor)));
  }
  // A finger's base is the first node below the wrist that no other group's path contains, so
  // nodes shared by several fingers are skipped. The result is -1 when the whole path is shared.
  auto baseOf = [&](size_t g) {
    for (const int32_t n : paths[g]) {
      bool shared = false;
      for (size_t o = 0; o < paths.size(); ++o) shared = shared || (o != g && Contains(paths[o], n));
      if (!shared) return n;
    }
    return -1;
  };
  auto farthestTip = [&](const std::vector<int32_t>& group) {
    int32_t best = group[0];
    for (const int32_t t : group) {
      if (Distance(w, t) > Distance(w, best)) best = t;
    }
    return best;
  };
  const float wz = positions_[static_cast<size_t>(w)].z;
  int32_t thumb = -1;
  float thumbReach = std::numeric_limits<float>::infinity();
  for (size_t g = 0; g < groups.size(); ++g) {
    const bool forward = std::any_of(groups[g].begin(), groups[g].end(),
                                     [&](int32_t t) { return positions_[static_cast<size_t>(t)].z > wz; });
    if (!forward) continue;
    const float reach = Distance(w, farthestTip(groups[g]));
    // Among groups with a tip in front of the wrist, the one with the shortest reach becomes the
    // thumb.
    if (reach < thumbReach) {
      thumbReach = reach;
      thumb = baseOf(g);
    }
  }
  std::vector<std::vector<int32_t>> fingers;
  for (size_t g = 0; g < groups.size(); ++g) {
    // The thumb's base lies on no other group's path, so this leaves out exactly the thumb's
    // group.
    if (thumb >= 0 && Contains(paths[g], thumb)) continue;
    fingers.push_back(WithoutFirst(PathDown(w, farthestTip(groups[g]))));
  }
  std::vector<float> knuckles;
  for (const auto& chain : fingers) {
    if (chain.empty()) continue;
    const float full = Distance(w, chain.back());
    int32_t best = chain[0];
    for (const int32_t n : chain) {
      // First pass: estimate each finger's knuckle as the node nearest 55% of the distance from
      // wrist to fingertip.
      if (std::fabs(Distance(w, n) / full - 0.55f) < std::fabs(Distance(w, best) / full - 0.55f)) best = n;
    }
    knuckles.push_back(Distance(w, best));
  }
  std::sort(knuckles.begin(), knuckles.end());
  // An even count takes the upper middle value: 0.08, 0.09, 0.10 and 0.11 give 0.10. The second
  // pass then picks each finger's node nearest this shared distance, which evens out a finger
  // whose own estimate fell on another joint.
  const float median = knuckles.empty() ? 0.0f : knuckles[knuckles.size() / 2];
  std::vector<std::pair<float, int32_t>> picked;
  for (const auto& chain : fingers) {
    if (chain.empty()) continue;
    int32_t best = chain[0];
    for (const int32_t n : chain) {
      if (std::fabs(Distance(w, n) - median) < std::fabs(Distance(w, best) - median)) best = n;
    }
    // Two chains can share a node, and it must not take up two finger places.
    if (std::none_of(picked.begin(), picked.end(), [&](const auto& p) { return p.second == best; })) {
      picked.emplace_back(std::fabs(Distance(w, best) - median), best);
    }
  }
  // The two sorts must stay in this order: the first ranks by deviation from the median so that
  // the cut keeps the four closest, and the second puts those into front-to-back order for
  // numbering.
  std::stable_sort(picked.begin(), picked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  if (picked.size() > 4) picked.resize(4);
  std::stable_sort(picked.begin(), picked.end(), [&](const auto& a, const auto& b) {
    return positions_[static_cast<size_t>(a.second)].z > positions_[static_cast<size_t>(b.second)].z;
  });
  // The thumb's place is kept even at -1, so that FingerCandidates can use the finger number as an
  // index.
  std::vector<int32_t> bases{thumb};
  for (const auto& p : picked) bases.push_back(p.second);
  return bases;
}

std::vector<int32_t> KeypointChainQuery::HeadCandidates() const {
  // Collects the nodes leading to both wrists, so that the climb from the chest does not turn into
  // an arm.
  std::vector<int32_t> armSet;
  for (const bool sideA : {true, false}) {
    for (const int32_t n : SelfAndAncestors(WristNode(sideA))) armSet.push_back(n);
  }
  std::vector<int32_t> recorded;
  for (int32_t n = ChestNode(); n >= 0;) {
    recorded.push_back(n);
    int32_t next = -1;
    size_t nextSize = 0;
    for (const int32_t c : children_[static_cast<size_t>(n)]) {
      if (!IsCentral(c) || !(positions_[static_cast<size_t>(c)].y > positions_[static_cast<size_t>(n)].y) ||
          Contains(armSet, c)) {
        continue;
      }
      std::vector<int32_t> below;
      SelfAndDescendants(c, below);
      // Of the central, higher children, the one with the largest subtree continues the climb; a
      // tie keeps the earlier child.
      if (next < 0 || below.size() > nextSize) {
        next = c;
        nextSize = below.size();
      }
    }
    n = next;
  }
  const std::vector<int32_t> neck = WithoutFirst(recorded);
  if (neck.empty()) return {};
  std::vector<int32_t> below;
  SelfAndDescendants(neck[0], below);
  int32_t m = -1;
  bool first = true;
  for (const int32_t n : below) {
    if (IsCentral(n) || !(positions_[static_cast<size_t>(n)].y > positions_[static_cast<size_t>(neck[0])].y + 0.04f * height_)) {
      continue;
    }
    // The first node needs its own case because CommonAncestor returns -1 when given the initial
    // -1. The result is the lowest node above all the off-centre nodes that rise more than 4% of
    // the height over neck[0].
    m = first ? n : CommonAncestor(m, n);
    first = false;
  }
  int32_t head = -1;
  if (m >= 0) {
    const std::vector<int32_t> above = SelfAndAncestors(m);
    for (const int32_t n : neck) {
      // The neck list runs upwards from the chest, so the last match is the deepest neck node that
      // still carries those off-centre nodes.
      if (Contains(above, n)) head = n;
    }
  } else {
    // The last two neck nodes, last first (neck[0] excluded): a long bone ends at the head.
    for (size_t k = 0; k < 2 && k + 1 < neck.size(); ++k) {
      const int32_t c = neck[neck.size() - 1 - k];
      // At a height of 1.8 a bone of 0.108 or more counts as long. Its upper end in the tree, the
      // parent, is then the head.
      if (Distance(c, parents_[static_cast<size_t>(c)]) >= 0.06f * height_) {
        head = parents_[static_cast<size_t>(c)];
        break;
      }
    }
    // Also reached with a single neck node, for which the loop does not run.
    if (head < 0) head = neck.back();
  }
  return OrderByChainDistance(neck, head);
}

std::vector<int32_t> KeypointChainQuery::PelvisCandidates() const {
  std::vector<int32_t> out;
  for (const int32_t n : SelfAndAncestors(PelvisNode())) {
    // Candidates start at the pelvis and go towards the root, skipping nodes off the midline,
    // which can include the pelvis itself.
    if (IsCentral(n)) out.push_back(n);
  }
  return out;
}

std::vector<int32_t> KeypointChainQuery::FingerCandidates(bool sideA, int32_t finger) const {
  const std::vector<int32_t> bases = FingerBases(sideA);
  if (finger >= static_cast<int32_t>(bases.size()) || bases[static_cast<size_t>(finger)] < 0) return {};
  std::vector<int32_t> present;
  // Missing bases are removed before ordering, so distance counts steps between fingers that were
  // found.
  for (const int32_t b : bases) {
    if (b >= 0) present.push_back(b);
  }
  return OrderByChainDistance(present, bases[static_cast<size_t>(finger)]);
}

std::vector<int32_t> KeypointChainQuery::Build(int32_t keypoint, std::span<const int32_t> parents,
                                               std::span<const Vector3> positions,
                                               const std::map<int32_t, int32_t>& keypointNodes) {
  const KeypointChainQuery q(parents, positions, keypointNodes);
  const int pair = KeypointPairTable::FindPair(keypoint);
  const bool sideA = pair >= 0 && keypoint == KeypointPairTable::Get(true, pair);
  std::vector<int32_t> list;
  // When n is not in the chain, this returns the whole chain, whereas the next helper returns
  // nothing.
  auto before = [](const std::vector<int32_t>& chain, int32_t n) {
    const auto it = std::find(chain.begin(), chain.end(), n);
    return std::vector<int32_t>(chain.begin(), it);
  };
  auto after = [](const std::vector<int32_t>& chain, int32_t n) {
    const auto it = std::find(chain.begin(), chain.end(), n);
    return it == chain.end() ? std::vector<int32_t>{} : std::vector<int32_t>(it + 1, chain.end());
  };
  if (keypoint == ToInt(KeypointId::Head)) {
    list = q.HeadCandidates();
  } else if (keypoint == ToInt(KeypointId::Pelvis)) {
    list = q.PelvisCandidates();
  } else if (pair == 0) {
    list = before(q.ArmChain(sideA), q.ShoulderNode(sideA));
  } else if (pair == 1) {
    list = OrderByChainDistance(q.ArmChain(sideA), q.ShoulderNode(sideA));
  } else if (pair == 2) {
    // ArmChain leaves out the wrist, so this search uses the full path from the chest, which ends
    // with it.
    list = OrderByChainDistance(WithoutFirst(q.PathDown(q.ChestNode(), q.WristNode(sideA))), q.WristNode(sideA));
  } else if (pair == 3) {
    list = before(q.LegChain(sideA), q.AnkleNode(sideA));
  } else if (pair == 4) {
    list = OrderByChainDistance(q.LegChain(sideA), q.AnkleNode(sideA));
  } else if (pair == 5) {
    list = after(q.LegChain(sideA), q.AnkleNode(sideA));
  } else if (pair >= 6) {
    // Pairs from 6 upwards are fingers, so pair 6 becomes finger 0, the thumb's place in
    // FingerBases.
    list = q.FingerCandidates(sideA, pair - 6);
  }
  // Filtering after the ordering keeps the remaining nodes in rank. A node held by the requested
  // keypoint itself is removed too if the map contains it.
  std::erase_if(list, [&](int32_t n) {
    return std::any_of(keypointNodes.begin(), keypointNodes.end(), [&](const auto& kv) { return kv.second == n; });
  });
  return list;
}

}  // namespace appweave
