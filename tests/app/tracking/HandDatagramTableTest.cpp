// The datagram table end to end over loopback, the controller record's value rules, the one
// normalisation of received rotations and the hand filter helpers.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include "app/tracking/ByteReader.h"
#include "app/tracking/HandDatagramReceiver.h"
#include "app/tracking/HandFilterState.h"
#include "app/tracking/QuaternionMath.h"
#include "platform/engine/base/LogCapture.h"
#include "tests/app/tracking/HandDatagramBuilder.h"
#include "tests/app/tracking/TrackingTestSupport.h"

namespace appweave {
namespace {

using test_support::HandDatagram;
using test_support::HandRecordFields;

// One controller's part of the datagram. By default the flags are clear while position and value
// are not zero, so a reader that ignored the flags would be noticed.
struct ControllerRecord {
  std::uint8_t Flags = 0;
  float Position[3] = {1.0f, 2.0f, 3.0f};
  float Value = 0.5f;
  std::uint8_t RotationFlags = 0;
  float Rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

// Builds a controller datagram of exactly the given length. A full one is 137 bytes: 25 of header
// and two records of 56.
std::vector<std::uint8_t> Qctl(std::size_t length, const ControllerRecord& first = {},
                               const ControllerRecord& second = {}) {
  using namespace byte_reader;
  std::vector<std::uint8_t> bytes(length);
  std::memcpy(bytes.data(), "QCTL", std::min<std::size_t>(4, length));
  if (length > 4) bytes[4] = 2;
  // Too short for both records: only the tag and the version are written, as far as they fit.
  // Longer lengths get the full content and zero bytes behind it.
  if (length < 137) return bytes;
  PutF64(&bytes[17], 9.25);
  for (std::size_t h = 0; h < 2; ++h) {
    const ControllerRecord& r = h == 0 ? first : second;
    // The records start at 25 and 81. Bytes of a record that are not written below stay zero.
    std::uint8_t* at = &bytes[25 + 56 * h];
    at[0] = r.Flags;
    for (int c = 0; c < 3; ++c) PutF32(at + 1 + 4 * c, r.Position[c]);
    PutF32(at + 29, r.Value);
    at[39] = r.RotationFlags;
    for (int c = 0; c < 4; ++c) PutF32(at + 40 + 4 * c, r.Rotation[c]);
  }
  return bytes;
}

// A UDP socket standing for one device. Its sends share a source port, so two Sender objects on
// the same loopback address can still be told apart by the receiver.
class Sender {
 public:
  Sender() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {}
  ~Sender() { ::close(fd_); }
  void Send(int port, const std::vector<std::uint8_t>& bytes) const {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = htons(static_cast<std::uint16_t>(port));
    ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&target), sizeof target);
  }

