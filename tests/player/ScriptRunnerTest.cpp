/*
 * Runs JSON scripts through RunScript against a fake studio session, then compares the calls the
 * session received, the frame each input came in and the final ScriptOutcome. The fixture's Run
 * parses a script, starts it as a coroutine and drives the player loop in 0.1 s frames until the
 * outcome is done or the time is up. Slow operations hand back an AsyncResult whose text is empty
 * on success and the reason on failure; a test holds a step back by putting in an unfinished one.
 * The player loop, screen, log listeners, file browser and layout hook outlive a test, so tests
 * put back what they change.
 */
#include "player/ScriptRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/base/Application.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/input/KeyCode.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/Panel.h"
#include "platform/filebrowser/FileBrowser.h"
#include "player/LayoutCheckHook.h"

namespace appweave::player {
namespace {

// Has no behaviour of its own. A coroutine needs a component to run on, and this is the smallest
// one.
class Host : public engine::MonoBehaviour {};

// Records what the script did; the mode follows the requests after a delay of frames.
class FakeSession final : public IStudioSession {
 public:
  void SetHost(const std::string& host) override { calls.push_back("host " + host); }
  void ApplySettings(const std::string& json) override { calls.push_back("settings " + json); }
  // Only Record has an effect on the mode, and not at once: it sets pendingMode, which Run copies
  // to mode later. That gives a following wait_mode step something to wait for.
  void Raise(StudioRequest request) override {
    calls.push_back("request " + std::to_string(static_cast<int>(request)));
    if (request == StudioRequest::Record) pendingMode = 4;
  }
  void SetTakeName(const std::string& name) override { calls.push_back("name " + name); }
  void SetStreaming(bool on) override { calls.push_back(on ? "stream on" : "stream off"); }
  void SetViewKeypoints(bool on) override { calls.push_back(on ? "keypoints on" : "keypoints off"); }
  int Mode() const override { return mode; }
  // Returns the stored result, so the test decides before the run whether the step succeeds, fails
  // with a reason or never finishes.
  std::shared_ptr<AsyncResult<std::string>> Postprocess() override {
    calls.push_back("postprocess");
    return postprocessResult;
  }
  std::shared_ptr<AsyncResult<std::string>> AddAvatar(const std::string& path) override {
    calls.push_back("avatar " + path);
    return AsyncResult<std::string>::Completed("");
  }
  std::shared_ptr<AsyncResult<std::string>> Export(const std::string& format, const std::string& path) override {
    calls.push_back("export " + format + " " + path);
    return AsyncResult<std::string>::Completed("");
  }
  std::shared_ptr<AsyncResult<std::string>> SwitchScene(SceneKind kind) override {
    calls.push_back("scene " + std::string(SceneKindName(kind)));
    return AsyncResult<std::string>::Completed("");
  }
  // Hands out the shared selectResult, so a test can keep the pointer and complete the selection
  // in the middle of a run.
  std::shared_ptr<AsyncResult<std::string>> SelectTake(const std::string& name) override {
    calls.push_back("select " + name);
    return selectResult;
  }
  std::shared_ptr<AsyncResult<std::string>> Cut(float start, float end, const std::string& name) override {
    // std::to_string writes six decimals, so a start of 0.25 appears in the calls as 0.250000.
    calls.push_back("cut " + std::to_string(start) + " " + std::to_string(end) + " " + name);
    return AsyncResult<std::string>::Completed(name == "bad" ? "the review shows no take" : "");
  }
  // The name "missing" stands for an element that does not exist, here and in Wheel, PointerAt and
  // Reachable. The call is recorded before the answer, so a failed click still shows up in calls.
  bool Click(const std::string& element, bool twice) override {
    calls.push_back((twice ? "double_click " : "click ") + element + FrameNote());
    return element != "missing";
  }
  bool Wheel(const std::string& element, double notches) override {
    // The notches are cut to a whole number for the record: -3 stays -3, but a fraction would be
    // lost.
    calls.push_back("wheel " + element + " " + std::to_string(static_cast<int>(notches)) + FrameNote());
    return element != "missing";
  }
  // The drag that happens within one frame. Drags spread over frames come in through PointerAt and
  // Pointer instead.
  bool Drag(float fromX, float fromY, float toX, float toY) override {
    calls.push_back("drag " + std::to_string(static_cast<int>(fromX)) + "," + std::to_string(static_cast<int>(fromY)) +
                    " " + std::to_string(static_cast<int>(toX)) + "," + std::to_string(static_cast<int>(toY)) +
                    FrameNote());
    return !noUi;
  }
  bool PointerAt(const DragEnd& end, float& screenX, float& screenY) override {
    // A plain point also fails when there is no UI, just as an element does.
    if (noUi || end.Element == "missing") return false;
    // An element "eN" lies at (100 N, 10 N) with its top-left at (100 N - 5, 10 N + 5).
    const float n = end.Element.empty() ? 0.0f : static_cast<float>(end.Element[1] - '0');
    screenX = end.Element.empty() ? end.X : 100.0f * n + (end.HasOffset ? end.X - 5.0f : 0.0f);
    // Offsets count down from the element's top while screen coordinates count up from the bottom,
    // hence the minus on end.Y. Without an offset the result is the centre of the element.
    screenY = end.Element.empty() ? end.Y : 10.0f * n + (end.HasOffset ? 5.0f - end.Y : 0.0f);
    return true;
  }
  // Turns true at a chosen frame, which lets a test model an element that is covered or still
  // loading at first.
  bool Reachable(const std::string& element) override { return element != "missing" && frame >= reachableFrame; }
  // The button is noted only when it is not 0, so records of ordinary left drags stay short.
  void Pointer(float screenX, float screenY, bool down, int button) override {
    calls.push_back("pointer " + std::to_string(static_cast<int>(screenX)) + "," +
                    std::to_string(static_cast<int>(screenY)) + (down ? " down" : " up") +
                    (button != 0 ? " b" + std::to_string(button) : "") + FrameNote());
  }
  std::shared_ptr<AsyncResult<std::string>> OpenStudio(const std::string& avatar, bool guided) override {
    calls.push_back("studio " + avatar + (guided ? " guided" : " edit"));
    return AsyncResult<std::string>::Completed(avatar == "ghost" ? "no avatar is named \"ghost\"" : "");
  }
  void Key(int keyCode) override { calls.push_back("key " + std::to_string(keyCode) + FrameNote()); }
  void HoldKey(int keyCode, bool down) override {
    calls.push_back(std::string(down ? "hold " : "let go ") + std::to_string(keyCode) + FrameNote());
  }
  void Type(const std::string& text) override { calls.push_back("type " + text + FrameNote()); }
  // The returned text is the error and empty means success, the same convention the AsyncResult
  // texts follow. One fixed path plays the file that cannot be written.
  std::string Screenshot(const std::string& path, const std::string& element) override {
    calls.push_back("screenshot " + path + (element.empty() ? "" : " " + element) + FrameNote());
    return path == "/readonly/a.png" ? "cannot write" : "";
  }
  // " @N": the frame the call came in, counted by the test's loop.
  std::string FrameNote() const { return " @" + std::to_string(frame); }

