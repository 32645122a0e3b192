// Output formats 3 and 5: the pose as named protocol bones (the public virtual motion-capture
// protocol's bone set). A posed character maps through a fixed table; a solved avatar through
// the rig mapping asset and its solver's skeleton definition, every frame.
#include <algorithm>
#include <string>

#include "app/avatar/RigMappingAsset.h"
#include "app/avatar/SkeletonDefinition.h"
#include "app/bridges/OscProtocol.h"
#include "app/bridges/OscStreamer.h"
#include "app/bridges/OscStreamerTexts.h"
#include "app/core/AppState.h"
#include "app/foundation/Errors.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/math/Vector4.h"

namespace appweave {
namespace {

// The spine rule's names: the chain's lower and upper ends, the bone whose ancestry joins the
// chain, and the four names the chain's bones are given.
constexpr std::string_view kSpineLower = "Hips";
constexpr std::string_view kSpineUpper = "Head";
constexpr std::string_view kSpineBranch = "LeftUpperArm";
constexpr std::array<std::string_view, 4> kSpineNames{"Spine", "Chest", "UpperChest", "Neck"};
constexpr std::int32_t kFirstJointType = 1;
constexpr std::int32_t kLastJointType = 16;

engine::Vector3 Scale(engine::Vector3 a, engine::Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

engine::Vector3 MultiplyPoint(const engine::Matrix4x4& m, engine::Vector3 v) {
  const engine::Vector4 r = m * engine::Vector4(v.x, v.y, v.z, 1.0f);
  return {r.x, r.y, r.z};
}

// The skeleton bone of every protocol bone: the body table, then the finger bones.
const std::vector<std::int32_t>& RigJointBones() {
  static const std::vector<std::int32_t> bones = [] {
    // An index in this list is also the protocol bone's index in both bone maps: body entries
    // first, fingers after them. Another order would put poses under the wrong names.
    std::vector<std::int32_t> out = OscStreamer::ProtocolSkeletonBones();
    out.insert(out.end(), SkeletonDefinition::Fingers.begin(), SkeletonDefinition::Fingers.end());
    return out;
  }();
  return bones;
}

std::int32_t FindProtocolName(std::string_view name) {
  const auto& names = OscStreamer::ProtocolBodyNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<std::int32_t>(i);
  }
  return -1;
}

using Pose = OscStreamer::FoldedPose;

// For entries 1 to 6, gives the pose relative to the table entry before, by folding in the
// skeleton bones between the two. Later entries keep the bone's plain local pose. i must be at
// least 1, since table[i - 1] is read; the caller's loop starts there.
Pose GetTablePose(const OscFrameScratch& s, std::size_t i) {
  const auto& table = OscStreamer::ProtocolSkeletonBones();
  const auto b = static_cast<std::size_t>(table[i]);
  Pose pose{(*s.LocalPositions)[b], (*s.LocalRotations)[b]};
  if (i > 6) return pose;
  std::int32_t a = (*s.ParentIndices)[b];
  // Stops at the previous table bone. If that bone is no ancestor, the walk goes past the root and
  // the whole chain is folded in.
  while (a >= 0 && a != table[i - 1]) {
    const auto k = static_cast<std::size_t>(a);
    // One step into the parent's space: scale, rotate, then move. A position of (0, 0.5, 0) under
    // an unrotated bone at (0, 1, 0) with scale 2 becomes (0, 2, 0).
    pose.Position = (*s.LocalPositions)[k] + (*s.LocalRotations)[k] * Scale((*s.LocalScales)[k], pose.Position);
    pose.Rotation = (*s.LocalRotations)[k] * pose.Rotation;
    a = (*s.ParentIndices)[k];
  }
  return pose;
}

}  // namespace

void OscStreamer::SendProtocolPoses(const OscFrameScratch& s, std::int32_t frameIndex, OscSender& client,
                                    bool withName) {
  const bool fingers = AppState::Settings->StreamFingers;
  const auto& bodyNames = ProtocolBodyNames();
  auto sendBone = [&](const std::string& name, const Pose& pose) {
    const engine::Vector3& p = pose.Position;
    const engine::Quaternion& q = pose.Rotation;
    if (withName) {
      client.Send(OscProtocol::kProtocolBoneAddress, s.Name, name, p.x, p.y, p.z, q.x, q.y, q.z, q.w, frameIndex);
    } else {
      client.Send(OscProtocol::kProtocolBoneAddress, name, p.x, p.y, p.z, q.x, q.y, q.z, q.w);
    }
  };
  // With names, the root message carries bone 0's own pose and no bundle is opened. Without them,
  // the root is a zero position with an identity rotation, and the messages up to the status and
  // time share one bundle.
  if (withName) {
    const engine::Vector3& p = (*s.LocalPositions)[0];
    const engine::Quaternion& q = (*s.LocalRotations)[0];
    client.Send(OscProtocol::kProtocolRootAddress, s.Name, bodyNames[0], p.x, p.y, p.z, q.x, q.y, q.z, q.w, frameIndex);
  } else {
    client.BeginBundle();
    client.Send(OscProtocol::kProtocolRootAddress, OscProtocol::kProtocolRootText, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                1.0f);
  }
  if (s.SourceKind() == 0) {
    const auto& table = ProtocolSkeletonBones();
    const std::size_t count = s.LocalPositions->size();
    for (std::size_t i = 1; i < table.size(); ++i) {
      if (static_cast<std::size_t>(table[i]) >= count) continue;
      sendBone(bodyNames[i], GetTablePose(s, i));
    }
    if (fingers) {
      const auto& fingerNames = ProtocolFingerNames();
      for (std::size_t j = 0; j < SkeletonDefinition::Fingers.size(); ++j) {
        const auto b = static_cast<std::size_t>(SkeletonDefinition::Fingers[j]);
        if (b >= count) continue;
        sendBone(fingerNames[j], Pose{(*s.LocalPositions)[b], (*s.LocalRotations)[b]});
      }
    }
  } else {
    // Has to run before GetFoldedPose, which stops its walk at the bones of the map filled here.
    BuildProtocolBoneMap(s);
    const auto& names = ProtocolBoneNames();
    for (std::size_t n = 1; n < uniqueProtocolBoneMap_.size(); ++n) {
      if (uniqueProtocolBoneMap_[n] < 0) continue;
      // Entries past the body names are the fingers.
      if (n >= bodyNames.size() && !fingers) continue;
      sendBone(names[n], GetFoldedPose(s, uniqueProtocolBoneMap_[n]));
    }
  }
  if (!withName) {
    const auto& status = OscProtocol::kProtocolStatus;
    client.Send(OscProtocol::kProtocolStatusAddress, status[0], status[1], status[2], status[3]);
    client.Send(OscProtocol::kProtocolTimeAddress, engine::Time::realtimeSinceStartup());
    client.EndBundle();
  }
}

void OscStreamer::BuildProtocolBoneMap(const OscFrameScratch& s) {
  const auto& joints = RigJointBones();
  // -1 stands for no bone. The map is refilled on each call, so nothing stays from an earlier
  // skeleton.
  protocolBoneMap_.assign(joints.size(), -1);
  if (s.FindJointBone) {
    const RigMappingAsset& asset = RigMappingAsset::Instance();
    for (std::int32_t type = kFirstJointType; type <= kLastJointType; ++type) {
      const RigJointEntry& entry = asset.GetJointEntry(type);
      for (const RigJointLink& link : entry.Links()) {
        const auto at = std::find(joints.begin(), joints.end(), link.LinkedId());
        if (at == joints.end()) continue;
        const auto v = static_cast<std::size_t>(at - joints.begin());
        // The first link that gives a bone wins, and entry 0 is left unmapped.
        if (v > 0 && protocolBoneMap_[v] == -1) protocolBoneMap_[v] = s.FindJointBone(type, link.Keypoint());
      }
    }
  }
  const auto& parents = *s.ParentIndices;
  const std::int32_t hIndex = FindProtocolName(kSpineLower);
  const std::int32_t nIndex = FindProtocolName(kSpineUpper);
  const std::int32_t sIndex = FindProtocolName(kSpineBranch);
  const std::int32_t h = hIndex < 0 ? -1 : protocolBoneMap_[static_cast<std::size_t>(hIndex)];
  const std::int32_t n = nIndex < 0 ? -1 : protocolBoneMap_[static_cast<std::size_t>(nIndex)];
  const std::int32_t branch = sIndex < 0 ? -1 : protocolBoneMap_[static_cast<std::size_t>(sIndex)];
  const auto boneCount = static_cast<std::int32_t>(parents.size());
  // Both chain ends and the branch bone must be mapped and in range before they index parents
  // below. Without FindJointBone the map is still all -1, so the call ends here.
  if (h < 0 || n < 0 || branch < 0 || h >= boneCount || n >= boneCount || branch >= boneCount) {
    throw InvalidDataError(std::string(OscStreamerTexts::kSpineMissing));
  }
  spineChain_.clear();
  // Climbs from the head's parent to the hips and collects the bones between, both ends left out.
  // A head directly under the hips gives an empty chain.
  for (std::int32_t a = parents[static_cast<std::size_t>(n)]; a != h; a = parents[static_cast<std::size_t>(a)]) {
    // A walk past the root means the hips are no ancestor of the head; a chain longer than the
    // skeleton means the parents form a loop.
    if (a < 0 || a >= boneCount || spineChain_.size() > parents.size()) {
      throw InvalidDataError(std::string(OscStreamerTexts::kSpineBroken));
    }
    spineChain_.push_back(a);
  }
  // After this, position 0 is the bone next to the hips, which the naming below counts on.
  std::reverse(spineChain_.begin(), spineChain_.end());
  std::int32_t reached = parents[static_cast<std::size_t>(branch)];
  std::size_t steps = 0;
  // Climbs from the arm to the first bone of the chain, or to the hips; steps ends the climb if
  // the parents loop.
  while (reached != h && std::find(spineChain_.begin(), spineChain_.end(), reached) == spineChain_.end()) {
    if (reached < 0 || reached >= boneCount || ++steps > parents.size()) {
      throw InvalidDataError(std::string(OscStreamerTexts::kBranchBroken));
    }
    reached = parents[static_cast<std::size_t>(reached)];
  }
  // e is the chain position where the arm joins, or -1 when it joins at the hips, which leaves all
  // four spine names without a bone.
  const std::int32_t e =
      reached == h
          ? -1
          : static_cast<std::int32_t>(std::find(spineChain_.begin(), spineChain_.end(), reached) - spineChain_.begin());
  const auto chainAt = [&](std::int32_t k) { return spineChain_[static_cast<std::size_t>(k)]; };
  // With five chain bones and e = 3, Spine gets position 0, Chest 1, UpperChest 3 and Neck 4, and
  // position 2 is given no name. With e = 1, UpperChest stays empty and Neck gets position 2.
  const std::array<std::int32_t, 4> spineBones{
      e >= 0 ? chainAt(0) : -1, e >= 1 ? chainAt(1) : -1, e >= 2 ? chainAt(e) : -1,
      e >= 0 && static_cast<std::size_t>(e + 1) < spineChain_.size() ? chainAt(e + 1) : -1};
  for (std::size_t k = 0; k < 4; ++k) {
    const std::int32_t index = FindProtocolName(kSpineNames[k]);
    // Replaces whatever the joint links gave for these names, even when the new value is -1.
    if (index >= 0) protocolBoneMap_[static_cast<std::size_t>(index)] = spineBones[k];
  }
  uniqueProtocolBoneMap_.assign(joints.size(), -1);
  // Lets a skeleton bone go out under one name only: the earlier entry of the marked list wins,
  // and entries not in that list stay at -1 and are not sent.
  for (const std::int32_t marked : ProtocolMarkedBones()) {
    const std::int32_t bone = protocolBoneMap_[static_cast<std::size_t>(marked)];
    if (bone < 0 || bone >= boneCount) continue;
    if (std::find(uniqueProtocolBoneMap_.begin(), uniqueProtocolBoneMap_.end(), bone) != uniqueProtocolBoneMap_.end()) {
      continue;
    }
    uniqueProtocolBoneMap_[static_cast<std::size_t>(marked)] = bone;
  }
}

// Gives the bone's pose relative to its nearest ancestor in the unique map. The bones between are
// multiplied up twice, once with the local rotations and once with the second ones, and the second
// product is then divided out. Where both rotations agree on every bone between, the products
// cancel and the plain local pose comes out, just as when there is no bone between.
OscStreamer::FoldedPose OscStreamer::GetFoldedPose(const OscFrameScratch& s, std::int32_t bone) const {
  engine::Matrix4x4 ma = engine::Matrix4x4::identity;
  engine::Matrix4x4 mb = engine::Matrix4x4::identity;
  engine::Quaternion qa = engine::Quaternion::identity;
  engine::Quaternion qb = engine::Quaternion::identity;
  const auto& parents = *s.ParentIndices;
  std::int32_t a = parents[static_cast<std::size_t>(bone)];
  std::size_t steps = 0;
  // With no mapped ancestor the walk ends past the root; the step count ends it if the parents
  // loop.
  while (a >= 0 && static_cast<std::size_t>(a) < parents.size() && ++steps <= parents.size() &&
         std::find(uniqueProtocolBoneMap_.begin(), uniqueProtocolBoneMap_.end(), a) == uniqueProtocolBoneMap_.end()) {
    const auto k = static_cast<std::size_t>(a);
    ma = engine::Matrix4x4::TRS((*s.LocalPositions)[k], (*s.LocalRotations)[k], (*s.LocalScales)[k]) * ma;
    mb = engine::Matrix4x4::TRS((*s.LocalPositions)[k], (*s.SecondRotations)[k], (*s.LocalScales)[k]) * mb;
    qa = (*s.LocalRotations)[k] * qa;
    qb = (*s.SecondRotations)[k] * qb;
    a = parents[k];
  }
  const auto b = static_cast<std::size_t>(bone);
  return FoldedPose{MultiplyPoint(mb.inverse(), MultiplyPoint(ma, (*s.LocalPositions)[b])),
                    engine::Quaternion::Inverse(qb) * qa * (*s.LocalRotations)[b]};
}

}  // namespace appweave
