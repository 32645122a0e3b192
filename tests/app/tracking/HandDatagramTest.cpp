// Hand datagrams: the parser's bounds and value rules, controller datagrams, and the receiver over
// loopback following one device.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <limits>

#include "app/tracking/HandDatagramReceiver.h"
#include "tests/app/tracking/HandDatagramBuilder.h"
#include "tests/app/tracking/TrackingTestSupport.h"

namespace appweave {
namespace {

using test_support::HandDatagram;
using test_support::HandRecordFields;

// Each case spoils one thing in an otherwise valid datagram, so a refusal can be traced to a
// single rule. The offsets used show the header: version at byte 4 and hand count at byte 13, so
// the 13-byte prefix ends just before the count.
TEST(HandDatagramTest, RejectsMalformedDatagrams) {
  const auto good = HandDatagram(3, 1.5, {HandRecordFields{}});
  // Works on a copy, so the changes of one case never carry over into the next.
  auto withByte = [&good](std::size_t at, std::uint8_t value) {
    auto copy = good;
    copy[at] = value;
    return copy;
  };
  HandRecordFields side2;
  side2.Side = 2;
  HandRecordFields joints15;
  joints15.JointCount = 15;
  const std::vector<std::uint8_t> cases[] = {
      std::vector<std::uint8_t>(good.begin(), good.begin() + 13),  // 13 bytes
      withByte(0, 'X'),                                             // wrong magic
      withByte(4, 2),                                               // version 2
      withByte(4, 5),                                               // version 5
      withByte(13, 3),                                              // three hands
      std::vector<std::uint8_t>(good.begin(), good.end() - 1),     // one byte short (v3)
      HandDatagram(3, 0, {HandRecordFields{}, side2}),                // side 2 after a valid hand
      HandDatagram(4, 0, {joints15}),                               // joint count 15
      withByte(4, 4),  // a v3-sized record read as version 4 is too short
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_FALSE(HandDatagramReceiver::ParseHandFrame(cases[i])) << "case " << i;
  }
  // Every truncation of a valid two-hand v4 datagram is rejected without reading past the end.
  const auto full = HandDatagram(4, 2.0, {HandRecordFields{}, HandRecordFields{1}});
  // Each prefix is a vector of its own, so a parser reading too far would leave the buffer instead
  // of finding the remaining bytes of `full`. The loop starts with an empty datagram and stops one
  // byte short of the whole.
  for (std::size_t cut = 0; cut < full.size(); ++cut) {
    std::vector<std::uint8_t> prefix(full.begin(), full.begin() + static_cast<long>(cut));
    EXPECT_FALSE(HandDatagramReceiver::ParseHandFrame(prefix)) << cut;
  }
  // Without this check the loop above would also pass for a parser that refuses everything.
  EXPECT_TRUE(HandDatagramReceiver::ParseHandFrame(full));
}

TEST(HandDatagramTest, ParsesJointsWristAndPositionByTheRules) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  HandRecordFields hand;
  hand.Side = 1;
  hand.Confidence = 0.75f;
  // Gives 0xffdf: all sixteen joints are marked present except joint 5, whose rotation is usable,
  // so only the mask can make it invalid.
  hand.Mask = 0xffff & ~(1u << 5);
  hand.Joints[0] = {0.0f, 0.0f, 0.0f, 2.0f};         // normalised to (0, 0, 0, 1)
  hand.Joints[1] = {nan, 0.0f, 0.0f, 1.0f};          // not finite
  hand.Joints[2] = {0.0f, 0.0f, 0.0f, 0.0f};         // zero
  hand.Joints[3] = {0.0f, inf, 0.0f, 1.0f};          // infinite
  hand.Joints[4] = {0.0f, 0.0f, 0.0f, 1.0000004f};   // unit within tolerance: kept
  hand.Joints[5] = {0.0f, 1.0f, 0.0f, 0.0f};         // mask bit clear
  // Length 5, so the wrist should come out as (0, 0.6, 0, 0.8).
  hand.Wrist = {0.0f, 3.0f, 0.0f, 4.0f};
  const auto v4 = HandDatagramReceiver::ParseHandFrame(HandDatagram(4, 12.25, {hand}));
  ASSERT_TRUE(v4);
  EXPECT_EQ(v4->Timestamp, 12.25);
  const HandPose& pose = v4->Side1;
  EXPECT_EQ(pose.Confidence, 0.75f);
  EXPECT_TRUE(pose.JointValid[0]);
  EXPECT_FLOAT_EQ(pose.JointRotations[0].w, 1.0f);
  // An unusable or masked joint must read as identity as well as invalid. Joint 5 was sent with y
  // = 1 and w = 0, so these values also show that its rotation was not copied.
  for (int j : {1, 2, 3, 5}) {
    EXPECT_FALSE(pose.JointValid[j]) << j;
    EXPECT_EQ(pose.JointRotations[j].w, 1.0f) << j;
    EXPECT_EQ(pose.JointRotations[j].y, 0.0f) << j;
  }
  EXPECT_TRUE(pose.JointValid[4]);
  // Compared exactly on purpose: the value is about three float steps above 1, and
  // EXPECT_FLOAT_EQ, which allows four, would also accept a joint rescaled to 1.
  EXPECT_EQ(pose.JointRotations[4].w, 1.0000004f);
  EXPECT_TRUE(pose.WristValid);
  EXPECT_FLOAT_EQ(pose.WristRotation.y, 0.6f);
  EXPECT_FLOAT_EQ(pose.WristRotation.w, 0.8f);
  EXPECT_TRUE(pose.PositionValid);
  EXPECT_FLOAT_EQ(pose.Position.z, 0.3f);
  EXPECT_FALSE(v4->Side0.WristValid);  // untouched hand keeps its initial values

