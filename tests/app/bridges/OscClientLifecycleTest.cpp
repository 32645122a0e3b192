// Opening, re-opening and failing clients: the failure report, the client routine and the
// close message of format 11.
#include <gtest/gtest.h>

#include <string>

#include "app/avatar/SkeletonDefinition.h"
#include "app/bridges/OscErrors.h"
#include "app/bridges/OscProtocol.h"
#include "app/bridges/OscStreamer.h"
#include "app/bridges/OscStreamerTexts.h"
#include "app/core/AppState.h"
#include "tests/app/bridges/OscTestSupport.h"

namespace appweave {
namespace {

using test_support::LoopbackReceiver;
using test_support::MemoryRig;
using test_support::PosedSnapshot;
using test_support::StreamingScope;

std::string LastError() {
  try {
    if (AppState::LastStreamError) std::rethrow_exception(AppState::LastStreamError);
  } catch (const std::exception& error) {
    return error.what();
  }
  return {};
}

TEST(OscClientLifecycleTest, ABadHostThenAnOversizedDatagramStopStreamingWithTheirTexts) {
  LoopbackReceiver receiver;
  StreamingScope scope{"studio.local", receiver.Port(), 0};
  OscStreamer streamer;
  auto rig = MemoryRig::Make(SkeletonDefinition::Count);

  streamer.SendFrameByFormat(PosedSnapshot(rig));
  EXPECT_FALSE(AppState::ActivityRunning);
  EXPECT_EQ(LastError(), OscStreamerTexts::kBadHost);
  EXPECT_EQ(AppState::StreamErrorCount, 1);
  EXPECT_EQ(AppState::SentFrameCount, 0);
  ASSERT_EQ(scope.Notices->Posted.size(), 1u);
  EXPECT_EQ(scope.Notices->Posted[0].second, MessageKind::Error);

  // Format 9 with bone names too long for one datagram: the network refuses it.
  AppState::Settings->OscHost = "127.0.0.1";
  AppState::Settings->OscOutputFormat = 9;
  AppState::ActivityRunning = true;
  for (std::size_t i = 0; i < rig->Names.size(); ++i) rig->Names[i] = std::string(3000, 'a') + std::to_string(i);
  streamer.SendFrameByFormat(PosedSnapshot(rig));
  EXPECT_FALSE(AppState::ActivityRunning);
  EXPECT_EQ(LastError(), OscStreamerTexts::kMessageTooLong);
  EXPECT_EQ(scope.Notices->Posted.size(), 2u);
  EXPECT_EQ(streamer.Client(), nullptr);

  // A good frame clears the error and counts.
  rig = MemoryRig::Make(SkeletonDefinition::Count);
  AppState::ActivityRunning = true;
  streamer.SendFrameByFormat(PosedSnapshot(rig));
  EXPECT_EQ(AppState::LastStreamError, nullptr);
  EXPECT_EQ(AppState::SentFrameCount, 1);
}

TEST(OscClientLifecycleTest, FailureTextsByKindOfError) {
  struct Case {
    std::exception_ptr error;
    std::string_view text;
  };
  const Case cases[] = {
      {std::make_exception_ptr(InvalidDataError("own text")), "own text"},
      {std::make_exception_ptr(OscArgumentError("host", "x")), OscStreamerTexts::kBadHost},
      {std::make_exception_ptr(OscOutOfRangeError("port", "x")), OscStreamerTexts::kBadPort},
      {std::make_exception_ptr(OscArgumentError("other", "x")), OscStreamerTexts::kGeneric},
      {std::make_exception_ptr(OscSocketError(EMSGSIZE, "x")), OscStreamerTexts::kMessageTooLong},
      {std::make_exception_ptr(IoError("disk")), "disk"},
      {std::make_exception_ptr(std::logic_error("x")), OscStreamerTexts::kGeneric},
  };
  for (const Case& c : cases) EXPECT_EQ(OscStreamer::DescribeClientError(c.error), c.text);
  EXPECT_EQ(OscStreamer::DescribeClientError(std::make_exception_ptr(OscSocketError(ECONNREFUSED, "refused")))
                .rfind(OscStreamerTexts::kSocketFailed, 0),
            0u);
}

TEST(OscClientLifecycleTest, TheRoutineReopensWhenSettingsChangeOrStreamingResumes) {
  LoopbackReceiver receiver;
  StreamingScope scope{"127.0.0.1", receiver.Port(), 0};
  OscStreamer streamer;
  engine::IEnumerator routine = streamer.CreateClientRoutine();
  ASSERT_TRUE(routine.MoveNext());
  ASSERT_NE(streamer.Client(), nullptr);
  EXPECT_EQ(streamer.Format0Link().Endpoint.Port, receiver.Port());

  // Format 0 -> 1: the format-1 link gets the target, the format-0 link is cleared.
  AppState::Settings->OscOutputFormat = 1;
  EXPECT_FALSE(streamer.IsClientOpen());
  ASSERT_TRUE(routine.MoveNext());
  EXPECT_TRUE(streamer.IsClientOpen());
  EXPECT_EQ(streamer.Format1Link().Endpoint.Port, receiver.Port());
  EXPECT_EQ(streamer.Format0Link().Endpoint, OscEndpoint{});

  // The second client only for format 4.
  AppState::Settings->SecondPortEnabled = true;
  EXPECT_EQ(OscStreamer::BuildClientParameters().SecondPort, 0);
  AppState::Settings->OscOutputFormat = 4;
  ASSERT_TRUE(routine.MoveNext());
  EXPECT_NE(streamer.SecondClient(), nullptr);

  // After a failure the clients stay closed until streaming is switched on again.
  streamer.OnClientError(std::make_exception_ptr(InvalidDataError("boom")));
  EXPECT_EQ(streamer.Client(), nullptr);
  AppState::ActivityRunning = true;
  ASSERT_TRUE(routine.MoveNext());
  EXPECT_TRUE(streamer.IsClientOpen());
}

// The link of the selected format lives on the client routine, once a second, with no status
// text built: a page that shows no status keeps its receiver's link all the same.
TEST(OscClientLifecycleTest, TheRoutineAnnouncesTheSelectedFormatsLinkOnceASecond) {
  OscClock::SetVirtual(5'000'000'000);
  LoopbackReceiver receiver;
  StreamingScope scope{"127.0.0.1", receiver.Port(), 0};
  OscStreamer streamer;
  streamer.SetRemotePort(0);
  streamer.OpenRemoteServer();
  const std::int32_t remotePort = streamer.BoundRemotePort();
  engine::IEnumerator routine = streamer.CreateClientRoutine();

  ASSERT_TRUE(routine.MoveNext());
  auto sent = receiver.DrainMessages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Address, OscProtocol::kFormat0AnnounceAddress);
  EXPECT_EQ(sent[0].Types, "si");
  EXPECT_EQ(sent[0].Int(1), remotePort);
  const std::string firstToken = sent[0].Str(0);

  // Frames within the second send nothing; the frame a second on announces with a new token.
  OscClock::AdvanceSeconds(0.5);
  ASSERT_TRUE(routine.MoveNext());
  EXPECT_TRUE(receiver.DrainMessages(30).empty());
  OscClock::AdvanceSeconds(0.5);
  ASSERT_TRUE(routine.MoveNext());
  sent = receiver.DrainMessages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].Str(0), firstToken);

