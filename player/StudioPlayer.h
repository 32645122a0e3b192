// `StudioPlayer`: the studio. Installs the application's services and the recording stand-ins,
// chooses its display (a window when a display is there, else headless: see PlayerDisplay), loads
// the settings and the workspace (folders redirected by the environment), builds the chosen
// scene, runs an optional script (building the scenes it switches to between two frames), and
// drives the player loop from the steady clock at the target frame rate (or at the window's
// vertical blank when asked). SIGINT, SIGTERM and the window's close button end the loop;
// shutting down quits the application (the web client raises the closing notification and queues
// the closing event; the preferences are saved) and destroys the scene (each behaviour's
// OnDestroy runs once).
// Main thread only; one player per process.
#pragma once

#include "player/PlayerOptions.h"

namespace appweave::player {

class StudioPlayer {
 public:
  // Runs the session; returns the process exit status (the script's, 0 after a signal or the
  // time limit, 1 when start-up failed).
  static int Run(const PlayerOptions& options);
  // Asks the running loop to end (what the signal handlers do). Async-signal-safe.
  static void RequestStop();
};

}  // namespace appweave::player