  // With the flag cleared the position must stay at its initial value, not merely be marked
  // invalid.
  hand.PositionFlag = 0;
  const auto noPosition = HandDatagramReceiver::ParseHandFrame(HandDatagram(4, 0, {hand}));
  ASSERT_TRUE(noPosition);
  EXPECT_FALSE(noPosition->Side1.PositionValid);
  EXPECT_EQ(noPosition->Side1.Position.x, 0.0f);

  const auto v3 = HandDatagramReceiver::ParseHandFrame(HandDatagram(3, 0, {hand}));
  ASSERT_TRUE(v3);
  EXPECT_FALSE(v3->Side1.PositionValid);
  // No hands is a valid datagram, not a malformed one: the frame carries the timestamp and leaves
  // the hands at their defaults.
  const auto empty = HandDatagramReceiver::ParseHandFrame(HandDatagram(3, 7.0, {}));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->Timestamp, 7.0);
  EXPECT_EQ(empty->Side0.Confidence, 0.0f);
}

// Builds a controller datagram of any length, so that short ones can be tested too. Only from 137
// bytes on are the fields filled in. The 112 bytes after offset 25 hold two blocks of 56; the
// second is left zero, which gives the test its unusable rotation.
std::vector<std::uint8_t> ControllerDatagram(std::size_t length, std::uint8_t version) {
  using namespace byte_reader;
  std::vector<std::uint8_t> bytes(length);
  // Copies at most `length` bytes, so a 3-byte request gets a partial magic instead of a write
  // past the vector.
  std::memcpy(bytes.data(), link_constants::kControllerDatagramMagic.data(),
              std::min<std::size_t>(4, length));
  if (length > 4) bytes[4] = version;
  // The writes below reach byte 80, so a short buffer must return before them.
  if (length < 137) return bytes;
  PutF64(&bytes[17], 3.5);
  std::uint8_t* first = &bytes[25];
  first[0] = 0x05;  // position and value valid
  PutF32(first + 1, 1.0f);
  PutF32(first + 5, 2.0f);
  PutF32(first + 9, 3.0f);
  PutF32(first + 29, 0.8f);
  first[39] = 0x02;  // rotation valid
  // The only non-zero rotation component, giving length 1; left out, the rotation would be zero
  // and count as unusable despite its flag.
  PutF32(first + 52, 1.0f);
  return bytes;
}

