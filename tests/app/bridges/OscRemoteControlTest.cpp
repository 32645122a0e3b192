// The remote-control input: the companion's status and heartbeat (sent by oscsend), the peer
// links' token rule, the sender filters, and the server routine on a port another socket holds and
// on one another server of the same process holds.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <lo/lo.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/bridges/OscProtocol.h"
#include "app/bridges/OscStreamer.h"
#include "app/core/AppState.h"
#include "tests/app/bridges/OscTestSupport.h"

namespace appweave {
namespace {

using test_support::LoopbackReceiver;
using test_support::StreamingScope;

// Runs oscsend against the loopback port; false when the tool is missing or fails.
bool OscSend(std::int32_t port, const std::string& address, const std::string& types, const std::string& values) {
  // The shell splits the unquoted values on spaces, so "2 1 5 6 0.5" reaches oscsend as five
  // arguments, one for each tag of "iiiif". A value that itself holds a space or a shell character
  // would break this.
  const std::string command =
      "oscsend 127.0.0.1 " + std::to_string(port) + " " + address + " " + types + " " + values + " >/dev/null 2>&1";
  // Zero means the shell and the tool both succeeded. It says only that the datagram was sent, not
  // that the server has handled it, so callers poll for the effect afterwards.
  return std::system(command.c_str()) == 0;
}

// The exit status of command -v tells whether the tool is on the PATH, which lets a test skip
// instead of fail on a machine without it.
bool HasOscSend() { return std::system("command -v oscsend >/dev/null 2>&1") == 0; }

// Waits (real time) until condition holds, at most two seconds.
template <class F>
bool WaitFor(F condition) {
  // 200 polls with 10 ms between them make up the two seconds. The sleep uses the thread's own
  // clock because OscClock is virtual in these tests and would not move by itself.
  for (int i = 0; i < 200; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One last look, so a condition that became true during the final sleep still counts.
  return condition();
}

// A message built with liblo, viewed as the handlers see it.
class BuiltMessage {
 public:
  // The object owns the liblo message from here until the destructor frees it.
  BuiltMessage() : message_(lo_message_new()) {}
  ~BuiltMessage() { lo_message_free(message_); }
  // The comma operator drops liblo's return code and yields *this, so calls chain. The order of
  // the chain is the order of the tags: S("ok").I(2) has the types "si".
  BuiltMessage& I(std::int32_t v) { return lo_message_add_int32(message_, v), *this; }
  BuiltMessage& F(float v) { return lo_message_add_float(message_, v), *this; }
  BuiltMessage& S(const std::string& v) { return lo_message_add_string(message_, v.c_str()), *this; }
  OscArguments View() const {
    // The types and argv pointers lead into storage that message_ owns. Take the view after the
    // last value is added and use it only while the builder is alive, since adding a value can
    // move or discard that storage.
    return OscArguments(lo_message_get_types(message_), lo_message_get_argv(message_), lo_message_get_argc(message_));
  }

 private:
  lo_message message_;
};

OscSource From(const char* host) {
  in_addr parsed{};
  inet_pton(AF_INET, host, &parsed);
  // inet_pton writes the address in network order, while OscSource takes the number in host order,
  // hence the ntohl.
  return OscSource{ntohl(parsed.s_addr), host};
}

class OscRemoteControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With a virtual clock, freshness changes only when a test advances it. The tests read a stamp
    // of 0 as nothing received, so time starts well above zero.
    OscClock::SetVirtual(1'000'000'000'000);
    // Port 0 lets the system pick a free port, so parallel runs do not collide. It has to be set
    // before the server opens, and the real number is known only afterwards from BoundRemotePort.
    streamer.SetRemotePort(0);
    streamer.OpenRemoteServer();
    port = streamer.BoundRemotePort();
    ASSERT_GT(port, 0);
  }
  void TearDown() override {
    // The server stops before the clock is switched back, so the virtual clock stays in force for
    // as long as the server runs.
    streamer.StopRemoteControl();
    OscClock::UseSteadyClock();
  }