 private:
  int fd_;
};

TEST(HandDatagramTable, LoopbackDeliversHandAndControllerFramesAndWarnsOnceForOddLayouts) {
  engine::LogCapture log;
  // Port 0 lets the system choose a free port; the senders ask BoundPort() for it.
  HandDatagramReceiver receiver(0, 60.0);
  std::mutex lock;
  std::vector<double> handTimes;
  std::vector<ControllerFrame> controllers;
  // The handlers append while the wait below polls the same vectors, so both sides take the lock.
  // They are set before Start so that no frame arrives without one.
  receiver.SetFrameHandler([&](const HandPoseFrame& f) {
    std::lock_guard<std::mutex> guard(lock);
    handTimes.push_back(f.Timestamp);
  });
  receiver.SetControllerHandler([&](const ControllerFrame& f) {
    std::lock_guard<std::mutex> guard(lock);
    controllers.push_back(f);
  });
  receiver.Start();
  ASSERT_TRUE(receiver.IsRunning());

  Sender device;
  const Sender stranger;
  // Not a datagram of either kind: it does not make its sender the followed one.
  stranger.Send(receiver.BoundPort(), {1, 2, 3, 4, 5, 6});
  ControllerRecord flagged;
  flagged.Flags = 0x05;
  flagged.Value = 1.7f;
  flagged.RotationFlags = 0x02;
  flagged.Rotation[3] = 2.0f;
  const std::vector<std::vector<std::uint8_t>> table = {
      HandDatagram(3, 1.0, {HandRecordFields{0}, HandRecordFields{1}}),  // 574 bytes
      HandDatagram(4, 2.0, {HandRecordFields{0}, HandRecordFields{1}}),  // 600 bytes
      Qctl(137, flagged),
      Qctl(136),  // one warning, dropped
      Qctl(138),  // dropped silently
  };
  EXPECT_EQ(table[0].size(), 574u);
  EXPECT_EQ(table[1].size(), 600u);
  for (const auto& datagram : table) device.Send(receiver.BoundPort(), datagram);
  // Only the two hand frames and the 137-byte controller frame count here; the odd lengths must
  // not reach a handler.
  ASSERT_TRUE(test_support::WaitFor([&] {
    std::lock_guard<std::mutex> guard(lock);
    return handTimes.size() == 2 && controllers.size() == 1;
  }));
  // A frame from another device is ignored while the first one is followed.
  stranger.Send(receiver.BoundPort(), HandDatagram(3, 5.0, {}));
  // This frame was sent after the odd layouts, so once it is counted they have been handled too
  // and the warning count below is final. A count of 1 also shows that the stranger's first bytes,
  // sent before a device was followed, were not counted.
  ASSERT_TRUE(test_support::WaitFor([&] { return receiver.IgnoredFromOtherSenders() == 1; }));
  receiver.Stop();

  // The receiver has stopped, so the vectors are read without the lock.
  EXPECT_EQ(handTimes, (std::vector<double>{1.0, 2.0}));
  const ControllerFrame& c = controllers.front();
  EXPECT_EQ(c.Timestamp, 9.25);
  // The sent value 1.7 is clamped to 1, and the rotation with w = 2 is scaled to unit length.
  EXPECT_EQ(c.First.Value, 1.0f);
  EXPECT_EQ(c.First.Rotation.w, 1.0f);
  // The second record carries 0.5 with its flags clear, so it reads as 0.
  EXPECT_EQ(c.Second.Value, 0.0f);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
}

TEST(HandDatagramTable, ControllerRecordRules) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    ControllerRecord record;
    bool positionValid, rotationValid, valueValid;
    float value;
    engine::Vector3 position;
    engine::Quaternion rotation;
  };
  // The base for the cases below: with these flags position, rotation and value all count as
  // present. The copies change only numbers, so a part that turns invalid does so because of its
  // content.
  ControllerRecord allSet;
  allSet.Flags = 0x05;
  allSet.RotationFlags = 0x02;
  allSet.Value = 1.7f;
  allSet.Rotation[3] = 2.0f;
  ControllerRecord negative = allSet;
  negative.Value = -0.5f;
  // One NaN component is enough to drop the whole position or rotation, which then read as zero
  // and identity.
  ControllerRecord badFloats = allSet;
  badFloats.Position[1] = nan;
  badFloats.Value = nan;
  badFloats.Rotation[0] = nan;
  // A rotation of length zero cannot be normalised, so it is invalid although its flag is set;
  // position and value are unaffected.
  ControllerRecord zeroRotation = allSet;
  zeroRotation.Rotation[3] = 0.0f;
  const Case cases[] = {
      {"flags clear", ControllerRecord{}, false, false, false, 0.0f, {0, 0, 0}, {0, 0, 0, 1}},
      {"all set", allSet, true, true, true, 1.0f, {1, 2, 3}, {0, 0, 0, 1}},
      {"negative value", negative, true, true, true, 0.0f, {1, 2, 3}, {0, 0, 0, 1}},
      {"non-finite", badFloats, false, false, false, 0.0f, {0, 0, 0}, {0, 0, 0, 1}},
      {"zero rotation", zeroRotation, true, false, true, 1.0f, {1, 2, 3}, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bytes = Qctl(137, c.record);
    // 25 is where the first record starts.
    const ControllerHand hand = HandDatagramReceiver::ReadControllerState(bytes, 25);
    EXPECT_EQ(hand.PositionValid, c.positionValid);
    EXPECT_EQ(hand.RotationValid, c.rotationValid);
    EXPECT_EQ(hand.ValueValid, c.valueValid);
    EXPECT_EQ(hand.Value, c.value);
    EXPECT_EQ(hand.Position, c.position);
    EXPECT_EQ(hand.Rotation.w, c.rotation.w);
    EXPECT_EQ(hand.Rotation.x, c.rotation.x);
  }
  // A record past the end is all invalid.
  EXPECT_FALSE(HandDatagramReceiver::ReadControllerState(Qctl(137, allSet), 100).PositionValid);
}

TEST(HandDatagramTable, NormalizeOrKeepAndFilterHelpers) {
  const engine::Quaternion two{0.0f, 0.0f, 0.0f, 2.0f};
  // The second argument is the squared length: 2 * 2 = 4, so w becomes 2 / 2 = 1.
  EXPECT_EQ(QuaternionMath::NormalizeOrKeep(two, 4.0).w, 1.0f);
  const engine::Quaternion nearUnit{0.0f, 0.0f, 0.0f, 1.0000002f};
  // The squared length is close enough to 1 that the rotation is kept bit for bit; normalising
  // would have changed w.
  EXPECT_EQ(QuaternionMath::NormalizeOrKeep(nearUnit, 1.0000004).w, 1.0000002f);

  // Input outside the edges is clamped: -1 gives 0, and 5 over the range 0 to 2 gives 1. Halfway,
  // 0.5 * 0.5 * (3 - 2 * 0.5) = 0.5.
  EXPECT_EQ(HandFilterState::SmoothStep(0.0f, 1.0f, -1.0f), 0.0f);
  EXPECT_EQ(HandFilterState::SmoothStep(0.0f, 1.0f, 0.5f), 0.5f);
  EXPECT_EQ(HandFilterState::SmoothStep(0.0f, 2.0f, 5.0f), 1.0f);
  HandFilterState state{true, true, {1, 2, 3}, 4.0f, 5.0f};
  // Reset clears the two flags and the vector but leaves both scalars as they were.
  HandFilterState::Reset(state);
  EXPECT_FALSE(state.First);
  EXPECT_FALSE(state.Last);
  EXPECT_EQ(state.Value, engine::Vector3(0, 0, 0));
  EXPECT_EQ(state.ScalarA, 4.0f);
  EXPECT_EQ(state.ScalarB, 5.0f);
}

}  // namespace
}  // namespace appweave
