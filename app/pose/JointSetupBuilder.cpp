/*
 * Build turns a mapping from keypoints to skeleton nodes into a list of joint entries for each
 * joint type, writes the lists into the definition's slots and returns them with messages about
 * what could not be built. The constructor prepares node positions, names and child lists. Trunk,
 * head and limbs come first, and ValidateBody then settles which of them owns each node. The order
 * matters: the head starts from the trunk's end, an arm's clavicle needs the trunk, and fingers
 * need the arm chains and the claimed nodes.
 */
#include "app/pose/JointSetupBuilder.h"

#include <algorithm>

#include "app/avatar/RigMappingAsset.h"
#include "app/avatar/RigProfilePlain.h"
#include "app/pose/JointTypeNames.h"
#include "app/pose/KeypointPairTable.h"
#include "app/pose/PoseSetupTexts.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Vector3;
namespace tx = pose_texts;

std::string KeypointName(int32_t keypoint) { return KeypointNames::Get(static_cast<KeypointId>(keypoint)); }
std::string TypeName(int32_t type) { return JointTypeNames::Get(ToJointType(type)); }

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

// The test is strict: a node is not its own ancestor. With parents {-1, 0, 1}, node 0 is an
// ancestor of 2, but 2 is not one of itself. The walk stops only at a or at a negative parent, so
// the parent list must hold no cycle.
bool JointSetupBuilder::IsAncestor(std::span<const int32_t> parents, int32_t a, int32_t b) {
  if (a < 0 || b < 0 || static_cast<size_t>(b) >= parents.size() || parents[static_cast<size_t>(b)] < 0) return false;
  for (int32_t n = parents[static_cast<size_t>(b)]; n >= 0; n = parents[static_cast<size_t>(n)]) {
    if (n == a) return true;
  }
  return false;
}

// Parents can only be followed upward, so the path is gathered from b to a and then reversed. With
// parents {-1, 0, 1, 2}, going from 1 to 3 gathers 3 and 2 and returns {2, 3}, or {1, 2, 3} with
// includeA. The result is nullopt when a does not lie above b.
std::optional<std::vector<int32_t>> JointSetupBuilder::PathBetween(std::span<const int32_t> parents, int32_t a,
                                                                   int32_t b, bool includeA) {
  std::vector<int32_t> path;
  if (a == b) {
    if (includeA) path.push_back(a);
    path.push_back(b);
    return path;
  }
  for (int32_t n = b; n != a; n = parents[static_cast<size_t>(n)]) {
    if (n < 0) return std::nullopt;
    path.push_back(n);
  }
  if (includeA) path.push_back(a);
  std::reverse(path.begin(), path.end());
  return path;
}

// Climbing from b makes the first match the lowest shared node. With parents {-1, 0, 1, 1}, nodes
// 2 and 3 give 1, not 0. Either input can itself be the answer when it lies above the other, a
// case BuildTrunk tests for.
int32_t JointSetupBuilder::CommonAncestor(std::span<const int32_t> parents, int32_t a, int32_t b) {
  if (a < 0 || b < 0) return -1;
  for (int32_t n = b; n >= 0; n = parents[static_cast<size_t>(n)]) {
    if (n == a || IsAncestor(parents, n, a)) return n;
  }
  return -1;
}

std::string JointSetupBuilder::JoinNames(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  std::string text = names[0];
  for (size_t i = 1; i < names.size(); ++i) {
    text += i + 1 == names.size() ? std::string(tx::kJoinLast) : std::string(tx::kJoinSeparator);
    text += names[i];
  }
  return text;
}

