#include "app/solver_gen2/RigChainBuilderB.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "app/avatar/JointType.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/RigBindingTexts.h"
#include "app/avatar/RigMappingAsset.h"
#include "app/foundation/Errors.h"
#include "app/solver_gen2/SkeletonDefinitionB.h"
#include "platform/engine/base/Debug.h"

namespace appweave {
namespace {

using engine::Ref;
using engine::Transform;
using engine::Vector3;
using Chain = std::vector<Ref<Transform>>;

// The four limbs: their joint type, the bit they mark their ancestors with, and whether they hang
// below the chest (arms) or the pelvis (legs).
struct LimbRow {
  JointType type;
  int32_t bit;
  bool arm;
};
constexpr std::array<LimbRow, 4> kLimbs = {LimbRow{JointType::ArmA, 1, true}, LimbRow{JointType::ArmB, 2, true},
                                           LimbRow{JointType::LegA, 4, false}, LimbRow{JointType::LegB, 8, false}};

// The first keypoint of the first finger of each hand, whose entry is the thumb root.
constexpr int32_t kThumbRootA = 25;
constexpr int32_t kThumbRootB = 40;

class Builder {
 public:
  Builder(const RigMappingAsset& asset, const RestPoseSolver& mapping, const BoneHierarchyList& nodes)
      : asset_(asset), mapping_(mapping), nodes_(nodes) {}

  bool Build(SkeletonDefinitionB& definition, std::vector<RigValidationIssueB>& issues) {
    FindLimbTips();
    const std::optional<Chain> trunk = FindTorso();
    if (!trunk) {
      issues.emplace_back(rig_issue_codes_b::kStructureNotRecognised, nullptr,
                          std::string(rig_texts::kRigStructureNotRecognised));
      return false;
    }
    std::vector<JointMapEntry> entries;
    RigChainBuilderB::MapLinksToChain(asset_, LinksOf(JointType::Trunk), mapping_, *trunk, entries, false);
    if (!entries.empty()) entries[0].kind = JointEntryKind::TrunkRoot;
    definition.GetJointSlot(JointType::Trunk)->AssignEntries(std::move(entries));

    BuildHead(definition);
    for (std::size_t limb = 0; limb < kLimbs.size(); ++limb) {
      if (tips_[limb] && tipIds_[limb] != -1) BuildLimb(limb, definition);
    }
    BuildFingers(definition);
    return true;
  }

 private:
  std::span<const RigJointLink> LinksOf(JointType type) const { return asset_.GetJointEntry(ToInt(type)).Links(); }

  // The transform of the first node named after reference bone r; none when unmatched.
  std::optional<Ref<Transform>> MatchOf(int32_t r) const {
    const auto& names = asset_.BoneNames();
    if (r < 0 || static_cast<std::size_t>(r) >= names.size()) return std::nullopt;
    for (const BoneHierarchyNode& node : nodes_.Nodes) {
      if (node.Name == names[static_cast<std::size_t>(r)]) return node.BoneTransform;
    }
    return std::nullopt;
  }

  // The first bone id whose transform equals t (engine equality); -1 when none.
  int32_t FindBoneIndex(const Ref<Transform>& t) const {
    const auto& bones = mapping_.Bones();
    for (std::size_t i = 0; i < bones.size(); ++i) {
      if (bones[i] == t) return static_cast<int32_t>(i);
    }
    return -1;
  }

  int32_t ParentOf(int32_t id) const { return mapping_.ParentIndices()[static_cast<std::size_t>(id)]; }

  // The bones from the child of `to` down to `from`, root end first; none when walking up from
  // `from` reaches a root without meeting `to`. Parent ids are smaller than their children's.
  std::optional<Chain> BuildParentChain(int32_t from, int32_t to) const {
    Chain chain;
    for (int32_t b = from; b != to; b = ParentOf(b)) {
      if (b == -1) return std::nullopt;
      chain.insert(chain.begin(), mapping_.Bones()[static_cast<std::size_t>(b)]);
    }
    return chain;
  }

  static int32_t PositionIn(const Chain& chain, const std::optional<Ref<Transform>>& t) {
    if (!t || !*t) return -1;
    for (std::size_t i = 0; i < chain.size(); ++i) {
      if (chain[i] == *t) return static_cast<int32_t>(i);
    }
    return -1;
  }

