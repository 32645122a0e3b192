// The stream control section on the stream section's document: the tone clips, the timed receiver
// check driven through every outcome by a scripted receiver state, the check area, and starting
// and stopping the stream.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <variant>

#include "app/bridges/OscClock.h"
#include "app/bridges/OscStreamer.h"
#include "app/core/AppState.h"
#include "app/core/CompanionLauncher.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/pages/StreamControlSection.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/ui/UiRasterizer.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave::ui {
namespace {

// Allowed distance from zero for the first sample of a tone segment.
constexpr float kTolSample = 1e-6f;

// An empty component that gives the section a host on the loaded document.
class HostPanel : public engine::MonoBehaviour {};

// The receiver is played by two fields: the section asks for its state through a callback that
// copies remote, so a test changes remote or connected and runs a frame to let the section see it.
class StreamControlSectionTest : public test_support::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // A virtual clock makes the receiver's stamps independent of the machine's time.
    OscClock::SetVirtual(1000);
    OscStreamer::CompanionCheckRequested = false;
    CompanionLauncher::SetLastRunClean(true);
    host = MakePanelFromFile<HostPanel>("UI/Pages/StreamSection.xml");
    Frames(1);
  }
  // The check request, the launcher's flag and the clock are process-wide, so they are reset here
  // for the next test.
  void TearDown() override {
    OscStreamer::CompanionCheckRequested = false;
    CompanionLauncher::SetLastRunClean(false);
    OscClock::UseSteadyClock();
    FrameworkTest::TearDown();
  }
  // Without an argument the section gets an empty block condition, and nothing blocks the stream.
  void Build(std::function<bool()> block = {}) {
    StreamControlSection::Arguments args;
    args.host = host;
    args.allowOptionB = true;
    args.blockCondition = std::move(block);
    args.activityName = [] { return std::optional<std::string>("browser"); };
    args.remoteState = [this] {
      RemoteControlState scripted = remote;
      // Stamping both fields with the present moment on every call makes the receiver look alive.
      // When connected is false they keep the values in remote and are no longer renewed, which
      // the section treats as a receiver that is away.
      if (connected) scripted.StatusStamp = scripted.HeartbeatStamp = OscClock::Now();
      return scripted;
    };
    section = StreamControlSection::Build(Root(), std::move(args));
    Frames(1);
  }
  void StreamToTheReceiver() {
    // The check area needs all of this: with format 1, or with the activity stopped, it is hidden.
    AppState::Settings->OscOutputFormat = 11;
    AppState::StreamActive = true;
    AppState::ActivityRunning = true;
    Frames(1);
  }
  // Presses the check and runs its ten-second countdown; the probe is then requested.
  void CountDown() {
    section->StartCheck();
    EXPECT_EQ(section->CheckProgress().value_or(""), "Checking in 10");
    // Ten frames of one second each use up the countdown, and the last one raises the request. The
    // flag then stays up until the test clears it in the sender's place.
    for (int i = 0; i < 10; ++i) Frame(1.0);
    EXPECT_TRUE(OscStreamer::CompanionCheckRequested.load());
  }
  // Needs at least one recorded event. Use the reference at once, as recording another event may
  // move the list.
  const test_support::RecordingTelemetry::Event& LastEvent() { return state.Telemetry->Events.back(); }
  // Gives an empty string when nothing has been played or the last play had no clip.
  std::string LastPlayedClip() {
    const auto& plays = section->Audio()->plays();
    return plays.empty() || !plays.back().clip ? std::string() : plays.back().clip->name();
  }

  test_support::AppStateScope state;
  engine::Ref<HostPanel> host;
  std::shared_ptr<StreamControlSection> section;
  // What the receiver reports next; the tests edit it between frames.
  RemoteControlState remote;
  bool connected = true;
};

TEST_F(StreamControlSectionTest, TheCueClipsHoldTheirSegmentsBackToBackEachStartingAtZero) {
  Build();
  const auto& clips = section->Clips();
  struct Case {
    std::size_t clip;
    std::int32_t samples;
    std::int32_t secondStart;  // first sample of the second segment (0: one segment)
  };
  // 0.08 s, 0.12 + 0.25 s and 0.15 + 0.35 s at 44,100 Hz, each product truncated.
  for (const Case c : {Case{0, 3528, 0}, Case{1, 16317, 5292}, Case{2, 22050, 6615}}) {
    ASSERT_TRUE(clips[c.clip]);
    // Clip 1 is 5292 + 11025 = 16317 samples and clip 2 is 6615 + 15435 = 22050, so the second
    // segment begins right where the first ends.
    EXPECT_EQ(clips[c.clip]->samples(), c.samples);
    EXPECT_EQ(clips[c.clip]->channels(), 1);
    EXPECT_EQ(clips[c.clip]->frequency(), 44100);
    const auto data = clips[c.clip]->data();
    EXPECT_NEAR(data[0], 0.0f, kTolSample);
    // For the clip with one segment the index is 0 and this repeats the check above.
    EXPECT_NEAR(data[static_cast<std::size_t>(c.secondStart)], 0.0f, kTolSample);
  }
  // The tick's ramp is full after 441 samples: sin(2 pi 880 * 441/44100) * 0.25.
  EXPECT_NEAR(clips[0]->data()[441], std::sin(6.2831855f * 880.0f * (441.0f / 44100.0f)) * 0.25f, 1e-4f);
}