  std::vector<std::string> calls;
  bool noUi = false;
  // Advanced by Run only. A test that drives the player loop itself leaves it at its old value,
  // and so do further runs within the same test, which go on counting.
  int frame = 0;
  int reachableFrame = 0;  // elements are reachable from this frame on
  int mode = 1;
  // -1 means that no change of mode is waiting.
  int pendingMode = -1;
  std::shared_ptr<AsyncResult<std::string>> postprocessResult = AsyncResult<std::string>::Completed("");
  std::shared_ptr<AsyncResult<std::string>> selectResult = AsyncResult<std::string>::Completed("");
};

class ScriptRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::PlayerLoop::Reset(); }
  // Runs before the fixture's members are destroyed, so the loop is reset while the session and
  // the outcome, which the script works on, still exist.
  void TearDown() override { engine::PlayerLoop::Reset(); }

  // Runs the script with 0.1 s frames (game and real time) for at most `seconds`.
  void Run(const char* text, double seconds = 30.0) {
    host = engine::GameObject::Create("Script")->AddComponent<Host>();
    // The coroutine runs up to its first wait inside this call, before any frame. That is why the
    // first input of a script is recorded at frame 0.
    host->StartCoroutine(RunScript(PlayerScript::Parse(text), session, outcome));
    // Ends on time even if the script never finishes, so a hanging step shows up as a failed check
    // of outcome.Done and not as a hanging test.
    for (double t = 0.0; t < seconds && !outcome.Done; t += 0.1) {
      // Counted up before the frame runs, so calls made during the first frame are noted as @1.
      ++session.frame;
      engine::PlayerLoop::RunFrame(0.1, 0.1);
      // The time is counted from the start of Run, not from the request. A recording asked for at
      // once therefore becomes visible after a little over one second, well within the 5 seconds
      // the script allows.
      if (session.pendingMode >= 0 && t > 1.0) session.mode = session.pendingMode;
    }
  }

