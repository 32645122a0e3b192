// Multicast DNS discovery: the query bytes, crafted answers (records of every kind, compression
// loops, truncation at every length) and one run over loopback against a fake responder.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/foundation/Errors.h"
#include "app/tracking/ServerDiscovery.h"
#include "tests/app/tracking/DnsAnswer.h"
#include "tests/app/tracking/TrackingTestSupport.h"

namespace appweave {
namespace {

using Bytes = test_support::DnsBytes;
using test_support::DnsAnswer;
// Given without the ".local." ending, which ServiceName is expected to add.
constexpr const char* kType = "_mocap._tcp";

// Names are written with their closing dot, the form in which the discovery reports them.
const std::string kService = "_mocap._tcp.local.";
const std::string kInstance = "Studio A._mocap._tcp.local.";

// SRV data is priority and weight, both zero here, then the port high byte first and the host
// name. Port 8000 is 1f 40. A nonzero cut keeps only that many bytes: 6 ends right after the port,
// 7 leaves a single byte of the host.
Bytes Srv(std::uint16_t port, const std::string& host, std::size_t cut = 0) {
  Bytes data = {0, 0, 0, 0, static_cast<std::uint8_t>(port >> 8), static_cast<std::uint8_t>(port)};
  const Bytes name = DnsAnswer::Name(host);
  data.insert(data.end(), name.begin(), name.end());
  if (cut != 0) data.resize(cut);
  return data;
}

Bytes Txt(const std::vector<std::string>& strings) {
  Bytes data;
  for (const std::string& s : strings) {
    // Each TXT string is preceded by one length byte, so a string passed here may have at most 255
    // characters.
    data.push_back(static_cast<std::uint8_t>(s.size()));
    data.insert(data.end(), s.begin(), s.end());
  }
  return data;
}

DnsAnswer FullAnswer() {
  // The argument matches the number of records added below. The numbers in the calls are DNS
  // record types: 12 is PTR, 33 SRV, 16 TXT and 1 an IPv4 address.
  DnsAnswer answer(5);
  answer.Record(DnsAnswer::Name(kService), 12, DnsAnswer::Name(kInstance))
      .Record(DnsAnswer::Name(kInstance), 33, Srv(8000, "studio.local."))
      .Record(DnsAnswer::Name(kInstance), 16, Txt({"version=2=beta", "secure", "path=/x"}))
      .Record(DnsAnswer::Name("studio.local."), 1, {192, 168, 1, 20})
      .Record(DnsAnswer::Name("studio.local."), 1, {169, 254, 3, 4});
  return answer;
}

TEST(ServerDiscoveryTest, QueryBytesAndOverlongLabel) {
  ServerDiscovery discovery(kType);
  EXPECT_EQ(discovery.ServiceName(), kService);
  // The twelve header bytes are all zero except the question count, 1, in bytes 4 and 5.
  Bytes expected = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  const Bytes name = DnsAnswer::Name(kService);
  expected.insert(expected.end(), name.begin(), name.end());
  // Type 12 asks for PTR records. Class 0x8001 is the Internet class with its top bit set, which
  // in multicast DNS asks for the reply to be sent directly to the asker.
  expected.insert(expected.end(), {0x00, 0x0c, 0x80, 0x01});
  EXPECT_EQ(discovery.BuildQuery(), expected);
  EXPECT_EQ(ServerDiscovery(kService).ServiceName(), kService);  // suffix not doubled

  // A label's length has to fit in six bits, since the two top bits of that byte mark a
  // compression pointer. 63 is therefore the longest label. The error comes from BuildQuery, so an
  // object with an overlong name can still be constructed.
  ServerDiscovery longLabel(std::string(64, 'a') + "._tcp");
  EXPECT_THROW(longLabel.BuildQuery(), std::invalid_argument);
  ServerDiscovery maxLabel(std::string(63, 'a') + "._tcp");
  EXPECT_NO_THROW(maxLabel.BuildQuery());
}

TEST(ServerDiscoveryTest, FullAnswerGivesServiceWithHostPortTextAndOrderedAddresses) {
  ServerDiscovery discovery(kType);
  discovery.ParseResponse(FullAnswer().Get(), "10.0.0.9");
  // Parsing gathers the records and publishing turns them into the list that Services returns, so
  // each test that inspects the services goes through both steps in this order.
  discovery.PublishResults();
  ASSERT_EQ(discovery.Services().size(), 1u);
  const DiscoveredService& service = discovery.Services()[0];
  EXPECT_EQ(service.Name, kInstance);
  EXPECT_EQ(service.Host.value_or(""), "studio.local.");
  EXPECT_EQ(service.Port, 8000);
  // The text is split at the first equals sign only, so the value may contain more of them. A
  // string without one, like "secure" below, becomes a key with an empty value.
  EXPECT_EQ(service.Txt.at("version"), "2=beta");
  EXPECT_EQ(service.Txt.at("secure"), "");
  EXPECT_EQ(service.Txt.at("path"), "/x");
  EXPECT_EQ(service.Addresses, (std::vector<std::string>{"192.168.1.20", "169.254.3.4"}));
  EXPECT_EQ(discovery.Addresses(), service.Addresses);
  EXPECT_EQ(service.ToString(), kInstance + " at 192.168.1.20:8000");
}

TEST(ServerDiscoveryTest, RecordsThatMustBeIgnored) {
  struct Case {
    const char* name;
    Bytes datagram;
    const char* sender;
    std::size_t services;
    int port;
    std::vector<std::string> addresses;
  };
  const Case cases[] = {
      {"query, not response", DnsAnswer(1, 0x00).Record(DnsAnswer::Name(kService), 12,
                                                          DnsAnswer::Name(kInstance)).Get(),
       "10.0.0.9", 0, 0, {}},
      {"eleven bytes", Bytes(11, 0x84), "10.0.0.9", 0, 0, {}},
      {"other service type", DnsAnswer(1).Record(DnsAnswer::Name("_x._tcp.local."), 12,
                                                 DnsAnswer::Name("A._x._tcp.local.")).Get(),
       "10.0.0.9", 0, 0, {}},
      {"target equals service", DnsAnswer(1).Record(DnsAnswer::Name(kService), 12,
                                                    DnsAnswer::Name(kService)).Get(),
       "10.0.0.9", 0, 0, {}},
      {"SRV of 6 bytes", DnsAnswer(1).Record(DnsAnswer::Name(kInstance), 33,
                                             Srv(9000, "h.local.", 6)).Get(),
       "10.0.0.9", 0, 0, {}},
      {"SRV of 7 bytes", DnsAnswer(1).Record(DnsAnswer::Name(kInstance), 33,
                                             Srv(9000, "h.local.", 7)).Get(),
       "10.0.0.9", 1, 9000, {"10.0.0.9"}},
      {"loopback sender", DnsAnswer(1).Record(DnsAnswer::Name(kService), 12,
                                              DnsAnswer::Name(kInstance)).Get(),
       "127.0.0.1", 1, 0, {}},
      {"unusable A records",
       DnsAnswer(4)
           .Record(DnsAnswer::Name(kInstance), 33, Srv(1, "h.local."))
           .Record(DnsAnswer::Name("h.local."), 1, {127, 0, 0, 1})
           .Record(DnsAnswer::Name("h.local."), 1, {0, 1, 2, 3})
           .Record(DnsAnswer::Name("h.local."), 1, {224, 0, 0, 251})
           .Get(),
       "0.0.0.0", 1, 1, {}},
  };
  for (const Case& c : cases) {
    ServerDiscovery discovery(kType);
    discovery.ParseResponse(c.datagram, c.sender);
    discovery.PublishResults();
    ASSERT_EQ(discovery.Services().size(), c.services) << c.name;
    // Without services there is no first element for the checks below to read.
    if (c.services == 0) continue;
    EXPECT_EQ(discovery.Services()[0].Port, c.port) << c.name;
    EXPECT_EQ(discovery.Services()[0].Addresses, c.addresses) << c.name;
  }
}

TEST(ServerDiscoveryTest, CompressionLoopsAndOutOfRangePointersEndTheWalk) {
  // Offset 12: label "ab", then a pointer back to offset 12: an endless loop.
  Bytes loop = {0, 0, 0x84, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 'a', 'b', 0xC0, 12};
  // ReadName moves this position past the name as it lies in the record, while following pointers
  // elsewhere. Here that is the length byte, two letters and the two pointer bytes: 12 + 5 = 17.
  // The caller continues with the record's type from there.
  std::size_t position = 12;
  const std::string name = ServerDiscovery::ReadName(loop, position);
  EXPECT_EQ(position, 17u);  // just behind the first pointer
  EXPECT_EQ(name.size(), 3u * 33u);  // the label once, then once per followed pointer (32)
  ServerDiscovery discovery(kType);
  // The header announces one answer, so the looping name is also read as a record owner on the
  // normal parsing path.
  discovery.ParseResponse(loop, "10.0.0.9");  // must return

  const Bytes pointers[] = {
      {0xC0},              // pointer cut in half
      {0xC0, 0xFF},        // pointer past the end
      {5, 'a', 'b'},       // label past the end
      {0x3f, 'x'},         // long label cut
  };
  for (const Bytes& bytes : pointers) {
    std::size_t at = 0;
    ServerDiscovery::ReadName(bytes, at);
    // The position has to stay inside the buffer even for a broken name, since the caller goes on
    // reading from it.
    EXPECT_LE(at, bytes.size());
  }
}

TEST(ServerDiscoveryTest, NamesStopAtTheLongestDnsName) {
  // A legal name of 255 wire bytes (254 characters of text) is read whole.
  const std::string longest = std::string(63, 'a') + "." + std::string(63, 'b') + "." +
                              std::string(63, 'c') + "." + std::string(61, 'd') + ".";
  // Three labels take 64 bytes each with their length, the fourth 62 and the closing zero one: 192
  // + 62 + 1 = 255. In the text a dot stands for each length byte and nothing for the zero, hence
  // 254.
  Bytes legal = DnsAnswer::Name(longest);
  ASSERT_EQ(legal.size(), 255u);
  std::size_t at = 0;
  EXPECT_EQ(ServerDiscovery::ReadName(legal, at), longest);
  EXPECT_EQ(at, legal.size());

  // 60 labels of 63 bytes and a pointer back to their start: without a bound on the text, 32
  // followed pointers would expand these 4 KiB into a name of about 120 KiB for every record
  // that points into it.
  Bytes chain = {0, 0, 0x84, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  for (int label = 0; label < 60; ++label) {
    chain.push_back(63);
    // The letter changes with each label, so the expected text below shows which labels were kept
    // and in what order.
    chain.insert(chain.end(), 63, static_cast<std::uint8_t>('a' + label % 26));
  }
  chain.insert(chain.end(), {0xC0, 12});
  std::size_t position = 12;
  const std::string name = ServerDiscovery::ReadName(chain, position);
  EXPECT_LE(name.size(), ServerDiscovery::kMaxNameText);
  // Three labels with their dots are 192 characters. A fourth would make 256, more than the 254 of
  // the longest legal name, so the walk stops at a whole label instead of cutting one.
  EXPECT_EQ(name, std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') +
                      ".");
  // Records whose owner names point into the chain parse quickly and add nothing.
  Bytes records = chain;
  records[6] = 0x01;  // 256 answers, each a pointer owner with an empty A record
  records[7] = 0x00;
  for (int r = 0; r < 256; ++r) {
    records.insert(records.end(), {0xC0, 12, 0, 1, 0, 1, 0, 0, 0, 120, 0, 0});
  }
  ServerDiscovery discovery(kType);
  discovery.ParseResponse(records, "10.0.0.9");
  discovery.PublishResults();
  EXPECT_TRUE(discovery.Services().empty());
}

TEST(ServerDiscoveryTest, EveryTruncationParsesSafelyAndKeepsOnlyWholeRecords) {
  const Bytes full = FullAnswer().Get();
  for (std::size_t cut = 0; cut <= full.size(); ++cut) {
    ServerDiscovery discovery(kType);
    discovery.ParseResponse(Bytes(full.begin(), full.begin() + static_cast<long>(cut)),
                            "10.0.0.9");
    discovery.PublishResults();
    // A cut before the first useful record leaves no service and a later one leaves a single,
    // perhaps incomplete one; a damaged tail must not produce a second.
    ASSERT_LE(discovery.Services().size(), 1u);
    if (cut == full.size()) {
      EXPECT_EQ(discovery.Services()[0].Port, 8000);
    }
  }
  // Counts far larger than the records present stop at the end of the datagram.
  Bytes inflated = full;
  // Bytes 6 and 7 set the answer count to 65535, and byte 4 raises the question count as well.
  // Records may then be consumed as questions, so the test asks only for at most one service.
  inflated[6] = 0xff;
  inflated[7] = 0xff;
  inflated[4] = 0xff;
  ServerDiscovery discovery(kType);
  discovery.ParseResponse(inflated, "10.0.0.9");
  discovery.PublishResults();
  EXPECT_LE(discovery.Services().size(), 1u);
}

TEST(ServerDiscoveryTest, ProbeOverLoopbackCollectsTheAnswer) {
  // The port is left at zero, so bind picks a free one and getsockname reads it back for the
  // probe's destination.
  const int responder = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(responder, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
  socklen_t length = sizeof local;
  ::getsockname(responder, reinterpret_cast<sockaddr*>(&local), &length);
  // Limits the wait for the query to two seconds, so the thread ends and the join below returns
  // even if nothing is sent.
  timeval timeout{2, 0};
  ::setsockopt(responder, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

  ServerDiscoverySocketOptions options;
  // Asks for any free local port, which keeps the test independent of a DNS responder already
  // running on the machine.
  options.BindPort = 0;
  options.Destination = "127.0.0.1";
  // The socket address holds the port in network byte order, while the option takes it in host
  // order.
  options.DestinationPort = ntohs(local.sin_port);
  options.UseInterfaces = false;
  ServerDiscovery discovery(kType, options);

  std::atomic<bool> answered{false};
  // Written by the thread alone and read only after the join, so it needs no lock.
  Bytes receivedQuery;
  std::thread fake([&] {
    Bytes buffer(512);
    sockaddr_in source{};
    socklen_t sourceLength = sizeof source;
    const ssize_t n = ::recvfrom(responder, buffer.data(), buffer.size(), 0,
                                 reinterpret_cast<sockaddr*>(&source), &sourceLength);
    // On a timeout the flag stays false, and the check after the join reports it.
    if (n <= 0) return;
    receivedQuery.assign(buffer.begin(), buffer.begin() + n);
    const Bytes answer = FullAnswer().Get();
    ::sendto(responder, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&source),
             sourceLength);
    answered = true;
  });
  // Time is passed in by the caller: the run starts at 0 and waits 1 s, so the ticks at 0.5 and
  // 1.0 below step through it without real waiting.
  ASSERT_TRUE(discovery.BeginProbe(0.0f, 1.0f));
  fake.join();
  ASSERT_TRUE(answered.load());
  EXPECT_EQ(receivedQuery, discovery.BuildQuery());
  // Once the receiver has taken the answer, end the run at the deadline.
  ASSERT_TRUE(test_support::WaitFor([&] { return discovery.PendingInstanceCount() == 1; }));
  // Tick returns true while the run goes on. At 1.0 the deadline is reached, not passed, and that
  // already ends the run and publishes the results.
  EXPECT_TRUE(discovery.Tick(0.5f));
  EXPECT_FALSE(discovery.Tick(1.0f));
  EXPECT_EQ(discovery.QueriesSent(), 1);  // one wait of 1 s leaves no time for a repeat
  ::close(responder);
  ASSERT_EQ(discovery.Services().size(), 1u);
  EXPECT_EQ(discovery.Addresses().front(), "192.168.1.20");
}

TEST(ServerDiscoveryTest, RoutineEndsTheRunWhenFinishedOrAbandoned) {
  ServerDiscoverySocketOptions options;
  options.BindPort = 0;
  options.Destination = "127.0.0.1";
  options.DestinationPort = 9;  // nothing answers
  options.UseInterfaces = false;
  ServerDiscovery discovery(kType, options);
  {
    // The routine sits in its own scope so that it is destroyed before the state is checked.
    engine::IEnumerator routine = discovery.CreateProbeRoutine(0.0f);
    EXPECT_FALSE(routine.MoveNext());  // a zero duration ends at the first step
  }
  EXPECT_FALSE(discovery.IsActive());
  // Even a run of zero length sends its query before it ends.
  EXPECT_EQ(discovery.QueriesSent(), 1);
  {
    // A minute is far longer than the test takes, so only the destruction of the routine can end
    // this run.
    engine::IEnumerator routine = discovery.CreateProbeRoutine(60.0f);
    EXPECT_TRUE(routine.MoveNext());
    EXPECT_TRUE(discovery.IsActive());
  }  // abandoned while waiting: the receiver is stopped and results are published
  EXPECT_FALSE(discovery.IsActive());
  EXPECT_TRUE(discovery.Services().empty());
}

}  // namespace
}  // namespace appweave
