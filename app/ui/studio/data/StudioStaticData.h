// The studio's static data beside the joint tables: the built-in clip entry of each tab, the
// finger keypoints below the first hand, the per-finger values of the two hand actions, the three
// head-chain keypoints of joint group 6, the key joints that show the weights section, and the
// tab names of the usage reports. Consistent with the joint rows: the first side's fingers (joint
// types 7-11, keypoints 25-37) hang below its hand (keypoint 5), the second side's (12-16,
// 40-52) below keypoint 6.
#pragma once

#include <array>
#include <cstdint>

namespace appweave::StudioStaticData {

// Per tab: 0 no clip, 1 the whole-body clip, 2 the hand clip. The body tabs show the body clip,
// the finger tab the hand clip, the weights tab the hand clip again.
inline constexpr std::array<std::int32_t, 5> kTabClipEntries{0, 1, 2, 1, 2};
// The base keypoint of each first-side finger.
inline constexpr std::array<std::int32_t, 5> kFilterIds{25, 28, 31, 34, 37};
// The finger joint types of each hand, thumb first.
inline constexpr std::array<std::int32_t, 5> kLeftFingerValues{7, 8, 9, 10, 11};
inline constexpr std::array<std::int32_t, 5> kRightFingerValues{12, 13, 14, 15, 16};
// Joint group 6 (the head chain): neck, upper neck, head.
inline constexpr std::array<std::int32_t, 3> kHeadGroupIds{17, 18, 19};
// The finger joint types: the weights section edits the hands' shape and shows once a finger is set.
inline constexpr std::array<std::int32_t, 10> kKeyJointIds{7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
inline constexpr std::array<const char*, 5> kTabTelemetryNames{"body", "limbs", "shape", "fingers", "weights"};

}  // namespace appweave::StudioStaticData
