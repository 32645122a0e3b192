// Output format 1: the whole skeleton in one little-endian datagram of its own layout (not OSC),
// after the user's scales and rotation offset; and the world-matrix builder format 11 shares.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "app/bridges/OscProtocol.h"
#include "app/bridges/OscStreamer.h"
#include "app/bridges/OscStreamerTexts.h"
#include "app/bridges/OscValueRules.h"
#include "app/core/AppState.h"
#include "app/foundation/Errors.h"
#include "app/foundation/MatrixUtil.h"

namespace appweave {
namespace {

// Turns a snapshot into one binary packet and sends it raw. SendSkeletonPacket picks the bones,
// refuses bad names, scales the local poses, applies the rotation offset to world matrices and
// converts the result back to local poses. These are written into the snapshot itself, so it no
// longer holds the pose it came with. EncodedTextSize and PacketWriter must agree on the text
// encoding, since the buffer is sized before it is written. ComputeWorldMatrices stands apart and
// leaves its snapshot unchanged.
constexpr float kDegToRad = 0.017453292f;

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Writes into the packet buffer with bounds checks.
struct PacketWriter {
  std::vector<std::uint8_t>& Buffer;
  std::size_t Position;

  // The writer does not grow the buffer, so a size that was computed too small ends here and not
  // in a write past the end.
  void Need(std::size_t n) {
    if (Position + n > Buffer.size()) throw IndexError("Skeleton packet write past the buffer's end");
  }
  void Int32(std::int32_t value) {
    Need(4);
    const auto u = static_cast<std::uint32_t>(value);
    // Low byte first, whatever the host's own order: 258 becomes 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i) Buffer[Position++] = static_cast<std::uint8_t>(u >> (8 * i));
  }
  void Float32(float value) { Int32(std::bit_cast<std::int32_t>(value)); }
  void Text(std::string_view text) {
    std::size_t length = text.size();
    do {
      Need(1);
      // Each byte takes seven bits of the length, lowest first, with the high bit set while more
      // follow: 200 gives 0xC8, 0x01.
      std::uint8_t group = static_cast<std::uint8_t>(length & 0x7F);
      length >>= 7;
      if (length != 0) group |= 0x80;
      Buffer[Position++] = group;
    } while (length != 0);
    Need(text.size());
    if (!text.empty()) std::memcpy(Buffer.data() + Position, text.data(), text.size());
    Position += text.size();
  }
};

}  // namespace

bool OscStreamer::IsInvalidPacketName(std::string_view text) {
  return text.empty() || OscValueRules::CharacterCount(text) > 256 || text.find('\0') != std::string_view::npos ||
         OscValueRules::EqualsIgnoringCase(text, OscProtocol::kReservedName);
}

// Has to match PacketWriter::Text: a text of 127 bytes takes 128 in the packet, one of 128 bytes
// takes 130.
std::int32_t OscStreamer::EncodedTextSize(std::string_view text) {
  std::size_t length = text.size();
  std::int32_t prefix = 0;
  do {
    ++prefix;
    length >>= 7;
  } while (length != 0);
  return static_cast<std::int32_t>(text.size()) + prefix;
}

const std::vector<std::int32_t>& OscStreamer::BuildSkeletonBoneList(const OscFrameScratch& snapshot) {
  const bool fingers = AppState::Settings->StreamFingers;
  // Bone 0 is left out only when the snapshot asks for it and its export name matches too. The
  // listed indexes still refer to the full skeleton.
  const std::size_t start =
      snapshot.SkipFirstBone && !snapshot.ExportBoneNames.empty() &&
              OscValueRules::EqualsIgnoringCase(snapshot.ExportBoneNames[0], OscProtocol::kSkippedFirstBoneName)
          ? 1
          : 0;
  skeletonBones_.clear();
  for (std::size_t i = start; i < snapshot.ExportBoneNames.size(); ++i) {
    if (fingers || !snapshot.IsFingerBone(static_cast<std::int32_t>(i)))
      skeletonBones_.push_back(static_cast<std::int32_t>(i));
  }
  return skeletonBones_;
}

void OscStreamer::ComputeWorldMatrices(const OscFrameScratch& snapshot, std::vector<engine::Matrix4x4>& list) {
  list.clear();
  const auto& positions = *snapshot.LocalPositions;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const engine::Matrix4x4 local =
        engine::Matrix4x4::TRS(positions[i], (*snapshot.LocalRotations)[i], (*snapshot.LocalScales)[i]);
    const std::int32_t parent = (*snapshot.ParentIndices)[i];
    // The parent's matrix is read from the list being built, so a parent must stand before its
    // child; a bone with a later parent is treated as a root.
    list.push_back(
        parent < 0 || static_cast<std::size_t>(parent) >= i ? local : list[static_cast<std::size_t>(parent)] * local);
  }
}