TEST_F(StreamControlSectionTest, EveryOutcomeOfTheCheckIsReportedWithItsTextAndSound) {
  Build();
  StreamToTheReceiver();
  EXPECT_TRUE(UiPanelBase::IsShown(Find("stream-check-area")));
  EXPECT_TRUE(Find("stream-check-button").enabledSelf());

  // The two counters decide the outcome after a probe: both moving is a success, SequenceB alone
  // is a failure explained by ResultCode, and neither is silence. Code 7 has no text of its own
  // and stands for the remaining codes.
  struct Case {
    const char* name;
    bool probeSent;
    bool advanceA, advanceB;
    int resultCode;
    bool success;
    const char* reason;  // null: none
    const char* text;    // null: none
  };
  const Case cases[] = {
      {"answered", true, true, true, 0, true, nullptr, nullptr},
      {"probe never sent", false, false, false, 0, false, "not_sent", "The check could not be sent."},
      {"no reply", true, false, false, 0, false, "no_answer", "The receiver did not answer."},
      {"code 1", true, false, true, 1, false, "code_1", "The receiver refused the check."},
      {"code 2", true, false, true, 2, false, "code_2", "The receiver has no character."},
      {"code 4", true, false, true, 4, false, "code_4", "The receiver is out of date."},
      {"code 7", true, false, true, 7, false, "other_code", "The receiver reported a problem."},
  };
  // All cases use one section, and remote is not reset between them, so the counters keep their
  // earlier advances. The section therefore has to look for a change since the check began and not
  // at absolute values.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The count runs on across the cases, so only the difference belongs to this check.
    const std::int64_t ticksBefore = section->Audio()->oneShotCount();
    CountDown();
    EXPECT_EQ(section->Audio()->oneShotCount() - ticksBefore, 10);  // one tick a second
    EXPECT_EQ(section->CheckProgress().value_or(""), "Waiting for the receiver...");
    if (c.probeSent) {
      OscStreamer::CompanionCheckRequested = false;  // the sender picked it up
      // Gives the section a frame in which the probe is gone but no reply has come yet.
      Frame();
      remote.ResultCode = c.resultCode;
      if (c.advanceA) ++remote.SequenceA;
      if (c.advanceB) ++remote.SequenceB;
    }
    Frame(0.6);
    Frame(0.6);
    // Without a reply nothing ends the check early: the 1.2 s above and these 10 s take it past
    // its limit.
    if (!c.advanceB) {
      for (int i = 0; i < 10; ++i) Frame(1.0);  // until 10 s after the probe request
    }
    EXPECT_FALSE(section->CheckRunning());
    EXPECT_FALSE(section->CheckProgress());
    // When the probe was never sent, the test has not cleared the flag, so the section must have
    // withdrawn its own request.
    EXPECT_FALSE(OscStreamer::CompanionCheckRequested.load());
    EXPECT_EQ(LastEvent().Category, 20);
    EXPECT_EQ(LastEvent().Kind, 7);
    // The properties are read by position: index 1 is the success flag and index 2 the reason.
    EXPECT_EQ(std::get<bool>(LastEvent().Properties[1].second), c.success);
    if (c.reason) {
      EXPECT_EQ(std::get<std::string>(LastEvent().Properties[2].second), c.reason);
      EXPECT_EQ(section->CheckResult().value_or(""), c.text);
      EXPECT_EQ(Find<engine::Label>("stream-check-label").text(), c.text);
    } else {
      // A success carries an empty variant as its reason, not an empty string.
      EXPECT_TRUE(std::holds_alternative<std::monostate>(LastEvent().Properties[2].second));
      EXPECT_FALSE(section->CheckResult());
    }
    EXPECT_EQ(LastPlayedClip(), c.success ? "check_success" : "check_failure");
  }

  // The receiver says it is ready: the result carries the suffix.
  remote.StateCode = 3;
  Frame();
  // The result of the last case, code 7, is still on the label, and the ready text is added to it.
  EXPECT_EQ(Find<engine::Label>("stream-check-label").text(), "The receiver reported a problem. The receiver is ready.");
}