// Components near float's range used to overflow the squared norm to infinity and normalise to a
// zero rotation that still counted as valid.
TEST(HandDatagramTest, HugeFiniteRotationsNormaliseToUnitLength) {
  HandRecordFields hand;
  hand.Side = 0;
  hand.Mask = 0xffff;
  hand.Joints[0] = {0.0f, 0.0f, 0.0f, 1e20f};
  // Here even the length, about 4.2e38, exceeds the float maximum of about 3.4e38, so avoiding
  // overflow in the squares alone is not enough.
  hand.Joints[1] = {3e38f, 3e38f, 0.0f, 0.0f};
  hand.Wrist = {0.0f, 1e30f, 0.0f, 0.0f};
  const auto frame = HandDatagramReceiver::ParseHandFrame(HandDatagram(3, 0, {hand}));
  ASSERT_TRUE(frame);
  const HandPose& pose = frame->Side0;
  const auto norm = [](const engine::Quaternion& q) {
    return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  };
  for (int j : {0, 1}) {
    EXPECT_TRUE(pose.JointValid[j]) << j;
    EXPECT_NEAR(norm(pose.JointRotations[j]), 1.0f, 1e-5f) << j;
  }
  EXPECT_FLOAT_EQ(pose.JointRotations[0].w, 1.0f);
  EXPECT_TRUE(pose.WristValid);
  EXPECT_FLOAT_EQ(pose.WristRotation.y, 1.0f);
}

TEST(HandDatagramTest, ControllerDatagramsAndOneWarningForUnknownLayouts) {
  // The receiver is never started, as parsing needs no socket. One instance serves all four calls,
  // so the warning count at the end covers the three refusals together.
  HandDatagramReceiver receiver(0);
  engine::LogCapture log;
  const ControllerFrame frame = receiver.ParseControllerDatagram(ControllerDatagram(137, 2));
  ASSERT_TRUE(frame.Present);
  EXPECT_EQ(frame.Timestamp, 3.5);
  EXPECT_TRUE(frame.First.PositionValid);
  EXPECT_EQ(frame.First.Position.y, 2.0f);
  EXPECT_TRUE(frame.First.ValueValid);
  EXPECT_FLOAT_EQ(frame.First.Value, 0.8f);
  EXPECT_TRUE(frame.First.RotationValid);
  EXPECT_FALSE(frame.Second.RotationValid);  // zero rotation is not usable
  EXPECT_FALSE(receiver.ParseControllerDatagram(ControllerDatagram(136, 2)).Present);
  EXPECT_FALSE(receiver.ParseControllerDatagram(ControllerDatagram(137, 3)).Present);
  EXPECT_FALSE(receiver.ParseControllerDatagram(ControllerDatagram(3, 2)).Present);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
}

// Plays a device on loopback. It binds at construction, so its port is known before it sends, and
// replies arrive on the same socket.
class LoopbackSender {
 public:
  LoopbackSender() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
    // The port stays 0, which lets the system pick a free one.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    // 200000 microseconds. Without a time-out, Receive would block forever when a test expects
    // silence.
    timeval timeout{0, 200000};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  }
  ~LoopbackSender() { ::close(fd_); }
  void Send(int port, const std::vector<std::uint8_t>& bytes) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = htons(static_cast<std::uint16_t>(port));
    ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&target),
             sizeof target);
  }
  // Receives one datagram (200 ms at most); empty when none came.
  std::vector<std::uint8_t> Receive() {
    std::vector<std::uint8_t> buffer(2048);
    const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
    // recv returns -1 on a time-out, which must become an empty vector rather than a huge size.
    buffer.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return buffer;
  }
  // Asks the socket for the port the system chose; it comes in network byte order and is converted
  // for comparison.
  int Port() const {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length);
    return ntohs(local.sin_port);
  }

 private:
  int fd_;
};