  FakeSession session;
  ScriptOutcome outcome;
  engine::Ref<Host> host;
};

// Walks through one whole session. Waits and the quit leave no trace in calls, and the log step
// after quit must not run.
TEST_F(ScriptRunnerTest, StepsRunInOrderAndTheQuitStatusEndsTheSession) {
  Run(R"({"steps": [{"host": "h"}, {"add_avatar": {"path": "m.vrm"}}, {"streaming": true}, {"view_keypoints": true}, {"take_name": "walk"}, {"request": "record"},
                    {"wait_mode": 4, "timeout": 5}, {"wait_seconds": 1}, {"postprocess": {}},
                    {"export": {"format": "bvh", "path": "a.bvh"}}, {"quit": 7}, {"log": "never"}]})");
  ASSERT_TRUE(outcome.Done);
  EXPECT_EQ(outcome.ExitCode, 7);
  EXPECT_TRUE(outcome.Error.empty());
  EXPECT_EQ(session.calls, (std::vector<std::string>{"host h", "avatar m.vrm", "stream on", "keypoints on", "name walk", "request 2", "postprocess",
                                                      "export bvh a.bvh"}));
  // Eleven of the twelve steps ran: quit counts as a step that ran, the log after it does not.
  EXPECT_EQ(outcome.StepsRun, 11u);
}

// A failing step stops the script, sets status 1 and leaves a message that names the step. The
// failing step is included in StepsRun, so a failure in the second step gives 2.
TEST_F(ScriptRunnerTest, AFailedStepEndsTheSessionWithStatusOne) {
  struct Case {
    const char* script;
    const char* error;
    std::size_t stepsRun = 1;
  } cases[] = {
      {R"({"steps": [{"wait_mode": 3, "timeout": 1}, {"log": "x"}]})", "mode 3 not reached"},
      {R"({"steps": [{"postprocess": {"timeout": 2}}]})", "post-processing failed: no clipwright"},
      {R"({"steps": [{"click": "missing"}, {"log": "never"}]})", "step 1: no UI element is named \"missing\""},
      {R"({"steps": [{"log": "x"}, {"wheel": "missing", "notches": 1}]})", "step 2: no UI element is named", 2},
      {R"({"steps": [{"screenshot": "/readonly/a.png"}]})", "step 1: screenshot failed: cannot write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    engine::PlayerLoop::Reset();
    // Needed before each run: with Done still true from the last case, the loop in Run would end
    // without a single frame.
    outcome = {};
    // A finished result with a text is a failure, and that text must turn up in the outcome's
    // error. Only the postprocess case looks at it.
    session.postprocessResult = AsyncResult<std::string>::Completed("no clipwright");
    Run(c.script);
    ASSERT_TRUE(outcome.Done);
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_NE(outcome.Error.find(c.error), std::string::npos) << outcome.Error;
    EXPECT_EQ(outcome.StepsRun, c.stepsRun);
  }

  // A post-processing run that never completes times out instead of hanging the session.
  engine::PlayerLoop::Reset();
  outcome = {};
  // A result nobody completes. Only the step's own time-out of 2 seconds can end the script, long
  // before the 30 seconds of Run are over.
  session.postprocessResult = std::make_shared<AsyncResult<std::string>>();
  Run(R"({"steps": [{"postprocess": {"timeout": 2}}]})");
  ASSERT_TRUE(outcome.Done);
  EXPECT_NE(outcome.Error.find("did not finish in time"), std::string::npos);
}

TEST_F(ScriptRunnerTest, ReviewStepsReachTheSessionAndWaitForItsOutcome) {
  // The selection completes only once the review shows the take: the cut waits for it.
  session.selectResult = std::make_shared<AsyncResult<std::string>>();
  // Started by hand instead of through Run, because the test has to step in between frames and
  // complete the selection while the script waits for it.
  host = engine::GameObject::Create("Script")->AddComponent<Host>();
  host->StartCoroutine(RunScript(PlayerScript::Parse(R"({"steps": [{"scene": "review"}, {"select_take": "walk"},
                    {"cut": {"start": 0.25, "end": 0.5, "name": "walk part"}}]})"),
                                 session, outcome));
  engine::PlayerLoop::RunFrames(5, 0.1);
  // Five frames have passed and no cut is recorded, so the script is still held at the selection.
  EXPECT_EQ(session.calls, (std::vector<std::string>{"scene review", "select walk"}));
  // The empty text reports success; a reason in its place would end the script here.
  session.selectResult->SetResult("");
  engine::PlayerLoop::RunFrames(3, 0.1);
  ASSERT_TRUE(outcome.Done);
  EXPECT_EQ(outcome.ExitCode, 0) << outcome.Error;
  EXPECT_EQ(session.calls,
            (std::vector<std::string>{"scene review", "select walk", "cut 0.250000 0.500000 walk part"}));

  // A failed cut and a selection that never completes end the session with status 1.
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {R"({"steps": [{"cut": {"start": 0, "end": 1, "name": "bad"}}]})",
       "step 1: cutting the take failed: the review shows no take"},
      {R"({"steps": [{"select_take": "walk", "timeout": 1}]})", "step 1: selecting the take did not finish in time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    engine::PlayerLoop::Reset();
    outcome = {};
    // A fresh unfinished result, as the one from the first half is already complete and would let
    // the select_take case pass at once. The cut case does not use it.
    session.selectResult = std::make_shared<AsyncResult<std::string>>();
    Run(c.script);
    ASSERT_TRUE(outcome.Done);
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_NE(outcome.Error.find(c.error), std::string::npos) << outcome.Error;
  }
}

