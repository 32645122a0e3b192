/*
 * Poses two mirrored hands from a time in seconds, packs the pair into one fixed-size datagram and
 * sends it over UDP. The pose is computed from that time alone, so equal times give equal hands
 * and nothing is kept between frames. A frame goes from MakeHandFrame through EncodeHandDatagram
 * to HandDatagramSender::Send, which passes its bytes on unchanged. The sender's socket and target
 * address are the only lasting state, fixed at construction.
 */
#include "tools/fake_tracking_service/HandDatagrams.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

#include "app/tracking/ByteReader.h"
#include "app/tracking/DatagramLayouts.h"
#include "app/tracking/LinkConstants.h"

namespace appweave::fake_service {
namespace {

constexpr float kConfidence = 0.95f;
constexpr float kHandSpacing = 0.25f;  // metres from the middle, each side
constexpr float kHandHeight = 1.2f;
constexpr float kHandDepth = 0.3f;
constexpr float kSwayMetres = 0.02f;
constexpr double kSwayPeriod = 4.0;   // seconds
constexpr float kWristTurnDegrees = 15.0f;
constexpr double kCurlPeriod = 2.0;   // seconds
constexpr float kCurlMiddleDegrees = 30.0f;
constexpr float kCurlSwingDegrees = 20.0f;

engine::Quaternion AboutAxis(float x, float y, float z, float degrees) {
  const float half = degrees * std::numbers::pi_v<float> / 360.0f;
  const float s = std::sin(half);
  return {x * s, y * s, z * s, std::cos(half)};
}

// The sign mirrors the resting place and the wrist turn but not the sway, so both hands drift the
// same way. At 1 s the sway is 1: side 0 stands at x = 0.27 with its wrist at +15 degrees, side 1
// at x = -0.23 with -15. The curl is then -1, which bends the fingers by 30 + 20 = 50 degrees.
HandPose MakeHand(int side, double seconds) {
  const double sway = std::sin(2.0 * std::numbers::pi * seconds / kSwayPeriod);
  const double curl = std::cos(2.0 * std::numbers::pi * seconds / kCurlPeriod);
  const float sign = side == 0 ? 1.0f : -1.0f;
  HandPose hand;
  hand.Confidence = kConfidence;
  hand.WristRotation = AboutAxis(0.0f, 1.0f, 0.0f, sign * kWristTurnDegrees * static_cast<float>(sway));
  hand.WristValid = true;
  hand.Position = engine::Vector3(sign * kHandSpacing + kSwayMetres * static_cast<float>(sway), kHandHeight, kHandDepth);
  hand.PositionValid = true;
  // Joint 0 is the hand itself; every finger joint bends by the same angle.
  const engine::Quaternion bend = AboutAxis(1.0f, 0.0f, 0.0f, kCurlMiddleDegrees - kCurlSwingDegrees * static_cast<float>(curl));
  for (std::size_t j = 0; j < hand.JointRotations.size(); ++j) {
    hand.JointRotations[j] = j == 0 ? kIdentityRotation : bend;
    hand.JointValid[j] = true;
  }
  return hand;
}

// Writes 16 bytes in the order x, y, z, w; the caller must have that much room at out.
void PutRotation(std::uint8_t* out, const engine::Quaternion& q) {
  byte_reader::PutF32(out, q.x);
  byte_reader::PutF32(out + 4, q.y);
  byte_reader::PutF32(out + 8, q.z);
  byte_reader::PutF32(out + 12, q.w);
}

// Fills one record at fixed offsets from its first byte without checking bounds, so record must
// have a whole version-4 record of room behind it.
void PutHand(std::uint8_t* record, std::uint8_t side, const HandPose& hand) {
  namespace layout = hand_datagram;
  record[layout::kSideOffset] = side;
  byte_reader::PutF32(record + layout::kConfidenceOffset, hand.Confidence);
  record[layout::kJointCountOffset] = static_cast<std::uint8_t>(layout::kJointsPerHand);
  std::uint16_t mask = 0;
  for (std::size_t j = 0; j < layout::kJointsPerHand; ++j) {
    // Bit j stands for joint j: if just joints 0 and 2 were valid, the mask would be 5. The
    // rotation is written for an invalid joint too, so the offsets of later joints do not shift.
    if (hand.JointValid[j]) mask = static_cast<std::uint16_t>(mask | (1u << j));
    PutRotation(record + layout::kJointsOffset + layout::kRotationBytes * j, hand.JointRotations[j]);
  }
  byte_reader::PutU16(record + layout::kJointMaskOffset, mask);
  PutRotation(record + layout::kWristOffset, hand.WristRotation);
  record[layout::kPositionFlagOffset] = hand.PositionValid ? 1 : 0;
  byte_reader::PutF32(record + layout::kPositionOffset, hand.Position.x);
  byte_reader::PutF32(record + layout::kPositionOffset + 4, hand.Position.y);
  byte_reader::PutF32(record + layout::kPositionOffset + 8, hand.Position.z);
}

}  // namespace

// The timestamp is only carried along; it has no influence on the pose.
HandPoseFrame MakeHandFrame(double seconds, double timestamp) {
  HandPoseFrame frame;
  frame.Timestamp = timestamp;
  frame.Side0 = MakeHand(0, seconds);
  frame.Side1 = MakeHand(1, seconds);
  return frame;
}

std::vector<std::uint8_t> EncodeHandDatagram(const HandPoseFrame& frame) {
  namespace layout = hand_datagram;
  // The vector starts zeroed, so a byte that no later write covers goes out as 0.
  std::vector<std::uint8_t> bytes(layout::kHeaderBytes + layout::kMaxHands * layout::kRecordBytesV4);
  std::memcpy(bytes.data(), link_constants::kHandDatagramMagic.data(), datagram::kMagicBytes);
  bytes[datagram::kTypeOffset] = layout::kVersionWithPosition;
  byte_reader::PutF64(&bytes[datagram::kTimeOffset], frame.Timestamp);
  // Exactly two records are written below, so this count matches them only while kMaxHands is 2.
  bytes[layout::kHandCountOffset] = static_cast<std::uint8_t>(layout::kMaxHands);
  PutHand(&bytes[layout::kHeaderBytes], 0, frame.Side0);
  PutHand(&bytes[layout::kHeaderBytes + layout::kRecordBytesV4], 1, frame.Side1);
  return bytes;
}

HandDatagramSender::HandDatagramSender(const std::string& host, int port) {
  const std::string where = host + ":" + std::to_string(port);
  address_.sin_family = AF_INET;
  // The range is tested before the port is narrowed to 16 bits, where 65536 would turn into 0.
  // inet_pton returns 1 only for a numeric address, so host names are refused as well.
  if (port < 1 || port > 65535 || ::inet_pton(AF_INET, host.c_str(), &address_.sin_addr) != 1) {
    throw std::runtime_error("hand datagrams: not an IPv4 address and port: " + where);
  }
  address_.sin_port = htons(static_cast<std::uint16_t>(port));
  // The socket is opened last because the destructor does not run when a constructor throws;
  // neither throw leaves a descriptor open.
  socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (socket_ < 0) throw std::runtime_error("hand datagrams: no socket for " + where + ": " + std::strerror(errno));
}

HandDatagramSender::~HandDatagramSender() {
  if (socket_ >= 0) ::close(socket_);
}

bool HandDatagramSender::Send(std::span<const std::uint8_t> bytes) {
  // A failed sendto returns -1, which the signed comparison below cannot mistake for a size. True
  // means the system took the whole datagram, not that it arrived.
  const ssize_t sent = ::sendto(socket_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&address_),
                                sizeof address_);
  return sent == static_cast<ssize_t>(bytes.size());
}

}  // namespace appweave::fake_service