TEST(HandDatagramTest, ReceiverFollowsOneDeviceAndSendsFeedbackOnlyToIt) {
  HandDatagramReceiver receiver(0, 60.0);  // long follow time-out: the first device stays followed
  std::atomic<int> frames{0};
  receiver.SetFrameHandler([&frames](const HandPoseFrame&) { frames.fetch_add(1); });
  receiver.Start();
  ASSERT_TRUE(receiver.IsRunning());
  EXPECT_FALSE(receiver.SendToLastSender(std::vector<std::uint8_t>{1}));  // nobody followed yet

  LoopbackSender device;
  LoopbackSender intruder;
  device.Send(receiver.BoundPort(), HandDatagram(3, 1.0, {HandRecordFields{}}));
  // The device must be followed before the intruder sends, or either of them could be the first
  // sender seen.
  ASSERT_TRUE(test_support::WaitFor([&] { return frames.load() == 1; }));
  // A well-formed datagram with a later timestamp, so only its sender can be the reason it is
  // ignored.
  intruder.Send(receiver.BoundPort(), HandDatagram(4, 2.0, {HandRecordFields{}}));
  // Waiting for the ignored count proves the datagram was handled; checking `frames` straight away
  // could pass merely because it had not arrived yet.
  ASSERT_TRUE(test_support::WaitFor([&] { return receiver.IgnoredFromOtherSenders() == 1; }));
  EXPECT_EQ(frames.load(), 1);
  ASSERT_TRUE(receiver.LastSender());
  EXPECT_EQ(ntohs(receiver.LastSender()->sin_port), device.Port());

  const std::vector<std::uint8_t> feedback = {'F', 'B'};
  EXPECT_TRUE(receiver.SendToLastSender(feedback));
  EXPECT_EQ(device.Receive(), feedback);
  // Waits out the full 200 ms, since silence can only be shown by the time-out.
  EXPECT_TRUE(intruder.Receive().empty());

  receiver.Stop();
  EXPECT_FALSE(receiver.IsRunning());
  // Stopping also forgets the followed device, so later feedback has no target.
  EXPECT_FALSE(receiver.LastSender());
  EXPECT_FALSE(receiver.SendToLastSender(feedback));
}

TEST(HandDatagramTest, AnotherDeviceIsFollowedAfterTheFirstFallsSilent) {
  HandDatagramReceiver receiver(0, 0.0);  // no follow window: the newest sender is followed
  std::atomic<int> frames{0};
  receiver.SetFrameHandler([&frames](const HandPoseFrame&) { frames.fetch_add(1); });
  receiver.Start();
  LoopbackSender first;
  LoopbackSender second;
  first.Send(receiver.BoundPort(), HandDatagram(3, 1.0, {}));
  ASSERT_TRUE(test_support::WaitFor([&] { return frames.load() == 1; }));
  // Lets some time pass, so that the zero-length window has clearly run out when the second sender
  // arrives.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  second.Send(receiver.BoundPort(), HandDatagram(3, 2.0, {}));
  ASSERT_TRUE(test_support::WaitFor([&] { return frames.load() == 2; }));
  EXPECT_EQ(ntohs(receiver.LastSender()->sin_port), second.Port());
  receiver.Stop();
}

// The first receiver takes a free port and keeps it while the second tries the same one. The log
// capture starts after the first is up, so it sees only what the second logs.
TEST(HandDatagramTest, PortInUseLogsOneErrorAndStaysStopped) {
  HandDatagramReceiver first(0);
  first.Start();
  engine::LogCapture log;
  HandDatagramReceiver second(first.BoundPort());
  second.Start();
  EXPECT_FALSE(second.IsRunning());
  EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
  // The text names the port and what it serves, so a second studio on the machine is told which.
  const std::string expected = "cannot bind UDP port " + std::to_string(first.BoundPort()) +
                               " (hand datagrams): Address already in use";
  // Guards the index below, and shows that no message of another type was logged beside the error.
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].message, expected);
  first.Stop();
}

}  // namespace
}  // namespace appweave