  // The order of these members matters: scope reads the receiver's port while it is constructed,
  // and destruction runs in reverse, so the streamer goes first while the settings and the
  // receiver still exist.
  LoopbackReceiver receiver;
  StreamingScope scope{"127.0.0.1", receiver.Port(), 2};
  OscStreamer streamer;
  std::int32_t port = 0;
};

TEST_F(OscRemoteControlTest, StatusAndHeartbeatMakeTheCompanionConnected) {
  if (!HasOscSend()) GTEST_SKIP() << "oscsend (liblo-tools) is not installed";
  EXPECT_FALSE(OscStreamer::GetRemoteState().IsConnected());
  ASSERT_TRUE(OscSend(port, std::string(OscProtocol::kRemoteStatusAddress), "iiiif", "2 1 5 6 0.5"));
  ASSERT_TRUE(OscSend(port, std::string(OscProtocol::kRemoteHeartbeatAddress), "si", "alive 0"));
  // Two separate datagrams are needed, so the test polls until both have been taken in. The values
  // 2 1 5 6 then show up in the four fields below in the order they were sent.
  ASSERT_TRUE(WaitFor([] { return OscStreamer::GetRemoteState().IsConnected(); }));
  const RemoteControlState state = OscStreamer::GetRemoteState();
  EXPECT_EQ(state.StateCode, 2);
  EXPECT_EQ(state.ResultCode, 1);
  EXPECT_EQ(state.SequenceA, 5);
  EXPECT_EQ(state.SequenceB, 6);

  // A fifth tag i is refused (the handler's error goes to the log) and changes nothing.
  ASSERT_TRUE(OscSend(port, std::string(OscProtocol::kRemoteStatusAddress), "iiiii", "3 4 7 8 1"));
  // No change is the expected result, so there is nothing to poll for and a fixed wait has to do.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(OscStreamer::GetRemoteState(), state);

  // Three virtual seconds are enough to make the status and heartbeat stale, without any real
  // waiting.
  OscClock::AdvanceSeconds(3.0);
  EXPECT_FALSE(OscStreamer::GetRemoteState().IsConnected());

  // Both messages have aged out, so both are sent again. This time the heartbeat's integer is 1
  // instead of 0.
  ASSERT_TRUE(OscSend(port, std::string(OscProtocol::kRemoteStatusAddress), "iiiif", "2 1 5 6 0.5"));
  ASSERT_TRUE(OscSend(port, std::string(OscProtocol::kRemoteHeartbeatAddress), "si", "alive 1"));
  ASSERT_TRUE(WaitFor([] { return OscStreamer::GetRemoteState().HeartbeatFlag; }));
  const RemoteControlState flagged = OscStreamer::GetRemoteState();
  // Freshness alone does not connect: status and heartbeat are both recent here, yet the raised
  // flag keeps IsConnected false.
  EXPECT_TRUE(flagged.IsStatusFresh());
  EXPECT_TRUE(flagged.IsHeartbeatFresh());
  EXPECT_FALSE(flagged.IsConnected());
}

TEST_F(OscRemoteControlTest, HandlersRejectMalformedValues) {
  const OscSource local = From("127.0.0.1");
  struct Case {
    const char* what;
    BuiltMessage* message;
  };
  BuiltMessage longName, emptyName, flagTwo, badCode, negative, infinite;
  // One character over the limit: 129 is refused here, while 128 is accepted at the end of the
  // test.
  longName.S(std::string(129, 'x')).I(0);
  emptyName.S("").I(0);
  flagTwo.S("ok").I(2);
  // Each bad status breaks one field and leaves the others valid: a state code of 9, a sequence of
  // -1, then an infinite float.
  badCode.I(9).I(1).I(0).I(0).F(0);
  negative.I(1).I(1).I(-1).I(0).F(0);
  infinite.I(1).I(1).I(0).I(0).F(INFINITY);
  // The handlers are called directly on the test's thread, so their exceptions arrive here and not
  // in the log.
  for (BuiltMessage* heartbeat : {&longName, &emptyName, &flagTwo}) {
    EXPECT_THROW(streamer.OnRemoteHeartbeat(heartbeat->View(), local), InvalidDataError);
  }
  for (BuiltMessage* status : {&badCode, &negative, &infinite}) {
    EXPECT_THROW(streamer.OnRemoteStatus(status->View(), local), InvalidDataError);
  }
  // A refused message must leave no partial trace: the state still equals a default-constructed
  // one.
  EXPECT_EQ(OscStreamer::GetRemoteState(), RemoteControlState{});
  BuiltMessage good;
  good.S(std::string(128, 'x')).I(0);
  streamer.OnRemoteHeartbeat(good.View(), local);
  EXPECT_TRUE(OscStreamer::GetRemoteState().IsHeartbeatFresh());
}

TEST_F(OscRemoteControlTest, StatusAndHeartbeatOnlyFromThisMachine) {
  BuiltMessage status;
  status.I(1).I(1).I(0).I(0).F(0);
  // A foreign sender causes no exception. The well-formed message is dropped and counted, once per
  // message, and the status stamp stays 0.
  streamer.OnRemoteStatus(status.View(), From("192.0.2.7"));
  streamer.OnRemoteStatus(status.View(), From("192.0.2.8"));
  EXPECT_EQ(OscStreamer::GetRemoteState().StatusStamp, 0);
  EXPECT_EQ(streamer.DroppedMessageCount(), 2);
  streamer.OnRemoteStatus(status.View(), From("127.0.0.1"));
  EXPECT_NE(OscStreamer::GetRemoteState().StatusStamp, 0);
}

// A valid format-2 reply quoting token.
void Format2Reply(BuiltMessage& m, const std::string& token, const std::string& name = "rig") {
  // The tags come out as "sisiiifffffiis", the same order the real datagram further down uses. The
  // two tens keep the done count within the total, which ReplyValueChecks shows is enforced.
  m.S(token).I(1).S(name).I(10).I(10).I(0).F(60).F(60).F(0).F(0.1f).F(-1).I(1).I(0).S("");
}

TEST_F(OscRemoteControlTest, AReplyIsKeptOnlyForThePendingTokenAndOnce) {
  streamer.OpenClient();
  // The announce goes out through the client, so OpenClient must come first. It carries a token
  // and the port on which the server expects the reply.
  streamer.AnnounceFormat2(OscClock::Now());
  const auto announce = receiver.DrainMessages();
  ASSERT_EQ(announce.size(), 1u);
  EXPECT_EQ(announce[0].Address, OscProtocol::kFormat2AnnounceAddress);
  EXPECT_EQ(announce[0].Types, "si");
  EXPECT_EQ(announce[0].Int(1), port);
  const std::string first = announce[0].Str(0);
  ASSERT_EQ(first.size(), 32u);

  // Announces repeat once a second, each with a new token.
  streamer.AnnounceFormat2(OscClock::Now());
  // The virtual clock has not moved since the first announce, so the second call sends nothing.
  EXPECT_TRUE(receiver.DrainRaw().empty());
  OscClock::AdvanceSeconds(1.0);
  streamer.AnnounceFormat2(OscClock::Now());
  const std::string second = receiver.DrainMessages().at(0).Str(0);
  EXPECT_NE(first, second);

  const OscSource peer = From("127.0.0.1");
  BuiltMessage stale, fresh, again;
  Format2Reply(stale, first, "stale");
  Format2Reply(fresh, second, "fresh");
  Format2Reply(again, second, "again");
  // The second announce replaced the first token, so a reply quoting the old one is ignored
  // without an error and the stamp stays 0.
  streamer.OnFormat2Reply(stale.View(), peer);
  EXPECT_EQ(streamer.Format2Link().ReadReply().Stamp, 0);
  streamer.OnFormat2Reply(fresh.View(), peer);
  EXPECT_EQ(streamer.Format2Link().ReadReply().Name, "fresh");
  // This token was right a moment ago, but the accepted reply used it up, so the stored name does
  // not change to "again".
  streamer.OnFormat2Reply(again.View(), peer);
  EXPECT_EQ(streamer.Format2Link().ReadReply().Name, "fresh");

  // The real path: a reply datagram through the server from the target host.
  OscClock::AdvanceSeconds(1.0);
  // The previous token is spent, so another second and another announce are needed before a reply
  // can be accepted.
  streamer.AnnounceFormat2(OscClock::Now());
  const std::string third = receiver.DrainMessages().at(0).Str(0);
  OscSender peerClient("127.0.0.1", port);
  peerClient.Send(OscProtocol::kFormat2ReplyAddress, third, std::int32_t{1}, "wire", std::int32_t{5}, std::int32_t{5},
                  std::int32_t{0}, 59.0f, 60.0f, 0.0f, 0.0f, -1.0f, std::int32_t{1}, std::int32_t{0}, "");
  // The datagram crosses a real socket, so its effect is polled for.
  EXPECT_TRUE(WaitFor([&] { return streamer.Format2Link().ReadReply().Name == "wire"; }));
}

TEST_F(OscRemoteControlTest, RepliesOnlyFromTheTargetHost) {
  streamer.OpenClient();
  streamer.AnnounceFormat2(OscClock::Now());
  const std::string token = receiver.DrainMessages().at(0).Str(0);
  BuiltMessage reply;
  Format2Reply(reply, token);
  // The token is right but the host is not the target, so the reply is dropped and counted.
  streamer.OnFormat2Reply(reply.View(), From("198.51.100.4"));
  EXPECT_EQ(streamer.Format2Link().ReadReply().Stamp, 0);
  EXPECT_EQ(streamer.DroppedMessageCount(), 1);

  // A broadcast target accepts hosts of a directly attached network only.
  AppState::Settings->OscHost = std::string(OscProtocol::kBroadcastHost);
  // The client is opened again so that it takes up the changed host.
  streamer.OpenClient();
  streamer.AnnounceFormat2(OscClock::Now());
  // The announce now goes to the broadcast address and not to the receiver, so the token is read
  // from the link itself.
  const std::string broadcastToken = streamer.Format2Link().PendingToken.value_or("");
  BuiltMessage far, near;
  Format2Reply(far, broadcastToken, "far");
  Format2Reply(near, broadcastToken, "near");
  // Both replies quote the same token. Refusing the far one must not spend it, or the near one
  // could not be accepted next.
  streamer.OnFormat2Reply(far.View(), From("203.0.113.5"));
  EXPECT_EQ(streamer.Format2Link().ReadReply().Stamp, 0);
  streamer.OnFormat2Reply(near.View(), From("127.0.0.1"));  // the loopback network
  EXPECT_EQ(streamer.Format2Link().ReadReply().Name, "near");
}

TEST_F(OscRemoteControlTest, ReplyValueChecks) {
  // Each block sets the format before OpenClient, so the client is opened under the format whose
  // replies are being checked.
  AppState::Settings->OscOutputFormat = 0;
  streamer.OpenClient();
  const OscSource peer = From("127.0.0.1");
  const std::string digest(64, 'a');
  auto format0 = [&](BuiltMessage& m, std::int32_t version, std::int32_t value4) {
    // Nineteen fields in wire order, of which only the version and the tenth field vary. The token
    // was never announced, so a case without an exception proves that the values passed, not that
    // the reply was kept.
    m.S(std::string(32, 'b'))
        .I(version)
        .S("peer")
        .I(1)
        .I(-1)
        .F(60)
        .F(-1)
        .I(0)
        .I(0)
        .I(value4)
        .F(0)
        .F(-1)
        .I(0)
        .S("ready")
        .I(1)
        .I(0)
        .S("rig")
        .I(55)
        .S(digest);
  };
  BuiltMessage ok, tooMany, oldVersion;
  // The bound is inclusive: 1000000 passes and 1000001 throws. Version 2 passes and version 1
  // throws.
  format0(ok, 2, 1000000);
  format0(tooMany, 2, 1000001);
  format0(oldVersion, 1, 0);
  EXPECT_NO_THROW(streamer.OnFormat0Reply(ok.View(), peer));
  EXPECT_THROW(streamer.OnFormat0Reply(tooMany.View(), peer), InvalidDataError);
  EXPECT_THROW(streamer.OnFormat0Reply(oldVersion.View(), peer), InvalidDataError);

  AppState::Settings->OscOutputFormat = 1;
  streamer.OpenClient();
  auto format1 = [&](BuiltMessage& m, std::int32_t count, const std::string& d) {
    m.S(std::string(32, 'c')).I(1).S("peer").I(0).I(count).F(0).F(0).F(-1).I(0).S(d).I(0);
  };
  // Count and digest must agree: a count of 0 needs an empty digest, and a count of 3 needs one
  // that is filled in.
  BuiltMessage zeroWithDigest, threeWithout, zeroEmpty;
  format1(zeroWithDigest, 0, digest);
  format1(threeWithout, 3, "");
  format1(zeroEmpty, 0, "");
  EXPECT_THROW(streamer.OnFormat1Reply(zeroWithDigest.View(), peer), InvalidDataError);
  EXPECT_THROW(streamer.OnFormat1Reply(threeWithout.View(), peer), InvalidDataError);
  EXPECT_NO_THROW(streamer.OnFormat1Reply(zeroEmpty.View(), peer));

  AppState::Settings->OscOutputFormat = 2;
  streamer.OpenClient();
  BuiltMessage doneOverTotal;
  // The 3 and the 4 put the done count above the total; the remaining fields are plain.
  doneOverTotal.S(std::string(32, 'd')).I(1).S("rig").I(3).I(4).I(0).F(0).F(0).F(0).F(-1).F(-1).I(0).I(0).S("");
  EXPECT_THROW(streamer.OnFormat2Reply(doneOverTotal.View(), peer), InvalidDataError);
}

TEST(OscServerRoutineTest, ABusyPortPostsOneNoticeAndRetries) {
  // Hold a UDP port.
  const int blocker = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  // The port stays zero from the initialiser, so bind picks a free one and getsockname reports
  // which.
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ::getsockname(blocker, reinterpret_cast<sockaddr*>(&address), &length);
  const std::int32_t busy = ntohs(address.sin_port);

  StreamingScope scope{"127.0.0.1", 9, 0};
  OscStreamer streamer;
  streamer.SetRemotePort(busy);
  engine::IEnumerator routine = streamer.CreateServerRoutine();
  // A true result means the routine is still waiting. Four failed attempts must leave just one
  // notice, so the routine reports the first failure and retries quietly.
  for (int attempt = 0; attempt < 4; ++attempt) {
    ASSERT_TRUE(routine.MoveNext());  // waits a second of real time between attempts
    EXPECT_FALSE(streamer.HasRemoteServer());
  }
  ASSERT_EQ(scope.Notices->Posted.size(), 1u);
  // The notice names the port and the system's reason (not the OSC library's "cannot find free
  // port"), so a second studio on the machine is told what holds it.
  EXPECT_EQ(scope.Notices->Posted[0].first,
            "The remote-control port " + std::to_string(busy) + " cannot be opened: Address already in use");
  EXPECT_EQ(scope.Notices->Posted[0].second, MessageKind::Error);

  ::close(blocker);
  // With the blocker closed, the next step binds the port and the routine ends, which MoveNext
  // reports as false.
  EXPECT_FALSE(routine.MoveNext());
  EXPECT_TRUE(streamer.HasRemoteServer());
  EXPECT_EQ(streamer.BoundRemotePort(), busy);
  streamer.StopRemoteControl();
}

// Two streams of one studio (a page's controller starting while the previous page's still holds
// the port): the port is bound once, the second waits for it without telling the user that
// another program holds it, and takes it over when the first lets it go.
TEST(OscServerRoutineTest, TwoServersOfOneProcessBindThePortOnceAndPostNothing) {
  // A port free a moment ago.
  const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  const std::int32_t port = ntohs(address.sin_port);
  ::close(probe);

  StreamingScope scope{"127.0.0.1", 9, 0};
  OscStreamer first;
  first.SetRemotePort(port);
  engine::IEnumerator firstRoutine = first.CreateServerRoutine();
  // Nothing holds the port, so the first step binds it and finishes without a wait.
  EXPECT_FALSE(firstRoutine.MoveNext());
  ASSERT_EQ(first.BoundRemotePort(), port);

  OscStreamer second;
  second.SetRemotePort(port);
  engine::IEnumerator secondRoutine = second.CreateServerRoutine();
  for (int attempt = 0; attempt < 2; ++attempt) {
    ASSERT_TRUE(secondRoutine.MoveNext());
    EXPECT_FALSE(second.HasRemoteServer());
  }
  EXPECT_TRUE(scope.Notices->Posted.empty());

  // Stopping the first server frees the port at once, so the very next step of the second routine
  // gets it.
  first.StopRemoteControl();
  EXPECT_FALSE(secondRoutine.MoveNext());
  EXPECT_EQ(second.BoundRemotePort(), port);
  EXPECT_TRUE(scope.Notices->Posted.empty());
  second.StopRemoteControl();
}

}  // namespace
}  // namespace appweave
