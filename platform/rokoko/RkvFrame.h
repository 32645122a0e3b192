// The live-studio plugin's frame object tree as plain values: a frame holds one scene with its
// actors, rigs and items. The studio records these frames as they arrive and replays them into
// pose tracks; only the scene time, the first actor and its first three flags mean anything to the
// studio, everything else is carried unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace rokoko {

struct RkvPose {
  engine::Vector3 Position{0.0f, 0.0f, 0.0f};
  engine::Quaternion Rotation{0.0f, 0.0f, 0.0f, 0.0f};
  bool operator==(const RkvPose&) const = default;
};

// The 63 body poses of an actor, in the plugin's order.
struct RkvBody {
  static constexpr std::size_t kPoseCount = 63;
  std::array<RkvPose, kPoseCount> Poses{};
  bool operator==(const RkvBody&) const = default;
};

struct RkvWeights {
  static constexpr std::size_t kValueCount = 52;
  std::optional<std::string> Name;
  std::array<float, kValueCount> Values{};
  bool operator==(const RkvWeights&) const = default;
};

struct RkvActor {
  std::optional<std::string> Name;
  std::optional<std::vector<std::int32_t>> Ids;
  bool Flag1 = false;
  bool Flag2 = false;
  bool Flag3 = false;
  bool Flag4 = false;
  bool Flag5 = false;
  float FirstValue = 0.0f;
  float SecondValue = 0.0f;
  std::shared_ptr<RkvBody> Body;
  std::shared_ptr<RkvWeights> Weights;
};

struct RkvJoint {
  std::optional<std::string> Name;
  std::int32_t Index = 0;
  engine::Vector3 Position{0.0f, 0.0f, 0.0f};
  engine::Quaternion Rotation{0.0f, 0.0f, 0.0f, 0.0f};
  bool operator==(const RkvJoint&) const = default;
};

struct RkvNamedValues {
  std::optional<std::vector<std::optional<std::string>>> Names;
  std::optional<std::vector<float>> Values;
};

struct RkvRig {
  std::optional<std::string> Name;
  std::optional<std::vector<RkvJoint>> Joints;
  std::shared_ptr<RkvNamedValues> Values;
};

struct RkvItem {
  std::optional<std::string> Name;
  std::optional<std::vector<std::int32_t>> Ids;
  std::int32_t Id = 0;
  engine::Vector3 Position{0.0f, 0.0f, 0.0f};
  engine::Quaternion Rotation{0.0f, 0.0f, 0.0f, 0.0f};
};

struct RkvScene {
  float Time = 0.0f;  // seconds; the studio's time stamp of the frame
  std::optional<std::vector<RkvActor>> Actors;
  std::optional<std::vector<std::shared_ptr<RkvRig>>> Rigs;    // null entries allowed
  std::optional<std::vector<std::shared_ptr<RkvItem>>> Items;  // null entries allowed
};

struct RkvFrame {
  // Name of the frame type's packet store in the temporary folder.
  static constexpr const char* kPacketTypeName = "RkvFrame";
  float FirstValue = 0.0f;
  float SecondValue = 0.0f;
  RkvScene Scene;
};

}  // namespace rokoko