// The receiver has 10 s of real time from the probe request to answer: a reply 9.9 s in counts,
// and without one the check still waits 9.8 s in and has given up 10.1 s in.
TEST_F(StreamControlSectionTest, TheReceiverHasTenSecondsFromTheProbeRequestToAnswer) {
  Build();
  StreamToTheReceiver();
  CountDown();  // the probe is requested in this frame
  // Clears the flag as the sender would; left up, the check would end as "not_sent" and not by the
  // receiver's time limit.
  OscStreamer::CompanionCheckRequested = false;
  Frame(0.1);
  Frame(9.7);
  EXPECT_TRUE(section->CheckRunning());
  ++remote.SequenceA;
  ++remote.SequenceB;
  Frame(0.1);
  EXPECT_FALSE(section->CheckRunning());
  EXPECT_EQ(std::get<bool>(LastEvent().Properties[1].second), true);

  // A second check on the same section, to show that its ten seconds start again with the new
  // request.
  CountDown();
  OscStreamer::CompanionCheckRequested = false;
  Frame(0.1);
  Frame(9.7);
  EXPECT_TRUE(section->CheckRunning());
  Frame(0.3);
  EXPECT_FALSE(section->CheckRunning());
  EXPECT_EQ(std::get<std::string>(LastEvent().Properties[2].second), "no_answer");
}

TEST_F(StreamControlSectionTest, StoppingTheStreamDuringTheCountdownEndsTheCheckAsNotRunning) {
  Build();
  StreamToTheReceiver();
  section->StartCheck();
  // Two of the ten seconds pass, so the check is stopped before any probe has been requested.
  Frame(1.0);
  Frame(1.0);
  ASSERT_TRUE(section->CheckRunning());
  AppState::ActivityRunning = false;
  Frame();
  EXPECT_FALSE(section->CheckRunning());
  EXPECT_FALSE(section->CheckProgress());
  EXPECT_EQ(LastEvent().Kind, 7);
  EXPECT_EQ(std::get<bool>(LastEvent().Properties[1].second), false);
  EXPECT_EQ(std::get<std::string>(LastEvent().Properties[2].second), "not_running");
  EXPECT_FALSE(UiPanelBase::IsShown(Find("stream-check-area")));
  const std::size_t events = state.Telemetry->Events.size();
  section->CancelCheck();  // no routine: nothing to report
  EXPECT_EQ(state.Telemetry->Events.size(), events);
}

TEST_F(StreamControlSectionTest, TheCheckLabelFollowsTheReceiverWhileNoCheckRuns) {
  Build();
  StreamToTheReceiver();
  struct Case {
    int stateCode;
    const char* text;
  };
  // The states are changed with no check started, so each label text comes straight from the
  // reported state.
  for (const Case c : {Case{0, "Check the receiver"}, Case{3, "The receiver is ready."}, Case{5, "The receiver is busy."}}) {
    remote.StateCode = c.stateCode;
    Frame();
    EXPECT_EQ(Find<engine::Label>("stream-check-label").text(), c.text) << c.stateCode;
  }
  // The stamps are no longer renewed from here on, while the stream itself keeps running.
  connected = false;
  Frame();
  EXPECT_FALSE(Find("stream-check-button").enabledSelf());
  EXPECT_FALSE(UiPanelBase::IsShown(Find("stream-check-label")));
  AppState::Settings->OscOutputFormat = 1;
  Frame();
  EXPECT_FALSE(UiPanelBase::IsShown(Find("stream-check-area")));
}

TEST_F(StreamControlSectionTest, StartingListsTheFeaturesAndABlockedStreamNeverStarts) {
  bool blocked = false;
  // The condition reads the variable by reference, so setting blocked later takes effect without
  // building the section again.
  Build([&blocked] { return blocked; });
  AppState::StreamActive = true;
  AppState::Settings->OscOutputFormat = 11;
  AppState::Settings->SecondPortEnabled = true;
  AppState::Settings->StreamFingers = true;
  Frames(1);
  // StreamActive alone does not count as streaming; the button stays idle until an activity runs.
  EXPECT_TRUE(Find("stream-main-button").ClassListContains("stream-main-button--idle"));
  section->StartStop();
  ASSERT_TRUE(AppState::ActivityRunning);
  ASSERT_TRUE(AppState::CurrentActivity);
  // Format 11 never carries the first option.
  EXPECT_EQ(std::get<std::vector<std::string>>(AppState::CurrentActivity->SecondValue),
            (std::vector<std::string>{"stream", "fingers"}));
  Frames(1);
  EXPECT_EQ(Find<engine::Label>("stream-state-label").text(), "Streaming");
  EXPECT_FALSE(Find("stream-main-button").ClassListContains("stream-main-button--idle"));

  blocked = true;  // a running stream that becomes blocked is ended
  // No button is pressed here: the section looks at the condition as frames run and ends the
  // activity itself.
  Frames(1);
  EXPECT_FALSE(AppState::ActivityRunning);
  // StartStop is a toggle, and the activity has already ended, so this is an attempt to start and
  // is refused.
  section->StartStop();  // and cannot start again
  EXPECT_FALSE(AppState::ActivityRunning);
}

