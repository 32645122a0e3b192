// The OSC client's bytes on the wire and its bundle and argument rules, read back from a
// loopback socket.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/bridges/OscErrors.h"
#include "app/bridges/OscSender.h"
#include "tests/app/bridges/OscTestSupport.h"

namespace appweave {
namespace {

using test_support::LoopbackReceiver;

// Takes a string_view so that NUL bytes survive. Callers with embedded NULs pass the length,
// because a bare literal would end at the first one.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

class OscSenderTest : public ::testing::Test {
 protected:
  // The receiver is declared first because the sender's initialiser needs its port.
  LoopbackReceiver receiver;
  OscSender sender{"127.0.0.1", receiver.Port()};
};

TEST_F(OscSenderTest, EncodesMessagesByteForByte) {
  // Outside a bundle each Send leaves as a datagram of its own, so three calls give three
  // datagrams.
  sender.Send("/a");
  sender.Send("/ab", std::string("abcd"));
  sender.Send("/x", std::int32_t{1}, 1.0f);
  const auto datagrams = receiver.DrainRaw();
  ASSERT_EQ(datagrams.size(), 3u);
  // No arguments: the address, then the comma alone padded to four bytes.
  EXPECT_EQ(datagrams[0], Bytes(std::string_view("/a\0\0,\0\0\0", 8)));
  // A four-byte string takes eight bytes (four NULs of padding).
  EXPECT_EQ(datagrams[1], Bytes(std::string_view("/ab\0,s\0\0abcd\0\0\0\0", 16)));
  // int32 and float32 big-endian.
  EXPECT_EQ(datagrams[2], Bytes(std::string_view("/x\0\0,if\0\0\0\0\x01\x3f\x80\x00\x00", 16)));
}

TEST_F(OscSenderTest, SendValuesSkipsUnsupportedAndEmptyEntries) {
  // The double and the empty entry have no tag here and are skipped without leaving a gap: of four
  // entries the first and last remain, so "t" is argument 1.
  const std::vector<OscValue> values{std::int32_t{7}, 2.5, std::monostate{}, std::string("t")};
  sender.SendValues("/v", values);
  const auto messages = receiver.DrainMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Types, "is");
  EXPECT_EQ(messages[0].Int(0), 7);
  EXPECT_EQ(messages[0].Str(1), "t");
}

TEST_F(OscSenderTest, SendValuesGrowsTheTagScratch) {
  // Forty tags are meant to exceed the initial scratch space; all of them must still arrive.
  std::vector<OscValue> values(40, OscValue{1.5f});
  sender.SendValues("/many", values);
  const auto messages = receiver.DrainMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Types, std::string(40, 'f'));
}

TEST_F(OscSenderTest, RefusesBadTextWithoutSending) {
  // The length of 3 keeps the NUL inside the string. An OSC string ends at its first NUL, so the
  // receiver would read only "a".
  EXPECT_THROW(sender.Send("/s", std::string("a\0b", 3)), OscArgumentError);
  EXPECT_THROW(sender.Send("/s", std::string("\xC0\xAF")), InvalidDataError);      // overlong form
  EXPECT_THROW(sender.Send("/s", std::string("\xED\xA0\x80")), InvalidDataError);  // surrogate
  sender.Send("/s", std::string("\xC3\xA9"));                                      // é is fine
  // Only the valid text arrived, so the three refusals sent nothing and left the sender usable.
  EXPECT_EQ(receiver.DrainRaw().size(), 1u);
}

TEST_F(OscSenderTest, BundleLimits) {
  struct Case {
    std::int32_t maxSize, groupSize;
    bool ok;
  };
  // A bundle's head takes 16 bytes, so 17 is the smallest size with room for anything more. 65507
  // is the largest UDP payload over IPv4: 65535 less 20 bytes of IP header and 8 of UDP header.
  for (const Case c :
       {Case{16, 1, false}, Case{65508, 1, false}, Case{1200, 0, false}, Case{17, 1, true}, Case{65507, 1, true}}) {
    SCOPED_TRACE(std::to_string(c.maxSize) + "/" + std::to_string(c.groupSize));
    if (c.ok) {
      sender.BeginBundle(c.maxSize, c.groupSize);
      // Both refusals leave the open bundle as it was, so EndBundle still succeeds after them.
      EXPECT_THROW(sender.BeginBundle(), InvalidOperationError);
      EXPECT_THROW(sender.SendRaw(Bytes("raw!")), InvalidOperationError);
      sender.EndBundle();
    } else {
      EXPECT_THROW(sender.BeginBundle(c.maxSize, c.groupSize), OscOutOfRangeError);
      // A refused BeginBundle must not leave a bundle open, or the next case would fail for the
      // wrong reason.
      EXPECT_FALSE(sender.InBundle());
    }
  }
  // Bundles that held only their head sent nothing.
  EXPECT_TRUE(receiver.DrainRaw().empty());
}