// The steps only queue answers; the dialogs are opened afterwards by the test itself. The first
// dialog gets the first list, and the second gets the empty one.
TEST_F(ScriptRunnerTest, FileDialogStepsAnswerTheNextDialogsInOrder) {
  // Clears answers an earlier test may have left, which would otherwise be given out first.
  filebrowser::FileBrowser::Reset();
  Run(R"({"steps": [{"file_dialog": ["m/a.glb", "m/b.vrm"]}, {"file_dialog": []}]})");
  ASSERT_TRUE(outcome.Done);
  EXPECT_EQ(outcome.ExitCode, 0) << outcome.Error;
  const filebrowser::FileDialogRequest request{"Import", "", {}, true};
  EXPECT_EQ(filebrowser::FileBrowser::OpenFilePanel(request)->Paths(), (std::vector<std::string>{"m/a.glb", "m/b.vrm"}));
  EXPECT_TRUE(filebrowser::FileBrowser::OpenFilePanel(request)->Paths().empty());
  // Both answers are used up, so each dialog took exactly one and the empty list was not skipped.
  EXPECT_EQ(filebrowser::FileBrowser::QueuedAnswers(), 0u);
  filebrowser::FileBrowser::Reset();
}

TEST_F(ScriptRunnerTest, EachUiInputGetsAFrameBeforeTheNextStep) {
  Run(R"({"steps": [{"click": "a"}, {"double_click": "b"}, {"key": "Return"}, {"type": "hi"},
                    {"wheel": "c", "notches": -3}, {"drag": {"from": [10, 20], "to": [30, 40]}},
                    {"screenshot": "p.png", "element": "c"}, {"screenshot": "s.png"}]})");
  ASSERT_TRUE(outcome.Done);
  EXPECT_EQ(outcome.ExitCode, 0) << outcome.Error;
  const std::string key = std::to_string(static_cast<int>(engine::KeyCode::Return));
  // One frame after every input step, so the UI step sees it before the script goes on; a
  // screenshot draws at once.
  EXPECT_EQ(session.calls, (std::vector<std::string>{"click a @0", "double_click b @1", "key " + key + " @2",
                                                      "type hi @3", "wheel c -3 @4", "drag 10,20 30,40 @5",
                                                      "screenshot p.png c @6", "screenshot s.png @6"}));

  // A drag with no UI to drag in ends the session.
  engine::PlayerLoop::Reset();
  outcome = {};
  // Makes Drag return false, the only sign the runner gets that there is nothing to drag in.
  session.noUi = true;
  Run(R"({"steps": [{"drag": {"from": [0, 0], "to": [1, 1]}}, {"log": "never"}]})");
  ASSERT_TRUE(outcome.Done);
  EXPECT_EQ(outcome.ExitCode, 1);
  EXPECT_NE(outcome.Error.find("step 1: there is no UI to drag in"), std::string::npos) << outcome.Error;
}

