// The streamer's static tables (built once, on first use), the bone-name digest and the
// protocol bone names.
#include <algorithm>
#include <string>
#include <vector>

#include "app/avatar/SkeletonDefinition.h"
#include "app/bridges/OscProtocol.h"
#include "app/bridges/OscSha256.h"
#include "app/bridges/OscStreamer.h"
#include "platform/engine/animation/HumanBodyBones.h"

namespace appweave {
namespace {

// Placed ahead of the body names, so it has index 0 and the body names start at index 1.
constexpr std::string_view kProtocolRootName = "Root";
// The engine's humanoid names of the protocol body bones, one per entry of the skeleton's body
// list (Hips, Spine1, Spine2, Spine3, Neck1, Head, the arms from the left, then the legs): the
// folded trunk bones carry the humanoid trunk names.
constexpr std::array<std::string_view, 22> kProtocolBodyNames{
    "Hips",          "Spine",         "Chest",        "UpperChest",   "Neck",          "Head",
    "LeftShoulder",  "LeftUpperArm",  "LeftLowerArm", "LeftHand",     "RightShoulder", "RightUpperArm",
    "RightLowerArm", "RightHand",     "LeftUpperLeg", "LeftLowerLeg", "LeftFoot",      "LeftToes",
    "RightUpperLeg", "RightLowerLeg", "RightFoot",    "RightToes"};

// Gives an empty string for a bone without a humanoid counterpart. The finger list keeps that
// entry, so its positions still match SkeletonDefinition::Fingers.
std::string HumanName(std::int32_t skeletonBone) {
  const auto human = SkeletonDefinition::HumanBone(skeletonBone);
  return human ? std::string(engine::HumanBodyBonesName(*human)) : std::string();
}

// The length test must come first: for a text shorter than the suffix the subtraction would wrap
// around and substr would throw.
bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

// The index is the number of bones: entry k is the prefix followed by k copies of the per-bone
// tag. The 23 entries cover 0 to 22 bones, so callers must keep the index in that range.
const std::vector<std::string>& OscStreamer::LayoutTypeTags() {
  static const std::vector<std::string> tags = [] {
    std::vector<std::string> out;
    for (int k = 0; k <= 22; ++k) {
      std::string tag(OscProtocol::kLayoutTagPrefix);
      for (int b = 0; b < k; ++b) tag += OscProtocol::kLayoutTagPerBone;
      out.push_back(std::move(tag));
    }
    return out;
  }();
  return tags;
}

// The index is the number of points, from 0 to 100, with three float tags for each: entry 2 is the
// prefix plus "ffffff".
const std::vector<std::string>& OscStreamer::PointCloudTypeTags() {
  static const std::vector<std::string> tags = [] {
    std::vector<std::string> out;
    for (int k = 0; k <= 100; ++k)
      out.push_back(std::string(OscProtocol::kPointCloudTagPrefix) + std::string(3 * k, 'f'));
    return out;
  }();
  return tags;
}

// The entity comes first, then the body bones in Body22 order. ProtocolBodyNames follows the same
// order, so one index serves both lists; a change to one needs the same change in the other.
const std::vector<std::int32_t>& OscStreamer::ProtocolSkeletonBones() {
  static const std::vector<std::int32_t> bones = [] {
    std::vector<std::int32_t> out{SkeletonDefinition::Entity};
    out.insert(out.end(), SkeletonDefinition::Body22.begin(), SkeletonDefinition::Body22.end());
    return out;
  }();
  return bones;
}

const std::vector<std::string>& OscStreamer::ProtocolBodyNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out{std::string(kProtocolRootName)};
    for (const std::string_view name : kProtocolBodyNames) out.emplace_back(name);
    return out;
  }();
  return names;
}

const std::vector<std::string>& OscStreamer::ProtocolFingerNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const std::int32_t bone : SkeletonDefinition::Fingers) out.push_back(HumanName(bone));
    return out;
  }();
  return names;
}

// Joins the root, the 22 body names and the finger names in that order, so the first finger has
// index 23.
const std::vector<std::string>& OscStreamer::ProtocolBoneNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out = ProtocolBodyNames();
    const auto& fingers = ProtocolFingerNames();
    out.insert(out.end(), fingers.begin(), fingers.end());
    return out;
  }();
  return names;
}

// Holds positions in ProtocolBoneNames, in ascending order, and not skeleton bone numbers.
// Reordering the names changes these values too.
const std::vector<std::int32_t>& OscStreamer::ProtocolMarkedBones() {
  static const std::vector<std::int32_t> marked = [] {
    std::vector<std::int32_t> out;
    const auto& names = ProtocolBoneNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
      // An ordinal suffix test: the result never depends on the user's locale.
      if (EndsWith(names[i], OscProtocol::kMarkedSuffixA) || EndsWith(names[i], OscProtocol::kMarkedSuffixB)) {
        out.push_back(static_cast<std::int32_t>(i));
      }
    }
    return out;
  }();
  return marked;
}

const std::array<std::int32_t, 8>& OscStreamer::TrackerBones() {
  static constexpr std::array<std::int32_t, 8> bones{1, 5, 53, 49, 52, 48, 30, 11};
  return bones;
}

// Sorts the names, writes each with its length in front, and returns the SHA-256 of those bytes as
// 64 lowercase hex digits. Sorting makes the result independent of bone order, while a repeated
// name still changes it. A receiver must build the same bytes for the digests to agree.
std::string OscStreamer::ComputeBoneNameDigest(const std::vector<std::string>& names) {
  // Sorting pointers leaves the caller's list in its own order and avoids copying the names.
  std::vector<const std::string*> sorted;
  sorted.reserve(names.size());
  for (const std::string& name : names) sorted.push_back(&name);
  // Compares byte values, not by locale, so the order is the same on every machine.
  std::stable_sort(sorted.begin(), sorted.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
  std::vector<std::uint8_t> bytes;
  for (const std::string* name : sorted) {
    std::size_t length = name->size();
    // Writes the length in groups of seven bits, lowest first, with the high bit set when more
    // follow: 300 becomes AC 02. The loop runs at least once, so an empty name still adds a zero
    // byte. Without the lengths, "ab", "c" and "a", "bc" would give the same bytes.
    do {
      std::uint8_t group = static_cast<std::uint8_t>(length & 0x7F);
      length >>= 7;
      if (length != 0) group |= 0x80;
      bytes.push_back(group);
    } while (length != 0);
    bytes.insert(bytes.end(), name->begin(), name->end());
  }
  const auto digest = OscSha256::Digest(bytes);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (const std::uint8_t b : digest) {
    // The high half of the byte goes first, the usual order for hex text.
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

}  // namespace appweave