  void FindLimbTips() {
    for (std::size_t limb = 0; limb < kLimbs.size(); ++limb) {
      const auto& ids = asset_.GetJointEntry(ToInt(kLimbs[limb].type)).GetLinkedIds();
      starts_[limb] = -1;
      for (int32_t k = static_cast<int32_t>(ids.size()) - 1; k >= 0; --k) {
        if (const auto match = MatchOf(ids[static_cast<std::size_t>(k)])) {
          starts_[limb] = k;
          tips_[limb] = *match;
          break;
        }
      }
      tipIds_[limb] = tips_[limb] ? FindBoneIndex(tips_[limb]) : -1;
    }
  }

  // The pelvis is the last bone above every present limb, the chest the last bone above both arms
  // but no leg; the pelvis must come first. Returns the trunk chain, pelvis first, on success.
  std::optional<Chain> FindTorso() {
    const std::size_t count = mapping_.Bones().size();
    std::vector<int32_t> marks(count, 0);
    int32_t full = 0;
    int32_t arms = 0;
    for (std::size_t limb = 0; limb < kLimbs.size(); ++limb) {
      if (!tips_[limb]) continue;
      full += kLimbs[limb].bit;
      if (kLimbs[limb].arm) arms += kLimbs[limb].bit;
      for (int32_t b = tipIds_[limb]; b != -1; b = ParentOf(b)) marks[static_cast<std::size_t>(b)] |= kLimbs[limb].bit;
    }
    int32_t u = -1;
    int32_t v = -1;
    for (std::size_t b = 0; b < count; ++b) {
      if (marks[b] == full) {
        u = static_cast<int32_t>(b);
      } else if (marks[b] == arms) {
        v = static_cast<int32_t>(b);
      }
    }
    if (u == -1 || v == -1 || u >= v) return std::nullopt;
    std::optional<Chain> above = BuildParentChain(v, u);
    if (!above) return std::nullopt;
    pelvis_ = u;
    chest_ = v;
    above->insert(above->begin(), mapping_.Bones()[static_cast<std::size_t>(u)]);
    return above;
  }

  void BuildHead(SkeletonDefinitionB& definition) {
    const auto& ids = asset_.GetJointEntry(ToInt(JointType::Head)).GetLinkedIds();
    if (ids.empty()) return;
    const auto match = MatchOf(ids.back());
    if (!match || !*match) return;
    const int32_t b = FindBoneIndex(*match);
    if (b == -1) return;
    const std::optional<Chain> chain = BuildParentChain(b, chest_);
    if (!chain) return;
    std::vector<JointMapEntry> entries;
    RigChainBuilderB::MapLinksToChain(asset_, LinksOf(JointType::Head), mapping_, *chain, entries, true);
    definition.GetJointSlot(JointType::Head)->AssignEntries(std::move(entries));
  }

