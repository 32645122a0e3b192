// The status lines: colours, sanitising, the header with streaming off, and format 0's checks
// against a receiver's reply.
#include <gtest/gtest.h>
#include <lo/lo.h>

#include "app/avatar/SkeletonDefinition.h"
#include "app/bridges/OscProtocol.h"
#include "app/bridges/OscStreamer.h"
#include "app/bridges/OscStreamerTexts.h"
#include "app/core/AppState.h"
#include "tests/app/bridges/OscTestSupport.h"

namespace appweave {
namespace {

using test_support::LoopbackReceiver;
using test_support::MemoryRig;
using test_support::StreamingScope;
namespace T = OscStreamerTexts;

// Searches for a part, because the status text mixes colour tags with the words under test.
bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST(OscStatusTextTest, RatesAreGoodFrom57) {
  // The limit is inclusive: 56.9 is bad and 57.0 is good. NaN must count as bad too, and since
  // comparisons with it are false, a test written as "below 57 is bad" would let it through.
  EXPECT_TRUE(Contains(OscStreamer::RateText(56.9f), T::kColorBad));
  EXPECT_TRUE(Contains(OscStreamer::RateText(57.0f), T::kColorGood));
  EXPECT_TRUE(Contains(OscStreamer::RateText(NAN), T::kColorBad));
}

TEST(OscStatusTextTest, RichTextIsSanitised) {
  // Angle brackets become similar-looking quotation marks, so text from outside cannot open a tag.
  // CR and LF turn into one space each, which gives the two spaces at the end.
  EXPECT_EQ(OscStreamer::SanitizeRichText("<b>x</b>\r\n"), "\u2039b\u203Ax\u2039/b\u203A  ");
}

TEST(OscStatusTextTest, SkeletonLineAndStreamingOffHeader) {
  LoopbackReceiver receiver;
  StreamingScope scope{"127.0.0.1", receiver.Port(), 4};
  OscStreamer streamer;
  auto snapshot = test_support::SolvedSnapshot(MemoryRig::Make(3), "<i>rig</i>");
  // A frame is sent first so that the streamer has a character to name in its status. The name
  // carries tags on purpose.
  streamer.SendFrameByFormat(snapshot);
  std::string text;
  streamer.AppendStatusText(text);
  EXPECT_TRUE(Contains(text, "\u2039i\u203Arig\u2039/i\u203A")) << text;
  EXPECT_FALSE(Contains(text, "<i>"));
  EXPECT_TRUE(Contains(text, "127.0.0.1:" + std::to_string(receiver.Port())));

  AppState::ActivityRunning = false;
  text.clear();
  streamer.AppendStatusText(text);
  // Only the header line is checked, since the target address must vanish from there once
  // streaming is off.
  const std::string firstLine = text.substr(0, text.find('\n'));
  EXPECT_TRUE(Contains(firstLine, T::kStreamingOff));
  EXPECT_FALSE(Contains(firstLine, "127.0.0.1"));

  AppState::Settings->OscOutputFormat = 0;
  text.clear();
  streamer.AppendStatusText(text);
  EXPECT_TRUE(Contains(text, OscStreamer::ColorText(T::kBadWord, T::kColorNeutral))) << text;
  EXPECT_EQ(streamer.StatusGood(), false);
}

TEST(OscStatusTextTest, Format0ChecksTheReceiversSkeleton) {
  // The age of the reply decides whether the receiver counts as answering, so the test controls
  // the clock.
  OscClock::SetVirtual(5'000'000'000);
  LoopbackReceiver receiver;
  StreamingScope scope{"127.0.0.1", receiver.Port(), 0};
  OscStreamer streamer;
  streamer.SetRemotePort(0);
  streamer.OpenRemoteServer();
  auto snapshot = test_support::PosedSnapshot(MemoryRig::Make(SkeletonDefinition::Count));
  streamer.SendFrameByFormat(snapshot);
  // Discards the frame's own datagrams, so that the drain after the announce finds the announce
  // alone.
  receiver.DrainRaw();
  streamer.AnnounceLinks(OscClock::Now());
  std::string text;
  // Without a reply there is nothing to compare: the returned checks are empty and the status is
  // not good.
  EXPECT_TRUE(streamer.AppendStatusText(text).empty());
  EXPECT_EQ(streamer.StatusGood(), false);
  const auto announce = receiver.DrainMessages();
  ASSERT_EQ(announce.size(), 1u);
  ASSERT_EQ(announce[0].Address, OscProtocol::kFormat0AnnounceAddress);

  lo_message reply = lo_message_new();
  // The digest comes from the names that were sent, so that check passes, while the count of 54 in
  // the reply is there to fail the other one.
  const std::string digest = OscStreamer::ComputeBoneNameDigest(snapshot->BoneNames);
  // lo_message_add is variadic, so each argument's type has to match its tag: plain ints for i,
  // floating values for f, C strings for s. The reply must quote the announced token to be
  // accepted.
  lo_message_add(reply, "sisiiffiiiffisiisis", announce[0].Str(0).c_str(), 2, "peer", 1, 0, 60.0f, 0.1f, 0, 0, 0, 0.0f,
                 -1.0f, 0, std::string(T::kPeerReady).c_str(), 1, 0, "character", 54, digest.c_str());
  streamer.OnFormat0Reply(
      OscArguments(lo_message_get_types(reply), lo_message_get_argv(reply), lo_message_get_argc(reply)),
      OscSource{0x7F000001, "127.0.0.1"});
  // The arguments point into the reply, so it is freed only after the handler has returned.
  lo_message_free(reply);

  text.clear();
  const std::string checks = streamer.AppendStatusText(text);
  // A failed skeleton check is only a warning: the receiver answers and reports ready, so the
  // status stays good.
  EXPECT_EQ(streamer.StatusGood(), true);
  EXPECT_TRUE(Contains(text, T::kCheckWarning)) << text;
  EXPECT_TRUE(Contains(text, std::string(T::kCheckFailedPrefix) + std::string(T::kCheckCount)));
  // One line for each check, count and digest.
  EXPECT_EQ(std::count(checks.begin(), checks.end(), '\n'), 2);
  EXPECT_TRUE(Contains(checks, std::string(T::kCheckCount) + std::string(T::kCheckIs) + OscStreamer::BadText(T::kNo)));
  EXPECT_TRUE(
      Contains(checks, std::string(T::kCheckDigest) + std::string(T::kCheckIs) + OscStreamer::GoodText(T::kYes)));
  EXPECT_TRUE(Contains(text, OscStreamer::RateText(60.0f)));

  // Three seconds without a reply: no answer.
  OscClock::AdvanceSeconds(3.0);
  text.clear();
  streamer.AppendStatusText(text);
  // Nothing but the clock has changed since the status was good, so age alone turns it.
  EXPECT_EQ(streamer.StatusGood(), false);
  streamer.StopRemoteControl();
  OscClock::UseSteadyClock();
}

TEST(OscStatusTextTest, DigestOfNames) {
  EXPECT_EQ(OscStreamer::ComputeBoneNameDigest({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // The order of the names does not matter, so two skeletons that list the same bones differently
  // still match.
  EXPECT_EQ(OscStreamer::ComputeBoneNameDigest({"b", "a"}), OscStreamer::ComputeBoneNameDigest({"a", "b"}));
  // "abc" behind its length byte 3.
  EXPECT_EQ(OscStreamer::ComputeBoneNameDigest({"abc"}).size(), 64u);
  // An accented letter is hashed as itself and not reduced to its base letter.
  EXPECT_NE(OscStreamer::ComputeBoneNameDigest({"\xC3\xA9"}), OscStreamer::ComputeBoneNameDigest({"e"}));
}

}  // namespace
}  // namespace appweave
