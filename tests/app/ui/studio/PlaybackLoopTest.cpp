// The studio's playback loop over a recording host: wrap-around, holds, the character view and
// the avatar tab's solves, the bar and message, Escape, the set-up rebuild and the stop.
#include "app/ui/studio/PlaybackLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/studio/StudioViewTexts.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace appweave {
namespace {

// Absolute tolerance for clip times and for the bar's fraction. Wrapping is float arithmetic, so
// 1.95 + 0.1 - 2 comes only close to 0.05.
constexpr float kTolS = 1e-5f;

// The plain fields answer what the loop asks, and a test sets them before a frame. Calls that act
// append a string to `calls`, so one comparison checks both which calls were made and their order.
// The setters for the pending flag, time, bar and message write their fields and leave no entry in
// `calls`.
class FakeLoopHost final : public PlaybackLoopHost {
 public:
  bool StopRequested() const override { return stop; }
  void SyncSelection() override { calls.push_back("sync"); }
  bool SelectionActive() const override { return selection; }
  void ClearSelection() override { calls.push_back("clear selection"); }
  std::int32_t ActiveTab() const override { return tab; }
  std::int32_t ActiveClipEntry() const override { return entry; }
  bool IsClipAvailable(std::int32_t) override { return available; }
  float ClipDuration(std::int32_t) override { return length; }
  // The time goes through std::to_string, so expected entries must be built the same way from the
  // same float; a hand-written "0.1" would not match "0.100000".
  void SampleClip(std::int32_t e, float t) override {
    calls.push_back("sample " + std::to_string(e) + " " + std::to_string(t));
  }
  std::string ClipLoadError(std::int32_t) override { return loadError; }
  bool IsCharacterView() override { return characterView; }
  bool SetupPending() const override { return pending; }
  void SetSetupPending(bool value) override { pending = value; }
  bool RebuildSolverSetup() override {
    calls.push_back("rebuild");
    return rebuildOk;
  }
  void SetSetupValid(bool valid) override { calls.push_back(valid ? "valid" : "invalid"); }
  void RefreshOverlays() override { calls.push_back("refresh"); }
  float ClipTime() const override { return time; }
  // Writes the field that ClipTime reads, so a second frame on the same host goes on from where
  // the first one ended.
  void SetClipTime(float t) override { time = t; }
  bool BarPaused() const override { return paused; }
  void SetBarPosition(float fraction) override { barPosition = fraction; }
  void SetBarVisible(bool visible) override { barVisible = visible; }
  void DrawClipCharacter(std::int32_t) override { calls.push_back("draw clip character"); }
  // "on" or "off" is the avatarTab argument, followed by the step. solveOk answers both solves of
  // a frame alike.
  bool SolveAvatar(bool avatarTab, float dt) override {
    calls.push_back(std::string("solve ") + (avatarTab ? "on " : "off ") + std::to_string(dt));
    return solveOk;
  }
  void MirrorAvatarPose() override { calls.push_back("mirror"); }
  void DrawAvatarOverlays(bool hold) override { calls.push_back(hold ? "avatar overlays held" : "avatar overlays"); }
  void DrawReferenceFigure() override { calls.push_back("reference"); }
  void RecordTrails() override { calls.push_back("trails"); }
  void ShowClipMessage(const std::string& text, bool shown) override {
    message = text;
    messageShown = shown;
  }