// Covers the drag that is spread over frames. From (100, 10) to (220, 10) in 4 frames is a step of
// 30 in x, giving 130, 160, 190 and 220. The second drag gives two points and frames but no hold,
// so its release follows in the very next frame.
TEST_F(ScriptRunnerTest, AnElementDragPressesMovesOverFramesHoldsAndReleases) {
  // e1 at (100, 10); e2's point (25, 15) from its top-left is (200 - 5 + 25, 20 + 5 - 15) = (220, 10).
  Run(R"({"steps": [{"drag": {"from": "e1", "to": {"element": "e2", "offset": [25, 15]}, "frames": 4,
                              "hold": 0.25}},
                    {"log": "after"}, {"drag": {"from": [10, 20], "to": [50, 20], "frames": 2, "button": 1}}]})");
  ASSERT_TRUE(outcome.Done);
  EXPECT_EQ(outcome.ExitCode, 0) << outcome.Error;
  // Pressed alone in one frame, a quarter of the way a frame, held 0.25 s (three 0.1 s frames
  // pass before the wait sees it) and released in a frame of its own.
  EXPECT_EQ(session.calls, (std::vector<std::string>{
                               "pointer 100,10 down @0", "pointer 130,10 down @1", "pointer 160,10 down @2",
                               "pointer 190,10 down @3", "pointer 220,10 down @4", "pointer 220,10 up @8",
                               "pointer 10,20 down b1 @9", "pointer 30,20 down b1 @10",
                               "pointer 50,20 down b1 @11", "pointer 50,20 up b1 @12"}));

  // A missing element ends the session before anything is pressed.
  engine::PlayerLoop::Reset();
  outcome = {};
  // Only the calls are cleared, so that the check below sees this run alone; the frame count goes
  // on from the first run.
  session.calls.clear();
  Run(R"({"steps": [{"drag": {"from": "e1", "to": "missing"}}, {"log": "never"}]})");
  ASSERT_TRUE(outcome.Done);
  EXPECT_EQ(outcome.ExitCode, 1);
  EXPECT_NE(outcome.Error.find("step 1: no UI element is named \"missing\""), std::string::npos) << outcome.Error;
  // The start e1 exists, yet nothing was pressed: both ends are looked up before the first pointer
  // call, so no button is left down after a failure.
  EXPECT_TRUE(session.calls.empty());
}

TEST_F(ScriptRunnerTest, OpenStudioWaitsForTheOpeningAndReportsItsFailure) {
  Run(R"({"steps": [{"open_studio": {"avatar": "robot", "mode": "guided"}}, {"open_studio": {}},
                    {"open_studio": {"avatar": "ghost"}}, {"log": "never"}]})");
  ASSERT_TRUE(outcome.Done);
  EXPECT_EQ(outcome.ExitCode, 1);
  // The second entry has two spaces because no avatar was given and its empty name stands between
  // them. The log step after the failure is never reached.
  EXPECT_EQ(session.calls, (std::vector<std::string>{"studio robot guided", "studio  edit", "studio ghost edit"}));
  EXPECT_NE(outcome.Error.find("step 3: opening the studio failed: no avatar is named \"ghost\""), std::string::npos)
      << outcome.Error;
}

