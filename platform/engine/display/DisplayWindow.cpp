#include "platform/engine/display/DisplayWindow.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>

#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/QualitySettings.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/display/DisplayConnection.h"
#include "platform/engine/display/WindowCursor.h"
#include "platform/engine/display/WindowInput.h"
#include "platform/engine/display/WindowPlacement.h"
#include "platform/engine/input/Input.h"

namespace engine {

struct DisplayWindow::Sdl {
  bool videoUp = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;  // streaming, the frame's size
  int textureWidth = 0;
  int textureHeight = 0;
  WindowInput input{Input::Source()};
  std::unique_ptr<WindowCursor> cursor;  // made once video is up, freed before it goes down

  ~Sdl() {
    // Once the display is gone nothing of it may be touched: what SDL holds of it is left to the
    // process's end.
    if (DisplayConnectionLost()) {
      (void)cursor.release();
      return;
    }
    cursor.reset();
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) {
      SDL_StopTextInput();
      SDL_DestroyWindow(window);
    }
    if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

DisplayWindow::DisplayWindow() = default;
DisplayWindow::~DisplayWindow() = default;

std::string DisplayWindow::ApplicationTitle() { return Application::productName() + " " + Application::version(); }

bool DisplayWindow::isOpen() const { return sdl_ != nullptr && sdl_->renderer != nullptr && !displayLost(); }

bool DisplayWindow::displayLost() const { return sdl_ != nullptr && DisplayConnectionLost(); }

std::string DisplayWindow::lostDisplayName() const { return displayLost() ? LostDisplayName() : std::string(); }

bool DisplayWindow::Open(const Options& options, std::string& error) {
  if (sdl_) {
    error = "a window is open already";
    return false;
  }
  auto sdl = std::make_unique<Sdl>();
  // SIGINT and SIGTERM stay the player's: SDL would otherwise turn them into quit events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A desktop's screen saver is its user's business.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Only the desktop's own display: SDL would otherwise fall back to drawing off screen, or onto
  // the console, where nobody sees a window. (SDL_VIDEODRIVER, when set, still decides.)
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool hasX11 = x11 != nullptr && *x11 != '\0', hasWayland = wayland != nullptr && *wayland != '\0';
  if (!hasX11 && !hasWayland) {
    error = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
    return false;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, hasX11 && hasWayland ? "x11,wayland" : hasX11 ? "x11" : "wayland");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot reach the display: ") + SDL_GetError();
    return false;
  }
  sdl->videoUp = true;
  const std::string title = options.title.empty() ? ApplicationTitle() : options.title;
  // Hidden until its renderer is made: an OpenGL renderer replaces the native window with one of
  // its own visual, and a window shown first would flash on the desktop and vanish, leaving
  // whoever found it (a task bar, a script driving the pointer) holding a window that is gone.
  // Inside the display's usable area, at most its size unless the size was given: Screen's
  // default is a large desktop's, and a window larger than its screen has pages cut off.
  SDL_Rect bounds{};
  const bool boundsKnown = SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0;
  const WindowRect usable{bounds.x, bounds.y, bounds.w, bounds.h};
  WindowRect placed{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), Screen::width(),
                    Screen::height()};
  if (boundsKnown) placed = PlaceWindow(Screen::width(), Screen::height(), usable, WindowFrame{}, options.keepSize);
  sdl->window = SDL_CreateWindow(title.c_str(), placed.x, placed.y, placed.width, placed.height,
                                 SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (sdl->window == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  WatchDisplayConnection(sdl->window);
  // An accelerated renderer uploads and shows a frame in about half the time of SDL's software
  // one; the software one still serves where no OpenGL driver loads.
  sdl->renderer = SDL_CreateRenderer(sdl->window, -1, SDL_RENDERER_ACCELERATED);
  if (sdl->renderer == nullptr) sdl->renderer = SDL_CreateRenderer(sdl->window, -1, SDL_RENDERER_SOFTWARE);
  if (sdl->renderer == nullptr) {
    error = std::string("cannot draw into the window: ") + SDL_GetError();
    return false;
  }
  SDL_ShowWindow(sdl->window);
  // A window manager's frame is known once the window is shown: the window is placed again so
  // that its title bar and borders lie inside the usable area as well.
  WindowFrame frame;
  if (boundsKnown &&
      SDL_GetWindowBordersSize(sdl->window, &frame.top, &frame.left, &frame.bottom, &frame.right) == 0 &&
      (frame.top > 0 || frame.left > 0 || frame.bottom > 0 || frame.right > 0)) {
    const WindowRect framed = PlaceWindow(Screen::width(), Screen::height(), usable, frame, options.keepSize);
    if (framed.width != placed.width || framed.height != placed.height) {
      SDL_SetWindowSize(sdl->window, framed.width, framed.height);
    }
    if (framed.x != placed.x || framed.y != placed.y) SDL_SetWindowPosition(sdl->window, framed.x, framed.y);
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(sdl->renderer, &info) == 0 && info.name != nullptr) rendererName_ = info.name;
  sdl->cursor = std::make_unique<WindowCursor>();
  SDL_GetWindowSize(sdl->window, &width_, &height_);
  // The window manager may have given another size than asked: the screen is what it gave.
  Screen::SetResolution(width_, height_);
  SDL_StartTextInput();
  compositor_.background = options.background;
  sdl_ = std::move(sdl);
  ApplyVSync();
  return true;
}

void DisplayWindow::PumpEvents() {
  if (!isOpen()) return;
  SDL_Event event;
  while (!DisplayConnectionLost() && SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_QUIT) {
      closeRequested_ = true;
      continue;
    }
    if (event.type == SDL_WINDOWEVENT) {
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          closeRequested_ = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (event.window.data1 > 0 && event.window.data2 > 0) {
            width_ = event.window.data1;
            height_ = event.window.data2;
            Screen::SetResolution(width_, height_);
          }
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          sdl_->input.ReleaseAll();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          // The desktop lost what the window showed (uncovered, restored): show it again.
          needsPresent_ = true;
          break;
        default:
          break;
      }
      continue;
    }
    sdl_->input.Handle(event, height_);
  }
}