JointSetupBuilder::JointSetupBuilder(IJointDefinitionView& definition, std::span<const int32_t> parents,
                                     const JointChoiceTable* choices)
    : definition_(definition), parents_(parents), choices_(choices), asset_(RigMappingAsset::Instance()) {
  const auto locals = definition.RestLocalMatrices();
  std::vector<Matrix4x4> world(locals.size());
  for (size_t i = 0; i < locals.size(); ++i) {
    const int32_t p = i < parents.size() ? parents[i] : -1;
    // Reads the parent's world matrix as already computed, so a parent must have a lower index
    // than its children.
    world[i] = (p < 0 ? Matrix4x4::identity : world[static_cast<size_t>(p)]) * locals[i];
    nodePositions_.push_back(world[i].GetPosition());
  }
  const std::string_view names = definition.NodeNames();
  size_t start = 0;
  // names does not change inside the loop, so the test only skips an empty list and the break
  // after the last name ends the loop. An empty name between two commas is kept, because a name's
  // position in the list is its node index.
  while (!names.empty()) {
    const size_t comma = names.find(',', start);
    nodeNames_.emplace_back(names.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  children_.resize(parents.size());
  for (size_t j = 0; j < parents.size(); ++j) {
    if (parents[j] >= 0) children_[static_cast<size_t>(parents[j])].push_back(static_cast<int32_t>(j));
  }
}

std::string JointSetupBuilder::NodeName(int32_t node) const {
  if (node >= 0 && static_cast<size_t>(node) < nodeNames_.size()) return nodeNames_[static_cast<size_t>(node)];
  return std::string(tx::kNodePrefix) + std::to_string(node);
}

// Gives -1 for a keypoint that was not mapped. Build stores only nodes within range, so a result
// of 0 or more can be used as an index.
int32_t JointSetupBuilder::KeypointNode(int32_t keypoint) const {
  const auto it = keypointNodes_.find(keypoint);
  return it == keypointNodes_.end() ? -1 : it->second;
}

const std::vector<RigJointLink>& JointSetupBuilder::GetLinks(int32_t type) const {
  return asset_.GetJointEntry(type).Links();
}

// Places each node of the path on the reference line through the links' bone positions, by arc
// length, and stores the segment's keypoint with the fraction along it. The first and last entries
// are then overwritten to sit exactly on the ends. At least two links are needed. Entries leave
// here with kind 0, and callers mark the special ones.
std::vector<JointMapEntry> JointSetupBuilder::MatchChainToLinks(const std::vector<int32_t>& path,
                                                                std::span<const RigJointLink> links, bool sameCount,
                                                                bool pinAtEnd) const {
  std::vector<JointMapEntry> entries;
  if (path.empty()) return entries;
  std::vector<Vector3> reference;
  for (const RigJointLink& link : links) reference.push_back(asset_.BonePositions().at(static_cast<size_t>(link.LinkedId())));
  std::vector<Vector3> points;
  float length = 0.0f;
  for (size_t i = 0; i < path.size(); ++i) {
    points.push_back(nodePositions_[static_cast<size_t>(path[i])]);
    if (i > 0) length += (points[i] - points[i - 1]).magnitude();
  }
  // Coincident nodes spread evenly instead of piling onto one segment.
  if (path.size() == 1 || length <= 1e-6f) {
    for (size_t j = 0; j < points.size(); ++j) points[j] = Vector3(0.0f, static_cast<float>(j), 0.0f);
  }
  const auto placements = RigProfilePlain::MatchByArcLength(points, reference, sameCount);
  for (size_t i = 0; i < path.size(); ++i) {
    const ArcPlacement& p = placements[i];
    entries.push_back(JointMapEntry{path[i], links[static_cast<size_t>(p.segment)].Keypoint(), p.fraction, 0});
  }
  const int32_t k0 = links[0].Keypoint();
  // Segments lie between neighbouring links, so the last one starts at the second to last link.
  // With four links it is segment 2, and weight 1 on its keypoint means the far end of the line.
  const int32_t kEnd = links[links.size() - 2].Keypoint();
  if (entries.size() == 1) {
    // A single node cannot hold both ends, so the caller chooses: the head asks for the far end,
    // the trunk for the near one.
    entries[0].keypoint = pinAtEnd ? kEnd : k0;
    entries[0].weight = pinAtEnd ? 1.0f : 0.0f;
    return entries;
  }
  entries.front().keypoint = k0;
  entries.front().weight = 0.0f;
  entries.back().keypoint = kEnd;
  entries.back().weight = 1.0f;
  for (size_t i = 1; i + 1 < entries.size(); ++i) {
    // Keeps the full weight on the last keypoint for the final entry: an inner node with fraction
    // 1.0 is lowered to 0.999, while 0.4 stays.
    if (entries[i].keypoint == kEnd) entries[i].weight = std::min(entries[i].weight, 0.999f);
  }
  return entries;
}

void JointSetupBuilder::BuildTrunk() {
  rootNode_ = KeypointNode(ToInt(KeypointId::Pelvis));
  // Without a pelvis there is no trunk chain, yet Build goes on. Limbs can still be formed, but
  // clavicles are refused for want of a trunk and fingers for want of a root.
  if (rootNode_ < 0) {
    result_.messages.AddError(std::string(tx::kNoPelvis));
    return;
  }
  const int32_t a = KeypointNode(ToInt(KeypointId::ShoulderA));
  const int32_t b = KeypointNode(ToInt(KeypointId::ShoulderB));
  std::string failure;
  std::optional<std::vector<int32_t>> path;
  if (a < 0 || b < 0) {
    std::vector<std::string> missing;
    if (a < 0) missing.push_back(KeypointName(ToInt(KeypointId::ShoulderA)));
    if (b < 0) missing.push_back(KeypointName(ToInt(KeypointId::ShoulderB)));
    failure = std::string(tx::kShouldersMissing) + JoinNames(missing);
  } else {
    // The trunk ends at the lowest node above both shoulders. It must be neither shoulder, and it
    // must be the pelvis or lie below it, or no path leads down from the pelvis.
    const int32_t g = CommonAncestor(parents_, a, b);
    if (g < 0) {
      failure = std::string(tx::kShouldersNoCommonAncestor);
    } else if (g == a || g == b) {
      failure = std::string(tx::kShoulderIsAncestor);
    } else if (g != rootNode_ && !IsAncestor(parents_, rootNode_, g)) {
      failure = std::string(tx::kPelvisNotAboveChest);
    } else {
      path = PathBetween(parents_, rootNode_, g, true);
    }
  }
  if (!path) {
    result_.messages.Add(std::string(tx::kTrunkSearchFailed) + failure + std::string(tx::kTrunkSearchFailedEnd));
    // The trunk shrinks to the pelvis alone, which is enough for clavicles to be accepted.
    // trunkEnd_ becomes -1 below, so BuildHead still declines.
    path = std::vector<int32_t>{rootNode_};
  }
  const auto& links = GetLinks(3);
  auto chain = MatchChainToLinks(*path, links, false, false);
  chain[0].kind = JointEntryKind::TrunkRoot;
  trunkEnd_ = failure.empty() ? path->back() : -1;
  result_.trunkEnd = trunkEnd_;
  chains_[3] = std::move(chain);
  trunkNodes_.insert(path->begin(), path->end());
}

void JointSetupBuilder::BuildHead() {
  std::vector<std::string> missing;
  for (const KeypointId k : JointSetupTables::HeadRequiredKeypoints) {
    if (KeypointNode(ToInt(k)) < 0) missing.push_back(KeypointName(ToInt(k)));
  }
  if (!missing.empty()) {
    result_.messages.Add(std::string(tx::kHeadKeypointsMissing) + JoinNames(missing));
    return;
  }
  if (trunkEnd_ < 0) {
    result_.messages.Add(std::string(tx::kHeadNoTrunkEnd));
    return;
  }
  const int32_t h = KeypointNode(ToInt(KeypointId::Head));
  if (!IsAncestor(parents_, trunkEnd_, h)) {
    result_.messages.Add(std::string(tx::kHeadNotBelowTrunk));
    return;
  }
  // The trunk's end is left out because it already belongs to the trunk chain; a node held by both
  // would make ValidateBody drop one of them.
  const auto path = PathBetween(parents_, trunkEnd_, h, false);
  if (!path || path->empty()) {
    result_.messages.Add(std::string(tx::kHeadEmptyPath));
    return;
  }
  chains_[6] = MatchChainToLinks(*path, GetLinks(6), false, true);
}

void JointSetupBuilder::LimbHint(int32_t type) {
  const bool leg = type == 1 || type == 2;
  const bool sideA = type == 1 || type == 4;
  const KeypointId k = leg ? (sideA ? KeypointId::ToeA : KeypointId::ToeB)
                           : (sideA ? KeypointId::ClavicleA : KeypointId::ClavicleB);
  // The hint follows a failed limb and is given only when its toe or clavicle was mapped.
  if (KeypointNode(ToInt(k)) < 0) return;
  result_.messages.Add(std::string(tx::kLimbHintPrefix) + KeypointName(ToInt(k)) +
                       std::string(leg ? tx::kLimbHintLeg : tx::kLimbHintArm));
}

void JointSetupBuilder::BuildLimb(int32_t type) {
  const bool leg = type == 1 || type == 2;
  const bool sideA = type == 1 || type == 4;
  const KeypointId startKey = leg ? (sideA ? KeypointId::HipA : KeypointId::HipB)
                                  : (sideA ? KeypointId::ShoulderA : KeypointId::ShoulderB);
  const KeypointId endKey = leg ? (sideA ? KeypointId::AnkleA : KeypointId::AnkleB)
                                : (sideA ? KeypointId::WristA : KeypointId::WristB);
  const int32_t start = KeypointNode(ToInt(startKey));
  const int32_t end = KeypointNode(ToInt(endKey));
  if (start < 0 || end < 0) {
    std::vector<std::string> missing;
    if (start < 0) missing.push_back(KeypointName(ToInt(startKey)));
    if (end < 0) missing.push_back(KeypointName(ToInt(endKey)));
    result_.messages.Add(TypeName(type) + std::string(tx::kLimbKeypointsMissing) + JoinNames(missing) + " (" +
                         Lower(TypeName(type)) + ")");
    LimbHint(type);
    return;
  }
  if (!IsAncestor(parents_, start, end)) {
    result_.messages.Add(TypeName(type) + ": " + KeypointName(ToInt(endKey)) + std::string(tx::kLimbNotBelow) +
                         KeypointName(ToInt(startKey)));
    LimbHint(type);
    return;
  }
  const std::vector<int32_t> path = *PathBetween(parents_, start, end, true);
  const auto& all = GetLinks(type);
  // The toe or clavicle gets its own entry further down, so its link is kept out of the matching.
  // With five links a leg matches links 0 to 3 and an arm links 1 to 4.
  const std::span<const RigJointLink> links =
      leg ? std::span<const RigJointLink>(all.data(), all.size() - 1)
          : std::span<const RigJointLink>(all.data() + 1, all.size() - 1);
  auto chain = MatchChainToLinks(path, links, path.size() == links.size(), false);
  if (chain.size() > 1) {
    chain.front().kind = JointEntryKind::ChainStart;
    chain.back().kind = JointEntryKind::ChainEnd;
  }
  if (leg) {
    const int32_t k = all[all.size() - 2].Keypoint();
    const KeypointId toeKey = sideA ? KeypointId::ToeA : KeypointId::ToeB;
    const int32_t toe = KeypointNode(ToInt(toeKey));
    // An unmapped toe passes without a message. A toe that is not below the ankle costs only its
    // own entry, and the leg is kept.
    if (toe >= 0) {
      if (IsAncestor(parents_, end, toe)) {
        chain.push_back(JointMapEntry{toe, k, 1.0f, JointEntryKind::EndPoint});
      } else {
        result_.messages.Add(KeypointName(ToInt(toeKey)) + std::string(tx::kToeNotBelowAnkle) + KeypointName(k));
      }
    }
  } else {
    const int32_t k = all[0].Keypoint();
    const int32_t c = KeypointNode(k);
    if (c >= 0) {
      // The reason stays empty when the clavicle can be used. A clavicle that is also a trunk node
      // is refused here, since the shared node would otherwise cost a whole chain in ValidateBody.
      std::string_view reason;
      if (!chains_.contains(3)) {
        reason = tx::kClavicleNoTrunk;
      } else if (!IsAncestor(parents_, c, start)) {
        reason = tx::kClavicleNotAbove;
      } else if (trunkNodes_.contains(c)) {
        reason = tx::kClavicleInTrunk;
      }
      if (reason.empty()) {
        chain.insert(chain.begin(), JointMapEntry{c, k, 0.0f, JointEntryKind::ParentPoint});
      } else {
        result_.messages.Add(KeypointName(k) + std::string(reason));
      }
    }
  }
  chains_[type] = std::move(chain);
}

// Earlier types in BodyTypes win. If two legs both contain node 7, the first keeps it and the
// second is removed whole. The nodes are claimed only after the complete chain has passed, so a
// removed chain blocks nobody. Fingers of a removed arm are then refused as well.
void JointSetupBuilder::ValidateBody() {
  for (const JointType bodyType : JointSetupTables::BodyTypes) {
    const int32_t type = ToInt(bodyType);
    const auto it = chains_.find(type);
    if (it == chains_.end()) continue;
    const bool contested = std::any_of(it->second.begin(), it->second.end(),
                                       [&](const JointMapEntry& e) { return claimedNodes_.contains(e.nodeIndex); });
    if (contested) {
      result_.messages.Add(TypeName(type) + std::string(tx::kBodyChainShared));
      chains_.erase(it);
      continue;
    }
    for (const JointMapEntry& e : it->second) claimedNodes_.insert(e.nodeIndex);
  }
}

void JointSetupBuilder::BuildFinger(int32_t finger, int32_t arm) {
  const auto& links = GetLinks(finger);
  const int32_t key = links[0].Keypoint();
  const int32_t s = KeypointNode(key);
  if (s < 0) {
    result_.messages.Add(TypeName(finger) + std::string(tx::kFingerNoStart) + KeypointName(key));
    return;
  }
  if (rootNode_ < 0) {
    result_.messages.Add(TypeName(finger) + std::string(tx::kFingerNoRoot));
    return;
  }
  const auto armChain = chains_.find(arm);
  if (armChain == chains_.end() || armChain->second.empty()) {
    result_.messages.Add(TypeName(finger) + std::string(tx::kFingerNoArm) + TypeName(arm));
    return;
  }
  // BuildLimb inserts the clavicle at the front, so the back of an arm chain is still its wrist
  // node.
  const int32_t w = armChain->second.back().nodeIndex;
  if (!IsAncestor(parents_, w, s)) {
    result_.messages.Add(TypeName(finger) + ": " + KeypointName(key) + std::string(tx::kFingerNotBelowArm) +
                         NodeName(w) + " (" + TypeName(arm) + ")");
    return;
  }
  if (!IsAncestor(parents_, rootNode_, s)) {
    result_.messages.Add(TypeName(finger) + std::string(tx::kFingerNotBelowRoot));
    return;
  }
  // The chain grows one child at a time until it has a node for each link. A claimed child is no
  // candidate, so a node with two children, one of them taken, continues without asking for a
  // choice.
  std::vector<int32_t> chain{s};
  while (chain.size() < links.size()) {
    const int32_t n = chain.back();
    const auto& kids = children_[static_cast<size_t>(n)];
    if (kids.empty()) break;  // a leaf ends growth silently
    std::vector<int32_t> candidates;
    for (const int32_t c : kids) {
      if (!claimedNodes_.contains(c)) candidates.push_back(c);
    }
    if (candidates.size() == 1) {
      chain.push_back(candidates[0]);
      continue;
    }
    if (candidates.empty()) {
      result_.messages.Add(TypeName(finger) + std::string(tx::kFingerStopsAt) + NodeName(n));
      break;
    }
    // Without a table the pick is -1, which matches no candidate. A stored pick that is no longer
    // among the candidates is treated the same way.
    const int32_t pick = choices_ != nullptr ? choices_->Get(n) : -1;
    const bool valid = std::find(candidates.begin(), candidates.end(), pick) != candidates.end();
    // The branch is recorded even when the pick is valid, with the other candidates. The last
    // value is the place the picked node takes in the finger: 2 when two nodes come before it.
    result_.AddBranchChoice(finger, JointBranchChoice{n, candidates, valid ? pick : -1,
                                                      static_cast<int32_t>(chain.size())});
    if (!valid) {
      result_.messages.Add(TypeName(finger) + std::string(tx::kFingerBranchAt) + NodeName(n));
      // An unsettled branch ends the finger early, but the nodes found so far are still used.
      break;
    }
    chain.push_back(pick);
  }
  std::vector<JointMapEntry> entries;
  for (size_t i = 0; i < chain.size(); ++i) {
    entries.push_back(JointMapEntry{chain[i], links[i].Keypoint(), 0.0f, links[i].Kind()});
    // Claimed at once, so that fingers built later cannot grow into these nodes.
    claimedNodes_.insert(chain[i]);
  }
  chains_[finger] = std::move(entries);
}

void JointSetupBuilder::WriteSlots() {
  for (const JointType type : JointSetupTables::AllTypes) {
    const int32_t t = ToInt(type);
    const auto it = chains_.find(t);
    std::vector<JointMapEntry> entries = it == chains_.end() ? std::vector<JointMapEntry>{} : it->second;
    if (entries.empty()) {
      result_.missingTypes.push_back(t);
    } else {
      result_.chains[t] = entries;
    }
    // Runs for types without a chain too, passing an empty list. The move comes last because the
    // result has taken its copy by then.
    definition_.GetJointSlot(t)->SetEntries(std::move(entries));
  }
}

JointSetupResult JointSetupBuilder::Build(IJointDefinitionView& definition, std::span<const int32_t> parents,
                                          std::span<const std::pair<int32_t, int32_t>> keypointNodes,
                                          const JointChoiceTable* choices) {
  JointSetupBuilder b(definition, parents, choices);
  const auto nodeCount = static_cast<int32_t>(b.nodePositions_.size());
  for (const auto& [keypoint, node] : keypointNodes) {
    if (node >= 0 && node < nodeCount) {
      // When a keypoint appears twice, the later pair with a valid node wins.
      b.keypointNodes_[keypoint] = node;
    } else {
      b.result_.messages.Add(std::string(tx::kNodeOutOfRange) + KeypointName(keypoint));
    }
  }
  b.BuildTrunk();
  b.BuildHead();
  for (const int32_t type : {1, 2, 4, 5}) b.BuildLimb(type);
  b.ValidateBody();
  b.result_.messages.SetCode(1);
  for (const JointType f : JointSetupTables::HandATypes) b.BuildFinger(ToInt(f), 4);
  for (const JointType f : JointSetupTables::HandBTypes) b.BuildFinger(ToInt(f), 5);
  b.result_.messages.SetCode(0);
  b.WriteSlots();
  // result_ is a member of the local builder, so it would be copied without the explicit move.
  return std::move(b.result_);
}

}  // namespace appweave
