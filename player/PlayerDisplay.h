// `PlayerDisplay`: where the studio shows its frames, chosen once at start-up: a window when a
// display is there (DISPLAY or WAYLAND_DISPLAY set and not empty) and --headless was not given,
// headless otherwise, or when the window cannot be opened. The choice is logged in one line. In a
// window the cameras draw every frame (headless they draw only when asked), input comes from the
// window, its close button (or the display's loss) asks the player to stop, and a vertical-blank wait
// (QualitySettings::vSyncCount > 0) takes over the player's own pacing.
// Main thread only; one per process.
#pragma once

#include <memory>
#include <string>

#include "player/PlayerOptions.h"

namespace engine {
class DisplayWindow;
}

namespace appweave::player {

// The display a start-up would choose, and the one line the player logs for it.
struct DisplayChoice {
  bool Window = false;
  std::string DisplayName;  // the display the window would open on
  std::string Reason;       // headless: why ("--headless", "no display")
};
// displayVariable and waylandVariable: the environment's DISPLAY and WAYLAND_DISPLAY (null when
// unset). Pure.
DisplayChoice ChooseDisplay(bool headlessAsked, const char* displayVariable, const char* waylandVariable);

class PlayerDisplay {
 public:
  PlayerDisplay();
  ~PlayerDisplay();
  PlayerDisplay(const PlayerDisplay&) = delete;
  PlayerDisplay& operator=(const PlayerDisplay&) = delete;

  // Chooses the display from the options and the environment, opens the window when chosen
  // (at Screen's size: set it first; without --screen at most the display's usable area) and logs
  // the outcome. Call once the application's name and
  // version are set.
  void Start(const PlayerOptions& options);

  bool HasWindow() const;
  // Before each frame: the window's events (input, resizes, the close button).
  void BeforeFrame();
  // After each frame: the frame shown.
  void AfterFrame();
  // True once the window's close button was used.
  bool CloseRequested() const;
  // True once the display went away under the window (its server ended): from then on the
  // player runs without a window, as headless, and quits. The first call that sees it logs the
  // loss in one line.
  bool DisplayLost();
  // True when showing a frame waits for the vertical blank, so the player must not sleep too.
  bool PacesFrames() const;

 private:
  std::unique_ptr<engine::DisplayWindow> window_;
  bool lossLogged_ = false;
};

}  // namespace appweave::player
