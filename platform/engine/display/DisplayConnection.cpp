#include "platform/engine/display/DisplayConnection.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cstdio>

namespace engine {

namespace {

std::atomic<bool> gLost{false};
char gLostName[64] = "";

#if defined(SDL_VIDEO_DRIVER_X11) && defined(ENGINE_DISPLAY_X11)

// Xlib calls this first when a connection breaks; returning lets it go on to the exit handler.
int OnConnectionError(Display* display) {
  if (!gLost.exchange(true)) {
    const char* name = display != nullptr ? DisplayString(display) : nullptr;
    std::snprintf(gLostName, sizeof gLostName, "%s", name != nullptr ? name : "");
  }
  return 0;
}

// Xlib's default here is exit(1). Returning instead leaves the connection marked broken: every
// later call on it returns at once, so SDL's calls already under way come back harmlessly.
void KeepRunning(Display* /*display*/, void* /*userData*/) {}

#endif

}  // namespace

void WatchDisplayConnection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(ENGINE_DISPLAY_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
      info.info.x11.display == nullptr) {
    return;
  }
  XSetIOErrorHandler(&OnConnectionError);
  XSetIOErrorExitHandler(info.info.x11.display, &KeepRunning, nullptr);
#else
  (void)window;
#endif
}

bool DisplayConnectionLost() { return gLost.load(); }

const char* LostDisplayName() { return gLostName; }

}  // namespace engine
