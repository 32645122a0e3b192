// The discovery responder over loopback: which requests are answered, the reply's bytes, the
// announced name, and the rate limit.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "app/tracking/ByteReader.h"
#include "app/tracking/LinkConstants.h"
#include "app/tracking/UdpDiscoveryResponder.h"
#include "tests/app/tracking/TrackingTestSupport.h"

namespace appweave {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Request(std::size_t length, std::uint8_t type) {
  Bytes bytes(length, 0);
  std::memcpy(bytes.data(), link_constants::kDiscoveryRequestMagic.data(), std::min<std::size_t>(4, length));
  if (length > 4) bytes[4] = type;
  return bytes;
}

// A device on loopback. The reply comes from the responder's thread, so a reply that is expected
// is waited for generously (a loaded machine may schedule that thread late); a reply that must
// not come is waited for briefly.
class Client {
 public:
  Client() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {}
  ~Client() { ::close(fd_); }
  void Send(int port, const Bytes& request) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = htons(static_cast<std::uint16_t>(port));
    ::sendto(fd_, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&target),
             sizeof target);
  }
  // One datagram, or empty when none came in time.
  Bytes Receive(bool expected) {
    timeval timeout = expected ? timeval{5, 0} : timeval{0, 150000};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    Bytes buffer(256);
    const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
    buffer.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return buffer;
  }
  Bytes Ask(int port, const Bytes& request, bool expected = true) {
    Send(port, request);
    return Receive(expected);
  }

 private:
  int fd_;
};

TEST(UdpDiscoveryResponderTest, AnswersRequestsOnLoopbackWithPortTimeAndName) {
  UdpDiscoveryResponder responder;
  responder.ListenPort = 0;
  responder.DeviceName = "Studio";
  responder.StartResponder();
  ASSERT_TRUE(responder.IsRunning());
  const int port = responder.BoundPort();

  Client first;
  Client second;
  const Bytes reply = first.Ask(port, Request(13, 1));
  ASSERT_EQ(reply.size(), 16u + 6u);
  EXPECT_EQ(0, std::memcmp(reply.data(), link_constants::kDiscoveryReplyMagic.data(), 4));
  EXPECT_EQ(reply[4], 1);
  EXPECT_GT(byte_reader::F64(reply, 5), 1.6e9);  // seconds since 1970
  EXPECT_EQ(reply[13], 0xDC);                    // 14044, low byte first
  EXPECT_EQ(reply[14], 0x36);
  EXPECT_EQ(reply[15], 6);
  EXPECT_EQ(std::string(reply.begin() + 16, reply.end()), "Studio");
  EXPECT_EQ(second.Ask(port, Request(40, 1)).size(), 22u);  // longer requests are accepted

  // No answer to a short request, another type or another magic.
  EXPECT_TRUE(first.Ask(port, Request(12, 1), false).empty());
  EXPECT_TRUE(first.Ask(port, Request(13, 2), false).empty());
  Bytes wrongMagic = Request(13, 1);
  wrongMagic[0] = 'X';
  EXPECT_TRUE(first.Ask(port, wrongMagic, false).empty());
  responder.StopResponder();
  EXPECT_FALSE(responder.IsRunning());
}

TEST(UdpDiscoveryResponderTest, NameIsCutTo64BytesAndFallsBackToTheMachineName) {
  UdpDiscoveryResponder responder;
  responder.DeviceName = std::string(70, 'n');
  EXPECT_EQ(responder.GetNameBytes().size(), 64u);
  responder.DeviceName = std::string(64, 'm');
  EXPECT_EQ(responder.GetNameBytes().size(), 64u);
  responder.DeviceName.clear();
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  const Bytes name = responder.GetNameBytes();
  const std::string expected = std::string(host).substr(0, 64);
  EXPECT_EQ(std::string(name.begin(), name.end()), expected.empty() ? "Studio Host" : expected);
  const Bytes reply = UdpDiscoveryResponder::BuildReply(0.0, 0x1234ABCD, name);
  EXPECT_EQ(reply[13], 0xCD);
  EXPECT_EQ(reply[14], 0xAB);
}

TEST(UdpDiscoveryResponderTest, RepliesAreRateLimited) {
  UdpDiscoveryResponder responder;
  responder.ListenPort = 0;
  responder.RepliesPerSecond = 3;
  responder.StartResponder();
  Client client;
  // Five requests at once: the first three are answered, the other two are not.
  for (int i = 0; i < 5; ++i) client.Send(responder.BoundPort(), Request(13, 1));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(client.Receive(true).size(), 16u + 6u) << i;
  ASSERT_TRUE(test_support::WaitFor([&] { return responder.RepliesSuppressed() == 2; }));
  EXPECT_TRUE(client.Receive(false).empty());
  EXPECT_EQ(responder.RepliesSent(), 3);
  responder.StopResponder();
}

TEST(UdpDiscoveryResponderTest, PortInUseLogsOneWarning) {
  UdpDiscoveryResponder first;
  first.ListenPort = 0;
  first.StartResponder();
  engine::LogCapture log;
  UdpDiscoveryResponder second;
  second.ListenPort = first.BoundPort();
  second.StartResponder();
  EXPECT_FALSE(second.IsRunning());
  EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning,
                           "cannot bind UDP port " + std::to_string(first.BoundPort()) +
                               " (hand device discovery): Address already in use"));
}

// Two responders of one studio on the fixed port: it is bound once, the second says nothing is in
// the way (no warning: no other program holds it) and can start once the first stopped.
TEST(UdpDiscoveryResponderTest, TwoRespondersOfOneProcessBindAFixedPortOnceWithoutAWarning) {
  UdpDiscoveryResponder probe;
  probe.ListenPort = 0;
  probe.StartResponder();
  const int port = probe.BoundPort();  // free a moment ago
  probe.StopResponder();
  ASSERT_GT(port, 0);

  UdpDiscoveryResponder first;
  first.ListenPort = port;
  first.StartResponder();
  ASSERT_TRUE(first.IsRunning());
  engine::LogCapture log;
  UdpDiscoveryResponder second;
  second.ListenPort = port;
  second.StartResponder();
  EXPECT_FALSE(second.IsRunning());
  EXPECT_EQ(log.Count(engine::LogType::Warning), 0u);
  EXPECT_TRUE(log.Contains(engine::LogType::Log, "hand device discovery: UDP port " + std::to_string(port) +
                                                     " is answered by this studio already"));
  first.StopResponder();
  second.StartResponder();
  EXPECT_TRUE(second.IsRunning());
  EXPECT_EQ(second.BoundPort(), port);
  second.StopResponder();
}

}  // namespace
}  // namespace appweave