  // The defaults describe a playing two-second clip, entry 1 on tab 0, with no set-up pending.
  // Each test changes only what its case needs.
  bool stop = false, selection = false, available = true, characterView = false, pending = false;
  bool rebuildOk = true, paused = false, solveOk = true;
  std::int32_t tab = 0, entry = 1;
  // The bar's start value of -1 lies outside the 0 to 1 range, so it still being there shows that
  // SetBarPosition was not called.
  float length = 2.0f, time = 0.0f, barPosition = -1.0f;
  bool barVisible = false;
  std::string loadError;
  // Tells a message that was never set apart from one set to empty text.
  std::string message = "untouched";
  bool messageShown = false;
  std::vector<std::string> calls;
};

TEST(PlaybackLoopTest, TheClipWrapsAndTheBarFollows) {
  FakeLoopHost host;
  host.time = 1.95f;
  host.characterView = true;
  ASSERT_TRUE(PlaybackLoop::Frame(host, 0.1f, false));
  // 1.95 + 0.1 = 2.05 passes the length of 2 and wraps to 0.05; the bar then stands at 0.05 / 2 =
  // 0.025.
  EXPECT_NEAR(host.time, 0.05f, kTolS);
  EXPECT_NEAR(host.barPosition, 0.025f, kTolS);
  EXPECT_TRUE(host.barVisible);
  EXPECT_FALSE(host.messageShown);
  // The expected sample uses the time after the frame: the clip is advanced and wrapped first,
  // then sampled. The character view draws its own figure and runs no solve.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"sync", "sample 1 " + std::to_string(host.time), "draw clip character"}));
  // A step longer than the clip drops several whole lengths: 0.5 + 4.25 = 4.75, less 2 x 2, leaves
  // 0.75.
  EXPECT_NEAR(PlaybackLoop::Advance(0.5f, 4.25f, 2.0f), 0.75f, kTolS);
}

TEST(PlaybackLoopTest, HeldClipsStayAndTheAvatarIsSolvedWithAZeroStep) {
  // Two ways to hold: a clip of no length, even while the bar plays, and a clip with a length
  // whose bar is paused.
  struct Case {
    float length;
    bool paused;
  } cases[] = {{0.0f, false}, {2.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    FakeLoopHost host;
    host.length = c.length;
    host.paused = c.paused;
    host.time = 0.5f;
    host.tab = PlaybackLoop::kAvatarTab;
    ASSERT_TRUE(PlaybackLoop::Frame(host, 0.1f, false));
    // Compared exactly, since a held time must not change even by rounding.
    EXPECT_EQ(host.time, 0.5f);
    EXPECT_EQ(host.barPosition, -1.0f);
    const std::string zero = std::to_string(0.0f);
    // A held frame still samples and solves, so the pose stays on show. The mirror comes between
    // the solve with the flag off and the one with it on.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"sync", "sample 1 " + std::to_string(0.5f), "solve off " + zero,
                                                    "mirror", "solve on " + zero, "avatar overlays held", "reference"}));
  }
}

// A moving clip on the avatar tab grows the trails once per frame, after the avatar's overlays and
// before the reference figure, whether or not the solve held; the character view and other tabs
// record none.
TEST(PlaybackLoopTest, AMovingAvatarTabFrameRecordsTheTrailsOnce) {
  struct Case {
    std::int32_t tab;
    bool characterView;
    bool solveOk;
    std::vector<std::string> after;  // the calls after the sample
  };
  const std::string dt = std::to_string(0.1f);
  // A failed solve drops the mirror and the avatar's overlays, but the second solve is still tried
  // and the trails and reference figure still follow.
  const Case cases[] = {
      {PlaybackLoop::kAvatarTab, false, true, {"solve off " + dt, "mirror", "solve on " + dt, "avatar overlays", "trails", "reference"}},
      {PlaybackLoop::kAvatarTab, false, false, {"solve off " + dt, "solve on " + dt, "trails", "reference"}},
      {PlaybackLoop::kAvatarTab, true, true, {"draw clip character"}},
      {3, false, true, {"solve off " + dt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tab " << c.tab << (c.characterView ? ", character view" : "")
                                    << (c.solveOk ? "" : ", solve fails"));
    FakeLoopHost host;
    host.tab = c.tab;
    host.characterView = c.characterView;
    host.solveOk = c.solveOk;
    ASSERT_TRUE(PlaybackLoop::Frame(host, 0.1f, false));
    // The clip starts at 0, so after one frame its time equals the step, 0.1.
    std::vector<std::string> expected{"sync", "sample 1 " + std::to_string(0.1f)};
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(host.calls, expected);
  }
}

TEST(PlaybackLoopTest, OtherTabsSolveWithoutOverlaysAndAFailedSolveHidesTheBar) {
  FakeLoopHost host;
  host.tab = 1;
  host.solveOk = false;
  host.loadError = "the clip file is damaged";
  ASSERT_TRUE(PlaybackLoop::Frame(host, 0.1f, false));
  // Away from the avatar tab there is one solve, with the flag off, and neither a mirror nor a
  // second solve.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"sync", "sample 1 " + std::to_string(0.1f),
                                                  "solve off " + std::to_string(0.1f)}));
  EXPECT_FALSE(host.barVisible);
  EXPECT_TRUE(host.messageShown);
  EXPECT_EQ(host.message, "the clip file is damaged");
}