  // An arm (roles: clavicle 5, upper arm 2, hand 3) or a leg (upper leg 2, foot 3, toe 4): the
  // chain from below the chest or pelvis to the tip, cut to the roles found, mapped in two parts
  // that meet at the middle role's bone.
  void BuildLimb(std::size_t limb, SkeletonDefinitionB& definition) {
    const LimbRow& row = kLimbs[limb];
    std::optional<Chain> found = BuildParentChain(tipIds_[limb], row.arm ? chest_ : pelvis_);
    if (!found) return;
    Chain chain = std::move(*found);
    // The three roles in root-to-tip order; the first one is the chain's first bone and the middle
    // one splits the mapping.
    const std::array<int32_t, 3> kinds = row.arm ? std::array<int32_t, 3>{5, 2, 3} : std::array<int32_t, 3>{2, 3, 4};
    std::array<int32_t, 3> at{-1, -1, -1};      // chain positions of the role bones
    std::array<int32_t, 3> linkAt{-1, -1, -1};  // their link positions in sel
    const auto links = LinksOf(row.type);
    std::vector<RigJointLink> sel;
    for (int32_t k = 0; k <= starts_[limb] && static_cast<std::size_t>(k) < links.size(); ++k) {
      const RigJointLink& link = links[static_cast<std::size_t>(k)];
      sel.push_back(link);
      for (std::size_t r = 0; r < kinds.size(); ++r) {
        if (link.Kind() != kinds[r]) continue;
        at[r] = PositionIn(chain, MatchOf(link.LinkedId()));
        linkAt[r] = k;
      }
    }
    if (linkAt[0] > 0) {
      engine::Debug::LogError(row.arm ? rig_texts::kClavicleNotFirstLink : rig_texts::kLegRootNotFirstLink);
      const int32_t dropped = linkAt[0];
      sel.erase(sel.begin(), sel.begin() + dropped);
      // A middle link before the first role's link was dropped with it.
      linkAt[1] = linkAt[1] == -1 || linkAt[1] < dropped ? -1 : linkAt[1] - dropped;
      if (linkAt[1] == -1) at[1] = -1;
    }
    std::vector<JointMapEntry> entries;
    int32_t last = -1;
    bool ordered = true;
    for (const int32_t position : at) {
      if (position == -1) continue;
      if (position < last) ordered = false;
      last = position;
    }
    if (!ordered) {
      RigChainBuilderB::MapLinksToChain(asset_, sel, mapping_, chain, entries, true);
    } else {
      if (at[0] > 0) {
        chain.erase(chain.begin(), chain.begin() + at[0]);
        for (std::size_t r = 1; r < at.size(); ++r) {
          if (at[r] != -1) at[r] -= at[0];
        }
        at[0] = 0;
      }
      // The arm ends at its hand, the leg at its toe.
      if (at[2] != -1) chain.resize(static_cast<std::size_t>(at[2]) + 1);
      const int32_t middle = at[1];
      if (middle != -1 && linkAt[1] != -1) {
        const auto split = static_cast<std::size_t>(linkAt[1]);
        const auto joint = static_cast<std::size_t>(middle);
        RigChainBuilderB::MapLinksToChain(asset_, std::span(sel).first(split + 1), mapping_,
                                          std::span(chain).first(joint + 1), entries, true);
        RigChainBuilderB::MapLinksToChain(asset_, std::span(sel).subspan(split), mapping_,
                                          std::span(chain).subspan(joint), entries, true);
      } else {
        RigChainBuilderB::MapLinksToChain(asset_, sel, mapping_, chain, entries, true);
      }
      // Kinds in the order middle, first, last: a later one wins on a shared entry.
      SetKind(entries, middle, kinds[1]);
      SetKind(entries, at[0], kinds[0]);
      SetKind(entries, at[2], kinds[2]);
    }
    definition.GetJointSlot(row.type)->AssignEntries(std::move(entries));
  }

  static void SetKind(std::vector<JointMapEntry>& entries, int32_t position, int32_t kind) {
    if (position >= 0 && static_cast<std::size_t>(position) < entries.size()) {
      entries[static_cast<std::size_t>(position)].kind = kind;
    }
  }

  void BuildFingers(SkeletonDefinitionB& definition) {
    for (int32_t type = ToInt(JointType::FingerA1); type <= ToInt(JointType::FingerB5); ++type) {
      std::vector<JointMapEntry> entries;
      const int32_t first = 25 + 3 * (type - ToInt(JointType::FingerA1));
      for (int32_t keypoint = first; keypoint < first + 3; ++keypoint) {
        const auto match = MatchOf(asset_.GetBoneForKeypoint(keypoint));
        if (!match || !*match) continue;
        JointMapEntry entry;
        entry.nodeIndex = mapping_.IndexOfTransform(*match);
        entry.keypoint = keypoint;
        entry.kind = keypoint == kThumbRootA || keypoint == kThumbRootB ? JointEntryKind::ThumbRoot
                                                                        : JointEntryKind::Inner;
        entries.push_back(entry);
      }
      definition.GetJointSlot(type)->AssignEntries(std::move(entries));
    }
  }