  // Another format re-opens the client, and its own link announces in the same frame.
  struct Case {
    std::int32_t format;
    std::string_view address;
    std::string_view types;
  };
  const Case cases[] = {{1, OscProtocol::kFormat1AnnounceAddress, "sii"},
                        {2, OscProtocol::kFormat2AnnounceAddress, "si"},
                        {8, OscProtocol::kFormat8AnnounceAddress, "sis"},
                        {4, {}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    AppState::Settings->OscOutputFormat = c.format;
    ASSERT_TRUE(routine.MoveNext());
    sent = receiver.DrainMessages();
    if (c.address.empty()) {
      EXPECT_TRUE(sent.empty()) << "a format without a link announces nothing";
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Address, c.address);
    EXPECT_EQ(sent[0].Types, c.types);
    EXPECT_EQ(sent[0].Int(1), remotePort);
  }

  // Building the status text only reads the links.
  AppState::Settings->OscOutputFormat = 2;
  ASSERT_TRUE(routine.MoveNext());
  receiver.DrainRaw();
  OscClock::AdvanceSeconds(5.0);
  std::string text;
  streamer.AppendStatusText(text);
  EXPECT_TRUE(receiver.DrainRaw(30).empty());

  // After a failure the clients stay closed, and silent, until streaming is switched on again.
  streamer.OnClientError(std::make_exception_ptr(InvalidDataError("boom")));
  ASSERT_TRUE(routine.MoveNext());
  EXPECT_EQ(streamer.Client(), nullptr);
  EXPECT_TRUE(receiver.DrainRaw(30).empty());
  AppState::ActivityRunning = true;
  ASSERT_TRUE(routine.MoveNext());
  EXPECT_EQ(receiver.DrainMessages().size(), 1u);

  streamer.CloseClient();
  streamer.StopRemoteControl();
  OscClock::UseSteadyClock();
}

TEST(OscClientLifecycleTest, ClosingClearsTheCompanionCheckAndTheLinks) {
  LoopbackReceiver receiver;
  StreamingScope scope{"127.0.0.1", receiver.Port(), 0};
  OscStreamer streamer;
  streamer.OpenClient();
  streamer.CloseClient();
  EXPECT_TRUE(receiver.DrainRaw().empty());
  // Format 11 goes to the fixed port; a companion stand-in listens there when it is free.
  AppState::Settings->OscOutputFormat = 11;
  streamer.OpenClient();
  EXPECT_EQ(streamer.CurrentClientParameters().Target.Port, OscProtocol::kCompanionPort);
  OscStreamer::CompanionCheckRequested = true;
  streamer.CloseClient();
  EXPECT_FALSE(OscStreamer::CompanionCheckRequested);
  streamer.CloseClient();  // nothing open: only the links are reset
  EXPECT_EQ(streamer.Client(), nullptr);
}

TEST(OscClientLifecycleTest, SnapshotChecks) {
  LoopbackReceiver receiver;
  StreamingScope scope{"127.0.0.1", receiver.Port(), 6};
  OscStreamer streamer;
  struct Case {
    const char* what;
    std::function<void(MemoryRig&)> change;
    bool ok;
  };
  const Case cases[] = {
      {"same name twice", [](MemoryRig& r) { r.Names[2] = r.Names[1]; }, false},
      {"names differing in case",
       [](MemoryRig& r) {
         r.Names[2] = "bone1";
         r.Names[1] = "BONE1";
       },
       true},
      {"blank name", [](MemoryRig& r) { r.Names[3] = "  "; }, false},
      {"tiny rotation",
       [](MemoryRig& r) {
         r.Rotations[4] = {0, 0, 0, 0.0005f};
       },
       false},
      {"small rotation",
       [](MemoryRig& r) {
         r.Rotations[4] = {0, 0, 0, 0.001f};
       },
       true},
      {"infinite scale", [](MemoryRig& r) { r.Scales[5].y = INFINITY; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto rig = MemoryRig::Make(8);
    c.change(*rig);
    AppState::ActivityRunning = true;
    const std::int32_t before = AppState::SentFrameCount;
    streamer.SendFrameByFormat(test_support::SolvedSnapshot(rig));
    EXPECT_EQ(AppState::SentFrameCount, before + (c.ok ? 1 : 0));
    EXPECT_EQ(AppState::LastStreamError == nullptr, c.ok);
  }
  // Format 6 sends nothing but still counts the frame and opens the client.
  AppState::ActivityRunning = true;
  streamer.SendFrameByFormat(test_support::SolvedSnapshot(MemoryRig::Make(8)));
  EXPECT_TRUE(receiver.DrainRaw().empty());
  EXPECT_NE(streamer.Client(), nullptr);
}

}  // namespace
}  // namespace appweave
