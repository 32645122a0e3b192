/*
 * Plays a script's steps in order as a coroutine, handing them to the session and recording the
 * end in the outcome. Steps that act at once go on within the same frame, input steps yield so
 * that the UI can process them, and longer waits yield a condition that is also bounded by time. A
 * step that fails ends the run through Finish with code 1, so the steps after it do not run. Quit
 * ends it with the step's own code, and running out of steps ends it with 0.
 */
#include "player/ScriptRunner.h"

#include <cmath>
#include <exception>
#include <memory>

#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/WaitForEndOfFrame.h"
#include "platform/engine/base/WaitUntil.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/filebrowser/FileBrowser.h"
#include "platform/engine/ui/Panel.h"
#include "player/LayoutCheckHook.h"
#include "player/ViewShots.h"

namespace appweave::player {

namespace {

// Only records the end and logs a non-empty error; the routine goes on unless the caller follows
// it with co_return.
void Finish(ScriptOutcome& outcome, int exitCode, std::string error) {
  outcome.Done = true;
  outcome.ExitCode = exitCode;
  outcome.Error = std::move(error);
  if (!outcome.Error.empty()) engine::Debug::LogError("script: " + outcome.Error);
}

// Messages count steps from 1: index 0 gives "step 1: ".
std::string StepName(std::size_t index) { return "step " + std::to_string(index + 1) + ": "; }

// Starts the operation of a step that waits for an outcome of the session.
std::shared_ptr<AsyncResult<std::string>> StartOperation(IStudioSession& session, const ScriptStep& step) {
  switch (step.Action) {
    case ScriptAction::Postprocess: return session.Postprocess();
    case ScriptAction::AddAvatar: return session.AddAvatar(step.Text);
    case ScriptAction::Export: return session.Export(step.Format, step.Text);
    case ScriptAction::Scene: return session.SwitchScene(step.Scene);
    case ScriptAction::SelectTake: return session.SelectTake(step.Text);
    case ScriptAction::Cut: return session.Cut(step.Start, step.End, step.Text);
    case ScriptAction::OpenStudio: return session.OpenStudio(step.Text, step.Guided);
    // The text is not empty, so RunScript would report it as a failure. A new operation needs a
    // case here, in OperationName and in RunScript's switch.
    default: return AsyncResult<std::string>::Completed("not an operation");
  }
}

// What the operation is called in the log; its argument follows on success where it has one.
std::string OperationName(ScriptAction action) {
  switch (action) {
    case ScriptAction::Postprocess: return "post-processing";
    case ScriptAction::AddAvatar: return "adding the avatar";
    case ScriptAction::Export: return "export";
    case ScriptAction::Scene: return "switching the scene";
    case ScriptAction::SelectTake: return "selecting the take";
    case ScriptAction::Cut: return "cutting the take";
    case ScriptAction::OpenStudio: return "opening the studio";
    default: return "the step";
  }
}

}  // namespace

// script is taken by value so that the coroutine owns it and step stays valid across the yields.
// session and outcome are references and must outlive the routine.
engine::IEnumerator RunScript(PlayerScript script, IStudioSession& session, ScriptOutcome& outcome) {
  for (std::size_t i = 0; i < script.Steps.size(); ++i) {
    const ScriptStep& step = script.Steps[i];
    // Set before the step runs, so a failing step is counted too: a failure in the third step
    // leaves 3.
    outcome.StepsRun = i + 1;
    // Read once as the step starts. The time an operation takes to start therefore counts against
    // its own limit.
    const double now = engine::Time::realtimeSinceStartupAsDouble();
    switch (step.Action) {
      case ScriptAction::Host:
        session.SetHost(step.Text);
        break;
      case ScriptAction::Settings:
        // An exception from the settings becomes a failed step here instead of escaping from the
        // coroutine.
        try {
          session.ApplySettings(step.Text);
        } catch (const std::exception& error) {
          Finish(outcome, 1, StepName(i) + error.what());
          co_return;
        }
        break;
      case ScriptAction::Request:
        session.Raise(step.Request);
        break;
      case ScriptAction::TakeName:
        session.SetTakeName(step.Text);
        break;
      case ScriptAction::Streaming:
        session.SetStreaming(step.Value != 0);
        break;
      case ScriptAction::ViewKeypoints:
        session.SetViewKeypoints(step.Value != 0);
        break;
      case ScriptAction::WaitMode: {
        const double deadline = now + step.Seconds;
        const int wanted = step.Value;
        IStudioSession* target = &session;
        // Either half can end the wait, so the mode is read again afterwards. A mode reached in
        // the same check as the deadline still passes.
        const engine::WaitUntil reached{[target, wanted, deadline] {
          return target->Mode() == wanted || engine::Time::realtimeSinceStartupAsDouble() >= deadline;
        }};
        co_yield reached;
        if (session.Mode() != wanted) {
          Finish(outcome, 1, StepName(i) + "mode " + std::to_string(wanted) + " not reached within " +
                                 std::to_string(step.Seconds) + " s (mode is " + std::to_string(session.Mode()) + ")");
          co_return;
        }
        break;
      }
      case ScriptAction::WaitSeconds: {
        const double deadline = now + step.Seconds;
        const engine::WaitUntil passed{
            [deadline] { return engine::Time::realtimeSinceStartupAsDouble() >= deadline; }};
        co_yield passed;
        break;
      }
      case ScriptAction::Postprocess:
      case ScriptAction::AddAvatar:
      case ScriptAction::Export:
      case ScriptAction::Scene:
      case ScriptAction::SelectTake:
      case ScriptAction::Cut:
      case ScriptAction::OpenStudio: {
        const auto result = StartOperation(session, step);
        const double deadline = now + step.Seconds;
        // The condition holds a bare pointer; result, which lives in the coroutine across the
        // yield, keeps the object alive for it.
        AsyncResult<std::string>* pending = result.get();
        const engine::WaitUntil finished{[pending, deadline] {
          return pending->IsDone() || engine::Time::realtimeSinceStartupAsDouble() >= deadline;
        }};
        co_yield finished;
        const std::string what = OperationName(step.Action);
        // Only the script gives up here: nothing cancels the operation, which may still complete
        // later.
        if (!result->IsDone()) {
          Finish(outcome, 1, StepName(i) + what + " did not finish in time");
          co_return;
        }
        // A finished operation succeeded when its text is empty; any other text is the reason it
        // failed.
        if (!result->Value().empty()) {
          Finish(outcome, 1, StepName(i) + what + " failed: " + result->Value());
          co_return;
        }
        engine::Debug::Log("script: " + what + " done" + (step.Text.empty() ? "" : ": " + step.Text));
        break;
      }
      case ScriptAction::Click:
      case ScriptAction::DoubleClick:
      case ScriptAction::Wheel: {
        const bool found = step.Action == ScriptAction::Wheel
                               ? session.Wheel(step.Text, step.Notches)
                               : session.Click(step.Text, step.Action == ScriptAction::DoubleClick);
        if (!found) {
          Finish(outcome, 1, StepName(i) + "no UI element is named \"" + step.Text + "\"");
          co_return;
        }
        co_yield nullptr;  // the next frame's UI step turns the input into events
        break;
      }
      case ScriptAction::Drag: {
        // Without Spread the session gets the whole drag in one call from the plain coordinates.
        // With it, the press, the moves and the release below go out in frames of their own.
        if (!step.Spread) {
          if (!session.Drag(step.FromX, step.FromY, step.ToX, step.ToY)) {
            Finish(outcome, 1, StepName(i) + "there is no UI to drag in");
            co_return;
          }
          co_yield nullptr;
          break;
        }
        // Both ends are found before the press, so the move goes where the layout was.
        float fromX = 0.0f;
        float fromY = 0.0f;
        float toX = 0.0f;
        float toY = 0.0f;
        // The address of the end, not its name, picks the pair of coordinates to fill, so both
        // ends may name the same element.
        for (const DragEnd* end : {&step.From, &step.To}) {
          if (!session.PointerAt(*end, end == &step.From ? fromX : toX, end == &step.From ? fromY : toY)) {
            Finish(outcome, 1, StepName(i) + (end->Element.empty() ? std::string("there is no UI to drag in")
                                                                   : "no UI element is named \"" + end->Element + "\""));
            co_return;
          }
        }
        session.Pointer(fromX, fromY, true, step.Value);
        co_yield nullptr;
        // The moves are evenly spaced: with 4 frames from x 100 to x 200 the pointer goes to 125,
        // 150, 175 and 200. The last t is 1, so the release below happens where the moves ended.
        // With 0 frames the loop is skipped and the release itself jumps to the end point.
        for (int frame = 1; frame <= step.Frames; ++frame) {
          const float t = static_cast<float>(frame) / static_cast<float>(step.Frames);
          session.Pointer(fromX + (toX - fromX) * t, fromY + (toY - fromY) * t, true, step.Value);
          co_yield nullptr;
        }
        // Here Seconds is how long the button stays pressed at the end point, not a time limit,
        // and it counts from the last move rather than from the start of the step.
        if (step.Seconds > 0.0) {
          const double released = engine::Time::realtimeSinceStartupAsDouble() + step.Seconds;
          const engine::WaitUntil held{[released] { return engine::Time::realtimeSinceStartupAsDouble() >= released; }};
          co_yield held;
        }
        session.Pointer(toX, toY, false, step.Value);
        co_yield nullptr;
        break;
      }
      case ScriptAction::ClickBone: {
        float x = 0.0f;
        float y = 0.0f;
        long pixelX = 0;
        long pixelY = 0;
        // The bone comes back in two coordinate systems: x and y are where the pointer is sent,
        // pixelX and pixelY only go into the log. They are used only when the returned text is
        // empty.
        const std::string failure = session.LocateStudioBone(step.Text, x, y, pixelX, pixelY);
        if (!failure.empty()) {
          Finish(outcome, 1, StepName(i) + failure);
          co_return;
        }
        // Logged before the click, where the view's shot shows the bone (as a camera shot tells
        // where the live avatar lies).
        engine::Debug::Log("script: bone " + step.Text + " is at pixel (" + std::to_string(pixelX) + ", " +
                           std::to_string(pixelY) + ") of the joint view");
        // Press and release are a frame apart, so that the UI sees the button go down before it
        // comes up.
        session.Pointer(x, y, true, 0);
        co_yield nullptr;
        session.Pointer(x, y, false, 0);
        co_yield nullptr;
        break;
      }
      case ScriptAction::FileDialog:
        // This only queues the answer and waits for no dialog, so the step belongs before the one
        // that opens the dialog.
        if (!filebrowser::FileBrowser::QueueAnswer(step.Paths)) {
          Finish(outcome, 1, StepName(i) + "too many file dialog answers are waiting");
          co_return;
        }
        break;
      case ScriptAction::Key:
        session.Key(step.Value);
        co_yield nullptr;
        break;
      case ScriptAction::KeyDown:
      case ScriptAction::KeyUp:
        // The key is held across the steps in between, so the script itself has to send the
        // matching KeyUp.
        session.HoldKey(step.Value, step.Action == ScriptAction::KeyDown);
        co_yield nullptr;
        break;
      case ScriptAction::Type:
        session.Type(step.Text);
        co_yield nullptr;
        break;
      case ScriptAction::Screenshot: {
        std::string failure;
        // With neither a camera nor a texture the session takes the picture; when both are given,
        // the camera wins.
        if (step.Camera.empty() && step.Texture.empty()) {
          failure = session.Screenshot(step.Text, step.Element);
        } else {
          // The cameras draw this frame even when camera rendering is off; the picture is taken
          // once they drew.
          const bool rendering = engine::RenderPipeline::cameraRenderingEnabled();
          engine::RenderPipeline::SetCameraRenderingEnabled(true);
          co_yield engine::WaitForEndOfFrame{};
          failure = step.Camera.empty() ? ViewShots::ShootTexture(step.Text, step.Texture)
                                        : ViewShots::ShootCamera(step.Text, step.Camera);
          // The earlier setting is put back before the failure is looked at, so a failed shot does
          // not leave camera rendering switched on.
          engine::RenderPipeline::SetCameraRenderingEnabled(rendering);
        }
        if (!failure.empty()) {
          Finish(outcome, 1, StepName(i) + "screenshot failed: " + failure);
          co_return;
        }
        engine::Debug::Log("script: screenshot written: " + step.Text);
        if (!step.Camera.empty()) {
          for (const std::string& avatar : session.DescribeAvatarInShot(step.Camera)) {
            engine::Debug::Log("script: " + avatar);
          }
        }
        break;
      }
      case ScriptAction::Locate: {
        // Said once a click there would reach the element (the page shown, its cover gone), so
        // that a test clicking the real window at that point meets what a person would.
        // An element that slides in (a footer page) is reachable before it has come to rest: it
        // is said once its centre has stayed put for kLocateSteadyFrames frames.
        const double deadline = now + PlayerScript::kLocateSeconds;
        IStudioSession* target = &session;
        const std::string name = step.Text;
        struct Steady {
          float x = 0.0f, y = 0.0f;
          int frames = 0;
        };
        // Shared between the condition, which counts, and the code after the yield, which reads
        // the count.
        const auto steady = std::make_shared<Steady>();
        const engine::WaitUntil reachable{[target, name, deadline, steady] {
          DragEnd centre;
          centre.Element = name;
          float x = 0.0f, y = 0.0f;
          if (target->Reachable(name) && target->PointerAt(centre, x, y)) {
            // A centre seen at x 40, 30, 30, 30 with the same y counts 1, 1, 2, 3: a move starts
            // again at 1, while an unreachable element goes back to 0.
            steady->frames = (steady->frames > 0 && x == steady->x && y == steady->y) ? steady->frames + 1 : 1;
            steady->x = x;
            steady->y = y;
          } else {
            steady->frames = 0;
          }
          return steady->frames >= PlayerScript::kLocateSteadyFrames ||
                 engine::Time::realtimeSinceStartupAsDouble() >= deadline;
        }};
        co_yield reachable;
        // The count decides, not the clock: an element that comes to rest in the very check that
        // meets the deadline still passes.
        if (steady->frames < PlayerScript::kLocateSteadyFrames) {
          Finish(outcome, 1, StepName(i) + "the element \"" + name + "\" is not where a click reaches it");
          co_return;
        }
        // The pointer's screen point counts up from the bottom edge; a window's from the top.
        DragEnd end;
        end.Element = step.Text;
        float x = 0.0f;
        float y = 0.0f;
        if (!session.PointerAt(end, x, y)) {
          Finish(outcome, 1, StepName(i) + "no UI element is named \"" + step.Text + "\"");
          co_return;
        }
        const long windowX = std::lround(x);
        // On a screen 720 high, a pointer y of 700 is logged as 20.
        const long windowY = std::lround(static_cast<float>(engine::Screen::height()) - y);
        engine::Debug::Log("script: element " + step.Text + " at " + std::to_string(windowX) + "," +
                           std::to_string(windowY));
        break;
      }
      case ScriptAction::CheckLayout: {
        const LayoutCheck check = LayoutCheckHook::Installed();
        if (check == nullptr) {
          Finish(outcome, 1, StepName(i) + "this studio carries no layout checker");
          co_return;
        }
        std::size_t count = 0;
        for (engine::Panel* panel : engine::Panel::AllPanels()) {
          if (panel->visualTree().HierarchyChildCount() == 0) continue;
          // Brings the panel up to date first, so that the checker does not measure a layout older
          // than the latest changes.
          panel->UpdateStylesAndLayout();
          for (const std::string& finding : check(*panel)) {
            engine::Debug::Log("layout: " + step.Text + " " + finding);
            ++count;
          }
        }
        // Findings are logged and counted but do not fail the step; a script with findings can
        // still end with 0.
        engine::Debug::Log("script: layout of " + step.Text + ": " + std::to_string(count) + " findings");
        break;
      }
      case ScriptAction::Log:
        engine::Debug::Log("script: " + step.Text);
        break;
      case ScriptAction::Quit:
        // The error is empty, so even a non-zero exit code ends the run without an error in the
        // log.
        Finish(outcome, step.Value, "");
        co_return;
    }
  }
  // An empty script comes straight here and leaves StepsRun as it was passed in.
  Finish(outcome, 0, "");
}

}  // namespace appweave::player
