/*
 * Picks between a window and headless running, then forwards the player's frame steps to the
 * window. An empty window_ is the headless state, in which the per-frame calls do nothing and the
 * queries answer false. Start settles this once; afterwards BeforeFrame and AfterFrame enclose
 * each frame. A lost display leaves the window object in place, and only the answers of
 * DisplayLost and PacesFrames take the loss into account.
 */
#include "player/PlayerDisplay.h"

#include <cstdlib>

#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/display/DisplayWindow.h"
#include "platform/engine/render/RenderPipeline.h"

namespace appweave::player {

namespace {

// Where no page draws: the pages' surface colour (the framework palette's --surface), so that a
// page's transparent corners look as the page does.
constexpr engine::Color32 kPageBackground(0x1E, 0x21, 0x26, 255);

bool Set(const char* variable) { return variable != nullptr && *variable != '\0'; }

}  // namespace

DisplayChoice ChooseDisplay(bool headlessAsked, const char* displayVariable, const char* waylandVariable) {
  DisplayChoice choice;
  if (headlessAsked) {
    choice.Reason = "--headless";
    return choice;
  }
  if (!Set(displayVariable) && !Set(waylandVariable)) {
    choice.Reason = "no display";
    return choice;
  }
  choice.Window = true;
  // DISPLAY wins when both are set; an empty DISPLAY with WAYLAND_DISPLAY=wayland-0 gives
  // wayland-0. Start uses the name only in its log lines.
  choice.DisplayName = Set(displayVariable) ? displayVariable : waylandVariable;
  return choice;
}

PlayerDisplay::PlayerDisplay() = default;
// Defined here, where DisplayWindow is complete: the header only declares it, and unique_ptr needs
// the full type to delete it.
PlayerDisplay::~PlayerDisplay() = default;

void PlayerDisplay::Start(const PlayerOptions& options) {
  const DisplayChoice choice = ChooseDisplay(options.Headless, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
  if (!choice.Window) {
    engine::Debug::Log("studio: headless (" + choice.Reason + ")");
    return;
  }
  auto window = std::make_unique<engine::DisplayWindow>();
  engine::DisplayWindow::Options windowOptions;
  windowOptions.background = kPageBackground;
  // --screen gives the window's size; without it the window fits the display.
  windowOptions.keepSize = options.ScreenWidth > 0;
  std::string error;
  // The window stays local until it has opened, so a failed Open destroys it and leaves window_
  // empty, the headless state.
  if (!window->Open(windowOptions, error)) {
    engine::Debug::LogWarning("studio: headless (no window on " + choice.DisplayName + ": " + error + ")");
    return;
  }
  window_ = std::move(window);
  // A window shows the scene live.
  engine::RenderPipeline::SetCameraRenderingEnabled(true);
  engine::Debug::Log("studio: showing a " + std::to_string(engine::Screen::width()) + "x" +
                     std::to_string(engine::Screen::height()) + " window on " + choice.DisplayName);
}

bool PlayerDisplay::HasWindow() const { return window_ != nullptr; }

void PlayerDisplay::BeforeFrame() {
  if (window_) window_->PumpEvents();
}

void PlayerDisplay::AfterFrame() {
  if (window_) window_->Present();
}

bool PlayerDisplay::CloseRequested() const { return window_ && window_->closeRequested(); }

bool PlayerDisplay::DisplayLost() {
  if (!window_ || !window_->displayLost()) return false;
  // The flag keeps the error to one line, however often the player asks.
  if (!lossLogged_) {
    lossLogged_ = true;
    engine::Debug::LogError("studio: the display " + window_->lostDisplayName() +
                            " was lost (its connection broke); going on without a window");
  }
  return true;
}

bool PlayerDisplay::PacesFrames() const {
  // After a loss this turns false, so the player goes back to its own pacing.
  return window_ && !window_->displayLost() && window_->presentWaitsForVerticalBlank();
}

}  // namespace appweave::player
