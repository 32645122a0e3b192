#pragma once
// The window's mouse cursor, following what Cursor::SetCursor asked: a texture becomes a colour
// cursor with its hotspot, no texture the system arrow. Cursor keeps recording what was asked;
// this reads it back once per frame and changes the window's cursor only after a new call.
// Main thread only, while SDL's video subsystem is up.

#include <cstdint>
#include <string>

struct SDL_Cursor;

namespace engine {

class WindowCursor {
 public:
  WindowCursor() = default;
  ~WindowCursor();
  WindowCursor(const WindowCursor&) = delete;
  WindowCursor& operator=(const WindowCursor&) = delete;

  // Shows what the latest Cursor::SetCursor asked for, when it has not been shown yet. A texture
  // that cannot be a cursor (nothing to read, larger than kMaxSide a side) gives the arrow, with
  // a warning logged.
  void Update();

  static constexpr int kMaxSide = 256;

 private:
  void ShowArrow();

  int shownCount_ = 0;  // Cursor::setCount() when last shown
  SDL_Cursor* custom_ = nullptr;
  SDL_Cursor* arrow_ = nullptr;
};

}  // namespace engine