TEST_F(OscSenderTest, ElevenHundredByteElementsPerBundle) {
  // A 100-byte message: 8-byte address, 20-byte tags, 18 floats.
  std::vector<float> args(18, 0.5f);
  sender.BeginBundle(1200, 1);
  for (int m = 0; m < 12; ++m) {
    // Each element is the 100-byte message plus a 4-byte size in front, 104 bytes in the bundle.
    sender.BeginMessage("/bundle", ",ffffffffffffffffff");
    for (const float f : args) sender.AppendFloat(f);
    sender.SendMessage();
  }
  // Eleven 104-byte elements (1160 bytes with the head) left when the twelfth arrived.
  auto first = receiver.Drain();
  // A twelfth element would make 1160 + 104 = 1264 bytes, over the 1200 allowed, so the staged
  // eleven were sent before EndBundle was called.
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].Bytes.size(), 16u + 11u * 104u);
  EXPECT_EQ(first[0].Messages.size(), 11u);
  // Sends what is still staged, here the twelfth message alone.
  sender.EndBundle();
  auto second = receiver.Drain();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].Messages.size(), 1u);
}

TEST_F(OscSenderTest, GroupsAreNeverSplitAndMustBeComplete) {
  sender.BeginBundle(1200, 3);
  for (int m = 0; m < 4; ++m) sender.Send("/g", std::int32_t{m});
  // Four messages are one whole group of three and the first message of the next, which is the one
  // still staged.
  EXPECT_EQ(sender.StagedCount(), 1);
  // The refusal keeps the bundle open and its messages in place, so two more sends can complete
  // the second group.
  EXPECT_THROW(sender.EndBundle(), InvalidOperationError);
  sender.Send("/g", std::int32_t{4});
  sender.Send("/g", std::int32_t{5});
  sender.EndBundle();
  const auto datagrams = receiver.Drain();
  ASSERT_EQ(datagrams.size(), 1u);
  ASSERT_EQ(datagrams[0].Messages.size(), 6u);
  for (int m = 0; m < 6; ++m) EXPECT_EQ(datagrams[0].Messages[static_cast<std::size_t>(m)].Int(0), m);
}

TEST(OscSenderConstructionTest, RefusesAnythingButIpv4LiteralsAndValidPorts) {
  for (const char* host : {"localhost", "::1", "example.org", "256.1.1.1", ""}) {
    SCOPED_TRACE(host);
    try {
      OscSender sender(host, 9000);
      ADD_FAILURE() << "accepted";
    } catch (const OscArgumentError& error) {
      EXPECT_EQ(error.ParamName, "host");
    }
  }
  // Both ends lie just outside the valid range of 1 to 65535.
  for (const std::int32_t port : {0, 65536, -1}) {
    EXPECT_THROW(OscSender("127.0.0.1", port), OscOutOfRangeError);
  }
  OscSender sender("127.0.0.1", 65535);
  EXPECT_GT(sender.LocalPort(), 0);
  // After Dispose the object still exists but refuses to send, and its local port reads 0.
  sender.Dispose();
  EXPECT_THROW(sender.Send("/after"), InvalidOperationError);
  EXPECT_EQ(sender.LocalPort(), 0);
}

TEST(OscSenderConstructionTest, BroadcastTextSwitchesBroadcastOn) {
  OscSender sender("255.255.255.255", 9);
  EXPECT_GT(sender.LocalPort(), 0);
}

TEST(OscSenderConstructionTest, OversizedDatagramIsASocketErrorTheInstanceSurvives) {
  LoopbackReceiver receiver;
  OscSender sender("127.0.0.1", receiver.Port());
  // 70000 bytes exceed the largest UDP payload, so the system refuses the send with EMSGSIZE.
  const std::vector<std::uint8_t> huge(70000, 0);
  try {
    sender.SendRaw(huge);
    ADD_FAILURE() << "sent";
  } catch (const OscSocketError& error) {
    EXPECT_EQ(error.Code, EMSGSIZE);
  }
  // The failed send must not close the socket: the same instance still delivers a small message.
  sender.Send("/still");
  EXPECT_EQ(receiver.DrainRaw().size(), 1u);
}

}  // namespace
}  // namespace appweave
