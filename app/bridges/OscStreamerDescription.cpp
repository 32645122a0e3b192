// Output format 9: the skeleton as JSON text, a description of the streamed bones when anything
// changed and with every tenth pose message, and the pose every frame.
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cmath>
#include <string>

#include "app/bridges/OscProtocol.h"
#include "app/bridges/OscStreamer.h"
#include "app/core/AppState.h"

namespace appweave {
namespace {

constexpr double kDegToRad = 0.017453292;
// A receiver that joins late learns the bone names within this many pose messages.
constexpr std::int32_t kPosesPerDescription = 10;

void WriteFloat(rapidjson::Writer<rapidjson::StringBuffer>& writer, float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  writer.RawValue(text, static_cast<std::size_t>(result.ptr - text), rapidjson::kNumberType);
}

void Key(rapidjson::Writer<rapidjson::StringBuffer>& writer, std::string_view key) {
  writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
}

void String(rapidjson::Writer<rapidjson::StringBuffer>& writer, const std::string& text) {
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// Opens the object both messages share: the skeleton name, the frame, then the key of the list.
void StartFrameObject(rapidjson::Writer<rapidjson::StringBuffer>& writer, const OscFrameScratch& snapshot,
                      std::int32_t frameIndex, std::string_view listKey) {
  writer.StartObject();
  Key(writer, OscProtocol::kJsonName);
  String(writer, snapshot.Name);
  Key(writer, OscProtocol::kJsonFrame);
  writer.Int(frameIndex);
  Key(writer, listKey);
}

}  // namespace

std::vector<std::int32_t> OscStreamer::GetStreamedBoneIndices(const OscFrameScratch& snapshot) const {
  const bool fingers = AppState::Settings->StreamFingers;
  std::vector<std::int32_t> indices;
  const auto count = static_cast<std::int32_t>(snapshot.LocalPositions->size());
  for (std::int32_t i = 0; i < count; ++i) {
    if (fingers || !snapshot.IsFingerBone(i)) indices.push_back(i);
  }
  return indices;
}

float OscStreamer::RoundForJson(float value) {
  if (!std::isfinite(value)) return 0.0f;
  // nearbyint rounds half to even in the default rounding mode.
  const double rounded = std::nearbyint(static_cast<double>(value) * 100000.0) / 100000.0;
  return static_cast<float>(rounded);
}

std::string OscStreamer::BuildDescriptionJson(const OscFrameScratch& snapshot, std::int32_t frameIndex,
                                              const std::vector<std::string>& names) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  StartFrameObject(writer, snapshot, frameIndex, OscProtocol::kJsonBones);
  writer.StartArray();
  for (const std::string& name : names) String(writer, name);
  writer.EndArray();
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

std::string OscStreamer::BuildPoseJson(const OscFrameScratch& snapshot, std::int32_t frameIndex,
                                       const std::vector<std::int32_t>& indices) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  StartFrameObject(writer, snapshot, frameIndex, OscProtocol::kJsonPose);
  writer.StartArray();
  for (std::size_t row = 0; row < indices.size(); ++row) {
    const auto b = static_cast<std::size_t>(indices[row]);
    const engine::Vector3 p = (*snapshot.LocalPositions)[b];
    const engine::Vector3 euler = (*snapshot.LocalRotations)[b].eulerAngles();
    writer.StartArray();
    writer.Int(static_cast<int>(row));
    for (const float v : {p.x, p.y, p.z}) WriteFloat(writer, RoundForJson(v));
    for (const float degrees : {euler.x, euler.y, euler.z}) {
      WriteFloat(writer, RoundForJson(static_cast<float>(degrees * kDegToRad)));
    }
    writer.EndArray();
  }
  writer.EndArray();
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

void OscStreamer::SendSkeletonDescription(const OscFrameScratch& snapshot, std::int32_t frameIndex, OscSender& client) {
  const std::vector<std::int32_t> indices = GetStreamedBoneIndices(snapshot);
  // Counted in pose messages, not by the frame index: while point clouds stream they take every
  // other frame index, so the pose frames could all miss the multiples of ten.
  bool due = !lastDescribedName_ || *lastDescribedName_ != snapshot.Name ||
             lastDescribedBones_.size() != indices.size() ||
             posesSinceDescription_ >= kPosesPerDescription;
  for (std::size_t k = 0; !due && k < indices.size(); ++k) {
    due = lastDescribedBones_[k] != snapshot.BoneNames[static_cast<std::size_t>(indices[k])];
  }
  if (due) {
    std::vector<std::string> names;
    names.reserve(indices.size());
    for (const std::int32_t i : indices) names.push_back(snapshot.BoneNames[static_cast<std::size_t>(i)]);
    client.Send(OscProtocol::kDescriptionAddress, BuildDescriptionJson(snapshot, frameIndex, names));
    lastDescribedName_ = snapshot.Name;
    lastDescribedBones_ = std::move(names);
    posesSinceDescription_ = 0;
  }
  client.Send(OscProtocol::kPoseAddress, BuildPoseJson(snapshot, frameIndex, indices));
  ++posesSinceDescription_;
}

}  // namespace appweave