  const RigMappingAsset& asset_;
  const RestPoseSolver& mapping_;
  const BoneHierarchyList& nodes_;
  std::array<Ref<Transform>, 4> tips_;
  std::array<int32_t, 4> tipIds_{-1, -1, -1, -1};
  std::array<int32_t, 4> starts_{-1, -1, -1, -1};
  int32_t pelvis_ = -1;
  int32_t chest_ = -1;
};

}  // namespace

bool RigChainBuilderB::BuildDefinition(const RigMappingAsset& asset, const RestPoseSolver& mapping,
                                       const BoneHierarchyList& nodes, SkeletonDefinitionB& definition,
                                       std::vector<RigValidationIssueB>& issues) {
  return Builder(asset, mapping, nodes).Build(definition, issues);
}

void RigChainBuilderB::MapLinksToChain(const RigMappingAsset& asset, std::span<const RigJointLink> links,
                                       const RestPoseSolver& mapping, std::span<const Ref<Transform>> chain,
                                       std::vector<JointMapEntry>& entries, bool shortcut) {
  if (chain.empty()) return;
  if (links.empty()) throw InvalidDataError("RigChainBuilderB: a reference chain without links");
  const auto& referencePositions = asset.BonePositions();
  std::vector<Vector3> reference;
  reference.reserve(links.size());
  for (const RigJointLink& link : links) {
    const auto r = static_cast<std::size_t>(link.LinkedId());
    if (link.LinkedId() < 0 || r >= referencePositions.size()) {
      throw IndexError("RigChainBuilderB: link to reference bone " + std::to_string(link.LinkedId()) +
                       " outside the reference skeleton");
    }
    reference.push_back(referencePositions[r]);
  }
  std::vector<int32_t> ids;
  std::vector<Vector3> points;
  for (const Ref<Transform>& bone : chain) {
    const int32_t id = mapping.IndexOfTransform(bone);
    ids.push_back(id);
    points.push_back(mapping.WorldMatrices()[static_cast<std::size_t>(id)].GetPosition());
  }
  const std::vector<ArcPair> pairs = PairByArcLength(points, reference, shortcut);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    JointMapEntry entry;
    entry.nodeIndex = ids[i];
    entry.keypoint = links[static_cast<std::size_t>(pairs[i].segment)].Keypoint();
    entry.weight = pairs[i].fraction;
    // Two fits that meet at a bone: the later fit's entry replaces the earlier one's.
    if (i == 0 && !entries.empty() && entries.back().nodeIndex == entry.nodeIndex) {
      entries.back() = entry;
    } else {
      entries.push_back(entry);
    }
  }
}

std::vector<RigChainBuilderB::ArcPair> RigChainBuilderB::PairByArcLength(std::span<const Vector3> chain,
                                                                         std::span<const Vector3> reference,
                                                                         bool shortcut) {
  const std::size_t n = chain.size();
  std::vector<ArcPair> pairs;
  pairs.reserve(n);
  if (shortcut && n == reference.size() && n >= 2) {
    for (std::size_t i = 0; i + 1 < n; ++i) pairs.push_back({static_cast<int32_t>(i), 0.0f});
    pairs.push_back({static_cast<int32_t>(n) - 2, 1.0f});
    return pairs;
  }
  auto cumulative = [](std::span<const Vector3> points) {
    std::vector<float> lengths;
    for (std::size_t i = 1; i < points.size(); ++i) lengths.push_back(Vector3::Distance(points[i], points[i - 1]));
    NormalizeLengths(lengths);
    return CumulativeLengths(lengths);
  };
  const std::vector<float> s = cumulative(chain);
  const std::vector<float> p = cumulative(reference);
  // Without a reference segment of some length there is nothing to place a bone on: every bone
  // goes to the first reference joint.
  if (p.size() < 2 || p.back() <= 0.0f) {
    pairs.assign(n, ArcPair{0, 0.0f});
    return pairs;
  }
  for (const float si : s) {
    int32_t g = -1;
    while (static_cast<std::size_t>(g + 1) < p.size() && p[static_cast<std::size_t>(g + 1)] <= si) ++g;
    g = std::max(g, 0);
    if (static_cast<std::size_t>(g) == p.size() - 1) --g;
    const float span = p[static_cast<std::size_t>(g) + 1] - p[static_cast<std::size_t>(g)];
    // A zero-length reference segment places its bones at its start.
    const float f = span > 0.0f ? (si - p[static_cast<std::size_t>(g)]) / span : 0.0f;
    pairs.push_back({g, f});
  }
  return pairs;
}

void RigChainBuilderB::NormalizeLengths(std::vector<float>& lengths) {
  float sum = 0.0f;
  for (const float length : lengths) sum += length;
  if (sum == 0.0f) return;
  for (float& length : lengths) length /= sum;
}

std::vector<float> RigChainBuilderB::CumulativeLengths(std::span<const float> lengths) {
  std::vector<float> cumulative;
  cumulative.reserve(lengths.size() + 1);
  float total = 0.0f;
  cumulative.push_back(total);
  for (const float length : lengths) {
    total += length;
    cumulative.push_back(total);
  }
  return cumulative;
}

}  // namespace appweave