void DisplayWindow::FollowScreen() {
  // A Screen::SetResolution made by the application resizes the window, as the engine's does.
  if (Screen::width() == width_ && Screen::height() == height_) return;
  width_ = Screen::width();
  height_ = Screen::height();
  SDL_SetWindowSize(sdl_->window, width_, height_);
}

void DisplayWindow::ApplyVSync() {
  const int asked = QualitySettings::vSyncCount();
  if (asked == vsyncAsked_) return;
  vsyncAsked_ = asked;
  // SDL waits for one blank at most; counts above 1 wait for one.
  vsyncOn_ = SDL_RenderSetVSync(sdl_->renderer, asked > 0 ? 1 : 0) == 0 && asked > 0;
  if (asked > 0 && !vsyncOn_) {
    Debug::LogWarning(std::string("display: the renderer cannot wait for the vertical blank: ") + SDL_GetError());
  }
}

void DisplayWindow::Present() {
  if (!isOpen()) return;
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  FollowScreen();
  ApplyVSync();
  sdl_->cursor->Update();
  const FrameCompositor::Frame frame = compositor_.Compose();
  const auto composed = Clock::now();
  // The window keeps showing the last frame: an unchanged one is not handed over again (that
  // costs as much as a changed one), unless the present is what paces the loop.
  if (frame.changed.empty() && !needsPresent_ && !vsyncOn_) {
    times_.composeMs = std::chrono::duration<double, std::milli>(composed - start).count();
    times_.presentMs = 0.0;
    times_.presented = false;
    return;
  }
  // The texture keeps the previous frame: only what changed is uploaded (all of it after the
  // texture is made again or the desktop lost the window's pixels).
  PanelImage::Region upload = frame.changed;
  if (needsPresent_) upload = PanelImage::Region{0, 0, frame.width, frame.height};
  needsPresent_ = false;
  if (sdl_->texture == nullptr || sdl_->textureWidth != frame.width || sdl_->textureHeight != frame.height) {
    if (sdl_->texture != nullptr) SDL_DestroyTexture(sdl_->texture);
    // RGBA32: bytes R, G, B, A, the compositor's Color32 layout.
    sdl_->texture = SDL_CreateTexture(sdl_->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                      frame.width, frame.height);
    sdl_->textureWidth = sdl_->texture != nullptr ? frame.width : 0;
    sdl_->textureHeight = sdl_->texture != nullptr ? frame.height : 0;
    upload = PanelImage::Region{0, 0, frame.width, frame.height};
    if (sdl_->texture == nullptr) Debug::LogError(std::string("display: cannot make the frame texture: ") + SDL_GetError());
    // The frame is opaque: copied, not blended.
    if (sdl_->texture != nullptr) SDL_SetTextureBlendMode(sdl_->texture, SDL_BLENDMODE_NONE);
  }
  if (sdl_->texture != nullptr) {
    if (!upload.empty()) {
      const SDL_Rect rect{upload.x0, upload.y0, upload.x1 - upload.x0, upload.y1 - upload.y0};
      SDL_UpdateTexture(sdl_->texture, &rect,
                        frame.pixels.data() + static_cast<std::size_t>(upload.y0) * static_cast<std::size_t>(frame.width) +
                            static_cast<std::size_t>(upload.x0),
                        frame.width * 4);
    }
    // Between a resize and the frame of the new size the window can be larger than the frame.
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(sdl_->renderer, &outputWidth, &outputHeight);
    if (outputWidth != frame.width || outputHeight != frame.height) {
      const Color32 bg = compositor_.background;
      SDL_SetRenderDrawColor(sdl_->renderer, bg.r, bg.g, bg.b, 255);
      SDL_RenderClear(sdl_->renderer);
    }
    // One frame pixel to one window pixel: no scaling, whatever the window's size just became.
    const SDL_Rect target{0, 0, frame.width, frame.height};
    SDL_RenderCopy(sdl_->renderer, sdl_->texture, nullptr, &target);
    SDL_RenderPresent(sdl_->renderer);
  }
  const auto presented = Clock::now();
  times_.composeMs = std::chrono::duration<double, std::milli>(composed - start).count();
  times_.presentMs = std::chrono::duration<double, std::milli>(presented - composed).count();
  times_.presented = true;
}

}  // namespace engine