TEST_F(StreamControlSectionTest, TheHelpLinkFollowsTheFormatAndElevenErrorsEndTheStream) {
  auto messages = std::make_shared<test_support::RecordingMessages>();
  // Catches the section's messages for the length of this test.
  const appweave::test_support::ScopedSeam<IMessageQueue> messageSeam{messages};
  Build();
  struct Case {
    int format;
    const char* url;
  };
  for (const Case c : {Case{1, "https://appweave.example/help/streaming#skeleton"},
                       Case{5, "https://appweave.example/help/streaming"}}) {
    // The format changes after the section was built, so the address has to be worked out at the
    // click. Format 1 gets the "#skeleton" part of the help page and format 5 the page itself.
    AppState::Settings->OscOutputFormat = c.format;
    Click(Find("stream-help-button"));
    ASSERT_FALSE(state.Opened.empty());
    EXPECT_EQ(state.Opened.back(), c.url);
    EXPECT_EQ(LastEvent().Category, 3);
    EXPECT_EQ(LastEvent().Kind, 2);
  }

  AppState::StreamActive = true;
  section->StartStop();
  Frames(1);
  ASSERT_TRUE(AppState::ActivityRunning);
  // Ten errors are still tolerated without a message; the eleventh ends the stream and posts a
  // single error.
  AppState::StreamErrorCount = 10;
  Frames(1);
  EXPECT_TRUE(AppState::ActivityRunning);
  EXPECT_TRUE(messages->Messages.empty());
  AppState::StreamErrorCount = 11;
  Frames(1);
  EXPECT_FALSE(AppState::ActivityRunning);
  ASSERT_EQ(messages->Messages.size(), 1u);
  EXPECT_EQ(messages->Messages[0].Kind, MessageKind::Error);
}

TEST_F(StreamControlSectionTest, TheReportIsRefreshedTwiceASecondAndAFailingRefreshDoesNotEndTheRoutine) {
  Build();
  AppState::StreamingStatus = "STREAM: Live\nSending: 60 fps\n";
  // More than the half second between refreshes, so the new status is sure to be read. The summary
  // takes its value from the "Sending:" line.
  Frame(0.6);
  EXPECT_EQ(Find<engine::Label>("stream-report__summary-value").text(), "60 fps");
  int calls = 0;
  StreamControlSection::RunRefresh(host, [&] {
    ++calls;
    // Only the first call throws; the later counts show that the routine outlives it.
    if (calls == 1) throw std::runtime_error("bad report");
  }, 0.5f);
  EXPECT_EQ(calls, 1);  // the first refresh runs at once, and throws
  Frames(33);           // 0.55 s
  EXPECT_EQ(calls, 2);
  // 63 frames in all are 1.05 s, just past the second interval of half a second, so one more call
  // is due.
  Frames(30);
  EXPECT_EQ(calls, 3);
}

TEST_F(StreamControlSectionTest, TheMainButtonIsDrawnGreenWhileStoppedAndRedWhileStreaming) {
  // One and a half steps of an 8-bit channel, which leaves room for rounding.
  constexpr float kTolChannel = 1.5f / 255.0f;
  Build();
  AppState::StreamActive = true;
  Frames(1);
  const auto colourAtEdge = [this] {
    auto& button = Find("stream-main-button");
    const auto image = engine::UiRasterizer::RenderElement(PanelOf(), button);
    // Beside the label: the button's own background.
    return image->GetPixel(image->width() - 4, image->height() / 2);
  };
  // The expected channels are bytes and the pixel's are fractions of 1: 0x2A is 42, and 42 / 255
  // is about 0.165.
  const auto expectColour = [&](engine::Color c, float r, float g, float b) {
    EXPECT_NEAR(c.r, r / 255.0f, kTolChannel);
    EXPECT_NEAR(c.g, g / 255.0f, kTolChannel);
    EXPECT_NEAR(c.b, b / 255.0f, kTolChannel);
  };
  expectColour(colourAtEdge(), 0x2A, 0x6E, 0x41);  // the sheet's idle colour
  // Set directly, without StartStop; the frame after it lets the section change the button's look
  // before it is drawn again.
  AppState::ActivityRunning = true;
  Frames(1);
  expectColour(colourAtEdge(), 0xB3, 0x3A, 0x3A);  // streaming
}

}  // namespace
}  // namespace appweave::ui
