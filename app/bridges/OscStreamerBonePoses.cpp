// Output formats 0 and 10 (one message per streamed bone) and 4 (six single-float channels per
// bone in bundles of at most 1400 bytes, a bone's six always together).
#include <cmath>
#include <string>

#include "app/bridges/OscProtocol.h"
#include "app/bridges/OscStreamer.h"
#include "app/bridges/OscStreamerTexts.h"
#include "app/bridges/OscTextFormat.h"
#include "app/bridges/OscValueRules.h"
#include "app/core/AppState.h"
#include "app/foundation/Errors.h"

namespace appweave {
namespace {

// Sends the streamed bones of one snapshot in local space, either as one message per bone or as
// six separate numbers per bone. The message route picks an address pair and writes position and
// quaternion as they are. The channel route first brings a cached address table up to date and
// looks for clashes, then converts each pose to scaled positions and angles in degrees and sends
// them inside a bundle. Both index names and transforms by the same bone number without bounds
// checks, so the snapshot must have passed ValidateSnapshot.
constexpr float kRadToDeg = 57.29578f;

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // An empty pattern matches at every position, so the loop below would never end.
  if (from.empty()) return text;
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    // Continues behind the inserted text, so a replacement that contains the pattern is not
    // replaced again.
    at += to.size();
  }
  return text;
}

}  // namespace

void OscStreamer::SendBonePoses(const OscFrameScratch& snapshot, std::int32_t frameIndex, OscSender& client,
                                bool solved) {
  const bool fingers = AppState::Settings->StreamFingers;
  const std::string_view rootAddress = solved ? OscProtocol::kFormat10RootAddress : OscProtocol::kFormat0RootAddress;
  const std::string_view boneAddress = solved ? OscProtocol::kFormat10BoneAddress : OscProtocol::kFormat0BoneAddress;
  const auto& positions = *snapshot.LocalPositions;
  const auto& rotations = *snapshot.LocalRotations;
  const auto& scales = *snapshot.LocalScales;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const auto bone = static_cast<std::int32_t>(i);
    if (!fingers && snapshot.IsFingerBone(bone)) continue;
    const engine::Vector3& p = positions[i];
    const engine::Quaternion& q = rotations[i];
    const std::string& name = snapshot.BoneNames[i];
    // Bone 0 alone carries a scale. The messages hold no bone index, so skipped fingers leave a
    // gap that only the names reveal.
    if (i == 0) {
      const engine::Vector3& s = scales[0];
      client.Send(rootAddress, frameIndex, name, p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z);
    } else {
      client.Send(boneAddress, frameIndex, name, p.x, p.y, p.z, q.x, q.y, q.z, q.w);
    }
  }
}

void OscStreamer::SendBoneChannels(const OscFrameScratch& snapshot, OscSender& client) {
  const bool fingers = AppState::Settings->StreamFingers;
  const std::size_t count = snapshot.LocalPositions->size();
  // The addresses contain the snapshot name, so a new name or bone count discards them all. Fresh
  // entries hold no BoneName, which differs from any string, so the loop below fills them; later
  // frames only compare names.
  if (addressTableName_ != snapshot.Name || boneAddressTable_.size() != snapshot.BoneNames.size()) {
    boneAddressTable_.assign(snapshot.BoneNames.size(), AddressEntry{});
    addressTableName_ = snapshot.Name;
  }
  addressSet_.clear();
  for (std::size_t i = 0; i < count; ++i) {
    AddressEntry& entry = boneAddressTable_[i];
    const std::string& name = snapshot.BoneNames[i];
    if (entry.BoneName != name) {
      const std::string base = std::string(OscProtocol::kChannelSeparator) + snapshot.Name +
                               std::string(OscProtocol::kChannelSeparator) +
                               ReplaceAll(name, OscProtocol::kChannelReplaced, OscProtocol::kChannelReplacement);
      for (std::size_t c = 0; c < 6; ++c) entry.Addresses[c] = base + std::string(OscProtocol::kChannelSuffixes[c]);
      entry.BoneName = name;
    }
    if (!fingers && snapshot.IsFingerBone(static_cast<std::int32_t>(i))) continue;
    // Names that differ can become equal once characters are replaced, which ValidateSnapshot
    // cannot see. One address per bone is enough, as its six share a base. Throwing here, before
    // BeginBundle, means no bundle has been started.
    if (!addressSet_.insert(entry.Addresses[0]).second) {
      throw InvalidDataError(OscTextFormat(OscStreamerTexts::kDuplicateChannel, {name}));
    }
  }
  client.BeginBundle(1400, 6);
  const auto& positions = *snapshot.LocalPositions;
  const auto& rotations = *snapshot.LocalRotations;
  for (std::size_t i = 0; i < count; ++i) {
    if (!fingers && snapshot.IsFingerBone(static_cast<std::int32_t>(i))) continue;
    const engine::Vector3& p = positions[i];
    const float x = rotations[i].x, y = rotations[i].y, z = rotations[i].z, w = rotations[i].w;
    // Sine of the middle angle, with the sign turned to suit the mirrored x axis. For 30 degrees
    // about y, y = 0.259 and w = 0.966 give e = -0.5 and ry = -30.
    const float e = 2.0f * (x * z - y * w);
    float rx, ry, rz;
    if (std::fabs(e) < 1.0f) {
      rx = std::atan2(2.0f * (w * x + y * z), 1.0f - 2.0f * (x * x + y * y)) * kRadToDeg;
      ry = std::asin(e) * kRadToDeg;
      rz = -std::atan2(2.0f * (x * y + z * w), 1.0f - 2.0f * (y * y + z * z)) * kRadToDeg;
    } else {
      rx = std::atan2(-2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z)) * kRadToDeg;
      // The quaternion is not normalised, so e can lie beyond 1, where asin gives NaN; the angle
      // is pinned to a quarter turn instead.
      ry = e >= 1.0f ? 90.0f : -90.0f;
      rz = -0.0f;
    }
    const auto& a = boneAddressTable_[i].Addresses;
    // Positions grow a hundredfold and x is mirrored: 0.5 becomes -50. A finite input can still
    // overflow here, as 1e37 times 100 exceeds the float range.
    client.Send(a[0], OscValueRules::FiniteOrZero(-100.0f * p.x));
    client.Send(a[1], OscValueRules::FiniteOrZero(100.0f * p.y));
    client.Send(a[2], OscValueRules::FiniteOrZero(100.0f * p.z));
    client.Send(a[3], OscValueRules::FiniteOrZero(rx));
    client.Send(a[4], OscValueRules::FiniteOrZero(ry));
    client.Send(a[5], OscValueRules::FiniteOrZero(rz));
  }
  client.EndBundle();
}

}  // namespace appweave