TEST(PlaybackLoopTest, NoEntryOrAnUnavailableOneShowsNoBar) {
  FakeLoopHost host;
  host.entry = 0;
  // Set to true beforehand, so that finding it false shows the loop hid the bar.
  host.barVisible = true;
  ASSERT_TRUE(PlaybackLoop::Frame(host, 0.1f, false));
  EXPECT_FALSE(host.barVisible);
  // Entry 0 means no clip: the frame ends after the sync and leaves the message alone.
  EXPECT_EQ(host.message, "untouched");
  EXPECT_EQ(host.calls, std::vector<std::string>{"sync"});

  host.entry = 2;
  host.available = false;
  ASSERT_TRUE(PlaybackLoop::Frame(host, 0.1f, false));
  EXPECT_EQ(host.message, StudioViewTexts::kPreviewNotShown);
  EXPECT_TRUE(host.messageShown);
}

TEST(PlaybackLoopTest, APendingSetUpIsRebuiltOnceAndAFailedOneStopsPlayback) {
  FakeLoopHost host;
  host.pending = true;
  host.rebuildOk = false;
  ASSERT_TRUE(PlaybackLoop::Frame(host, 0.1f, false));
  // The flag is cleared even though the rebuild failed, so the same failure is not repeated every
  // frame.
  EXPECT_FALSE(host.pending);
  // No sample or solve follows a failed rebuild, yet Frame returns true and the loop goes on.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"sync", "rebuild", "invalid", "refresh"}));
  EXPECT_FALSE(host.barVisible);
  // In the character view the set-up waits.
  host.calls.clear();
  host.pending = true;
  host.characterView = true;
  ASSERT_TRUE(PlaybackLoop::Frame(host, 0.1f, false));
  // The flag has to survive this frame, or no later frame outside the character view would do the
  // rebuild.
  EXPECT_TRUE(host.pending);
}

TEST(PlaybackLoopTest, EscapeClearsOnlyAnActiveSelectionAndAStopEndsTheFrameFirst) {
  FakeLoopHost host;
  // Without a clip each frame leaves just its sync, so any further entry comes from Escape.
  host.entry = 0;
  ASSERT_TRUE(PlaybackLoop::Frame(host, 0.1f, true));
  EXPECT_EQ(host.calls, std::vector<std::string>{"sync"});
  host.selection = true;
  ASSERT_TRUE(PlaybackLoop::Frame(host, 0.1f, false));
  ASSERT_TRUE(PlaybackLoop::Frame(host, 0.1f, true));
  // One sync for each of the three frames; only the last had both a selection and Escape, and it
  // cleared after its sync.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"sync", "sync", "sync", "clear selection"}));
  host.calls.clear();
  host.stop = true;
  // The stop is checked before anything else, so neither the sync nor Escape is handled.
  EXPECT_FALSE(PlaybackLoop::Frame(host, 0.1f, true));
  EXPECT_TRUE(host.calls.empty());
}

// Adds nothing to its base; it is there to have a component that can start the coroutine.
class Runner : public engine::MonoBehaviour {};

TEST(PlaybackLoopTest, TheRoutineRunsEveryFrameUntilStoppedOrItsHostIsGone) {
  engine::PlayerLoop::Reset();
  auto host = std::make_shared<FakeLoopHost>();
  host->entry = 0;
  const auto runner = engine::GameObject::Create("Studio")->AddComponent<Runner>();
  runner->StartCoroutine(PlaybackLoop::Run(host));  // its first frame runs at once
  for (int i = 0; i < 3; ++i) engine::PlayerLoop::RunFrame(0.1, 0.1);
  // One sync from the start of the coroutine and one from each of three frames.
  EXPECT_EQ(host->calls.size(), 4u);
  host->stop = true;
  engine::PlayerLoop::RunFrame(0.1, 0.1);
  // With the stop withdrawn, a routine that had merely skipped a frame would sync again.
  host->stop = false;
  engine::PlayerLoop::RunFrame(0.1, 0.1);
  EXPECT_EQ(host->calls.size(), 4u);  // ended at the stop: not restarted

  runner->StartCoroutine(PlaybackLoop::Run(host));
  EXPECT_EQ(host->calls.size(), 5u);
  // Watches the host without owning it. If the routine kept a shared reference, the host would
  // outlive the reset below and the pointer would not expire.
  const std::weak_ptr<FakeLoopHost> gone = host;
  host.reset();
  engine::PlayerLoop::RunFrame(0.1, 0.1);
  EXPECT_TRUE(gone.expired());
  engine::PlayerLoop::Reset();
}

}  // namespace
}  // namespace appweave
