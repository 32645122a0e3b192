// Layouts of the system's own UDP datagrams, shared with hand-tracking devices: byte offsets,
// sizes, message types and versions. Every datagram is little-endian and begins with a 4-byte
// magic (LinkConstants.h) followed by a one-byte type or version; times are seconds since the
// Unix epoch as 64-bit floats.
#pragma once

#include <cstddef>
#include <cstdint>

namespace appweave {

// Header shared by every datagram.
namespace datagram {
inline constexpr std::size_t kMagicBytes = 4;
inline constexpr std::size_t kTypeOffset = 4;  // message type or format version
inline constexpr std::size_t kTimeOffset = 5;  // float64 seconds (hand frames: device time)
}  // namespace datagram

// Hand frame (magic QHND): header, then up to two hand records back to back.
namespace hand_datagram {
inline constexpr std::uint8_t kVersionWithoutPosition = 3;
inline constexpr std::uint8_t kVersionWithPosition = 4;
inline constexpr std::size_t kHandCountOffset = 13;
inline constexpr std::size_t kHeaderBytes = 14;
inline constexpr std::size_t kMaxHands = 2;
inline constexpr std::size_t kJointsPerHand = 16;
inline constexpr std::size_t kRotationBytes = 16;  // x, y, z, w as float32
// One hand record, offsets from its start.
inline constexpr std::size_t kSideOffset = 0;         // 0 or 1
inline constexpr std::size_t kConfidenceOffset = 1;   // float32
inline constexpr std::size_t kJointCountOffset = 5;   // always kJointsPerHand
inline constexpr std::size_t kJointMaskOffset = 6;    // uint16, bit j: joint j valid
inline constexpr std::size_t kJointsOffset = 8;       // kJointsPerHand rotations
inline constexpr std::size_t kWristOffset = kJointsOffset + kJointsPerHand * kRotationBytes;
inline constexpr std::size_t kRecordBytesV3 = kWristOffset + kRotationBytes;
inline constexpr std::size_t kPositionFlagOffset = kRecordBytesV3;  // version 4 only
inline constexpr std::size_t kPositionOffset = kPositionFlagOffset + 1;  // 3 float32
inline constexpr std::size_t kRecordBytesV4 = kPositionOffset + 12;
// The fields every record has before its joints, read before the record's full size is known.
inline constexpr std::size_t kRecordPrefixBytes = kJointsOffset;
}  // namespace hand_datagram

// Controller frame (magic QCTL): header, a time, then two controller hand records.
namespace controller_datagram {
inline constexpr std::uint8_t kVersion = 2;
inline constexpr std::size_t kTimeOffset = 17;
inline constexpr std::size_t kFirstHandOffset = 25;
inline constexpr std::size_t kHandBytes = 56;
inline constexpr std::size_t kDatagramBytes = kFirstHandOffset + 2 * kHandBytes;
// One controller hand record, offsets from its start.
inline constexpr std::size_t kFlagsOffset = 0;
inline constexpr std::uint8_t kPositionValidBit = 1;
inline constexpr std::uint8_t kValueValidBit = 4;
inline constexpr std::size_t kPositionOffset = 1;       // 3 float32
inline constexpr std::size_t kValueOffset = 29;         // float32, the analog value
inline constexpr std::size_t kRotationFlagsOffset = 39;
inline constexpr std::uint8_t kRotationValidBit = 2;
inline constexpr std::size_t kRotationOffset = 40;      // x, y, z, w as float32
}  // namespace controller_datagram

// Feedback to the device (magic QHFB): header with the time, then the frames received.
namespace feedback_datagram {
inline constexpr std::uint8_t kType = 1;
inline constexpr std::size_t kFrameCountOffset = 13;  // uint32
inline constexpr std::size_t kDatagramBytes = 17;
}  // namespace feedback_datagram

// Discovery request (magic QDRQ) and reply (magic QDRP).
namespace discovery_datagram {
inline constexpr std::uint8_t kType = 1;
inline constexpr std::size_t kMinRequestBytes = 13;     // the header's magic, type and time
inline constexpr std::size_t kPortOffset = 13;          // uint16, the announced port
inline constexpr std::size_t kNameLengthOffset = 15;
inline constexpr std::size_t kNameOffset = 16;
inline constexpr std::size_t kMaxNameBytes = 64;
}  // namespace discovery_datagram

}  // namespace appweave
