#pragma once
// Runs frames. One frame, in order:
//   1. time advances (Time)
//   2. input is latched (Input), then the UI step (when the ui module installed one): input
//      events, scheduled actions, styles and layout of every panel
//   3. new behaviours get Start (Awake/OnEnable of new components already ran when they were
//      added or activated; any still pending run here first)
//   4. Update of every enabled behaviour on an active object, in creation order
//   5. coroutines waiting on a frame (nullptr), seconds, real seconds, a condition, a handle or
//      a custom instruction resume, in the order they were started
//   6. LateUpdate
//   7. the UI repaint step (when installed), render callbacks, in the order they were added, then the camera render step (when the
//      render module installed one)
//   8. coroutines waiting on WaitForEndOfFrame resume
//   9. deferred destroys (Object::Destroy) take effect
// Tests call RunFrame with explicit frame times on the virtual clock; the player drives it from
// the steady clock. Main thread only; not re-entrant (RunFrame inside a frame throws).

#include <functional>

namespace engine {

class PlayerLoop {
 public:
  PlayerLoop() = delete;

  // Runs one frame of unscaledDeltaSeconds (>= 0); real time advances by the same amount.
  static void RunFrame(double unscaledDeltaSeconds);
  // Runs one frame whose game clock advances by unscaledDeltaSeconds and whose real-time clock
  // advances by realDeltaSeconds.
  static void RunFrame(double unscaledDeltaSeconds, double realDeltaSeconds);
  // Runs count frames of dt each.
  static void RunFrames(int count, double unscaledDeltaSeconds);
  // Runs one frame timed by the steady clock: real time advances by the time since the previous
  // call (0 at the first), the game clock by the same amount capped at kMaximumDeltaTime so that
  // a stall does not make the game jump. For the player's main loop.
  static void RunFrameFromClock();
  static constexpr double kMaximumDeltaTime = 1.0 / 3.0;

  // Adds a callback run in the render step of every frame; returns its id (> 0).
  static int AddRenderCallback(std::function<void()> callback);
  static void RemoveRenderCallback(int id);

  // The step that renders the frame's cameras after the render callbacks (the render module
  // installs it when the first camera is made). It stays installed across Reset; nullptr
  // removes it. Exceptions it throws are logged.
  static void SetCameraRenderStep(void (*step)());

  // The UI module's steps: update runs right after input, repaint at the start of the render
  // step. They stay installed across Reset; nullptr removes one. Exceptions are logged.
  static void SetUiSteps(void (*update)(), void (*repaint)());

  // True while a frame is running.
  static bool InFrame();

  // Back to the start-up state: every object destroyed at once, coroutines stopped, render
  // callbacks removed, clocks at 0, input released, layer names and Random reset. PlayerPrefs
  // and Application settings are left alone. Tests call it between cases.
  static void Reset();
};

}  // namespace engine
