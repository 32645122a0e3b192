// Output formats 2 and 8: the skeleton layout in chunks of at most 22 bones and 1200 bytes, each
// chunk one message carrying the same fresh frame identifier.
#include <cmath>
#include <string>

#include "app/bridges/OscEncoder.h"
#include "app/bridges/OscProtocol.h"
#include "app/bridges/OscStreamer.h"
#include "app/bridges/OscStreamerTexts.h"
#include "app/bridges/OscTextFormat.h"
#include "app/bridges/OscValueRules.h"
#include "app/core/AppState.h"
#include "app/core/Guid.h"
#include "app/core/OutputFormat.h"
#include "app/foundation/Errors.h"

namespace appweave {
namespace {

// Builds the skeleton layout in two passes over member lists that are cleared and refilled on each
// call. The first pass picks the bones to send and measures where each chunk must end; the second
// writes one message for each range. Measuring has to finish before sending starts, because the
// header of the first message already carries the number of chunks. The refusals thrown here
// belong to the first pass, so a refused layout sends no chunk.
constexpr std::size_t kMaxMessage = 1200;
constexpr std::size_t kMaxBones = 22;

}  // namespace

void OscStreamer::SendLayout(const OscFrameScratch& snapshot, std::int32_t frameIndex, OscSender& client) {
  frameIdentifier_ = Guid::NewCompactText();
  const std::string formatName = OutputFormats::GetDisplayName(AppState::Settings->OscOutputFormat);
  if (OscValueRules::CharacterCount(snapshot.Name) > 256 || snapshot.BoneNames.empty() ||
      snapshot.BoneNames.size() > 4096) {
    throw InvalidDataError(formatName + std::string(OscStreamerTexts::kLayoutRefused));
  }
  const bool fingers = AppState::Settings->StreamFingers;
  const auto& parents = *snapshot.ParentIndices;
  layoutBones_.clear();
  layoutSkippedBones_.clear();
  for (std::size_t i = 0; i < snapshot.BoneNames.size(); ++i) {
    const auto bone = static_cast<std::int32_t>(i);
    if (fingers) {
      layoutBones_.push_back(bone);
    } else if (snapshot.IsFingerBone(bone) || layoutSkippedBones_.contains(parents[i])) {
      // A bone below a skipped one is skipped too, even when it is no finger itself, so no kept
      // bone names a parent that was left out. This works only while parents come before their
      // children.
      layoutSkippedBones_.insert(bone);
    } else {
      layoutBones_.push_back(bone);
    }
  }
  const std::size_t base = OscEncoder::PaddedSize(OscProtocol::kLayoutAddress.size()) +
                           OscEncoder::PaddedSize(frameIdentifier_.size()) +
                           OscEncoder::PaddedSize(snapshot.Name.size()) + 20;
  layoutChunkEnds_.clear();
  std::size_t start = 0;
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < layoutBones_.size(); ++i) {
    const std::string& name = snapshot.BoneNames[static_cast<std::size_t>(layoutBones_[i])];
    // The 64 bytes are a bone's two indexes and fourteen floats, four bytes each.
    const std::size_t cost = OscEncoder::PaddedSize(name.size()) + 64;
    // 28 is the padded tag text of a one-bone message, so a bone that passes fits in a chunk of
    // its own.
    if (OscValueRules::CharacterCount(name) > 256 || base + cost + 28 > kMaxMessage) {
      throw InvalidDataError(OscTextFormat(OscStreamerTexts::kLayoutBoneTooLarge, {name, formatName}));
    }
    // The tag text grows by 17 tags a bone: with the second bone it takes 29 + 17 = 46, rounded
    // down to 44 bytes. The test i > start keeps a chunk from being closed while empty.
    if (i > start && (i - start + 1 > kMaxBones ||
                      base + cost + bytes + ((29 + 17 * (i - start)) & ~std::size_t{3}) > kMaxMessage)) {
      layoutChunkEnds_.push_back(static_cast<std::int32_t>(i));
      start = i;
      bytes = 0;
    }
    bytes += cost;
  }
  // Closes the last chunk. With no bone kept this still gives one message, with a total of 0.
  layoutChunkEnds_.push_back(static_cast<std::int32_t>(layoutBones_.size()));

  const auto chunkCount = static_cast<std::int32_t>(layoutChunkEnds_.size());
  const auto total = static_cast<std::int32_t>(layoutBones_.size());
  const auto& positions = *snapshot.LocalPositions;
  const auto& second = *snapshot.SecondRotations;
  const auto& rotations = *snapshot.LocalRotations;
  const auto& scales = *snapshot.LocalScales;
  std::size_t from = 0;
  for (std::int32_t c = 0; c < chunkCount; ++c) {
    const auto to = static_cast<std::size_t>(layoutChunkEnds_[static_cast<std::size_t>(c)]);
    const std::size_t k = to - from;
    client.BeginMessage(OscProtocol::kLayoutAddress, LayoutTypeTags()[k]);
    client.AppendString(frameIdentifier_);
    client.AppendString(snapshot.Name);
    client.AppendInt(frameIndex);
    client.AppendInt(chunkCount);
    client.AppendInt(c);
    client.AppendInt(total);
    client.AppendInt(static_cast<std::int32_t>(k));
    for (std::size_t j = from; j < to; ++j) {
      const auto b = static_cast<std::size_t>(layoutBones_[j]);
      client.AppendInt(layoutBones_[j]);
      client.AppendInt(parents[b]);
      client.AppendString(snapshot.BoneNames[b]);
      for (const float v :
           {positions[b].x, positions[b].y, positions[b].z, second[b].x, second[b].y, second[b].z, second[b].w,
            rotations[b].x, rotations[b].y, rotations[b].z, rotations[b].w, scales[b].x, scales[b].y, scales[b].z}) {
        client.AppendFloat(OscValueRules::FiniteOrZero(v));
      }
    }
    client.SendMessage();
    from = to;
  }
}

}  // namespace appweave
