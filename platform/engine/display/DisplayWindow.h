#pragma once
// The player's window over SDL2: opened at the Screen's size (at most the display's usable area,
// unless that size was given) inside the display's usable area, with the application's name and
// version as its title, resizable. Each frame the player pumps its events before the frame (input
// into Input::Source(), a new size into Screen, so every panel and the framebuffer follow, the
// close button as a close request) and presents after it (the composed frame, see
// FrameCompositor, shown at once or at the vertical blank as QualitySettings::vSyncCount asks).
// One window per process; main thread only (SDL's video calls must stay on the thread that
// opened it). Losing the display is noted rather than fatal (see DisplayConnection.h).

#include <memory>
#include <string>

#include "platform/engine/display/FrameCompositor.h"
#include "platform/engine/math/Color32.h"

namespace engine {

class DisplayWindow {
 public:
  struct Options {
    std::string title;  // empty: ApplicationTitle()
    // Where nothing draws (see FrameCompositor::background).
    Color32 background = Color32(0, 0, 0, 255);
    // True: Screen's size was given by the user and the window keeps it; false: the window opens
    // at most as large as the display's usable area (see PlaceWindow).
    bool keepSize = false;
  };

  DisplayWindow();
  ~DisplayWindow();
  DisplayWindow(const DisplayWindow&) = delete;
  DisplayWindow& operator=(const DisplayWindow&) = delete;

  // Opens the window at Screen's size (see Options::keepSize) on the desktop's display (X11 when DISPLAY is set, Wayland
  // when WAYLAND_DISPLAY is; never SDL's off-screen or console drivers unless SDL_VIDEODRIVER
  // names one). False, with why in error (no display set or reachable, SDL's message), when it
  // cannot; the object can then only be destroyed.
  bool Open(const Options& options, std::string& error);
  bool isOpen() const;

  // Reads every waiting event of the window. Call before each frame.
  void PumpEvents();
  // Composes the frame and shows it when it changed. Call after each frame (after its render
  // step).
  void Present();

  // True once the window's close button (or the desktop's quit) was used.
  bool closeRequested() const { return closeRequested_; }
  // True once the connection to the display broke (its server ended): the window is gone, the
  // object makes no SDL video call from then on (PumpEvents and Present do nothing, isOpen is
  // false) and leaves what SDL holds to the process's end. Its owner goes on without a window.
  bool displayLost() const;
  // The lost display's name (":1"); empty while it is there.
  std::string lostDisplayName() const;
  // True when Present waits for the vertical blank (vSyncCount > 0 and the renderer can).
  bool presentWaitsForVerticalBlank() const { return vsyncOn_; }

  FrameCompositor& compositor() { return compositor_; }
  // The renderer SDL chose ("opengl", "software", ...); empty before Open.
  const std::string& rendererName() const { return rendererName_; }
  // How long the last Present took to compose and to hand the frame to the display, in ms, and
  // whether it handed one over (an unchanged frame is not shown again unless the window was
  // uncovered or the present paces the loop).
  struct PresentTimes {
    double composeMs = 0.0;
    double presentMs = 0.0;
    bool presented = false;
  };
  const PresentTimes& lastPresentTimes() const { return times_; }

  // "<productName> <version>", as the about page shows them.
  static std::string ApplicationTitle();

 private:
  struct Sdl;
  void ApplyVSync();
  void FollowScreen();

  std::unique_ptr<Sdl> sdl_;
  FrameCompositor compositor_;
  bool closeRequested_ = false;
  bool needsPresent_ = true;
  bool vsyncOn_ = false;
  int vsyncAsked_ = -1;
  int width_ = 0;   // the window's size in pixels as last known
  int height_ = 0;
  std::string rendererName_;
  PresentTimes times_;
};

}  // namespace engine