TEST_F(ScriptRunnerTest, LocateWaitsUntilAClickReachesTheElementAndLogsItsCentreFromTheTop) {
  // The height is what matters here, because the logged position is counted from the top and the
  // session's from the bottom.
  engine::Screen::SetResolution(1280, 800);
  session.reachableFrame = 12;
  std::vector<std::pair<std::string, int>> lines;
  // Stores the frame together with each log line, so the test can check when the position was
  // logged and not only that it was. The id is needed to remove the listener again.
  const int id = engine::Application::AddLogMessageReceived(
      [this, &lines](const std::string& text, const std::string&, engine::LogType) { lines.emplace_back(text, session.frame); });
  // The fake's "e3" centre lies at (300, 30) counted up from the bottom: 800 - 30 = 770 from the top.
  // An element a click never reaches fails the step once the wait is over.
  Run(R"({"steps": [{"locate": "e3"}, {"locate": "missing"}]})", PlayerScript::kLocateSeconds + 10.0);
  // Removed before the first ASSERT, which would leave the test on failure while the listener
  // still refers to the local lines.
  engine::Application::RemoveLogMessageReceived(id);
  engine::Screen::SetResolution(1920, 1080);
  ASSERT_TRUE(outcome.Done);
  EXPECT_EQ(outcome.ExitCode, 1);
  EXPECT_NE(outcome.Error.find("step 2: the element \"missing\" is not where a click reaches it"), std::string::npos)
      << outcome.Error;
  const auto said = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.first == "script: element e3 at 300,770"; });
  ASSERT_NE(said, lines.end());
  // Reachable from frame 12, said once its centre stayed put for three frames: 12, 13 and 14.
  EXPECT_EQ(said->second, 14);
}

// The layout step hands every panel that holds elements to the installed checker and logs each
// of its findings under the page's label, then their count; a build without one fails the step.
std::vector<std::string> TwoFindingsPerPanel(engine::Panel& panel) {
  // Puts the number of the root's children into the finding, so the logged text shows which panel
  // was checked.
  const std::string root = std::to_string(panel.visualTree().HierarchyChildCount());
  return {"overlap a/" + root + ": x", "contrast b: y"};
}

TEST_F(ScriptRunnerTest, CheckLayoutLogsTheCheckersFindingsAndFailsWithoutOne) {
  // The panels are never passed to the script. The layout step finds them by itself, so they have
  // to stay alive until the runs are over.
  engine::Panel empty;
  engine::Panel page;
  page.visualTree().Add(std::make_shared<engine::VisualElement>());
  std::vector<std::string> lines;
  const int id = engine::Application::AddLogMessageReceived(
      [&lines](const std::string& text, const std::string&, engine::LogType) { lines.push_back(text); });
  LayoutCheckHook::Install(&TwoFindingsPerPanel);
  Run(R"({"steps": [{"check_layout": "start@1280x800"}]})");
  // Taken out again before any ASSERT can leave the test, and because the second run below depends
  // on there being no checker.
  LayoutCheckHook::Install(nullptr);
  ASSERT_TRUE(outcome.Done);
  EXPECT_EQ(outcome.ExitCode, 0) << outcome.Error;
  // Keeps only the findings and the line with their count, since the listener receives every other
  // log message as well. It reads lines anew at each call, so it serves both runs.
  const auto layout = [&lines] {
    std::vector<std::string> said;
    for (const std::string& l : lines) {
      if (l.starts_with("layout: ") || l.starts_with("script: layout")) said.push_back(l);
    }
    return said;
  };
  // The empty panel is not looked at: one panel, two findings.
  EXPECT_EQ(layout(), (std::vector<std::string>{"layout: start@1280x800 overlap a/1: x",
                                                "layout: start@1280x800 contrast b: y",
                                                "script: layout of start@1280x800: 2 findings"}));
  lines.clear();
  outcome = {};
  Run(R"({"steps": [{"check_layout": "start"}, {"log": "never"}]})");
  engine::Application::RemoveLogMessageReceived(id);
  ASSERT_TRUE(outcome.Done);
  EXPECT_EQ(outcome.ExitCode, 1);
  EXPECT_NE(outcome.Error.find("step 1: this studio carries no layout checker"), std::string::npos) << outcome.Error;
  // The failed step logged neither a finding nor a count, so a log without a checker cannot be
  // mistaken for a page with 0 findings.
  EXPECT_TRUE(layout().empty());
}

// A script needs no quit step: when its last step is over the outcome is done with status 0, as if
// it had ended with a quit of 0.
TEST_F(ScriptRunnerTest, RunningOffTheEndQuitsWithZero) {
  Run(R"({"steps": [{"wait_seconds": 0.5}]})");
  ASSERT_TRUE(outcome.Done);
  EXPECT_EQ(outcome.ExitCode, 0);
}

}  // namespace
}  // namespace appweave::player