void OscStreamer::SendSkeletonPacket(OscFrameScratch& snapshot, std::int32_t frameIndex) {
  const AppSettings& settings = *AppState::Settings;
  BuildSkeletonBoneList(snapshot);
  skeletonNameSet_.clear();
  bool refused = skeletonBones_.empty() || skeletonBones_.size() > 300 || IsInvalidPacketName(snapshot.Name);
  for (std::size_t k = 0; !refused && k < skeletonBones_.size(); ++k) {
    const std::string& name = snapshot.ExportBoneNames[static_cast<std::size_t>(skeletonBones_[k])];
    if (IsInvalidPacketName(name)) {
      refused = true;
      break;
    }
    // Names must differ by more than ASCII case: Hand and HAND together refuse the packet.
    std::string upper = UpperAscii(name);
    if (std::find(skeletonNameSet_.begin(), skeletonNameSet_.end(), upper) != skeletonNameSet_.end()) refused = true;
    skeletonNameSet_.push_back(std::move(upper));
  }
  if (refused) throw InvalidDataError(std::string(OscStreamerTexts::kPacketNames));

  auto& positions = *snapshot.LocalPositions;
  auto& rotations = *snapshot.LocalRotations;
  auto& second = *snapshot.SecondRotations;
  auto& scales = *snapshot.LocalScales;
  const std::size_t n = positions.size();
  if (n == 0) throw InvalidDataError(std::string(OscStreamerTexts::kPacketNames));
  scales[0] = scales[0] * settings.RootScale;
  positions[0] = positions[0] * settings.RootScale;
  // Bone 0 takes this on top of RootScale: with a RootScale of 2 and a PositionScale of 0.5 its
  // position is back where it was, while the others are halved.
  for (auto& p : positions) p = p * settings.PositionScale;
  if (snapshot.ScaledBoneIndex >= 0 && static_cast<std::size_t>(snapshot.ScaledBoneIndex) < n) {
    positions[static_cast<std::size_t>(snapshot.ScaledBoneIndex)] =
        positions[static_cast<std::size_t>(snapshot.ScaledBoneIndex)] * settings.MarkedBoneScale;
  }
  // The factor of 100 goes on once: into every position, or into bone 0's scale and position, from
  // where the matrices carry it to the bones below. Other unit modes get none.
  if (snapshot.SourceKind() == 0 || snapshot.UnitMode == 0) {
    for (auto& p : positions) p = p * 100.0f;
  } else if (snapshot.UnitMode == 1) {
    scales[0] = scales[0] * 100.0f;
    positions[0] = positions[0] * 100.0f;
  }

  worldMatrices_.clear();
  secondWorldMatrices_.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const engine::Matrix4x4 a = engine::Matrix4x4::TRS(positions[i], rotations[i], scales[i]);
    const engine::Matrix4x4 b = engine::Matrix4x4::TRS(positions[i], second[i], scales[i]);
    const std::int32_t p = (*snapshot.ParentIndices)[i];
    const bool root = p < 0 || static_cast<std::size_t>(p) >= i;
    worldMatrices_.push_back(root ? a : worldMatrices_[static_cast<std::size_t>(p)] * a);
    secondWorldMatrices_.push_back(root ? b : secondWorldMatrices_[static_cast<std::size_t>(p)] * b);
  }
  const engine::Vector3 offset = settings.RotationOffset;
  const engine::Matrix4x4 r = engine::Matrix4x4::Rotate(engine::Quaternion::FromEulerRadians(
      engine::Vector3(offset.x * kDegToRad, offset.y * kDegToRad, offset.z * kDegToRad)));
  for (std::size_t j = 0; j < n; ++j) {
    // Multiplying on the right turns each bone's own axes and leaves its world position where it
    // is.
    worldMatrices_[j] = worldMatrices_[j] * r;
    secondWorldMatrices_[j] = secondWorldMatrices_[j] * r;
  }
  const bool firstSkipped = skeletonBones_.front() != 0;
  for (std::size_t k = 0; k < n; ++k) {
    const std::int32_t p = (*snapshot.ParentIndices)[k];
    // When bone 0 is not sent, its direct children are written with their world pose, since the
    // packet has no parent to apply to them.
    const bool root = p < 0 || static_cast<std::size_t>(p) >= k || (p == 0 && firstSkipped);
    const engine::Matrix4x4 la =
        root ? worldMatrices_[k] : worldMatrices_[static_cast<std::size_t>(p)].inverse() * worldMatrices_[k];
    const engine::Matrix4x4 lb =
        root ? secondWorldMatrices_[k]
             : secondWorldMatrices_[static_cast<std::size_t>(p)].inverse() * secondWorldMatrices_[k];
    // Only the finished matrices are read in this loop, so overwriting the local poses does not
    // disturb later bones.
    positions[k] = MatrixUtil::GetTranslation(la);
    rotations[k] = MatrixUtil::ExtractRotation(la);
    second[k] = MatrixUtil::ExtractRotation(lb);
    scales[k] = la.lossyScale();
  }

  // The 12 bytes are the length field, the frame index and the bone count; the 40 added below are
  // a bone's ten floats.
  std::size_t size = 12 + static_cast<std::size_t>(EncodedTextSize(snapshot.Name));
  for (const std::int32_t bone : skeletonBones_) {
    size += 40 + static_cast<std::size_t>(EncodedTextSize(snapshot.ExportBoneNames[static_cast<std::size_t>(bone)]));
  }
  // 65507 is the largest UDP payload over IPv4: 65535 less 20 and 8 bytes of headers.
  if (size > 65507) throw InvalidDataError(std::string(OscStreamerTexts::kPacketTooLarge));
  ValidateSnapshot(snapshot);
  // Doubling needs a buffer that already holds at least one byte. The grown buffer is kept, so
  // later packets can reuse it.
  std::size_t capacity = packetBuffer_.size();
  while (capacity < size) capacity *= 2;
  if (capacity != packetBuffer_.size()) packetBuffer_.resize(capacity);

  // The first four bytes stay free for the length, which is written last and does not count
  // itself.
  PacketWriter out{packetBuffer_, 4};
  out.Text(snapshot.Name);
  out.Int32(frameIndex);
  out.Int32(static_cast<std::int32_t>(skeletonBones_.size()));
  for (const std::int32_t bone : skeletonBones_) {
    const auto b = static_cast<std::size_t>(bone);
    out.Text(snapshot.ExportBoneNames[b]);
    out.Float32(positions[b].x), out.Float32(positions[b].y), out.Float32(positions[b].z);
    out.Float32(rotations[b].x), out.Float32(rotations[b].y), out.Float32(rotations[b].z), out.Float32(rotations[b].w);
    out.Float32(scales[b].x), out.Float32(scales[b].y), out.Float32(scales[b].z);
  }
  const std::size_t end = out.Position;
  PacketWriter head{packetBuffer_, 0};
  head.Int32(static_cast<std::int32_t>(end - 4));
  // Sends only the bytes written now; the buffer can be longer and still hold the tail of an
  // earlier packet.
  client_->SendRaw({packetBuffer_.data(), end});
}

}  // namespace appweave
