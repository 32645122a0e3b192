#pragma once
// Losing the desktop's display (its X server ends, the connection breaks) is noted, not fatal.
// Xlib's own answer ends the process from inside whatever call met the broken connection: exit()
// with the scene and its threads still running, which crashes in the static destructors and
// loses a take being recorded. Watched, the loss is noted instead, every later Xlib call on that
// connection does nothing, and the window's owner runs its quit path without the window.
// Main thread only.

struct SDL_Window;

namespace engine {

// Watches the X11 connection the window was opened on; does nothing for other drivers (or a
// build without X11). Call once the window is made.
void WatchDisplayConnection(SDL_Window* window);

// True once the watched connection was lost: no SDL video call may be made from then on.
bool DisplayConnectionLost();

// The display's name as the connection had it (":1"), empty before a loss.
const char* LostDisplayName();

}  // namespace engine
