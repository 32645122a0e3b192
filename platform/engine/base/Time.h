#pragma once
// The engine's clocks, advanced once per frame by the PlayerLoop (tests drive it with explicit
// frame times, so every clock is virtual and deterministic). Seconds throughout. Main thread.
//
// At frame start: unscaledDeltaTime = the frame's time, deltaTime = unscaledDeltaTime ×
// timeScale, unscaledTime and time grow by them, frameCount grows by one; realtimeSinceStartup
// grows by the frame's real time (equal to its frame time unless the loop is given both).

namespace engine {

class PlayerLoop;

class Time {
 public:
  Time() = delete;

  static float time() { return static_cast<float>(time_); }
  static double timeAsDouble() { return time_; }
  static float unscaledTime() { return static_cast<float>(unscaledTime_); }
  static double unscaledTimeAsDouble() { return unscaledTime_; }
  static float deltaTime() { return static_cast<float>(deltaTime_); }
  static float unscaledDeltaTime() { return static_cast<float>(unscaledDeltaTime_); }
  static float timeScale() { return static_cast<float>(timeScale_); }
  // Scale of game time against real time; negative values are taken as 0.
  static void SetTimeScale(float scale);
  static float realtimeSinceStartup() { return static_cast<float>(realtime_); }
  static double realtimeSinceStartupAsDouble() { return realtime_; }
  // Frames begun so far (1 during the first frame).
  static int frameCount() { return frameCount_; }
  // Frame time the engine uses at its fixed step (kept for code that reads it; nothing steps it).
  static float fixedDeltaTime() { return fixedDeltaTime_; }
  static void SetFixedDeltaTime(float seconds) { fixedDeltaTime_ = seconds; }

 private:
  friend class PlayerLoop;
  // Starts a frame; called by the player loop only.
  static void BeginFrame(double unscaledDelta, double realDelta);
  // Back to the start-up state (clocks 0, timeScale 1).
  static void Reset();

  static inline double time_ = 0;
  static inline double unscaledTime_ = 0;
  static inline double deltaTime_ = 0;
  static inline double unscaledDeltaTime_ = 0;
  static inline double timeScale_ = 1;
  static inline double realtime_ = 0;
  static inline int frameCount_ = 0;
  static inline float fixedDeltaTime_ = 0.02f;
};

}  // namespace engine
