#pragma once
// The player's quality settings that the application sets. vSyncCount: 0 presents each frame at
// once (the player's loop then paces itself by Application::targetFrameRate); 1 to 4 makes the
// window's present wait for that many vertical blanks (the loop then takes its pace from the
// present and does not sleep). Headless, nothing waits either way. Main thread only.

namespace engine {

class QualitySettings {
 public:
  QualitySettings() = delete;

  // Default 0: the application's controllers set 0 and pace by the target frame rate.
  static int vSyncCount();
  // Values outside 0..4 are clamped into it.
  static void SetVSyncCount(int count);

  static constexpr int kMaxVSyncCount = 4;
};

}  // namespace engine
