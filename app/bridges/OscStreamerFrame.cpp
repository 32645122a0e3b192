// The per-frame send: check the snapshot, open the clients, run the selected format's sender,
// count the frame and keep the snapshot; every failure ends in the failure report.
#include <cmath>
#include <string>

#include "app/bridges/OscStreamer.h"
#include "app/bridges/OscStreamerTexts.h"
#include "app/bridges/OscTextFormat.h"
#include "app/core/AppState.h"
#include "app/foundation/Errors.h"

namespace appweave {
namespace {

// Takes a snapshot through checking, sending and bookkeeping in one guarded sequence.
// SendFrameByFormat rejects a snapshot of the wrong type or source, lets ValidateSnapshot go
// through the bones, opens the clients and hands over to one sender. Only when that returns is the
// frame counted and the snapshot made current; an exception at any step leads to the single
// handler, which stops the stream through OnClientError.
bool IsBlank(const std::string& text) {
  for (const char c : text) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') return false;
  }
  return true;
}

bool IsFinite(const engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void OscStreamer::SendFrameByFormat(const std::shared_ptr<IStreamSnapshot>& snapshot) {
  const std::int32_t format = AppState::Settings->OscOutputFormat;
  // Read before the increment below, so a frame that fails does not use up its number.
  const std::int32_t frameIndex = AppState::SentFrameCount;
  // A null or foreign snapshot yields null here and is reported by the first check inside the try
  // block.
  auto scratch = std::dynamic_pointer_cast<OscFrameScratch>(snapshot);
  try {
    if (!scratch || !scratch->HasArrays()) throw InvalidDataError(std::string(OscStreamerTexts::kForeignSnapshot));
    if (format == 3 && scratch->SourceKind() != 0) throw InvalidDataError(UnsupportedSourceText());
    if (format == 10 && scratch->SourceKind() != 1) {
      throw InvalidDataError(std::string(OscStreamerTexts::kNeedsSolvedAvatar));
    }
    ValidateSnapshot(*scratch);
    OpenClient();
    // Bound only after OpenClient, which may replace client_ when the settings have changed.
    OscSender& client = *client_;
    switch (format) {
      case 0:
        SendBonePoses(*scratch, frameIndex, client, false);
        break;
      case 1:
        SendSkeletonPacket(*scratch, frameIndex);
        break;
      case 2:
      case 8:
        SendLayout(*scratch, frameIndex, client);
        break;
      case 3:
        SendProtocolPoses(*scratch, frameIndex, client, true);
        break;
      case 4:
        SendBoneChannels(*scratch, client);
        break;
      case 5:
        SendProtocolPoses(*scratch, frameIndex, client, false);
        break;
      case 9:
        SendSkeletonDescription(*scratch, frameIndex, client);
        break;
      case 10:
        SendBonePoses(*scratch, frameIndex, client, true);
        break;
      case 11:
        SendTrackerPoses(*scratch, client);
        break;
      // Formats without a sender still open the client, count the frame and keep the snapshot.
      default:
        break;
    }
    AppState::LastStreamError = nullptr;
    AppState::SentFrameCount += 1;
    AppState::SetStreamObject(snapshot);
  } catch (...) {
    // The snapshot does not become the current one: its arrays go back now.
    if (snapshot && snapshot != AppState::CurrentStreamObject) snapshot->ReturnArrays();
    OnClientError(std::current_exception());
  }
}

void OscStreamer::ValidateSnapshot(const OscFrameScratch& snapshot) {
  // The views left from the last call may point to names that no longer exist.
  validationNameSet_.clear();
  const auto& positions = *snapshot.LocalPositions;
  const auto& rotations = *snapshot.LocalRotations;
  const auto& scales = *snapshot.LocalScales;
  for (std::size_t i = 0; i < snapshot.BoneNames.size(); ++i) {
    const std::string& name = snapshot.BoneNames[i];
    const std::string index = std::to_string(i);
    if (name.empty() || IsBlank(name)) throw InvalidDataError(OscTextFormat(OscStreamerTexts::kEmptyBoneName, {index}));
    // OSC strings end at the first NUL, so a receiver would see such a name cut short.
    if (name.find('\0') != std::string::npos) {
      throw InvalidDataError(OscTextFormat(OscStreamerTexts::kNulInBoneName, {name}));
    }
    if (!validationNameSet_.insert(name).second) {
      throw InvalidDataError(OscTextFormat(OscStreamerTexts::kDuplicateBoneName, {name}));
    }
    // Must come before the indexing below; a transform array shorter than the name list fails
    // here.
    if (i >= positions.size() || i >= rotations.size() || i >= scales.size()) {
      throw InvalidDataError(OscTextFormat(OscStreamerTexts::kBadBoneTransform, {index}));
    }
    const engine::Quaternion& q = rotations[i];
    const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Unit length is not required, only a length of at least about 0.001: a lone w of 2 passes, a
    // lone w of 0.0005 (squared 2.5e-7) fails. The squared length needs its own finite test
    // because finite parts can overflow it, as 1e20 squared does.
    if (!IsFinite(positions[i]) || !IsFinite(scales[i]) || !std::isfinite(q.x) || !std::isfinite(q.y) ||
        !std::isfinite(q.z) || !std::isfinite(q.w) || !std::isfinite(lengthSquared) || lengthSquared < 1e-6f) {
      throw InvalidDataError(OscTextFormat(OscStreamerTexts::kBadBoneTransform, {index}));
    }
  }
}

}  // namespace appweave
